/*
 * Runs two request sequences against the unit through PresetManager, which each object joins as UI
 * listener and data listener. RequestPreset keeps one step counter: requestNext turns it into a
 * single read request, and the manager's answer comes back through requestProgress, which checks
 * that the answer fits the current step, advances the counter and asks for the next step. A
 * one-second timer repeats the current step until answers have failed too often. DeletePreset
 * walks a list of patch indices the same way, sending one patch reset per answer.
 */
#include "model/RequestPreset.h"

#include "model/MainCommand.h"
#include "model/PresetManager.h"
#include "model/VersionText.h"

#include <cstdio>

namespace
{
constexpr int periodMs = 1000;
constexpr int maxRetries = 3;
// Step numbers: 0 drum state, 1 to 15 user IR slots 0 to 14, 16 to 213 stored patches 0 to 197,
// 272 to 291 style names 0 to 19, 292 the edit buffer, 293 to 302 clone slots 0 to 9; steps 214 to
// 271 are never requested.
constexpr uint32_t stepUserIrs = 1, stepPatches = 16, stepStyles = 272, stepEditBuffer = 292, stepClones = 293;
constexpr uint32_t lastPatch = 197;

bool hasClones()
{
    return PresetManager::getInstance()->firmwareVersion >= (uint32_t) versionToInt ("1.2.0");
}
} // namespace

// RequestPreset ------------------------------------------------------------------------------

RequestPreset::RequestPreset (juce::Component* ownerComponent)
    : owner (ownerComponent)
{
    // 303 adds the ten clone steps after step 292; without clones the sequence ends once the
    // counter reaches 293.
    total = hasClones() ? 303 : 293;
    auto* manager = PresetManager::getInstance();
    manager->addUpdateUIListener (this);
    addDataListener (manager);
}

RequestPreset::~RequestPreset()
{
    stopTimer (timerId);
    // The manager is looked up without creating it, so destruction never brings one into being.
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
}

void RequestPreset::start()
{
    startTimer (timerId, periodMs);
    requestNext();
}

void RequestPreset::send (int kind, int index)
{
    callDataListeners ([&] (DataListener& l) { l.request (kind, index, 1); });
}

void RequestPreset::post (int command)
{
    if (auto* target = owner.getComponent())
        target->postCommandMessage (command);
}

void RequestPreset::requestNext()
{
    auto step = (uint32_t) currentStep;
    if (step == 0)
        return send (REQUEST_DRUM_STATE, 0);
    if (step < stepPatches)
        return send (REQUEST_USER_IR_INFO, (int) (step - stepUserIrs));
    if (step < stepStyles)
    {
        // Past the last patch the counter jumps to the first style step: step 214 gives 198,
        // beyond 197, so the step becomes 272 and style name 0 is requested.
        if (step - stepPatches <= lastPatch)
            return send (REQUEST_STORED_PATCH, (int) (step - stepPatches));
        currentStep = (int) (step = stepStyles);
    }
    if (step < stepEditBuffer)
        return send (REQUEST_STYLE_NAME, (int) (step - stepStyles));
    if (step == stepEditBuffer)
        return send (REQUEST_EDIT_BUFFER, 0);
    // Step 300 asks for clone slot 7; at step 303 the unsigned difference exceeds 9 and the end
    // test runs.
    if (hasClones() && step - stepClones <= 9)
        return send (REQUEST_CLONE_INFO, (int) (step - stepClones));
    if (step >= total)
    {
        stopTimer (timerId);
        post (CMD_TRANSFER_FINISHED);
        send (REQUEST_DONE, 0);
    }
}

void RequestPreset::restart()
{
    startTimer (timerId, periodMs);
}

void RequestPreset::accept()
{
    retryCount = 0;
    post (CMD_PRESET_REQUEST_PROGRESS);
    requestNext();
}

void RequestPreset::refuse()
{
    // The counter stays, so the same step is sent again; only the timer checks this count, and an
    // accepted answer clears it.
    ++retryCount;
    requestNext();
}

void RequestPreset::requestProgress (int kind, int index, bool ok)
{
    const auto step = (uint32_t) currentStep;
    const double all = (double) total;
    switch (kind)
    {
        case REQUEST_DRUM_STATE:
            restart();
            currentStep = 1;
            fraction = 1.0 / all;
            return accept();

        case REQUEST_USER_IR_INFO:
        case REQUEST_CLONE_INFO:
        {
            std::printf ("flag:%d,index:%d\n", (int) ok, index);
            // A failed slot answer neither refuses nor restarts the timer, so the next timer tick
            // repeats the request.
            if (! ok)
                return;
            restart();
            // An IR answer for slot 3 matches only at step 4, a clone answer for slot 3 only at
            // step 296.
            const bool match = kind == REQUEST_USER_IR_INFO ? step == (uint32_t) index + stepUserIrs
                                                            : step - (uint32_t) index == stepClones;
            if (! match)
                return refuse();
            currentStep = (int) step + 1;
            fraction = currentStep / all;
            return accept();
        }

        case REQUEST_STORED_PATCH:
        case REQUEST_STYLE_NAME:
        {
            const uint32_t base = kind == REQUEST_STORED_PATCH ? stepPatches : stepStyles;
            restart();
            if (! ok || step != (uint32_t) index + base)
                return refuse();
            fraction = step / all;
            currentStep = index + (int) base + 1;
            return accept();
        }

        case REQUEST_EDIT_BUFFER:
            restart();
            if (! ok || step != stepEditBuffer)
                return refuse();
            fraction = stepEditBuffer / all;
            // Without clones, step 293 equals the total, so the next requestNext ends the
            // sequence.
            currentStep = (int) stepClones;
            return accept();

        default:
            return;
    }
}

void RequestPreset::timerCallback (int id)
{
    if (id != timerId)
        return;
    // Refusals and timer repeats share retryCount, so three of them in any mix without an accepted
    // answer lead to the timeout below.
    if (retryCount < maxRetries)
    {
        post (CMD_PRESET_REQUEST_PROGRESS);
        postCommandMessage (nextCommand);
        ++retryCount;
        return;
    }
    stopTimer (timerId);
    post (CMD_TRANSFER_TIMEOUT);
    // Resetting the counter lets a later start begin again from the drum state.
    currentStep = 0;
    retryCount = 0;
    fraction = 0.0;
}

void RequestPreset::handleCommandMessage (int commandId)
{
    if (commandId == nextCommand)
        requestNext();
}

// DeletePreset -------------------------------------------------------------------------------

DeletePreset::DeletePreset (const juce::Array<int>& list)
    : patches (list)
{
    auto* manager = PresetManager::getInstance();
    manager->addUpdateUIListener (this);
    addDataListener (manager);
}

DeletePreset::~DeletePreset()
{
    stopTimer (timerId);
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
}

void DeletePreset::start()
{
    startTimer (timerId, periodMs);
    resetNext();
}

void DeletePreset::resetNext()
{
    auto* manager = PresetManager::getInstance();
    if (position < patches.size())
    {
        manager->sendPatchReset (patches.getUnchecked (position));
        return;
    }
    stopTimer (timerId);
    // The manager state is set before listeners are asked to reload the current patch.
    manager->runningRequest = REQUEST_DONE;
    manager->addressLocation = LOCATION_EDIT_BUFFER;
    callDataListeners ([] (DataListener& l) { l.reloadCurrentPatch(); });
}

void DeletePreset::requestProgress (int kind, int index, bool)
{
    // After giving up, late answers are ignored.
    if (kind != REQUEST_PATCH_RESET || gaveUp)
        return;
    retries = 0;
    startTimer (timerId, periodMs);
    // Every entry is checked, so consecutive duplicates are consumed by one answer: for the list
    // {5, 5} at position 0, entry 0 advances to 1 and resends patch 5, then entry 1 matches the
    // new position and advances to 2, ending the run.
    for (int i = 0; i < patches.size(); ++i)
    {
        if (patches.getUnchecked (i) == index && i == position)
        {
            ++position;
            resetNext();
        }
    }
}

void DeletePreset::timerCallback (int id)
{
    if (id != timerId)
        return;
    // Retries 0, 1 and 2 each resend the current reset, so the fourth tick without an answer gives
    // up.
    if (retries <= 2)
    {
        resetNext();
        ++retries;
        return;
    }
    // Giving up: leave the reset mode so later messages do not clear the edit flag, read the
    // listed patches back so the model shows what the unit kept, and tell the views.
    stopTimer (timerId);
    gaveUp = true;
    PresetManager::getInstance()->patchResetFailed (patches);
}
