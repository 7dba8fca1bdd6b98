// The user IR import and the IR and clone renames, from the main view to the unit and back.
#include "views/import/ImportAppSupport.h"
#include "views/main/MainViewTestSupport.h"

#include "controls/FileChoice.h"
#include "controls/ViewHelpers.h"
#include "model/DataManager.h"
#include "views/import/IRRenameWindow.h"
#include "views/import/LoadIRWindow.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using app_test::AppRig;
using main_view_test::awaitRecords;
using main_view_test::clearReceived;
using main_view_test::showMainView;
using import_app_test::Dialogs;
using import_app_test::findWindow;
using import_app_test::unitSlotName;

namespace
{
// Import and rename calls take userIrBase plus a slot offset. The tests read offset 2 back as unit
// slot 2, which the slot button shows as "User IR 3".
constexpr int userIrBase = 0x0A100000;

/** A 24-bit 44.1 kHz mono file of 2000 samples whose first ones are known. */
juce::File writeIr (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // createOutputStream appends to an existing file, so the old file is deleted first; otherwise
    // a rerun would grow it past 2000 samples.
    file.deleteFile();
    // The writer owns the stream and is destroyed when the function returns, which finishes the
    // file before the test hands it to the chooser.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> buffer (1, 2000);
    // Samples alternate sign and shrink every 100 samples: i = 0 gives +0.5, i = 1 gives -0.5, i =
    // 150 gives 0.5 / 2 = 0.25, and i = 1999 gives -0.5 / 20 = -0.025.
    for (int i = 0; i < 2000; ++i)
        buffer.setSample (0, i, (i % 2 == 0 ? 0.5f : -0.5f) / (float) (1 + i / 100));
    writer->writeFromAudioSampleBuffer (buffer, 0, 2000);
    return file;
}

juce::String cabName (int code)
{
    for (auto* entry : DataManager::getInstance()->getAlgorithms ("CAB"))
        if (entry->code == code)
            return entry->name;
    return "<none>";
}

} // namespace

TEST (IrImportApp, ChosenFileUploadedCheckedByTheUnitAndNamed)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    const auto ir = writeIr (rig.home.home().getChildFile ("My Room.wav"));
    Dialogs dialogs (ir);
    // Clears what the unit has received so far, so the record counts below start from this import.
    clearReceived (rig);

    // The chooser is answered at once with My Room.wav. The load window then names the slot and
    // fills the name field from the file name without its extension.
    PresetManager::getInstance()->importUserIr (userIrBase + 2);
    auto* window = findWindow<LoadIRWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (dialogs.patterns, juce::StringArray ({ "*.wav" }));
    EXPECT_EQ (dialogs.chooserStarts[0], juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    EXPECT_EQ (window->getWidth(), 341);
    EXPECT_EQ (window->getContent().getSlotButton().getButtonText(), "User IR 3");
    EXPECT_EQ (window->getContent().getNameField().getText(), "My Room");

    window->getContent().getLoadButton().triggerClick();
    // The success alert may come after the click returns, so the test waits for its title and then
    // expects exactly one 0x100A record.
    ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Load success!"); }));
    EXPECT_EQ (awaitRecords (rig, 0x100A, 1).size(), 1);
    EXPECT_TRUE (rig.waitFor ([&] { return findWindow<LoadIRWindow>() == nullptr; }));
    EXPECT_EQ (view->getNumChildWindows(), 0);
    // The new name must reach both the app's CAB list and the unit's slot record.
    EXPECT_EQ (cabName (userIrBase + 2), "My Room");
    EXPECT_EQ (unitSlotName (rig, true, 2), "My Room");
    {
        // The records are read under their lock, as unitSlotName does, because the unit side fills
        // them.
        const std::lock_guard<std::mutex> lock (rig.records.getLock());
        EXPECT_EQ (rig.records.userIrs[2].state, 1);
        // The unit keeps 4096 bytes for this slot from the 2000-sample file.
        ASSERT_EQ (rig.records.userIrs[2].data.size(), 4096u);
        EXPECT_EQ (rig.records.userIrs[2].data[3], 0x00);   // +0.5: sign byte 0
        EXPECT_EQ (rig.records.userIrs[2].data[7], 0xff);   // -0.5: sign byte FF
    }

    // The chooser now starts at the file chosen last.
    PresetManager::getInstance()->importUserIr (userIrBase + 4);
    // chooserStarts[1] exists only if this second import opened the chooser again.
    EXPECT_EQ (dialogs.chooserStarts[1], ir);
    // Closes the load window the second import opened, so no child window is left at the end of
    // the test.
    view->closeChildWindows();
}

TEST (IrImportApp, RefusedSilentAndLostUnit)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    Dialogs dialogs (writeIr (rig.home.home().getChildFile ("hall.wav")));

    // Refused: the dialog stays, Load may be pressed again.
    rig.records.irUploadAnswer = virtual_unit::UnitRecords::UploadAnswer::refuse;
    PresetManager::getInstance()->importUserIr (userIrBase + 5);
    auto* window = findWindow<LoadIRWindow>();
    ASSERT_NE (window, nullptr);
    window->getContent().getLoadButton().triggerClick();
    ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Update error!"); }));
    // The same pointer shows the window was kept, not reopened.
    EXPECT_EQ (findWindow<LoadIRWindow>(), window);
    EXPECT_EQ (PresetManager::getInstance()->busy, 0);

    // Silent: the answer timer runs; when it fires, the time-out message, and a second Load reads anew.
    rig.records.irUploadAnswer = virtual_unit::UnitRecords::UploadAnswer::silent;
    // Cleared again so the count of 2 below includes only this section's uploads.
    clearReceived (rig);
    window->getContent().getLoadButton().triggerClick();
    EXPECT_EQ (awaitRecords (rig, 0x100A, 1).size(), 1);
    EXPECT_TRUE (window->getContent().isTimerRunning (SelectIRFile::answerTimerId));
    // Calls the time-out path directly instead of waiting for the timer to expire.
    window->getContent().timerCallback (SelectIRFile::answerTimerId);
    ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Import timeout! Please try again."); }));
    EXPECT_EQ (window->getContent().getProgressWindow(), nullptr);
    window->getContent().getLoadButton().triggerClick();
    // A second record shows the retry read and sent the file again instead of staying stuck
    // waiting.
    EXPECT_EQ (awaitRecords (rig, 0x100A, 2).size(), 2);

    // The unit lost meanwhile: the windows close, nothing is left waiting.
    rig.ports.unplug();
    // Unplugging alone must close the load window; no button is pressed.
    EXPECT_TRUE (rig.waitFor ([&] { return findWindow<LoadIRWindow>() == nullptr; }));
    EXPECT_EQ (view->getNumChildWindows(), 0);
}

TEST (IrImportApp, RenamesSendTheirRecords)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    // No file is chosen here; the dialogs only log alerts.
    Dialogs dialogs ({});
    clearReceived (rig);

    PresetManager::getInstance()->renameUserIr (userIrBase + 3);
    auto* irWindow = findWindow<IRRenameWindow>();
    ASSERT_NE (irWindow, nullptr);
    EXPECT_EQ (irWindow->getHeight(), 160);
    // sendNotificationSync runs the field's text-change handling at once, as typing would, before
    // OK reads the field.
    irWindow->getContent().getNameField().setText ("Room", juce::sendNotificationSync);
    irWindow->getContent().getOkButton().triggerClick();
    // Waits for the record the IR rename sends and compares it byte for byte with the expected
    // dump.
    const auto ir = awaitRecords (rig, 0x100C, 1);
    ASSERT_EQ (ir.size(), 1);
    EXPECT_EQ (ir[0], "0C 10 14 00 03 00 00 00 52 6F 6F 6D 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ (findWindow<IRRenameWindow>(), nullptr);
    EXPECT_EQ (cabName (userIrBase + 3), "Room");
    EXPECT_EQ (unitSlotName (rig, true, 3), "Room");

    // The clone id is not built from userIrBase; 0x0F000007 is read back as clone slot 7.
    PresetManager::getInstance()->renameClone (0x0F000007);
    auto* scWindow = findWindow<SCRenameWindow>();
    ASSERT_NE (scWindow, nullptr);
    scWindow->getContent().getNameField().setText ("Plexi", juce::sendNotificationSync);
    scWindow->getContent().getOkButton().triggerClick();
    const auto sc = awaitRecords (rig, 0x1015, 1);
    ASSERT_EQ (sc.size(), 1);
    EXPECT_EQ (sc[0], "15 10 14 00 07 00 00 00 50 6C 65 78 69 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ (unitSlotName (rig, false, 7), "Plexi");

    // Cancel sends nothing and closes the window.
    clearReceived (rig);
    PresetManager::getInstance()->renameUserIr (userIrBase + 1);
    ASSERT_NE (findWindow<IRRenameWindow>(), nullptr);
    findWindow<IRRenameWindow>()->getContent().getCancelButton().triggerClick();
    EXPECT_TRUE (rig.waitFor ([&] { return findWindow<IRRenameWindow>() == nullptr; }));
    // Runs the loop 100 ms longer, so the empty check would still catch a late rename record.
    testing_support::runFor (100);
    EXPECT_TRUE (main_view_test::receivedRecords (rig, 0x100C).isEmpty());
    EXPECT_EQ (view->getNumChildWindows(), 0);
}

TEST (IrImportApp, ChoicesThatOpenNothing)
{
    AppRig rig;
    ASSERT_NE (showMainView (rig), nullptr);
    {
        // An empty File from the chooser counts as a cancel: no alert and no window.
        Dialogs cancelled ({});
        PresetManager::getInstance()->importUserIr (userIrBase);
        EXPECT_TRUE (cancelled.titles.isEmpty());
        EXPECT_EQ (findWindow<LoadIRWindow>(), nullptr);
    }
    // Made after the block closes because each Dialogs clears the global responders when
    // destroyed; a still-living first one would clear these too.
    Dialogs gone (rig.home.home().getChildFile ("vanished.wav"));
    PresetManager::getInstance()->importUserIr (userIrBase);
    // A chosen file that does not exist is refused with one alert, before any window opens.
    EXPECT_EQ (gone.titles, juce::StringArray ({ "Wrong file path" }));
    EXPECT_EQ (findWindow<LoadIRWindow>(), nullptr);
}

TEST (IrImportApp, OnlyRegularFilesAreRead)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    // Opening a named pipe would block, so the test checks at the end that the loader never opened
    // it.
    testing_support::WatchedFifo fifo (rig.home.home().getChildFile ("fifo.wav"));
    const auto zero = rig.home.home().getChildFile ("zero.wav");
    // /dev/zero reads endless zero bytes; the link to it must be refused like the pipe.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));

    for (const auto& file : { fifo.getFile(), zero })
    {
        SCOPED_TRACE (file.getFileName());
        // A fresh Dialogs for each file, so the title check sees only this file's alerts.
        Dialogs dialogs (file);
        dialogs.answer = 1;   // a slot in use is covered
        PresetManager::getInstance()->importUserIr (userIrBase + 4);
        auto* window = findWindow<LoadIRWindow>();
        ASSERT_NE (window, nullptr);
        window->getContent().getLoadButton().triggerClick();
        // Both files end in the same alert, with the window kept and the busy count back at 0.
        ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Wrong Wav file!"); }));
        EXPECT_EQ (findWindow<LoadIRWindow>(), window);
        EXPECT_EQ (PresetManager::getInstance()->busy, 0);
        // Closed before the next file, so findWindow cannot return this window again.
        view->closeChildWindows();
    }
    EXPECT_FALSE (fifo.wasOpened());
}

TEST (IrImportApp, WindowsForReview)
{
    // Each language gets its own rig, and each rendering is saved under a name that includes the
    // language.
    for (const juce::String language : { "en", "cn" })
    {
        app_test::RigOptions options;
        options.language = language;
        AppRig rig (options);
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        Dialogs dialogs (writeIr (rig.home.home().getChildFile ("Small Room.wav")));
        // A silent unit keeps the progress alert up long enough to render it.
        rig.records.irUploadAnswer = virtual_unit::UnitRecords::UploadAnswer::silent;

        PresetManager::getInstance()->importUserIr (userIrBase + 6);
        auto* window = findWindow<LoadIRWindow>();
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (testing_support::renderToPng (*window, "ir-load-window-" + language).existsAsFile());
        window->getContent().getLoadButton().triggerClick();
        // Renders only once the progress window's alert exists and is showing.
        ASSERT_TRUE (rig.waitFor ([&] { auto* p = window->getContent().getProgressWindow();
                                        return p != nullptr && p->getAlertWindow() != nullptr && p->getAlertWindow()->isShowing(); }));
        // Lets the message loop run 150 ms more before the snapshot.
        testing_support::runFor (150);
        EXPECT_TRUE (testing_support::renderToPng (*window->getContent().getProgressWindow()->getAlertWindow(),
                                                   "ir-load-progress-" + language).existsAsFile());
        view->closeChildWindows();

        PresetManager::getInstance()->renameUserIr (userIrBase + 1);
        ASSERT_NE (findWindow<IRRenameWindow>(), nullptr);
        EXPECT_TRUE (testing_support::renderToPng (*findWindow<IRRenameWindow>(), "ir-rename-window-" + language).existsAsFile());
        // Each window is closed before the next opens, so findWindow finds only the new one.
        view->closeChildWindows();
        PresetManager::getInstance()->renameClone (0x0F000002);
        ASSERT_NE (findWindow<SCRenameWindow>(), nullptr);
        EXPECT_TRUE (testing_support::renderToPng (*findWindow<SCRenameWindow>(), "clone-rename-window-" + language).existsAsFile());
        view->closeChildWindows();
    }
}
