/*
 * Turns stored patches into upload streams and steps through them with timers and posted command
 * messages. UploadOnePreset builds one patch's stream and reports to its owner only by
 * postCommandMessage. UpdateAllPreset owns one such job at a time, made with itself as owner, so
 * each job's patchDone or patchFailed returns to UpdateAllPreset's handleCommandMessage, which
 * prepares the next patch or ends the run.
 */
#include "model/UploadPreset.h"

#include "model/MainCommand.h"
#include "controls/ViewHelpers.h"
#include "model/PresetManager.h"
#include "model/PresetModel.h"

#include <cstdio>

namespace
{
constexpr int periodMs = 1000;
constexpr int patchDone = 283, patchFailed = 284;
constexpr int stopRun = 260, runTick = 242;
constexpr int numStoredPatches = 198;
} // namespace

// UploadOnePreset ----------------------------------------------------------------------------

UploadOnePreset::UploadOnePreset (juce::Component* ownerComponent)
    : owner (ownerComponent)
{
    PresetManager::getInstance()->addUpdateUIListener (this);
}

UploadOnePreset::~UploadOnePreset()
{
    stopTimer (timerId);
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
}

juce::Array<uint8_t> UploadOnePreset::makeStream (const uint8_t* blob, int length)
{
    juce::Array<uint8_t> out;
    // Each byte gives two bytes and the CRC adds eight, so a blob of 100 bytes gives 208.
    out.ensureStorageAllocated (length * 2 + 8);
    for (int i = 0; i < length; ++i)
    {
        out.add ((uint8_t) (blob[i] >> 4));
        out.add ((uint8_t) (blob[i] & 0x0F));
    }
    // The CRC covers the nibble bytes, not the blob, and an empty blob still gets its eight CRC
    // nibbles.
    const uint32_t crc = crc32 (out.getRawDataPointer(), (size_t) out.size());
    for (int shift = 28; shift >= 0; shift -= 4)
        out.add ((uint8_t) ((crc >> shift) & 0x0F));
    return out;
}

void UploadOnePreset::prepare (int patchIndex)
{
    patch = patchIndex;
    stream.clear();
    // A missing patch leaves the stream empty and the counts zero, but the timer still starts.
    if (auto* model = PresetManager::getInstance()->getPatch (patchIndex))
    {
        const auto blob = model->serialize();
        stream = makeStream (blob.getRawDataPointer(), blob.size());

        std::printf ("upload patch %d, blob:\n", patchIndex);
        for (auto b : blob)
            std::printf ("%d ", (int) b);
        // This is the same range makeStream hashed: the stream without its eight CRC nibbles.
        const uint32_t crc = crc32 (stream.getRawDataPointer(), (size_t) (stream.size() - 8));
        std::printf ("%d %d %d %d\n", (int) (crc >> 24), (int) ((crc >> 16) & 0xFF), (int) ((crc >> 8) & 0xFF), (int) (crc & 0xFF));
        std::printf ("upload stream:\n");
        for (auto b : stream)
            std::printf ("%d ", (int) b);
        std::printf ("\n");
    }
    streamLength = stream.size();
    blockSize = 64;
    // Rounds up, so 208 bytes give (208 + 63) / 64 = 4 blocks.
    blockCount = (streamLength + blockSize - 1) / blockSize;
    startTimer (timerId, periodMs);
}

void UploadOnePreset::post (int command)
{
    // SafePointer is null once the owner is deleted, so the report is dropped.
    if (auto* target = owner.getComponent())
        target->postCommandMessage (command);
}

void UploadOnePreset::timerCallback (int id)
{
    if (id != timerId)
        return;
    // After three retried periods the owner gets CMD_TRANSFER_TIMEOUT and the job returns to its
    // starting values.
    if (retries >= 3)
    {
        stopTimer (timerId);
        post (CMD_TRANSFER_TIMEOUT);
        stream.clear();
        streamLength = 0;
        blockSize = 64;
        blockCount = 0;
        retries = 0;
        return;
    }
    // States 0 to 2 post 280 + state to this job and count a retry, while any other state reports
    // a timeout at once.
    if (state >= 0 && state <= 2)
    {
        postCommandMessage (280 + state);
        ++retries;
        return;
    }
    stopTimer (timerId);
    retries = 0;
    post (CMD_TRANSFER_TIMEOUT);
}

void UploadOnePreset::handleCommandMessage (int commandId)
{
    if (commandId == patchDone || commandId == patchFailed)
    {
        stopTimer (timerId);
        post (commandId);
    }
}

// UpdateAllPreset ----------------------------------------------------------------------------

UpdateAllPreset::UpdateAllPreset (juce::Component* ownerComponent)
    : owner (ownerComponent)
{
    PresetManager::getInstance()->addUpdateUIListener (this);
}

UpdateAllPreset::~UpdateAllPreset()
{
    stopTimer (timerId);
    upload.reset();
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
}

void UpdateAllPreset::post (int command)
{
    if (auto* target = owner.getComponent())
        target->postCommandMessage (command);
}

void UpdateAllPreset::endProgress (bool cancelled)
{
    // WeakReference is null once the window is deleted, so only a live window gets threadComplete.
    if (auto* window = progress.get())
        window->threadComplete (cancelled);
    progress = nullptr;
}

void UpdateAllPreset::stop()
{
    stopTimer (timerId);
    running = false;
    count = 0;
    total = 0;
    retries = 0;
}

void UpdateAllPreset::handleCommandMessage (int commandId)
{
    switch (commandId)
    {
        case CMD_PROGRESS_FINISHED:
            progress = nullptr;
            running = false;
            showAlertOneButton (juce::translate ("Load success!"), {}, juce::translate ("OK"));
            post (patchDone);
            break;
        case CMD_PROGRESS_CANCELLED:
            progress = nullptr;
            running = false;
            count = 1000;
            post (CMD_TRANSFER_FINISHED);
            break;
        case stopRun:
            running = false;
            endProgress (true);
            post (patchFailed);
            break;
        case CMD_TRANSFER_TIMEOUT:
            running = false;
            endProgress (true);
            showAlertOneButton (juce::translate ("Update timeout!"), {}, juce::translate ("OK"));
            break;
        case patchDone:
            // count is also the next patch index: after patch 0 it is 1 and patch 1 is prepared,
            // and at numStoredPatches the run ends.
            ++count;
            running = true;
            retries = 0;
            // Destroying the old job first stops its timer and removes its listener entry.
            upload.reset();
            if (auto* window = progress.get())
            {
                window->done = count;
                window->total = total;
                // 50 of 198 gives about 0.25, and a zero total gives 0.
                window->fraction = total != 0 ? (float) count / (float) total : 0.0f;
            }
            if (count < numStoredPatches)
            {
                upload = std::make_unique<UploadOnePreset> (this);
                upload->prepare (count);
            }
            else
            {
                endProgress (false);
                post (CMD_TRANSFER_FINISHED);
            }
            break;
        case patchFailed:
            upload.reset();
            // The stopRun case, on a later message, ends the progress as cancelled and reports
            // patchFailed to the owner.
            stop();
            postCommandMessage (stopRun);
            break;
        default:
            break;
    }
}

void UpdateAllPreset::timerCallback (int id)
{
    if (id != timerId)
        return;
    // Three runTick posts come first, then the fourth period resets the run and posts stopRun.
    // Each patchDone resets retries.
    if (retries < 3)
    {
        postCommandMessage (runTick);
        ++retries;
        return;
    }
    stopTimer (timerId);
    running = false;
    count = 0;
    total = 0;
    retries = 0;
    postCommandMessage (stopRun);
}
