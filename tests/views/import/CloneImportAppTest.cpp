// The clone import, from the main view's choice of a model file to the unit and back.
#include "views/import/ImportAppSupport.h"
#include "views/main/MainViewTestSupport.h"

#include "controls/MenuChoice.h"
#include "import/nam/NamTestModels.h"
#include "model/DataManager.h"
#include "model/MainCommand.h"
#include "views/import/LoadSCWindow.h"

#include <gtest/gtest.h>

#include <atomic>

using app_test::AppRig;
using import_app_test::Dialogs;
using import_app_test::findWindow;
using import_app_test::unitSlotName;
using main_view_test::awaitRecords;
using main_view_test::clearReceived;
using main_view_test::receivedRecords;
using main_view_test::showMainView;

namespace
{
// Code of clone slot 0; `cloneBase + n` opens slot n, as the slot byte in the upload header and
// the unit's slot names show.
constexpr int cloneBase = 0x0F000000;
// Longest wait, in ms, for a conversion to finish.
constexpr int conversionMs = 90000;

// Rig options with the unit firmware value these tests need and a chosen language.
app_test::RigOptions firmware120 (const juce::String& language = "en")
{
    app_test::RigOptions options;
    options.unitFirmware = 0x010200;
    options.language = language;
    return options;
}

// Replaces the file's contents with the JSON and returns the same file, so it can be chained.
juce::File writeModel (const juce::File& file, const nlohmann::json& model)
{
    file.replaceWithText (model.dump());
    return file;
}

/** The tiny WaveNet at 48 kHz. */
juce::File smallModel (AppRig& rig, const juce::String& name = "Tiny Amp")
{
    // The dialog's name field takes the file's base name, so the default gives "Tiny Amp".
    return writeModel (rig.home.home().getChildFile (name + ".nam"), namtest::waveNetModel());
}

/** Waits until no conversion of any dialog runs any more. */
void endConversions (AppRig& rig)
{
    // `runningConversions` counts conversions of all dialogs, so this also waits for runs whose
    // dialogs are gone.
    EXPECT_TRUE (rig.waitFor ([] { return SelectSCFile::runningConversions() == 0; }, conversionMs));
}

/** Holds every conversion after its first model block while `held` is set. */
struct ModelRunGate
{
    // The hook runs on the conversion thread after each model block and spins in 2 ms sleeps while
    // `held` is set. The destructor releases first, because otherwise `endConversions` would wait
    // on a held run until it timed out. It clears the hook only after the runs end, because the
    // hook captures `this`.
    explicit ModelRunGate (AppRig& r) : rig (r)
    {
        SelectSCFile::workerHooks().afterModelBlock = [this]
        {
            ++blocks;
            while (held.load())
                juce::Thread::sleep (2);
        };
    }
    ~ModelRunGate()
    {
        held = false;
        endConversions (rig);
        SelectSCFile::workerHooks().afterModelBlock = {};
    }
    AppRig& rig;
    // Atomic because the worker thread and the test thread both read and write these.
    std::atomic<bool> held { true };
    std::atomic<int> blocks { 0 };
};

/** Changes the finished block before the dialog checks it. */
struct BlockSpoiler
{
    // Installs the spoiler, possibly an empty function, as the hook that runs before the dialog
    // checks the finished block. The destructor waits for the runs to end before clearing it.
    explicit BlockSpoiler (AppRig& r, std::function<void (CloneBlock&)> spoil) : rig (r)
    {
        SelectSCFile::workerHooks().beforeBlockCheck = std::move (spoil);
    }
    ~BlockSpoiler()
    {
        endConversions (rig);
        SelectSCFile::workerHooks().beforeBlockCheck = {};
    }
    AppRig& rig;
};

/** Counts the unit's clone slot reports as the views hear them. */
struct CloneStateReports : UpdateUIListener
{
    // Registered with the PresetManager singleton for the object's whole life; each clone state
    // report adds one.
    CloneStateReports() { PresetManager::getInstance()->addUpdateUIListener (this); }
    ~CloneStateReports() override { PresetManager::getInstance()->removeUpdateUIListener (this); }
    void cloneStateChanged (bool) override { ++count; }
    int count = 0;
};

/** Returns once the messages posted so far have been served. */
void serveQueuedMessages (AppRig& rig)
{
    // Message-thread callbacks posted with callAsync run in posting order, so once this marker has
    // run, the messages posted before it have been served. The flag is shared, so the callback
    // still has it if the wait gives up and this function returns.
    auto served = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([served] { *served = true; });
    ASSERT_TRUE (rig.waitFor ([&] { return served->load(); }));
}

/** The unit reports the clone slot set or not; returns once the commands the report posts to
    the windows have been served. */
void unitReportsCloneState (AppRig& rig, CloneStateReports& reports, int slot, bool set)
{
    const int before = reports.count;
    // Record 0x1014 carries the slot in byte 0 and the set flag in byte 2. The function waits
    // until the views have heard the report, then for the commands it posted.
    main_view_test::unitReports (rig, 0x1014, { (uint8_t) slot, 0, (uint8_t) (set ? 1 : 0), 0, 0, 0, 0, 0 });
    ASSERT_TRUE (rig.waitFor ([&] { return reports.count > before; }));
    serveQueuedMessages (rig);
}

/** Presses Load and waits until the new run has started. */
void loadAgain (AppRig& rig, SelectSCFile& content)
{
    // Each run gets its own cancel flag object, so a changed pointer shows that the new run has
    // started.
    const auto previous = content.getCancelFlag();
    content.getLoadButton().triggerClick();
    EXPECT_TRUE (rig.waitFor ([&] { return content.getCancelFlag() != previous; }));
}

/** Presses Load with the unit leaving the upload unanswered; returns once the upload is out
    and the 8000 ms wait runs. The unit answers the uploads after it. */
void loadWithoutAnswer (AppRig& rig, SelectSCFile& content)
{
    // Only this upload stays unanswered; `accept` is restored once the 8000 ms wait is seen.
    rig.records.cloneUploadAnswer = virtual_unit::UnitRecords::UploadAnswer::silent;
    const auto sent = receivedRecords (rig, 0x1013).size();
    content.getLoadButton().triggerClick();
    ASSERT_TRUE (rig.waitFor ([&] { return receivedRecords (rig, 0x1013).size() == sent + 1; }, conversionMs));
    ASSERT_TRUE (rig.waitFor ([&] { return content.getTimerInterval (SelectSCFile::answerTimerId) == 8000; }));
    rig.records.cloneUploadAnswer = virtual_unit::UnitRecords::UploadAnswer::accept;
}

/** The clone window the choice opened, for the code. */
LoadSCWindow* openCloneWindow (int code)
{
    // Asks the manager to import into the slot of the code and returns the clone window that this
    // opens.
    PresetManager::getInstance()->importClone (code);
    return findWindow<LoadSCWindow>();
}

// One "MODULE:name:slotState" string per FX1, FX2 or AMP entry with the code, for example
// "AMP:Tiny Amp:0".
juce::StringArray namesOfCode (int code)
{
    juce::StringArray names;
    for (const char* module : { "FX1", "FX2", "AMP" })
        for (auto* entry : DataManager::getInstance()->getAlgorithms (module))
            if (entry->code == code)
                names.add (juce::String (module) + ":" + entry->name + ":" + juce::String (entry->slotState));
    return names;
}

/** Every FX1, FX2 and AMP entry of the code carries the name and is filled; there are at
    least `minimum` of them. */
void expectEntriesNamed (int code, const juce::String& name, int minimum)
{
    const auto named = namesOfCode (code);
    EXPECT_GE (named.size(), minimum);
    for (const auto& entry : named)
        EXPECT_TRUE (entry.endsWith (":" + name + ":0")) << entry;
}

// Slot state 0 counts as filled, as `expectEntriesNamed` checks, so loading into this slot first
// asks whether to cover it.
void fillSlot (int code)
{
    for (const char* module : { "FX1", "FX2", "AMP" })
        for (auto* entry : DataManager::getInstance()->getAlgorithms (module))
            if (entry->code == code)
                entry->slotState = 0;
}
} // namespace

// Full path: the main view's Clone 1 button opens the dialog for slot 0, and Load converts,
// uploads and waits for the unit. Success then renames every entry of the slot and closes the
// window.
TEST (CloneImportApp, ModelConvertedUploadedCheckedByTheUnitAndNamed)
{
    AppRig rig (firmware120());
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    Dialogs dialogs (smallModel (rig));
    clearReceived (rig);

    view->buttonClicked (&view->getImportClone1Button());
    auto* window = findWindow<LoadSCWindow>();
    ASSERT_NE (window, nullptr);
    auto& content = window->getContent();
    EXPECT_EQ (dialogs.patterns, juce::StringArray ({ "*.nam" }));
    // The chosen file's full path is stored as the next import folder setting.
    EXPECT_EQ (rig.readSetting ("scImportDir"), rig.home.home().getChildFile ("Tiny Amp.nam").getFullPathName());
    EXPECT_EQ (window->getWidth(), 341);
    EXPECT_EQ (content.getSlotButton().getButtonText(), "Clone 1");
    EXPECT_EQ (content.getNameField().getText(), "Tiny Amp");
    const auto before = namesOfCode (cloneBase);

    content.getLoadButton().triggerClick();
    // During a run the progress window hides its count, the answer timer is set to 180000 ms and
    // the manager is marked busy.
    ASSERT_TRUE (rig.waitFor ([&] { return content.getProgressWindow() != nullptr; }));
    EXPECT_FALSE (content.getProgressWindow()->showCount.load());
    EXPECT_EQ (content.getTimerInterval (SelectSCFile::answerTimerId), 180000);
    EXPECT_EQ (PresetManager::getInstance()->busy, 1);

    // The bar moves in whole percents and never past 0.99.
    juce::Array<float> shown;
    // Samples the bar only while the dialog still exists, so `content` is not read after the
    // window is gone. Only changed values are kept.
    ASSERT_TRUE (rig.waitFor ([&]
    {
        if (auto* p = findWindow<LoadSCWindow>() != nullptr ? content.getProgressWindow() : nullptr)
            if (shown.isEmpty() || shown.getLast() != p->fraction.load())
                shown.add (p->fraction.load());
        return dialogs.titles.contains ("Load success!");
    }, conversionMs));
    // At least three distinct values, each at least one whole percent above the last, none above
    // 0.99, and ending at exactly 0.99.
    ASSERT_GE (shown.size(), 3);
    for (int i = 1; i < shown.size(); ++i)
    {
        EXPECT_GT ((int) (shown[i] * 100.0f), (int) (shown[i - 1] * 100.0f));
        EXPECT_LE (shown[i], 0.99f);
    }
    EXPECT_EQ (shown.getLast(), 0.99f);

    const auto sent = awaitRecords (rig, 0x1013, 1);
    ASSERT_EQ (sent.size(), 1);
    // Hex bytes separated by spaces: 8220 bytes take 8220·3 − 1 characters.
    EXPECT_EQ (sent[0].length(), 8220 * 3 - 1);
    EXPECT_TRUE (sent[0].startsWith ("13 10 18 20 00 00 00 00"));
    {
        const std::lock_guard<std::mutex> lock (rig.records.getLock());
        const auto& slot = rig.records.clones[0];
        EXPECT_EQ (slot.state, 1);
        ASSERT_EQ (slot.data.size(), 8192u);
        EXPECT_TRUE (virtual_unit::UnitRecords::isCloneUploadForm (slot.data.data()));
        // The unit holds 8192 bytes for the slot, and every byte from 4744 on is zero.
        EXPECT_TRUE (std::all_of (slot.data.begin() + 4744, slot.data.end(), [] (uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ (unitSlotName (rig, false, 0), "Tiny Amp");
    // The window closes itself after success, and busy returns to 0.
    EXPECT_TRUE (rig.waitFor ([&] { return findWindow<LoadSCWindow>() == nullptr; }));
    EXPECT_EQ (view->getNumChildWindows(), 0);
    EXPECT_EQ (PresetManager::getInstance()->busy, 0);

    // Every entry of the slot carries the new name, now filled.
    EXPECT_EQ (namesOfCode (cloneBase).size(), before.size());
    expectEntriesNamed (cloneBase, "Tiny Amp", 1);
    endConversions (rig);
}

TEST (CloneImportApp, SlotsFromTheButtonsTheListAndTheMenu)
{
    AppRig rig (firmware120());
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    Dialogs dialogs (smallModel (rig));
    // A reference into the edit buffer's module 2, so each case can set the amplifier's code
    // before clicking.
    auto& amp = PresetManager::getInstance()->getEditBuffer()->modules[2].algorithmCode;

    // Slots 0–4 form group 0 and slots 5–9 group 1. The button text counts from 1 within the
    // group, so slot 8 reads "Clone 4".
    struct Case { juce::ImageButton* button; uint32_t ampCode; int slot; const char* text; };
    const Case cases[] = {
        { &view->getImportClone2Button(), 0, 5, "Clone 1" },
        { &view->getImportAmpCloneButton(), 0x00020001, 5, "Clone 1" },   // no clone on the amplifier
        { &view->getImportAmpCloneButton(), 0x0F000008, 8, "Clone 4" },   // the amplifier's own clone
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        amp = c.ampCode;
        view->buttonClicked (c.button);
        auto* window = findWindow<LoadSCWindow>();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getContent().getCloneSlot(), c.slot);
        EXPECT_EQ (window->getContent().getSlotButton().getButtonText(), c.text);
        view->closeChildWindows();
    }

    // Menu item 5 keeps the group: slot 4 in group 0, slot 9 in group 1.
    setPopupMenuResponder ([] (const PopupMenuRequest& r)
    {
        EXPECT_EQ (findMenuItemId (r.menu, "Clone 1"), 1);
        return findMenuItemId (r.menu, "Clone 5");
    });
    for (auto [code, slot] : { std::pair { cloneBase + 2, 4 }, std::pair { cloneBase + 6, 9 } })
    {
        auto* window = openCloneWindow (code);
        ASSERT_NE (window, nullptr);
        window->getContent().getSlotButton().triggerClick();
        ASSERT_TRUE (rig.waitFor ([&] { return window->getContent().getCloneSlot() == slot; }));
        EXPECT_EQ (window->getContent().getSlotButton().getButtonText(), "Clone 5");
        view->closeChildWindows();
    }
    // Removes the responder so later menus are not answered by it.
    setPopupMenuResponder ({});

    // Slot 7 from the algorithm list: group 1, index 2; filled, so the cover question comes first.
    fillSlot (cloneBase + 7);
    auto* window = openCloneWindow (cloneBase + 7);
    ASSERT_NE (window, nullptr);
    auto& content = window->getContent();
    EXPECT_EQ (content.getGroup(), 1);
    EXPECT_EQ (content.getIndex(), 2);
    EXPECT_EQ (content.getSlotButton().getButtonText(), "Clone 3");
    clearReceived (rig);
    dialogs.answer = 0;
    content.getLoadButton().triggerClick();
    ASSERT_TRUE (rig.waitFor ([&] { return dialogs.requests.size() == 1u; }));
    // Answer 0 cancels the cover question; the pause lets any wrongly started run show up before
    // checking that none did.
    testing_support::runFor (100);
    EXPECT_EQ (dialogs.requests[0].title, "Load");
    EXPECT_EQ (dialogs.requests[0].message, "Are you sure to cover .nam?");
    EXPECT_EQ (dialogs.requests[0].buttons, (juce::StringArray { "Cancel", "Load" }));
    EXPECT_EQ (content.getProgressWindow(), nullptr);
    EXPECT_EQ (SelectSCFile::runningConversions(), 0);

    // Confirms only the cover question with its second button, "Load", and answers every other
    // question with 0.
    dialogs.answerFor = [] (const AlertRequest& r) { return r.message == "Are you sure to cover .nam?" ? 1 : 0; };
    content.getLoadButton().triggerClick();
    ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Load success!"); }, conversionMs));
    const auto sent = awaitRecords (rig, 0x1013, 1);
    ASSERT_EQ (sent.size(), 1);
    // The slot byte of the upload header is 07.
    EXPECT_TRUE (sent[0].startsWith ("13 10 18 20 07 00 00 00"));
    EXPECT_EQ (unitSlotName (rig, false, 7), "Tiny Amp");
    // The AMP clones are slots 5 to 9: both lists that hold slot 7 carry the name.
    expectEntriesNamed (cloneBase + 7, "Tiny Amp", 2);
    endConversions (rig);
}

// A refusal shows "Update error!", keeps the window, clears busy and leaves the name unchanged. A
// silent unit arms the 8000 ms answer timer. The test fires it directly instead of waiting, and
// the time-out message follows with the timer stopped.
TEST (CloneImportApp, UnitRefusingOrSilent)
{
    AppRig rig (firmware120());
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    Dialogs dialogs (smallModel (rig));

    rig.records.cloneUploadAnswer = virtual_unit::UnitRecords::UploadAnswer::refuse;
    auto* window = openCloneWindow (cloneBase + 1);
    ASSERT_NE (window, nullptr);
    auto& content = window->getContent();
    content.getLoadButton().triggerClick();
    ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Update error!"); }, conversionMs));
    EXPECT_EQ (findWindow<LoadSCWindow>(), window);
    EXPECT_EQ (content.getProgressWindow(), nullptr);
    EXPECT_EQ (PresetManager::getInstance()->busy, 0);
    EXPECT_EQ (namesOfCode (cloneBase + 1).joinIntoString (",").contains ("Tiny Amp"), false);

    // Silent: the 8000 ms wait starts with the upload; when it ends, the time-out message.
    rig.records.cloneUploadAnswer = virtual_unit::UnitRecords::UploadAnswer::silent;
    clearReceived (rig);
    content.getLoadButton().triggerClick();
    ASSERT_TRUE (rig.waitFor ([&] { return receivedRecords (rig, 0x1013).size() >= 1; }, conversionMs));
    ASSERT_TRUE (rig.waitFor ([&] { return content.getTimerInterval (SelectSCFile::answerTimerId) == 8000; }));
    content.timerCallback (SelectSCFile::answerTimerId);
    ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Import timeout! Please try again."); }));
    EXPECT_EQ (content.getProgressWindow(), nullptr);
    EXPECT_FALSE (content.isTimerRunning (SelectSCFile::answerTimerId));
    EXPECT_EQ (findWindow<LoadSCWindow>(), window);
    endConversions (rig);
    view->closeChildWindows();
}

// The gate holds the run after its first block. The answer timer fired there shows the time-out,
// closes the progress window and sets that run's cancel flag. A second Load while the first run is
// still held must give exactly one upload and no wrong-file message.
TEST (CloneImportApp, TimeOutDuringTheModelRunDropsThatRun)
{
    AppRig rig (firmware120());
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    Dialogs dialogs (smallModel (rig));
    clearReceived (rig);
    auto* window = openCloneWindow (cloneBase + 3);
    ASSERT_NE (window, nullptr);
    auto& content = window->getContent();
    {
        ModelRunGate gate (rig);
        content.getLoadButton().triggerClick();
        ASSERT_TRUE (rig.waitFor ([&] { return gate.blocks.load() > 0; }, conversionMs));
        const auto firstFlag = content.getCancelFlag();
        EXPECT_EQ (content.getTimerInterval (SelectSCFile::answerTimerId), 180000);
        content.timerCallback (SelectSCFile::answerTimerId);
        ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Import timeout! Please try again."); }));
        EXPECT_EQ (content.getProgressWindow(), nullptr);
        EXPECT_TRUE (firstFlag->load());

        // Load again while the first run is still held: only the new run's block may go out.
        loadAgain (rig, content);
        gate.held = false;
        ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Load success!"); }, conversionMs));
    }
    // Only the second run's block reached the unit.
    EXPECT_EQ (awaitRecords (rig, 0x1013, 1).size(), 1);
    EXPECT_FALSE (dialogs.titles.contains ("Wrong .nam File"));
    EXPECT_EQ (view->getNumChildWindows(), 0);
}

// Three ways a held run is ended: closing the child windows, pressing Load again, or losing the
// unit. Each gate's destructor releases its run and waits for it to end.
TEST (CloneImportApp, UnitLostDialogClosedOrLoadPressedTwiceMidRun)
{
    AppRig rig (firmware120());
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    Dialogs dialogs (smallModel (rig));
    clearReceived (rig);

    // The child windows closed mid-run: the dialog goes, its run stops, nothing is sent.
    {
        ModelRunGate gate (rig);
        auto* window = openCloneWindow (cloneBase + 2);
        ASSERT_NE (window, nullptr);
        window->getContent().getLoadButton().triggerClick();
        ASSERT_TRUE (rig.waitFor ([&] { return gate.blocks.load() > 0; }, conversionMs));
        // Closing mid-run removes the dialog; the gate's destructor then waits for the stopped
        // run.
        view->closeChildWindows();
        EXPECT_EQ (findWindow<LoadSCWindow>(), nullptr);
    }
    // Load twice: the first run is dropped, the second uploads.
    {
        ModelRunGate gate (rig);
        auto* window = openCloneWindow (cloneBase + 2);
        ASSERT_NE (window, nullptr);
        window->getContent().getLoadButton().triggerClick();
        ASSERT_TRUE (rig.waitFor ([&] { return gate.blocks.load() > 0; }, conversionMs));
        loadAgain (rig, window->getContent());
        gate.held = false;
        ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Load success!"); }, conversionMs));
    }
    EXPECT_EQ (awaitRecords (rig, 0x1013, 1).size(), 1);

    // The unit lost during the run: no message, the run stops, nothing more is sent.
    clearReceived (rig);
    dialogs.titles.clear();
    {
        ModelRunGate gate (rig);
        auto* window = openCloneWindow (cloneBase + 4);
        ASSERT_NE (window, nullptr);
        window->getContent().getLoadButton().triggerClick();
        ASSERT_TRUE (rig.waitFor ([&] { return gate.blocks.load() > 0; }, conversionMs));
        const auto flag = window->getContent().getCancelFlag();
        // Unplugging closes the window and sets the run's cancel flag. After 300 ms nothing has
        // been sent and no message has appeared.
        rig.ports.unplug();
        ASSERT_TRUE (rig.waitFor ([&] { return findWindow<LoadSCWindow>() == nullptr; }));
        EXPECT_TRUE (flag->load());
    }
    testing_support::runFor (300);
    EXPECT_TRUE (receivedRecords (rig, 0x1013).isEmpty());
    EXPECT_TRUE (dialogs.titles.isEmpty()) << dialogs.titles.joinIntoString (",");
}

// The first upload times out, and its byte sum is kept. A louder model makes the second upload's
// sum differ. Clone state reports for slot 3 during the held second run must not touch that run:
// its progress window, cancel flag, 180000 ms timer and busy count all stay as they were.
TEST (CloneImportApp, LateAnswerLeavesARunningConversionAlone)
{
    AppRig rig (firmware120());
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    const auto modelFile = smallModel (rig);
    Dialogs dialogs (modelFile);
    CloneStateReports reports;
    clearReceived (rig);
    auto* window = openCloneWindow (cloneBase + 3);
    ASSERT_NE (window, nullptr);
    auto& content = window->getContent();

    // The first upload gets no answer in time.
    ASSERT_NO_FATAL_FAILURE (loadWithoutAnswer (rig, content));
    const auto firstSum = content.getByteSum();
    content.timerCallback (SelectSCFile::answerTimerId);
    ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Import timeout! Please try again."); }));

    // Another model in the same file, so that the second upload has another sum.
    auto louder = namtest::waveNetModel();
    // Changing the last weight changes the converted block and so its byte sum.
    louder["weights"].back() = 0.05;
    writeModel (modelFile, louder);
    {
        ModelRunGate gate (rig);
        loadAgain (rig, content);
        ASSERT_TRUE (rig.waitFor ([&] { return gate.blocks.load() > 0; }, conversionMs));
        const auto flag = content.getCancelFlag();
        for (const bool set : { true, false })
        {
            SCOPED_TRACE (set);
            const auto busy = PresetManager::getInstance()->busy;
            unitReportsCloneState (rig, reports, 3, set);
            ASSERT_EQ (findWindow<LoadSCWindow>(), window);
            EXPECT_NE (content.getProgressWindow(), nullptr);
            EXPECT_FALSE (flag->load());
            EXPECT_EQ (content.getTimerInterval (SelectSCFile::answerTimerId), 180000);
            EXPECT_EQ (PresetManager::getInstance()->busy, busy);
        }
        EXPECT_FALSE (dialogs.titles.contains ("Load success!"));
        EXPECT_FALSE (dialogs.titles.contains ("Update error!"));
        EXPECT_FALSE (namesOfCode (cloneBase + 3).joinIntoString (",").contains ("Tiny Amp"));
        gate.held = false;
        ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Load success!"); }, conversionMs));
    }
    EXPECT_EQ (receivedRecords (rig, 0x1013).size(), 2);
    // The first and last positions are equal, so "Load success!" appears once.
    EXPECT_EQ (dialogs.titles.joinIntoString (",").indexOf ("Load success!"), dialogs.titles.joinIntoString (",").lastIndexOf ("Load success!"));
    EXPECT_EQ (unitSlotName (rig, false, 3), "Tiny Amp");
    expectEntriesNamed (cloneBase + 3, "Tiny Amp", 1);
    uint32_t unitSum = 0;
    {
        const std::lock_guard<std::mutex> lock (rig.records.getLock());
        unitSum = rig.records.clones[3].value;
    }
    // The unit stores the second upload's sum, and every entry of the slot carries that value.
    EXPECT_NE (unitSum, firstSum);
    for (const char* module : { "FX1", "FX2", "AMP" })
        for (auto* entry : DataManager::getInstance()->getAlgorithms (module))
            EXPECT_TRUE (entry->code != cloneBase + 3 || entry->slotValue == unitSum) << module;
    EXPECT_EQ (view->getNumChildWindows(), 0);
}

// After an unanswered upload, the time-out and a new Load come before the first progress window's
// next tick. The first window ends while the second run is held, and the second run must keep its
// window, busy count, timer and cancel flag.
TEST (CloneImportApp, WindowOfAnEarlierLoadEndingLateLeavesTheNextOneAlone)
{
    AppRig rig (firmware120());
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    Dialogs dialogs (smallModel (rig));
    clearReceived (rig);
    auto* window = openCloneWindow (cloneBase + 3);
    ASSERT_NE (window, nullptr);
    auto& content = window->getContent();

    // The first upload gets no answer.
    ASSERT_NO_FATAL_FAILURE (loadWithoutAnswer (rig, content));
    // A weak reference, so the test can see when the first progress window is deleted.
    const juce::WeakReference<ProgressThread> firstWindow (content.getProgressWindow());
    ASSERT_NE (firstWindow.get(), nullptr);
    {
        ModelRunGate gate (rig);
        // The time-out and Load again before the first window's next tick: that window ends,
        // and posts 257, while the second conversion runs.
        content.handleCommandMessage (CMD_TRANSFER_TIMEOUT);
        content.buttonClicked (&content.getLoadButton());
        auto* secondWindow = content.getProgressWindow();
        ASSERT_NE (secondWindow, nullptr);
        const auto flag = content.getCancelFlag();
        ASSERT_TRUE (rig.waitFor ([&] { return firstWindow.get() == nullptr; }));
        // Serves what the ended first window posted before checking that the second run is
        // untouched.
        serveQueuedMessages (rig);
        ASSERT_TRUE (rig.waitFor ([&] { return gate.blocks.load() > 0; }, conversionMs));

        EXPECT_EQ (content.getProgressWindow(), secondWindow);
        EXPECT_EQ (PresetManager::getInstance()->busy, 1);
        EXPECT_EQ (content.getTimerInterval (SelectSCFile::answerTimerId), 180000);
        EXPECT_FALSE (flag->load());
        EXPECT_EQ (receivedRecords (rig, 0x1013).size(), 1);
        gate.held = false;
        ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Load success!"); }, conversionMs));
    }
    EXPECT_TRUE (dialogs.titles.contains ("Import timeout! Please try again."));
    EXPECT_EQ (receivedRecords (rig, 0x1013).size(), 2);
    EXPECT_EQ (unitSlotName (rig, false, 3), "Tiny Amp");
    EXPECT_EQ (PresetManager::getInstance()->busy, 0);
    EXPECT_EQ (view->getNumChildWindows(), 0);
}

// Five faults, each expected to end in "Wrong .nam File" without any upload. They are a model with
// zero weights, two output channels, weights near the float limit, a flipped low bit of the CRC,
// and byte 19 set with the CRC recomputed, so only that byte differs.
TEST (CloneImportApp, SilentModelOrRejectedBlockShowsWrongNamFile)
{
    AppRig rig (firmware120());
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    auto silent = namtest::linearModel();
    silent["weights"] = { 0.0, 0.0, 0.0, 0.0 };
    const auto quiet = writeModel (rig.home.home().getChildFile ("quiet.nam"), silent);
    auto twoOutputs = namtest::linearModel();
    twoOutputs["config"]["out_channels"] = 2;
    auto overflowing = namtest::linearModel();
    overflowing["weights"] = { 3e38, 3e38, 3e38, 3e38 };
    Dialogs dialogs (quiet);
    clearReceived (rig);

    struct Case { const char* what; juce::File model; std::function<void (CloneBlock&)> spoil; };
    const Case cases[] = {
        { "silent model", quiet, {} },
        { "two output channels", writeModel (rig.home.home().getChildFile ("stereo.nam"), twoOutputs), {} },
        { "output not finite", writeModel (rig.home.home().getChildFile ("overflow.nam"), overflowing), {} },
        { "broken seal", smallModel (rig), [] (CloneBlock& b) { b.crc ^= 1; } },
        { "byte 19 set", smallModel (rig), [] (CloneBlock& b) { b.reserved19 = 1; b.crc = cloneBlockCrc (&b); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialogs.titles.clear();
        dialogs.chosen = c.model;
        // Made per case; its destructor waits for the case's run and clears the hook before the
        // next case installs its own.
        BlockSpoiler spoiler (rig, c.spoil);
        auto* window = openCloneWindow (cloneBase);
        ASSERT_NE (window, nullptr);
        window->getContent().getLoadButton().triggerClick();
        ASSERT_TRUE (rig.waitFor ([&] { return dialogs.titles.contains ("Wrong .nam File"); }, conversionMs));
        EXPECT_EQ (window->getContent().getProgressWindow(), nullptr);
        EXPECT_FALSE (window->getContent().isTimerRunning (SelectSCFile::answerTimerId));
        EXPECT_EQ (PresetManager::getInstance()->busy, 0);
        EXPECT_EQ (findWindow<LoadSCWindow>(), window);
        view->closeChildWindows();
    }
    // After a pause, not a single case has sent an upload.
    testing_support::runFor (200);
    EXPECT_TRUE (receivedRecords (rig, 0x1013).isEmpty());
}

// Renders the clone window and its progress alert in English and Japanese to PNG files. The gate
// holds the run so the alert stays up at a fixed 0.42.
TEST (CloneImportApp, WindowsForReview)
{
    for (const juce::String language : { "en", "ja" })
    {
        AppRig rig (firmware120 (language));
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        Dialogs dialogs (smallModel (rig));
        auto* window = openCloneWindow (cloneBase + 6);
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (testing_support::renderToPng (*window, "clone-load-window-" + language).existsAsFile());
        {
            ModelRunGate gate (rig);
            window->getContent().getLoadButton().triggerClick();
            ASSERT_TRUE (rig.waitFor ([&] { auto* p = window->getContent().getProgressWindow();
                                            return p != nullptr && p->getAlertWindow() != nullptr && p->getAlertWindow()->isShowing(); }));
            window->getContent().getProgressWindow()->fraction = 0.42f;
            // Gives the alert time to repaint at the new fraction before it is rendered.
            testing_support::runFor (150);
            EXPECT_TRUE (testing_support::renderToPng (*window->getContent().getProgressWindow()->getAlertWindow(),
                                                       "clone-load-progress-" + language).existsAsFile());
            // Closed inside the gate's scope, so the gate's destructor waits for the cancelled
            // run.
            view->closeChildWindows();
        }
    }
}
