/*
 * Drives the application's main view through an AppRig that joins it to a simulated unit. The
 * tests check that toolbar edits, patch changes, mode changes and import buttons send the expected
 * records, and that reports from the unit update the view. They also check progress displays,
 * child windows and the unsaved-changes question. Each test builds its own rig, shows the view
 * with showMainView and asserts it is non-null first. Sent records are cleared with clearReceived
 * before each case and then collected as uppercase hex strings, so cases compare against fixed
 * byte strings. Alert, popup-menu and file-chooser responders replaced by a test are set back
 * before it ends.
 */
#include "views/main/MainViewTestSupport.h"

#include "controls/FileChoice.h"
#include "controls/MenuChoice.h"
#include "controls/ResLoader.h"

#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/VersionText.h"

#include <gtest/gtest.h>

using app_test::AppRig;
using app_test::RigOptions;
using main_view_test::awaitRecords;
using main_view_test::clearReceived;
using main_view_test::receivedRecords;
using main_view_test::showMainView;
using main_view_test::unitReports;

namespace
{
/** A child window that logs the commands posted to it. */
class RecordingWindow : public juce::DocumentWindow
{
public:
    // Keeps a reference to the caller's vector, so the vector must outlive the window. Tests pair
    // the window with a SafePointer to see when the view deletes it.
    explicit RecordingWindow (std::vector<int>& commandLog)
        : juce::DocumentWindow ("child", juce::Colours::black, 0, true), log (commandLog) {}
    // Appends each command id in the order it arrives, so a test can compare the whole sequence at
    // once.
    void handleCommandMessage (int id) override { log.push_back (id); }

private:
    // A reference rather than a copy: tests read the log after the view has deleted the window, so
    // the vector lives in the test's own scope.
    std::vector<int>& log;
};

// Dereferences the singleton without a null check, so it is only called once a rig exists.
PresetManager& presets()
{
    return *PresetManager::getInstance();
}

/** The hex text of a patch name record for the index and the name. */
juce::String nameRecordHex (int index, const juce::String& name)
{
    // The index is cut to 16 bits by the cast below.
    PatchNameRecord r;
    r.index = (uint16_t) index;
    writeName16 (r, name);
    // The whole struct is dumped byte by byte, so the expected text follows the struct's exact
    // layout, in the same spaced uppercase form the received records are compared in.
    return juce::String::toHexString (&r, (int) sizeof (r)).toUpperCase();
}

void reportSystemParam (AppRig& rig, int selector, int value)
{
    // Four-byte payload: selector, 0, value, 0, each cast to a byte, so a selector or value above
    // 255 is truncated.
    unitReports (rig, REC_SYSTEM_PARAM, { (uint8_t) selector, 0, (uint8_t) value, 0 });
}
} // namespace

TEST (MainViewApp, ShownAfterTheReadPutAwayWithTheUnitAndBackWithIt)
{
    RigOptions options;
    // The stored licence is rewritten to the current version once the view shows (checked below),
    // which is why the tips do not come back after the unit reconnects.
    options.licence = "1.2.0";   // an earlier version: the tips come up over the main view
    AppRig rig (options);
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    // At scale 1 the view fills the 1200 by 640 design size from the window's origin.
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (0, 0, 1200, 640));
    EXPECT_FLOAT_EQ (ConstVar::getInstance()->getUiScale(), 1.0f);
    EXPECT_EQ (rig.getWindow().getPosition(), juce::Point<int> (40, 30));
    EXPECT_TRUE (rig.main().getTipsOverlay().isShowing());
    EXPECT_EQ (rig.main().getTipsOverlay().getParentComponent(), view);
    EXPECT_EQ (view->getCurrentPatch(), presets().getEditBuffer());
    EXPECT_EQ (rig.readSetting (kKeyLicense), "1.3.1");

    // The unit goes: the screen changes and the view's windows are closed.
    std::vector<int> log;
    // The SafePointer turns null when the window is deleted, so the test can see the view closed
    // it without touching a dangling pointer.
    juce::Component::SafePointer<juce::Component> child (new RecordingWindow (log));
    view->addChildWindow (dynamic_cast<juce::DocumentWindow*> (child.getComponent()));
    rig.ports.unplug();
    // ASSERT ends the test if the disconnected screen never appears, rather than go on with a view
    // in an unknown state.
    ASSERT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown(); }));
    EXPECT_FALSE (view->isVisible());
    EXPECT_EQ (child.getComponent(), nullptr);
    EXPECT_EQ (view->getNumChildWindows(), 0);

    // It comes back: the same view, refreshed from the edit buffer.
    writePatchName (presets().getEditBuffer()->header, "Back Again");
    rig.ports.plug();
    // Compares pointers: reconnecting reuses the same MainView object rather than building a new
    // one.
    ASSERT_EQ (showMainView (rig), view);
    EXPECT_EQ (view->getNameLabel().getText(), "Back Again");
    EXPECT_FALSE (rig.main().getTipsOverlay().isShowing());   // once per application version

    // A factory reset on the unit: windows closed, its window, then the view again.
    child = new RecordingWindow (log);
    view->addChildWindow (dynamic_cast<juce::DocumentWindow*> (child.getComponent()));
    // Only the first message of the reset goes out here, so the fetch window and the closed child
    // can be checked before the rest arrives.
    const auto reset = rig.records.factoryReset();
    virtual_unit::report (rig.unit, { reset.front() });
    ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getFetchWindow() != nullptr; }));
    EXPECT_EQ (rig.main().getFetchWindow()->getAlertWindow()->getName(), juce::translate ("Factory Reseting"));
    EXPECT_EQ (child.getComponent(), nullptr);
    // The remaining messages finish the reset; the wait then needs the fetch window gone, no
    // pending preset request and the view showing again.
    virtual_unit::report (rig.unit, std::vector<virtual_unit::Bytes> (reset.begin() + 1, reset.end()));
    ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getFetchWindow() == nullptr
                                           && rig.main().getPresetRequest() == nullptr && view->isShowing(); }));
    EXPECT_EQ (rig.main().getMainView(), view);
    // Let the unit finish answering before the editor goes.
    EXPECT_TRUE (rig.waitFor ([&] { return rig.unit.isIdle(); }, 10000));
    // Runs the message loop a further 200 ms so late replies are handled before the rig is
    // destroyed.
    testing_support::runFor (200);
}

TEST (MainViewApp, ToolbarEditsReachTheUnitAsRecords)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    // Kept for building the expected name records, which carry the patch index.
    const int patch = view->getCurrentPatch()->header.patchIndex;

    struct Case
    {
        const char* name;
        std::function<void()> edit;
        uint16_t type;
        const char* record;
    };
    // The two tempo cases differ only in the global tempo flag: with it on the edit goes out as
    // REC_TEMPO, with it off as a patch setting of REC_PATCH_SETTING.
    const Case cases[] = {
        { "volume", [&] { view->getVolumeSlider().setValue (57.0, juce::sendNotificationSync); },
          REC_PATCH_SETTING, "06 00 04 00 00 00 39 00" },
        { "tempo, global on", [&] { presets().tempo.tempoOn = 1;
                                    // Setting 90 silently first makes the 120 a real change, so
                                    // the slider notifies even if it already held 120.
                                    view->getTempoSlider().setValue (90.0, juce::dontSendNotification);
                                    view->getTempoSlider().setValue (120.0, juce::sendNotificationSync); },
          REC_TEMPO, "16 10 04 00 78 00 01 00" },
        { "tempo, global off", [&] { presets().tempo.tempoOn = 0;
                                     view->getTempoSlider().setValue (90.0, juce::dontSendNotification);
                                     view->getTempoSlider().setValue (120.0, juce::sendNotificationSync); },
          REC_PATCH_SETTING, "06 00 04 00 01 00 78 00" },
        { "stomp mode", [&] { view->getModeCombo().setSelectedId (2, juce::sendNotificationSync); },
          REC_SYSTEM_PARAM, "08 10 04 00 18 00 01 00" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearReceived (rig);
        c.edit();
        // Comparing with a one-element array also checks that exactly one record of the type
        // arrived.
        EXPECT_EQ (awaitRecords (rig, c.type, 1), juce::StringArray (c.record));
    }

    // The typed text, the name the view should send and show, and whether the illegal-character
    // alert appears.
    struct NameCase { juce::String typed; juce::String sent; bool warned; };
    // Worked cases: "ab", BEL, "cd" sends "ab" and warns, so text from the illegal character on is
    // dropped. A leading non-ASCII character gives "DefaultName" with a warning. Twenty letters
    // are cut to sixteen without one. Empty text gives "DefaultName" silently. Character 127
    // passes through unchanged.
    const NameCase names[] = {
        { juce::String ("ab") + juce::String::charToString (0x7) + "cd", "ab", true },
        { juce::String::charToString (0x4e2d) + "abc",                   "DefaultName", true },
        { "ABCDEFGHIJKLMNOPQRST",                                        "ABCDEFGHIJKLMNOP", false },
        { "",                                                            "DefaultName", false },
        { juce::String ("a") + juce::String::charToString (127) + "b",   juce::String ("a") + juce::String::charToString (127) + "b", false },
    };
    for (const auto& n : names)
    {
        // Traced by the sent name, since the typed text may hold unprintable characters.
        SCOPED_TRACE (n.sent);
        clearReceived (rig);
        // Cleared so that alertTitles sees only this case's alerts.
        rig.alerts.clear();
        view->getNameLabel().setText (n.typed, juce::sendNotificationSync);
        EXPECT_EQ (awaitRecords (rig, REC_PATCH_NAME, 1), juce::StringArray (nameRecordHex (patch, n.sent)));
        // The label is rewritten to the cleaned name, not left as typed.
        EXPECT_EQ (view->getNameLabel().getText(), n.sent);
        EXPECT_EQ (rig.alertTitles(), n.warned ? juce::StringArray (juce::translate ("Input contains illegal characters, illegal characters are automatically ignored."))
                                               : juce::StringArray());
    }

    // While its editor is open a refresh leaves the typed name alone.
    view->getNameLabel().showEditor();
    ASSERT_TRUE (view->isNameEditing());
    view->getNameLabel().getCurrentTextEditor()->setText ("typing", false);
    writePatchName (presets().getEditBuffer()->header, "Other");
    // The buffer now says "Other"; the refresh must leave the open editor's text as typed.
    view->refreshPresetView();
    EXPECT_EQ (view->getNameLabel().getCurrentTextEditor()->getText(), "typing");
    // JUCE's hideEditor with true discards the editor's contents, so "typing" is never sent as a
    // name.
    view->getNameLabel().hideEditor (true);
    EXPECT_FALSE (view->isNameEditing());
}

TEST (MainViewApp, ModeSelectorFollowsTheUnitAndEchoesOnlyItsTwoModes)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);

    // Showing the view set the selector once; its echo of the start mode may still be on its way.
    awaitRecords (rig, REC_SYSTEM_PARAM, 1, "08 10 04 00 18 00");

    struct Case { int reported; int shownId; const char* echo; };
    // Reported mode 1 shows item 2 and mode 0 item 1, so the item id is the mode plus one; mode 5
    // has no item, and id 0 means no selection.
    const Case cases[] = {
        { 1, 2, "08 10 04 00 18 00 01 00" },
        { 5, 0, nullptr },                   // no item for it: none shown, nothing sent
        { 0, 1, "08 10 04 00 18 00 00 00" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reported);
        clearReceived (rig);
        // Sent as a report from the unit, the same path a real mode change on the hardware takes.
        reportSystemParam (rig, SYS_FS_MODE, c.reported);
        ASSERT_TRUE (rig.waitFor ([&] { return view->getModeCombo().getSelectedId() == c.shownId; }));
        // Only the footswitch mode's selector (24) counts: other views may select patches meanwhile.
        const auto sent = awaitRecords (rig, REC_SYSTEM_PARAM, c.echo != nullptr ? 1 : 0, "08 10 04 00 18 00");
        // Echoed (at least once, each time the mode itself), or not at all.
        if (c.echo == nullptr)
            EXPECT_TRUE (sent.isEmpty());
        else
        {
            // More than one echo may arrive, so every collected record is checked against the mode
            // rather than only the first.
            EXPECT_FALSE (sent.isEmpty());
            for (const auto& record : sent)
                EXPECT_EQ (record, c.echo);
        }
        // Checked again after the records settle, so an echo has not moved the selection.
        EXPECT_EQ (view->getModeCombo().getSelectedId(), c.shownId);
    }
}

TEST (MainViewApp, PatchChangeSelectsOnTheUnitBehindAShortProgress)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);

    // Patch selections among the system parameters (the mode selector's are others).
    const auto selections = [&] (int n) { return awaitRecords (rig, REC_SYSTEM_PARAM, n, "08 10 04 00 00 00"); };

    // The current patch again: nothing sent, no progress.
    clearReceived (rig);
    // Selecting the patch already shown must neither send a selection nor open a progress display.
    view->presetSelected (view->getCurrentPatch()->header.patchIndex);
    EXPECT_TRUE (selections (0).isEmpty());
    EXPECT_EQ (view->getProgressWindow(), nullptr);

    struct Case { int patch; bool prevEnabled, nextEnabled; };
    // Picks 7, or 8 when the current patch is 7, so the first case is always a real change.
    const int other = view->getCurrentPatch()->header.patchIndex == 7 ? 8 : 7;
    // The middle patch enables both buttons, patch 0 turns previous off and patch 197 turns next
    // off.
    for (auto c : { Case { other, true, true }, Case { 0, false, true }, Case { 197, true, false } })
    {
        SCOPED_TRACE (c.patch);
        clearReceived (rig);
        // A name unique to the patch, so the label changing to it shows that the view loaded that
        // patch.
        writePatchName (presets().getPatch (c.patch)->header, "Patch " + juce::String (c.patch));
        std::vector<int> log;
        juce::Component::SafePointer<juce::Component> child (new RecordingWindow (log));
        view->addChildWindow (dynamic_cast<juce::DocumentWindow*> (child.getComponent()));

        view->presetSelected (c.patch);
        // A progress display closes the child windows as it opens. On a loaded machine it can
        // open and end within one turn of the loop, so it is seen by what it closed.
        ASSERT_TRUE (rig.waitFor ([&] { return child.getComponent() == nullptr; }, 5000));
        // The display lasts until its timer ends it (the framework may fire a new timer early,
        // so its length is not measured).
        if (view->getProgressWindow() != nullptr)
            EXPECT_TRUE (view->isTimerRunning (MainView::selectTimerId));
        ASSERT_TRUE (rig.waitFor ([&] { return view->getProgressWindow() == nullptr; }, 5000));
        // The select timer is stopped once the display has closed.
        EXPECT_FALSE (view->isTimerRunning (MainView::selectTimerId));
        // The patch index sits in the seventh byte of the selection record; the byte cast holds
        // indices up to 255, which covers 197.
        uint8_t expected[] = { 0x08, 0x10, 0x04, 0x00, 0x00, 0x00, (uint8_t) c.patch, 0x00 };
        EXPECT_EQ (selections (1), juce::StringArray (juce::String::toHexString (expected, 8).toUpperCase()));
        // The name arrives after the selection record, so the label is waited for rather than read
        // at once.
        ASSERT_TRUE (rig.waitFor ([&] { return view->getNameLabel().getText() == "Patch " + juce::String (c.patch); }));
        EXPECT_EQ (view->getCurrentPatch()->header.patchIndex, c.patch);
        EXPECT_EQ (view->getPrevButton().isEnabled(), c.prevEnabled);
        EXPECT_EQ (view->getNextButton().isEnabled(), c.nextEnabled);
    }
}

TEST (MainViewApp, UnsavedChangesQuestionRemembersATickedAnswer)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);

    // tick is whether the responder ticks the toggle, answer the button index it returns, asked
    // whether a dialog should appear, result what askUnsavedChanges returns, tickedAfter the
    // view's remembered state.
    struct Step { bool tick; int answer; bool asked; int result; bool tickedAfter; };
    const Step steps[] = {
        { false, 1, true,  1, false },   // answered, not remembered for next time
        { true,  0, true,  0, false },   // Cancel unticks the toggle
        { false, 2, true,  2, false },
        { true,  1, true,  1, true },
        { false, 0, false, 1, true },    // ticked and remembered: not asked again
        { false, 0, false, 1, true },
    };
    // Worked run: a tick with Cancel is not kept. The fourth step ticks and answers 1, so the last
    // two steps are not asked and return 1, the remembered answer.
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE ((int) i);
        const auto& s = steps[i];
        int asked = 0;
        // The responder captures this iteration's step and counter by reference; it is replaced
        // each pass and finally by the rig-recording one below, which later code relies on.
        setAlertResponder ([&] (const AlertRequest& r)
        {
            ++asked;
            EXPECT_EQ (r.title, juce::translate ("Save Preset"));
            const juce::StringArray buttons { juce::translate ("Cancel"), juce::translate ("Change Patch"),
                                              juce::translate ("Save And Change Patch") };
            EXPECT_EQ (r.buttons, buttons);
            EXPECT_EQ (r.toggleText, juce::translate ("Don't show this again"));
            // The null check lets the responder serve a dialog shown without the toggle.
            if (s.tick && r.toggleState != nullptr)
                *r.toggleState = true;
            return s.answer;
        });
        // The result is the index of the chosen button, in the order listed above.
        EXPECT_EQ (view->askUnsavedChanges(), s.result);
        EXPECT_EQ (asked, s.asked ? 1 : 0);
        EXPECT_EQ (view->isDontShowTicked(), s.tickedAfter);
    }
    setAlertResponder ([&] (const AlertRequest& r) { rig.alerts.push_back (r); return rig.alertAnswer; });
}

TEST (MainViewApp, RefreshShowsTheAlgorithmTheFirmwareOffers)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    auto* catalogue = DataManager::getInstance();
    auto* buffer = presets().getEditBuffer();
    // FX1 must hold more than eight entries so positions such as fx1 - 6 exist, and DLY more than
    // one.
    const int fx1 = catalogue->getAlgorithms ("FX1").size();
    const int dly = catalogue->getAlgorithms ("DLY").size();
    ASSERT_GT (fx1, 8);
    ASSERT_GT (dly, 1);

    // Bit flags, so one int can name any set of import buttons; none means all hidden.
    enum Shown { none = 0, ir = 1, clone1 = 2, clone2 = 4, ampClone = 8 };
    // A position of -1 writes the raw code instead of a catalogue entry's; expectedIndex -1 means
    // nothing is shown.
    struct Case { const char* fw; int module; int position; int code; int expectedIndex; int buttons; };
    // Worked cases: FX1's last entry falls back to index 0 up to firmware 1.1.5 and shows at 1.2.0
    // with the first clone button. DLY's last entry falls back at 1.0.5 but shows at 1.1.5. The
    // AMP clone button appears only at 1.2.0.
    const Case cases[] = {
        { "1.0.5", 0, fx1 - 1, 0, 0,       none },     // FX1 on its last entry
        { "1.1.0", 0, fx1 - 1, 0, 0,       none },
        { "1.1.5", 0, fx1 - 1, 0, 0,       none },
        { "1.1.5", 0, fx1 - 6, 0, fx1 - 6, none },     // among the last eight, not the last five
        { "1.2.0", 0, fx1 - 1, 0, fx1 - 1, clone1 },
        { "1.2.0", 1, 0,       0, 0,       clone2 },
        { "1.0.5", 6, 1,       0, 1,       ir },       // CAB: the IR import for any firmware
        { "1.2.0", 6, 1,       0, 1,       ir },
        { "1.1.5", 2, 1,       0, 1,       none },     // AMP
        { "1.2.0", 2, 1,       0, 1,       ampClone },
        { "1.0.5", 9, dly - 1, 0, 0,       none },     // DLY
        { "1.1.5", 9, dly - 1, 0, dly - 1, none },
        { "1.2.0", 0, -1, 0x7ffffff0, -1,  clone1 },   // a code the list does not hold: none shown
        { "1.2.0", 12, -1, 0, -1,          none },     // no module: an empty list
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fw) + " module " + juce::String (c.module) + " at " + juce::String (c.position));
        // Set before each refresh, as which catalogue entries are offered depends on the firmware
        // version.
        presets().firmwareVersion = (uint32_t) versionToInt (c.fw);
        buffer->selectedModule = c.module;
        // Module 12 gets no code written at all; its case checks only that an empty list shows
        // nothing.
        if (c.position >= 0)
            buffer->modules[c.module].algorithmCode = (uint32_t) catalogue->getCode (moduleNameForId (c.module), c.position);
        else if (c.module < 12)
            buffer->modules[c.module].algorithmCode = (uint32_t) c.code;
        view->refreshPresetView();
        EXPECT_EQ (view->getShownAlgorithmIndex(), c.expectedIndex);
        // A null shown algorithm must go with a negative index, and only then.
        EXPECT_EQ (view->getShownAlgorithm() == nullptr, c.expectedIndex < 0);
        EXPECT_EQ (view->getImportIrButton().isVisible(), (c.buttons & ir) != 0);
        EXPECT_EQ (view->getImportClone1Button().isVisible(), (c.buttons & clone1) != 0);
        EXPECT_EQ (view->getImportClone2Button().isVisible(), (c.buttons & clone2) != 0);
        EXPECT_EQ (view->getImportAmpCloneButton().isVisible(), (c.buttons & ampClone) != 0);
    }
}

TEST (MainViewApp, ProgressDisplayCountsItsTicks)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);

    // Timer 17 counts three ticks (a period long enough that a loaded run still sees the
    // middle count).
    view->showProgress (MainView::deleteTimerId, 3, 600);
    ASSERT_TRUE (rig.waitFor ([&] { return view->getProgressWindow() != nullptr; }, 4000));
    // Ticks remaining of three: at one left the fraction is (3 - 1) / 3, the value checked below.
    EXPECT_EQ (view->getProgressTotal(), 3);
    ASSERT_TRUE (rig.waitFor ([&] { return view->getProgressRemaining() == 1; }, 4000));
    EXPECT_NE (view->getProgressWindow(), nullptr);
    EXPECT_NEAR (view->getProgressWindow()->fraction.load(), 2.0f / 3.0f, 1e-6);
    ASSERT_TRUE (rig.waitFor ([&] { return view->getProgressWindow() == nullptr; }, 4000));
    // The timer stops when the display closes.
    EXPECT_FALSE (view->isTimerRunning (MainView::deleteTimerId));

    // Counts of 0 end at the first tick; timer 16 then reports the import.
    struct Case { int timer; bool importDone; };
    // Each case runs the delete timer, then the import timer; only the import one ends with an
    // alert.
    for (auto c : { Case { MainView::deleteTimerId, false }, Case { MainView::importTimerId, true } })
    {
        SCOPED_TRACE (c.timer);
        rig.alerts.clear();
        view->showProgress (c.timer, 0, 100);
        ASSERT_TRUE (rig.waitFor ([&] { return view->getProgressWindow() != nullptr; }, 1000));
        // The manager is marked busy only while the import display is open, and cleared when it
        // closes.
        EXPECT_EQ (presets().busy, c.importDone ? 1 : 0);
        ASSERT_TRUE (rig.waitFor ([&] { return view->getProgressWindow() == nullptr; }, 1000));
        EXPECT_FALSE (view->isTimerRunning (c.timer));
        EXPECT_EQ (presets().busy, 0);
        EXPECT_EQ (rig.alertTitles(), c.importDone ? juce::StringArray (juce::translate ("Import Preset")) : juce::StringArray());
    }

    // A tick of timer 16 while the view is hidden does not count.
    // (A period long enough that no tick comes before the view is hidden, even on a slow run.)
    view->showProgress (MainView::importTimerId, 2, 500);
    ASSERT_TRUE (rig.waitFor ([&] { return view->getProgressWindow() != nullptr; }, 1000));
    view->setVisible (false);
    // 1200 ms spans more than two periods, yet the count stays at 2 and the timer keeps running:
    // hidden ticks are skipped, the timer is not stopped.
    testing_support::runFor (1200);
    EXPECT_EQ (view->getProgressRemaining(), 2);
    EXPECT_TRUE (view->isTimerRunning (MainView::importTimerId));
    // Once visible again the two ticks count, the display closes and nothing remains.
    view->setVisible (true);
    ASSERT_TRUE (rig.waitFor ([&] { return view->getProgressWindow() == nullptr; }, 4000));
    EXPECT_EQ (view->getProgressRemaining(), 0);
}

TEST (MainViewApp, TransferReportsReachOnlyTheChildWindowsStillOpen)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);

    std::vector<int> firstLog, secondLog;
    // A raw pointer, deleted by hand below; the second window is held through a SafePointer.
    auto* first = new RecordingWindow (firstLog);
    juce::Component::SafePointer<juce::Component> second (new RecordingWindow (secondLog));
    view->addChildWindow (first);
    view->addChildWindow (dynamic_cast<juce::DocumentWindow*> (second.getComponent()));
    // Adding the window gave it the view's look and feel rather than the default one.
    EXPECT_EQ (&first->getLookAndFeel() == &juce::LookAndFeel::getDefaultLookAndFeel(), false);
    // Deleting it before the reports arrive checks that the view only posts to windows still
    // alive.
    delete first;   // the user closed it

    // Success of the IR transfer posts CMD_TRANSFER_FINISHED and a failed clone posts
    // CMD_TRANSFER_FAILED, in call order.
    view->userIrStateChanged (true);
    view->cloneStateChanged (false);
    // The commands are delivered through the message loop, so it runs briefly before the log is
    // read.
    testing_support::runFor (100);
    EXPECT_EQ (secondLog, (std::vector<int> { CMD_TRANSFER_FINISHED, CMD_TRANSFER_FAILED }));
    EXPECT_TRUE (firstLog.empty());

    // Deletes the remaining window, which nulls the SafePointer and empties the view's list.
    view->closeChildWindows();
    EXPECT_EQ (second.getComponent(), nullptr);
    EXPECT_EQ (view->getNumChildWindows(), 0);
    view->closeChildWindows();   // an empty list: nothing to do
}

TEST (MainViewApp, ScreensForReview)
{
    struct Case { float scale; const char* language; };
    for (auto c : { Case { 1.0f, "en" }, Case { 0.8f, "en" }, Case { 1.0f, "cn" }, Case { 0.8f, "cn" } })
    {
        // For example "cn-960", since 1200 times 0.8 is 960.
        const auto suffix = juce::String (c.language) + "-" + juce::String ((int) (1200 * c.scale));
        SCOPED_TRACE (suffix.toStdString());
        const bool chinese = juce::String (c.language) == "cn";
        // The locale applies to this iteration's rig and screenshots.
        testing_support::ScopedEnv locale ("LC_ALL", chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
        RigOptions options;
        options.scale = c.scale;
        options.language = c.language;
        AppRig rig (options);
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        EXPECT_EQ (rig.getWindow().getWidth(), (int) (1200 * c.scale));
        // The UI scale is the view's width over the 1200-pixel design width.
        EXPECT_FLOAT_EQ (ConstVar::getInstance()->getUiScale(), (float) view->getWidth() / 1200.0f);
        const float s = (float) view->getWidth() / 1200.0f;
        // Each value is scaled and truncated: at 0.8 the button is at (924, 11) and 27 pixels
        // square.
        EXPECT_EQ (view->getMenuButton().getBounds(),
                   juce::Rectangle<int> ((int) (1156 * s), (int) (14 * s), (int) (34 * s), (int) (34 * s)));

        auto* buffer = presets().getEditBuffer();
        presets().firmwareVersion = (uint32_t) versionToInt ("1.3.1");
        struct Shot { const char* name; int module; bool globalTempo; };
        for (auto shot : { Shot { "fx1", 0, false }, Shot { "cab", 6, false }, Shot { "fx1-global-tempo", 0, true } })
        {
            buffer->selectedModule = shot.module;
            presets().tempo.tempoOn = shot.globalTempo ? 1 : 0;
            presets().tempo.tempo = 133;
            view->refreshPresetView();
            // With global tempo on the slider shows the global 133; otherwise the patch's own
            // tempo clamped to 40..250.
            EXPECT_EQ (view->getTempoSlider().getValue(), shot.globalTempo ? 133.0 : juce::jlimit (40.0, 250.0, (double) buffer->header.tempo));
            rig.screenshot ("main-view-" + juce::String (shot.name) + "-" + suffix);
        }
    }
}

TEST (MainViewApp, TheChainPanelOfTheBackgroundHoldsTheLastCell)
{
    // The background is stretched over the view. Its panels are outlined in a colour lighter
    // than both the ground and the panel faces.
    const auto background = ResLoader::getInstance()->getImage ("bg.png");
    ASSERT_TRUE (background.isValid());
    // A pixel whose channels sum to 150 or more counts as an outline, which relies on the outlines
    // being lighter than the ground and the panels.
    const auto isEdge = [&background] (int x, int y)
    {
        const auto c = background.getPixelAt (x, y);
        return c.getRed() + c.getGreen() + c.getBlue() >= 150;
    };

    struct Case { int width; const char* language; };
    // Widths 960, 1200 and 1800 give scales 0.8, 1 and 1.5.
    for (auto c : { Case { 960, "en" }, Case { 1200, "ja" }, Case { 1800, "cn" } })
    {
        const auto suffix = juce::String (c.language) + "-" + juce::String (c.width);
        SCOPED_TRACE (suffix.toStdString());
        AppRig rig (main_view_test::rigOptions ((float) c.width / 1200.0f, c.language));
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        ASSERT_EQ (view->getWidth(), c.width);

        juce::Rectangle<int> last;
        auto& chain = view->getScrollView().getCollectionView();
        // Keeps, among the cells that getCell returns, the one whose right edge in view
        // coordinates lies furthest right.
        for (int m = 0; m < MODULE_COUNT; ++m)
            if (auto* cell = chain.getCell (m))
                if (const auto bounds = view->getLocalArea (cell, cell->getLocalBounds()); bounds.getRight() > last.getRight())
                    last = bounds;
        ASSERT_FALSE (last.isEmpty());

        // From the middle of the last cell: the panel's top and bottom edges above and below it,
        // its right edge (or the picture's) at or beyond the cell's right edge.
        const float kx = (float) background.getWidth() / (float) view->getWidth();
        const float ky = (float) background.getHeight() / (float) view->getHeight();
        // Clamped because the last cell's centre can lie past the view's right edge when the chain
        // overflows.
        const int cx = juce::jmin (background.getWidth() - 1, (int) ((float) last.getCentreX() * kx));
        const int cy = (int) ((float) last.getCentreY() * ky);
        int top = cy, bottom = cy, right = cx;
        // Each scan stops at the first outline pixel or the image's border; a right scan reaching
        // the width counts as the picture's own edge.
        while (top > 0 && ! isEdge (cx, top))
            --top;
        while (bottom < background.getHeight() - 1 && ! isEdge (cx, bottom))
            ++bottom;
        while (right < background.getWidth() && ! isEdge (right, cy))
            ++right;
        // Positions are mapped back to view coordinates; the 0.5 allows for rounding at the right
        // edge.
        EXPECT_LT ((float) top / ky, (float) last.getY()) << "no panel above the last cell";
        EXPECT_GT ((float) bottom / ky, (float) last.getBottom()) << "no panel below the last cell";
        EXPECT_GE ((float) right / kx, (float) juce::jmin (last.getRight(), view->getWidth()) - 0.5f)
            << "the last cell " << last.toString() << " ends beyond the panel";
        rig.screenshot ("main-view-chain-frame-" + suffix);
    }
}

TEST (MainViewApp, PreviousAndNextAskAboutUnsavedEditsFirst)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    // All four must hold together: the current patch, the shown index, no progress display and the
    // list's model being the current patch.
    const auto showsPatch = [&] (int patch)
    {
        return rig.waitFor ([&] { return view->getCurrentPatch()->header.patchIndex == patch
                                         && view->getShownPatchIndex() == patch
                                         && view->getProgressWindow() == nullptr
                                         && view->getPresetView().currentModel == view->getCurrentPatch(); });
    };
    // Starting at patch 10 leaves room to move in both directions.
    view->presetSelected (10);
    ASSERT_TRUE (showsPatch (10));

    // saved is the patch expected in a save record, or -1 for none; patchAfter is the patch shown
    // after the click.
    struct Step { const char* name; bool next; bool edited; int answer; bool tick; bool asked; int saved; int patchAfter; };
    // Worked run: a cancel stays on 11, a change goes to 10, and save-and-change saves 10, then
    // shows 11. The ticked change is remembered, so the last step is not asked and changes without
    // saving.
    const Step steps[] = {
        { "next, no edits",             true,  false, 0, false, false, -1, 11 },
        { "previous, cancelled",        false, true,  0, false, true,  -1, 11 },
        { "previous, change",           false, true,  1, false, true,  -1, 10 },
        { "next, save and change",      true,  true,  2, false, true,  10, 11 },
        { "previous, change, ticked",   false, true,  1, true,  true,  -1, 10 },
        { "next, remembered",           true,  true,  0, false, false, -1, 11 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        clearReceived (rig);
        presets().editBufferModified = s.edited ? 1 : 0;
        // Computed before the click, from the patch shown now.
        const bool changes = s.patchAfter != view->getCurrentPatch()->header.patchIndex;
        int asked = 0;
        setAlertResponder ([&] (const AlertRequest& r)
        {
            ++asked;
            if (s.tick && r.toggleState != nullptr)
                *r.toggleState = true;
            return s.answer;
        });
        // The click is handled from the message queue: a message posted after it marks its end.
        bool clickHandled = false;
        if (s.next)
            view->getNextButton().triggerClick();
        else
            view->getPrevButton().triggerClick();
        juce::MessageManager::callAsync ([&] { clickHandled = true; });
        ASSERT_TRUE (rig.waitFor ([&] { return clickHandled; }));
        EXPECT_EQ (asked, s.asked ? 1 : 0);
        // Patch selections only (selector 0); the mode selector's records are others.
        const auto selects = awaitRecords (rig, REC_SYSTEM_PARAM, changes ? 1 : 0, "08 10 04 00 00 00");
        uint8_t select[] = { 0x08, 0x10, 0x04, 0x00, 0x00, 0x00, (uint8_t) s.patchAfter, 0x00 };
        EXPECT_EQ (selects, changes ? juce::StringArray (juce::String::toHexString (select, 8).toUpperCase()) : juce::StringArray());
        const auto saves = receivedRecords (rig, REC_SAVE_PATCH);
        EXPECT_EQ (saves.size(), s.saved >= 0 ? 1 : 0);
        if (s.saved >= 0 && saves.size() == 1)
        {
            // Only the record's start is compared.
            EXPECT_TRUE (saves[0].startsWith ("03 20 14 00 0A 00"));
            // The unit has confirmed the save after the change (the sends have settled); the
            // edit buffer stays the new patch.
            EXPECT_EQ (presets().getEditBuffer()->header.patchIndex, s.patchAfter);
        }
        ASSERT_TRUE (showsPatch (s.patchAfter));
    }
    setAlertResponder ([&] (const AlertRequest& r) { rig.alerts.push_back (r); return rig.alertAnswer; });

    // At the first patch the previous button is off; previous asks for the same patch, which
    // is skipped. At the last one the next button is off.
    view->presetSelected (0);
    ASSERT_TRUE (showsPatch (0));
    EXPECT_FALSE (view->getPrevButton().isEnabled());
    clearReceived (rig);
    presets().editBufferModified = 0;
    // Called directly because the previous button is disabled here.
    view->selectPreviousPreset();
    EXPECT_TRUE (awaitRecords (rig, REC_SYSTEM_PARAM, 0, "08 10 04 00 00 00").isEmpty());
    // 197 is the last patch, so next is disabled and previous enabled.
    view->presetSelected (197);
    ASSERT_TRUE (showsPatch (197));
    EXPECT_FALSE (view->getNextButton().isEnabled());
    EXPECT_TRUE (view->getPrevButton().isEnabled());
}

// Printed for the record: one refresh onto the catalogue's largest algorithm, and a patch
// chosen in the list until the main view shows it, with the unit answering at once.
TEST (MainViewApp, RefreshAndPatchChangeTimes)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    auto* catalogue = DataManager::getInstance();
    const AlgorithmModel* largest = nullptr;
    int largestModule = -1;
    // Scans modules 0 to 11 for the entry with most child controls; the strict comparison keeps
    // the first on ties.
    for (int m = 0; m < 12; ++m)
        for (auto* entry : catalogue->getAlgorithms (moduleNameForId (m)))
            if (largest == nullptr || entry->childCount > largest->childCount)
            {
                largest = entry;
                largestModule = m;
            }
    ASSERT_NE (largest, nullptr);

    auto* buffer = presets().getEditBuffer();
    presets().firmwareVersion = (uint32_t) versionToInt ("1.3.1");
    buffer->selectedModule = 0;
    // A first refresh onto FX1's first entry, so the timed refresh is a real change of algorithm.
    buffer->modules[0].algorithmCode = (uint32_t) catalogue->getCode ("FX1", 0);
    view->refreshPresetView();
    buffer->selectedModule = largestModule;
    buffer->modules[largestModule].algorithmCode = (uint32_t) largest->code;
    const auto refreshStart = juce::Time::getMillisecondCounterHiRes();
    view->refreshPresetView();
    const double refreshMs = juce::Time::getMillisecondCounterHiRes() - refreshStart;
    EXPECT_EQ (view->getShownAlgorithm(), largest);

    // 20, or 21 when the current patch is 20, so the selection is a real change.
    const int target = view->getCurrentPatch()->header.patchIndex == 20 ? 21 : 20;
    writePatchName (presets().getPatch (target)->header, "Timed");
    auto& list = view->getPresetView();
    // The list row is chosen by the target's position in shownPatches; the assert checks that the
    // patch is listed.
    list.currentRow = list.shownPatches.indexOf (target);
    ASSERT_GE (list.currentRow, 0);
    const auto clickStart = juce::Time::getMillisecondCounterHiRes();
    // Timed from sending the list's selection until the label shows the target's name.
    list.sendPresetSelected();
    ASSERT_TRUE (rig.waitFor ([&] { return view->getNameLabel().getText() == "Timed"; }, 3000));
    const double changeMs = juce::Time::getMillisecondCounterHiRes() - clickStart;

    std::printf ("refreshPresetView onto %s/%s (%d controls): %.1f ms; patch chosen to shown: %.0f ms\n",
                 largest->module.toRawUTF8(), largest->name.toRawUTF8(), largest->childCount, refreshMs, changeMs);
    // Loose bounds: the numbers are printed for reading, and only gross slowness fails.
    EXPECT_LT (refreshMs, 5000.0);
    EXPECT_LT (changeMs, 10000.0);
}

TEST (MainViewApp, ImportButtonsAskThePatchManagerForTheirSlot)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);

    // Logs each request as "ir" or "clone" with JUCE's lowercase hex of the value, without leading
    // zeros.
    struct Requests : UpdateUIListener
    {
        void importUserIrRequested (int value) override { log.add ("ir " + juce::String::toHexString (value)); }
        void importCloneRequested (int value) override { log.add ("clone " + juce::String::toHexString (value)); }
        juce::StringArray log;
    } requests;
    presets().addUpdateUIListener (&requests);
    // An empty File stands for a cancelled choice, so the view goes no further than its request.
    setFileChooserResponder ([] (const FileChooserRequest&) { return juce::File(); });   // the view's own choice: cancelled

    struct Case { juce::ImageButton* button; uint32_t ampCode; const char* request; };
    // The amp-clone button asks for module 2's own slot when its code is a clone, 0x0F000007
    // giving f000007; any other code falls back to f000005.
    const Case cases[] = {
        { &view->getImportIrButton(),       0,          "ir a100000" },
        { &view->getImportClone1Button(),   0,          "clone f000000" },
        { &view->getImportClone2Button(),   0,          "clone f000005" },
        { &view->getImportAmpCloneButton(), 0x0F000007, "clone f000007" },   // the amplifier's own clone slot
        { &view->getImportAmpCloneButton(), 0x00020001, "clone f000005" },   // not a clone: the first slot
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request);
        requests.log.clear();
        // Set before every click, though only the amp-clone button reads module 2's code.
        presets().getEditBuffer()->modules[2].algorithmCode = c.ampCode;
        view->buttonClicked (c.button);
        EXPECT_EQ (requests.log, juce::StringArray (c.request));
    }
    // Removed and reset before the local listener goes out of scope.
    presets().removeUpdateUIListener (&requests);
    setFileChooserResponder ({});
}

namespace
{
/** A report of the unit about its edit buffer: the buffer's address, then one record. */
void reportToEditBuffer (AppRig& rig, uint16_t type, const main_view_test::Bytes& payload)
{
    // One message holds two records: the buffer's address, then the report itself.
    main_view_test::Bytes message;
    const auto patch = (uint16_t) presets().getEditBuffer()->header.patchIndex;
    // Patch index in two bytes, low byte first: patch 300 gives 0x2C then 0x01.
    virtual_unit::appendRecord (message, 0x0000, { 0, 0, (uint8_t) (patch & 0xFF), (uint8_t) (patch >> 8) });
    virtual_unit::appendRecord (message, type, payload);
    virtual_unit::report (rig.unit, { message });
}

main_view_test::Bytes moduleAndCode (int module, uint32_t code, std::initializer_list<uint8_t> tail = {})
{
    // The module byte, three zero bytes, the code in four bytes low first, then any tail: module 0
    // with 0x0010FFF0 gives 00 00 00 00 F0 FF 10 00.
    main_view_test::Bytes payload { (uint8_t) module, 0, 0, 0 };
    for (int i = 0; i < 4; ++i)
        payload.push_back ((uint8_t) (code >> (8 * i)));
    payload.insert (payload.end(), tail);
    return payload;
}

juce::MouseEvent leftClickOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    // A synthetic left-button click at the component's origin, with c as both target and origin,
    // one click count and no drag.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, {}, now, 1, false);
}
} // namespace

TEST (MainViewApp, AnAlgorithmTheCatalogueLacksEditsNothing)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    auto* catalogue = DataManager::getInstance();
    const auto& fx1 = catalogue->getAlgorithms ("FX1");
    const uint32_t newer = 0x0010FFF0;   // in FX1's numbering, as a newer firmware would add one
    // Asserted so the rest of the test really exercises a code absent from the catalogue.
    ASSERT_LT (catalogue->indexOfCode ("FX1", (int) newer), 0);
    presets().firmwareVersion = (uint32_t) versionToInt ("1.2.0");
    presets().getEditBuffer()->selectedModule = 0;
    view->refreshPresetView();
    ASSERT_NE (view->getNormalView().algorithm, nullptr);

    auto& panel = view->getNormalView();
    auto& list = view->getModuleView();
    auto& cell = *view->getScrollView().getCollectionView().cells[0];
    // The record expected from choosing row 0: the given prefix, then module 0 and the first FX1
    // entry's code as eight spaced hex bytes.
    const auto rowZeroChoice = "16 00 08 00 " + juce::String::toHexString (moduleAndCode (0, (uint32_t) fx1[0]->code).data(), 8).toUpperCase();
    auto showsNoAlgorithm = [&]
    {
        // All three parts must show nothing: the panel, the chain cell and the list's code.
        return panel.algorithm == nullptr && cell.algorithmIndex == ModuleCell::noAlgorithm && list.currentCode == 0;
    };
    std::vector<int> menuChoices;
    // Always picks item 1 and logs it; the count checked after the loop shows a menu opened only
    // once.
    setPopupMenuResponder ([&] (const PopupMenuRequest&) { menuChoices.push_back (1); return 1; });

    struct Case { const char* name; std::function<void()> choose; };
    const Case choices[] = {
        { "row 0 of the algorithm list", [&] { list.listBoxItemClicked (0, leftClickOn (list.list)); } },
        { "row 0 of the chain cell's list", [&]
          {
              // Opens the cell's popup list; the short run lets the responder's choice be handled.
              cell.algorithmList.buttonClicked (&cell.algorithmList.getButton());
              testing_support::runFor (20);
          } },
    };
    for (const auto& c : choices)
    {
        SCOPED_TRACE (c.name);
        clearReceived (rig);
        // The unit turns FX1 to an algorithm this catalogue does not hold, then one of its
        // parameters.
        reportToEditBuffer (rig, REC_MODULE_ALGORITHM, moduleAndCode (0, newer));
        ASSERT_TRUE (rig.waitFor (showsNoAlgorithm, 3000));
        // The tail is the value the next line waits for in the buffer's first parameter.
        reportToEditBuffer (rig, REC_PARAM_VALUE, moduleAndCode (0, newer, { 0, 0, 0xE0, 0x40 }));
        ASSERT_TRUE (rig.waitFor ([&] { return presets().getEditBuffer()->modules[0].values[0] == 7.0f; }, 3000));
        // A further 100 ms so any view update from the parameter report has run before the checks.
        testing_support::runFor (100);

        // The unknown algorithm leaves the panel empty, keeps FX1's full list with nothing
        // selected, blanks the cell's button and still shows the first clone button.
        EXPECT_EQ (panel.algorithm, nullptr);
        EXPECT_EQ (panel.getNumChildComponents(), 0);
        EXPECT_EQ (list.getModuleName(), "FX1");
        EXPECT_EQ (list.getNumRows(), fx1.size());
        EXPECT_EQ (list.currentCode, 0);
        EXPECT_EQ (list.list.getSelectedRow(), -1);
        EXPECT_EQ (cell.algorithmIndex, ModuleCell::noAlgorithm);
        EXPECT_EQ (cell.algorithmList.getButton().getButtonText(), "");
        EXPECT_EQ (view->getImportClone1Button().isVisible(), true);

        c.choose();
        // Choosing row 0 sends exactly one algorithm record with row 0's code, and no parameter
        // values.
        EXPECT_EQ (awaitRecords (rig, REC_MODULE_ALGORITHM, 1), juce::StringArray { rowZeroChoice });
        EXPECT_TRUE (receivedRecords (rig, REC_PARAM_VALUE).isEmpty());
    }
    EXPECT_EQ (menuChoices.size(), 1u);
    setPopupMenuResponder ({});

    // A code the catalogue knows but the firmware does not offer still shows the first entry.
    presets().firmwareVersion = (uint32_t) versionToInt ("1.1.5");
    // FX1's last entry is in the catalogue but not offered at firmware 1.1.5.
    presets().getEditBuffer()->modules[0].algorithmCode = (uint32_t) fx1.getLast()->code;
    view->refreshPresetView();
    ASSERT_NE (panel.algorithm, nullptr);
    // The panel, the cell and the list all fall back to FX1's first entry.
    EXPECT_EQ (panel.algorithm->code, fx1[0]->code);
    EXPECT_EQ (cell.algorithmIndex, 0);
    EXPECT_EQ (list.currentCode, fx1[0]->code);
}
