/*
 * Runs the clone import. load confirms the target, opens a progress window, starts a 180-second
 * timer and launches a worker thread with a copied Run. The worker converts the .nam model against
 * a reference WAV under a process-wide lock, checks the finished block and builds the upload form.
 * It reports back only through post, which drops jobs for a deleted dialog or an outdated run
 * number. The form is sent on the message thread with an 8-second answer wait. The unit's answer,
 * the window's end, a time-out or a disconnect then settles the dialog.
 */
#include "views/import/SelectSCFile.h"

#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "import/CloneAnalyser.h"
#include "import/CloneUpload.h"
#include "import/NamConverter.h"
#include "model/DataManager.h"
#include "model/MainCommand.h"
#include "model/PresetManager.h"
#include "platform/DebugLogger.h"
#include "views/import/NameRule.h"

#include <cstring>
#include <mutex>

namespace
{
juce::String slotText (int index)
{
    return juce::translate ("Clone") + " " + juce::String (index + 1);
}

// Counts workers from just before launch to the end of conversionJob, across all dialogs; read by
// runningConversions.
std::atomic<int> conversionsRunning { 0 };

/** One conversion at a time: the runs share the model output file and the per-rate copies of
    the reference, so a new run waits for a cancelled one to end. */
std::mutex& conversionLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

SelectSCFile::SelectSCFile (const juce::String& titleText, int slot, const juce::String& path)
    : group (slot >= 5 ? 1 : 0), index (slot >= 5 ? slot - 5 : slot), filePath (path), title (titleText)
{
    parts.build (*this, plainLook, slotLook, "SC Code:", "SC Name:", filePath, *this, *this);
    parts.slotButton.setButtonText (slotText (index));
    PresetManager::getInstance()->addUpdateUIListener (this);
}

SelectSCFile::~SelectSCFile()
{
    // Set so a worker still converting for this dialog stops early; its later posted jobs find the
    // Run's SafePointer null.
    cancelFlag->store (true);
    stopTimer (answerTimerId);
    stopProgress();
    PresetManager::getInstance()->removeUpdateUIListener (this);
    parts.release (*this, *this);
}

int SelectSCFile::runningConversions()
{
    return conversionsRunning.load();
}

SelectSCFile::WorkerHooks& SelectSCFile::workerHooks()
{
    static WorkerHooks hooks;
    return hooks;
}

void SelectSCFile::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    juce::Path outline;
    outline.startNewSubPath (0.0f, 0.0f);
    outline.lineTo (0.0f, h);
    outline.lineTo (w, h);
    outline.lineTo (w, 0.0f);
    outline.lineTo (0.0f, 0.0f);
    g.setColour (juce::Colour (0xffebbc19));
    // The 2-pixel stroke is centred on the component's edges, so its outer half falls outside the
    // bounds.
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    ImportDialogParts::paintTitle (g, title);
}

void SelectSCFile::resized()
{
    parts.layout (getWidth());
}

void SelectSCFile::labelTextChanged (juce::Label* label)
{
    if (label == &parts.nameField)
        irname::applyWhileTyping (parts.nameField);
}

void SelectSCFile::buttonClicked (juce::Button* button)
{
    if (button == &parts.slotButton)
        showSlotMenu();
    else if (button == &parts.loadButton)
        load();
    else if (button == &parts.cancelButton || button == &parts.closeButton)
    {
        // The run is cancelled before onFinished, which may delete the dialog, so the worker stops
        // and its pending posts are dropped.
        cancelRun();
        if (onFinished)
            onFinished();
    }
}

void SelectSCFile::showSlotMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&plainLook);
    // Only the index changes here and the group set by the constructor stays, so a dialog opened
    // on slot 7 that picks "Clone 1" targets clone slot 5.
    for (int n = 1; n <= 5; ++n)
        menu.addItem (n, slotText (n - 1));
    juce::Component::SafePointer<SelectSCFile> safe (this);
    showPopupMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&parts.slotButton), [safe] (int id)
    {
        if (safe == nullptr || id < 1 || id > 5)
            return;
        safe->index = id - 1;
        safe->parts.slotButton.setButtonText (slotText (safe->index));
    });
}

void SelectSCFile::load()
{
    if (! parts.checkPathAndName (filePath))
        return;
    const auto info = DataManager::getInstance()->makeSlotInfoRecord (cloneBaseCode + getCloneSlot());
    if (info.state == 0)
    {
        if (showAlertTwoButtons (juce::translate ("Load"), juce::translate ("Are you sure to cover .nam?"),
                                 juce::translate ("Cancel"), juce::translate ("Load")) != 1)
            return;
    }

    // A run still going from an earlier Load (after a time-out) is stopped, and its results
    // are dropped from here on.
    cancelRun();
    // stopProgress only asks the old window's thread to exit; the new window set below makes
    // handleCommandMessage ignore that window's late finish or cancel message.
    stopProgress();
    PresetManager::getInstance()->busy = 1;
    // The 180-second wait covers the conversion; onConversionDone replaces it with the 8-second
    // answer wait.
    startTimer (answerTimerId, conversionTimeoutMs);

    auto* window = new ProgressThread (this, juce::translate ("Loading...."), false);
    window->showCount = false;
    progressThread = window;
    if (auto* alert = window->getAlertWindow())
        alert->setAlwaysOnTop (true);
    window->launchThread();
    if (auto* alert = window->getAlertWindow())
        alert->toFront (true);

    Run run;
    run.dialog = this;
    run.inputPath = getResourcePath() + "File/" + "nam_input_wav.wav";
    run.outputPath = getCacheFolder() + "/nam_output_wav.wav";
    run.modelPath = filePath;
    // Each run gets a fresh flag; the old one stays set, so an earlier worker still sees its
    // cancel.
    cancelFlag = std::make_shared<std::atomic<bool>> (false);
    run.cancel = cancelFlag;
    // The new number makes post drop jobs from every earlier run.
    run.number = ++runNumber;
    converting = true;

    // Counted before launch so runningConversions already includes a starting worker; undone when
    // the thread cannot be made.
    ++conversionsRunning;
    if (! juce::Thread::launch ([run] { conversionJob (run); }))
    {
        --conversionsRunning;
        showWrongNamFile();
    }
}

void SelectSCFile::cancelRun()
{
    cancelFlag->store (true);
    // Bumping runNumber drops every job the cancelled worker has posted but not yet run.
    ++runNumber;
    converting = false;
}

void SelectSCFile::conversionJob (const Run& run)
{
    runConversion (run);
    --conversionsRunning;
}

void SelectSCFile::runConversion (const Run& run)
{
    // Runs queue here; a run cancelled while waiting returns as soon as it gets the lock, without
    // touching the shared files.
    const std::lock_guard<std::mutex> serial (conversionLock());
    if (run.cancel->load())
        return;
    // The output of an earlier run must not stand in for this one's.
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (run.outputPath);
    if (output.exists())
        output.deleteFile();

    auto block = std::make_unique<CloneBlock>();
    std::memset (block.get(), 0, sizeof (CloneBlock));
    // Starting at -1 makes the first valid progress report always post.
    std::atomic<int> lastPercent { -1 };
    auto& blockRef = *block;
    const NamProgress progress = [&run, &blockRef, &lastPercent] (int done, int total)
    {
        onConversionProgress (run, blockRef, lastPercent, done, total);
    };
    const bool made = namConverterCloData (run.inputPath, run.outputPath, run.modelPath.toStdString(),
                                           reinterpret_cast<uint8_t*> (block.get()), progress, run.cancel.get());
    // A cancelled run fails silently; success reaches the dialog only through the progress
    // callback with a total of -1.
    if (! made && ! run.cancel->load())
        post (run, [] (SelectSCFile& dialog) { dialog.showWrongNamFile(); });
}

void SelectSCFile::onConversionProgress (const Run& run, CloneBlock& block, std::atomic<int>& lastPercent,
                                         int done, int total)
{
    // A total of -1 carries the finished block. After the test hook, the block must pass both
    // checks and convert into an upload form, or the dialog shows the wrong-file alert.
    if (total == -1)
    {
        if (auto& hook = workerHooks().beforeBlockCheck)
            hook (block);
        if (! isCloneBlockAccepted (block) || ! isCloneBlockUsable (block))
        {
            post (run, [] (SelectSCFile& dialog) { dialog.showWrongNamFile(); });
            return;
        }
        // The form lives in a shared_ptr because the job runs later on the message thread and must
        // not refer to this worker's block; the copied lambda keeps it alive until then.
        auto form = std::make_shared<CloneBlock>();
        std::memset (form.get(), 0, sizeof (CloneBlock));
        if (! makeCloneUploadBlock (form.get(), &block))
        {
            post (run, [] (SelectSCFile& dialog) { dialog.showWrongNamFile(); });
            return;
        }
        post (run, [form] (SelectSCFile& dialog) { dialog.onConversionDone (*form); });
        return;
    }
    // Skips malformed reports and keeps the division below away from a total of 0.
    if (total < 1 || done < 0)
        return;
    if (auto& hook = workerHooks().afterModelBlock)
        hook();
    // Scaled to at most 0.99 while done does not exceed total, leaving the rest for the upload.
    // Example: done 50 of total 200 gives x 0.2475 and percent 24.
    const float x = (float) done / (float) total * 0.99f;
    const int percent = (int) (x * 100.0f);
    // exchange posts only when the whole percent changes, so repeated reports within one percent
    // post nothing.
    if (lastPercent.exchange (percent) != percent)
        post (run, [x] (SelectSCFile& dialog) { dialog.applyConversionProgress (x); });
}

void SelectSCFile::post (const Run& run, std::function<void (SelectSCFile&)> job)
{
    juce::MessageManager::callAsync ([dialog = run.dialog, number = run.number, job = std::move (job)]
    {
        // Runs on the message thread. The job goes ahead only while the dialog exists and its
        // runNumber still equals the run's, so a cancel or a newer Load silences older workers.
        if (auto* d = dialog.getComponent(); d != nullptr && d->runNumber == number)
            job (*d);
    });
}

void SelectSCFile::applyConversionProgress (float fraction)
{
    if (auto* window = progressThread.get())
        window->fraction = fraction;
}

void SelectSCFile::onConversionDone (const CloneBlock& uploadForm)
{
    auto* window = progressThread.get();
    // No window means the import was stopped or timed out meanwhile, so the form is not sent.
    if (window == nullptr)
        return;
    window->fraction = 0.99f;
    // With converting false, handleCommandMessage lets the unit's answer to this upload through.
    converting = false;
    stopTimer (answerTimerId);
    uploadCloneData (parts.nameField.getText(), uploadForm);
    PresetManager::getInstance()->busy = 0;
}

void SelectSCFile::uploadCloneData (const juce::String& name, const CloneBlock& uploadForm)
{
    const auto record = makeCloneDataRecord (getCloneSlot(), name, uploadForm);
    // The checksum is kept for setCloneName when the unit reports success.
    byteSum = record.checksum;
    PresetManager::getInstance()->sendCloneData (&record);
    startTimer (answerTimerId, answerTimeoutMs);
}

void SelectSCFile::stopProgress()
{
    // Only signals; it does not wait for the window's thread, and the reference is dropped either
    // way.
    if (auto* window = progressThread.get())
        window->signalThreadShouldExit();
    progressThread = nullptr;
}

void SelectSCFile::showWrongNamFile()
{
    converting = false;
    stopProgress();
    stopTimer (answerTimerId);
    showAlertOneButton (juce::translate ("Wrong .nam File"), {}, juce::translate ("OK"));
    PresetManager::getInstance()->busy = 0;
}

void SelectSCFile::abortImport()
{
    converting = false;
    stopProgress();
    stopTimer (answerTimerId);
    PresetManager::getInstance()->busy = 0;
}

void SelectSCFile::deviceDisconnected()
{
    // The run is cancelled at once. The rest of the reset is posted to the message thread and
    // dropped if the dialog is deleted first.
    cancelRun();
    juce::Component::SafePointer<SelectSCFile> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        if (safe != nullptr)
            safe->abortImport();
    });
}

void SelectSCFile::handleCommandMessage (int command)
{
    // Before this Load's upload the unit's answer can only be a late one to an earlier upload.
    if (converting && (command == CMD_TRANSFER_FINISHED || command == CMD_TRANSFER_FAILED))
        return;
    // A window of an earlier Load that ends late leaves the current one alone.
    if ((command == CMD_PROGRESS_FINISHED || command == CMD_PROGRESS_CANCELLED) && progressThread.get() != nullptr)
        return;
    // busy is cleared for every command that gets past the two guards.
    PresetManager::getInstance()->busy = 0;
    switch (command)
    {
        case CMD_PROGRESS_CANCELLED:
        case CMD_PROGRESS_FINISHED:
            if (command == CMD_PROGRESS_CANCELLED)
                cancelRun();
            progressThread = nullptr;
            stopTimer (answerTimerId);
            break;
        case CMD_TRANSFER_FINISHED:
            stopProgress();
            stopTimer (answerTimerId);
            showAlertOneButton (juce::translate ("Load success!"), {}, juce::translate ("OK"));
            // Records the name and the upload's checksum for the target clone slot, then marks the
            // presets as changed.
            DataManager::getInstance()->setCloneName (getCloneSlot(), parts.nameField.getText(), byteSum, 0);
            PresetManager::getInstance()->changed = 1;
            // onFinished comes last because it may delete the dialog.
            if (onFinished)
                onFinished();
            break;
        case CMD_TRANSFER_FAILED:
            stopProgress();
            stopTimer (answerTimerId);
            showAlertOneButton (juce::translate ("Update error!"), {}, juce::translate ("OK"));
            break;
        // Serves both waits, since the conversion and answer timers share one id; cancelRun also
        // stops a worker that is still converting.
        case CMD_TRANSFER_TIMEOUT:
            stopTimer (answerTimerId);
            stopProgress();
            cancelRun();
            ImportDialogParts::showImportTimeout();
            break;
        default:
            break;
    }
}

void SelectSCFile::timerCallback (int timerId)
{
    if (timerId != answerTimerId)
        return;
    // Stopped on the first tick, so each wait yields one time-out message.
    stopTimer (answerTimerId);
    postCommandMessage (CMD_TRANSFER_TIMEOUT);
}
