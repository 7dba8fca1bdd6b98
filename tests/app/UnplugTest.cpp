// The unit lost and found again in the middle of the editor's work, end to end in its window:
// what stays up, what is kept and what the unit hears when it comes back.

#include "app/AppHarness.h"
#include "app/FirmwareTestFiles.h"
#include "controls/FileChoice.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "virtual_unit/UnitRecordsPlug.h"
#include "virtual_unit/UnitUpdateSoftware.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace firmware_test;
using app_test::AppRig;
using app_test::RigOptions;
using virtual_unit::UnitUpdateSoftware;

/** Every part holds data, so that every part is selected, announced and ended. */
const std::map<int, Bytes> allParts { { 0, pattern (400, 1) }, { 1, pattern (90, 2) }, { 2, pattern (60, 4) }, { 16, pattern (900, 3) } };

int countOf (const std::vector<std::uint8_t>& log, std::uint8_t command)
{
    return (int) std::count (log.begin(), log.end(), command);
}

bool nothingModal()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
}

bool fetchEnded (AppRig& rig)
{
    return rig.main().getFetchWindow() == nullptr && rig.main().getPresetRequest() == nullptr
        && ! rig.model().isBusy();
}

int fetches (AppRig& rig)
{
    int n = 0;
    for (auto& call : rig.model().calls)
        n += call == "fetch" ? 1 : 0;
    return n;
}
} // namespace

// Unplugged during a firmware update: the window ends and the disconnected screen shows. A file
// stored as pending stays stored and the update starts over with it when the unit comes back in
// its update software; a file chosen at the update button is not kept, and the unit is offered
// the update button again without hearing anything.
TEST (AppUnplug, DuringAFirmwareUpdate)
{
    struct Case { const char* name; bool pending; };
    for (const Case c : { Case { "pending file", true }, Case { "file chosen at the button", false } })
    {
        SCOPED_TRACE (c.name);
        RigOptions options;
        options.unitPlugged = false;
        AppRig rig (options);
        const auto image = makeImage (allParts);
        TempFirmwareFile file (image);
        int choices = 0;
        setFileChooserResponder ([&] (const FileChooserRequest&) { ++choices; return juce::File (file.path()); });
        setAlertResponder ([&rig] (const AlertRequest& r)
        {
            rig.alerts.push_back (r);
            return juce::jmax (0, r.buttons.size() - 1);
        });

        auto first = std::make_unique<UnitUpdateSoftware> (rig.unit, 32);
        first->setExpectedImage (image);
        ASSERT_TRUE (rig.waitFor ([&] { return rig.main().isCheckFinished(); }));
        if (c.pending)
            rig.model().setPendingFirmwareFile (file.path(), true);
        rig.ports.plug();

        auto& connected = rig.main().getConnectedView();
        if (! c.pending)
        {
            ASSERT_TRUE (rig.waitFor ([&] { return connected.updateButton.isVisible(); }));
            connected.buttonClicked (&connected.updateButton);
        }
        ASSERT_TRUE (rig.waitFor ([&] { return first->received (UnitUpdateSoftware::data) >= 3; }, 15000));
        ASSERT_NE (rig.main().getFirmwareWindow(), nullptr);

        rig.ports.unplug();
        ASSERT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown(); }));
        ASSERT_TRUE (rig.waitFor ([&] { return nothingModal(); }, 3000));
        EXPECT_EQ (rig.main().getFirmwareWindow(), nullptr);
        EXPECT_TRUE (rig.main().isFirmwareIdle());
        EXPECT_EQ (rig.main().getDeviceSoftwareState(), -1);
        EXPECT_FALSE (rig.model().isBusy());
        EXPECT_EQ (rig.model().getPendingFirmwarePath(), c.pending ? file.path() : juce::String());
        const auto cutLog = first->commandLog();
        EXPECT_EQ (countOf (cutLog, UnitUpdateSoftware::finalMessage), 0);
        EXPECT_TRUE (first->faults().empty());

        // The unit comes back in its update software, starting afresh.
        first = nullptr;
        UnitUpdateSoftware again (rig.unit, 32);
        again.setExpectedImage (image);
        rig.ports.plug();

        if (c.pending)
        {
            ASSERT_TRUE (rig.waitFor ([&] { return again.finished(); }, 20000));
            const auto log = again.commandLog();
            ASSERT_FALSE (log.empty());
            EXPECT_EQ (log.front(), UnitUpdateSoftware::start);
            EXPECT_EQ (countOf (log, UnitUpdateSoftware::start), 1);
            EXPECT_EQ (countOf (log, UnitUpdateSoftware::partSelect), 4);
            EXPECT_EQ (countOf (log, UnitUpdateSoftware::partHeader), 4);
            EXPECT_EQ (countOf (log, UnitUpdateSoftware::partEnd), 4);
            EXPECT_EQ (log.back(), UnitUpdateSoftware::finalMessage);
            EXPECT_TRUE (again.partsMatchImage());
            EXPECT_TRUE (again.faults().empty());
            EXPECT_EQ (choices, 0);
            ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getDeviceSoftwareState() == 1 && rig.unitScreenShown(); }, 15000));
            EXPECT_EQ (rig.model().getPendingFirmwarePath(), juce::String());
        }
        else
        {
            ASSERT_TRUE (rig.waitFor ([&] { return rig.unitScreenShown() && connected.updateButton.isVisible(); }));
            rig.waitFor ([] { return false; }, 500);
            EXPECT_TRUE (again.commandLog().empty());
            EXPECT_EQ (rig.main().getFirmwareWindow(), nullptr);
            EXPECT_EQ (choices, 1);
        }
        EXPECT_TRUE (rig.alerts.size() == (c.pending ? 0u : 2u)) << rig.alertTitles().joinIntoString ("|").toStdString();
        setFileChooserResponder ({});
    }
}

// Unplugged while a factory reset's reread runs: no window stays, nothing waits for the unit,
// and the next connection reads everything again.
TEST (AppUnplug, DuringAFactoryResetReread)
{
    AppRig rig;
    ASSERT_TRUE (rig.waitFor ([&] { return rig.unitScreenShown(); }));
    ASSERT_TRUE (rig.waitFor ([&] { return fetches (rig) == 1 && fetchEnded (rig); }));
    rig.model().fetchStepMs = 300;
    rig.model().fetchSteps = 20;

    virtual_unit::report (rig.unit, rig.records.factoryReset());
    ASSERT_TRUE (rig.waitFor ([&] { return fetches (rig) == 3 && rig.main().getFetchWindow() != nullptr; }));

    rig.ports.unplug();
    ASSERT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown(); }));
    ASSERT_TRUE (rig.waitFor ([&] { return nothingModal() && fetchEnded (rig); }, 3000));
    EXPECT_EQ (rig.main().getDeviceSoftwareState(), -1);

    rig.model().fetchStepMs = 20;
    rig.ports.plug();
    ASSERT_TRUE (rig.waitFor ([&] { return fetches (rig) == 4 && fetchEnded (rig) && rig.unitScreenShown(); }, 15000));
    EXPECT_EQ (rig.main().getDeviceSoftwareState(), 1);
    // The reset unit reports an older firmware, which is offered (and declined); nothing failed.
    for (auto& title : rig.alertTitles())
    {
        EXPECT_NE (title, juce::translate ("Request timeout!"));
        EXPECT_NE (title, juce::translate ("Request error!"));
    }
}

// The unit restarting in its update software, and another variant or type of unit plugged in
// after a drop: the editor follows what the unit now is.
TEST (AppUnplug, UnitComesBackAsSomethingElse)
{
    struct Case { const char* name; int softwareState; int type; int variant; };
    const Case cases[] = {
        { "restarted in its update software", 0, 9, 2 },
        { "another variant", 1, 9, 3 },
        { "another type", 1, 10, 2 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AppRig rig;
        ASSERT_TRUE (rig.waitFor ([&] { return rig.unitScreenShown(); }));
        ASSERT_TRUE (rig.waitFor ([&] { return fetches (rig) == 1 && fetchEnded (rig); }));

        rig.ports.unplug();
        ASSERT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown(); }));
        rig.unit.setSoftwareState (c.softwareState);
        rig.unit.setDeviceType (c.type);
        rig.unit.setDeviceVariant (c.variant);
        rig.ports.plug();

        ASSERT_TRUE (rig.waitFor ([&] { return rig.unitScreenShown() && rig.main().getDeviceSoftwareState() == c.softwareState; }));
        if (c.softwareState == 0)
        {
            ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getConnectedView().updateButton.isVisible(); }));
            rig.waitFor ([] { return false; }, 500);
            EXPECT_EQ (fetches (rig), 1);
            continue;
        }
        ASSERT_TRUE (rig.waitFor ([&] { return fetches (rig) == 2 && fetchEnded (rig); }));
        EXPECT_EQ (ZRMIDIDeviceManager::getInstance()->getDeviceVariant(), c.variant);
        EXPECT_EQ (ConstVar::getInstance()->deviceType.load(), c.type);
        EXPECT_TRUE (rig.alerts.empty());
    }
}

// Faults of the unit during the editor's own fetch of every patch: the fetch either ends as
// usual or gives up once with its box, and the next connection reads everything again.
// Each fault is a test of its own: a whole fetch takes a while under the sanitizers.
namespace
{
enum class Fault { foreignFlood, cancel, cutShortThenSilence };

void fetchWithAFault (Fault fault, bool givesUp)
{
    AppRig rig;
    rig.model().realFetch = true;
    if (fault == Fault::foreignFlood)
        rig.unit.setInterleaveForeign (true);
    ASSERT_TRUE (rig.waitFor ([&] { auto* job = rig.main().getPresetRequest();
                                    return job != nullptr && job->currentStep > 20; }, 30000));
    if (fault == Fault::cancel)
        rig.unit.sendCancel();
    if (fault == Fault::cutShortThenSilence)
    {
        rig.unit.sendPartialMessage (vu::Bytes (600, 0x11), 1);
        rig.unit.setSilent (true);
    }

    if (givesUp)
    {
        ASSERT_TRUE (rig.waitFor ([&] { return rig.alerts.size() == 1 && rig.disconnectedShown(); }, 20000));
        EXPECT_EQ (rig.alerts[0].title, juce::translate ("Request timeout!"));
        ASSERT_TRUE (rig.waitFor ([&] { return nothingModal() && rig.main().getPresetRequest() == nullptr; }, 3000));
        EXPECT_FALSE (rig.model().isBusy());
        rig.unit.setSilent (false);
        ASSERT_TRUE (rig.waitFor ([&] { return fetches (rig) == 2; }, 15000));
    }
    ASSERT_TRUE (rig.waitFor ([&] { return fetchEnded (rig) && rig.unitScreenShown(); }, 60000));
    EXPECT_EQ (PresetManager::getInstance()->runningRequest, REQUEST_DONE);
    EXPECT_EQ (rig.alerts.size(), givesUp ? 1u : 0u);
    EXPECT_EQ (fetches (rig), givesUp ? 2 : 1);
}
} // namespace

TEST (AppUnplug, FetchAmidForeignMessages)    { fetchWithAFault (Fault::foreignFlood, false); }
TEST (AppUnplug, FetchPastACancelFromTheUnit) { fetchWithAFault (Fault::cancel, false); }
TEST (AppUnplug, FetchGivesUpOnceWhenTheUnitFallsSilentMidMessage) { fetchWithAFault (Fault::cutShortThenSilence, true); }

// Only one of the unit's two ports disappears during the fetch: the editor drops the link as
// when both go, and reads everything again once the port is back.
TEST (AppUnplug, OnePortDisappearsDuringTheFetch)
{
    struct Case { const char* name; const char* input; const char* output; };
    for (const Case c : { Case { "output gone", "KTR-450 MIDI 1", "" }, Case { "input gone", "", "KTR-450 MIDI 1" } })
    {
        SCOPED_TRACE (c.name);
        AppRig rig;
        rig.model().fetchSteps = 30;
        rig.model().fetchStepMs = 200;
        ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getFetchWindow() != nullptr; }));

        rig.ports.setUnitPortNames (c.input, c.output);
        ASSERT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown(); }, 5000));
        ASSERT_TRUE (rig.waitFor ([&] { return nothingModal() && fetchEnded (rig); }, 3000));
        EXPECT_EQ (rig.main().getDeviceSoftwareState(), -1);

        rig.model().fetchStepMs = 20;
        rig.ports.setUnitPortNames ("KTR-450 MIDI 1", "KTR-450 MIDI 1");
        ASSERT_TRUE (rig.waitFor ([&] { return fetches (rig) == 2 && fetchEnded (rig) && rig.unitScreenShown(); }, 15000));
        EXPECT_TRUE (rig.alerts.empty());
    }
}

// Unplugged while the data model sends a patch, a save or a delete to the unit: no window stays
// up, nothing waits for the unit, the cut work is not taken up again with the next unit, and
// the next connection reads everything again.
namespace
{
/** Records of the type the unit received; with a selector, only those whose first payload
    word is the selector. */
int recordsOfType (AppRig& rig, std::uint16_t type, int selector = -1)
{
    int n = 0;
    for (auto& received : rig.unit.receivedMessages())
    {
        const auto& message = received.bytes;
        for (std::size_t at = 0; at + 4 <= message.size();)
        {
            if (vu::wire::u16 (message, at) == type && (selector < 0 || (at + 6 <= message.size() && vu::wire::u16 (message, at + 4) == selector)))
                ++n;
            at += 4 + vu::wire::u16 (message, at + 2);
        }
    }
    return n;
}

int visibleWindowsBesidesMain (AppRig& rig)
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &rig.getWindow() && c->isVisible())
            ++n;
    return n;
}

void sendSystemParam (int selector, int value)
{
    SystemParamRecord r;
    r.selector = (uint16_t) selector;
    r.value = (uint16_t) value;
    PresetManager::getInstance()->setSystemParam (&r, 1);
}
} // namespace

TEST (AppUnplug, DuringPatchWorkOfTheDataModel)
{
    struct Case
    {
        const char* name;
        std::function<void()> start;
        std::uint16_t recordSent;
        int selector;
    };
    const Case cases[] = {
        { "patch upload", []
          {
              auto* presets = PresetManager::getInstance();
              const auto blob = presets->getPatchBlob (7);
              presets->uploadPreset (blob.getRawDataPointer(), blob.size(), 12, 1);
          }, REC_PRESET_RANGE, -1 },
        { "patch save", [] { PresetManager::getInstance()->saveEditBuffer (9, 1); }, REC_SAVE_PATCH, -1 },
        { "patch save as", []
          {
              SavePatchRecord r;
              r.index = 14;
              writeName16 (r, "Cut Short");
              PresetManager::getInstance()->saveEditBufferAs (&r, 1);
          }, REC_SAVE_PATCH, -1 },
        { "patch delete", [] { PresetManager::getInstance()->presetMenuAction ({ 3, 4, 5 }, 6); }, REC_PATCH_RESET, -1 },
        { "user IR delete", [] { sendSystemParam (SYS_USER_IR_DELETE, 2); }, REC_SYSTEM_PARAM, SYS_USER_IR_DELETE },
        { "clone slot delete", [] { sendSystemParam (SYS_CLONE_DELETE, 1); }, REC_SYSTEM_PARAM, SYS_CLONE_DELETE },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AppRig rig;
        ASSERT_TRUE (rig.waitFor ([&] { return rig.unitScreenShown() && fetches (rig) == 1 && fetchEnded (rig); }));
        ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getMainView() != nullptr && rig.main().getMainView()->isShowing(); }));
        rig.waitFor ([] { return false; }, 100);
        rig.unit.clearLogs();

        // The unit takes the work in and falls silent, then goes.
        rig.unit.holdReplies (true);
        c.start();
        ASSERT_TRUE (rig.waitFor ([&] { return ! rig.unit.editorTraffic().empty(); }, 5000));
        rig.waitFor ([] { return false; }, 300);
        rig.ports.unplug();
        ASSERT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown(); }));
        ASSERT_TRUE (rig.waitFor ([&] { return nothingModal() && fetchEnded (rig) && visibleWindowsBesidesMain (rig) == 0; }, 5000));
        EXPECT_EQ (rig.main().getDeviceSoftwareState(), -1);
        EXPECT_NE (PresetManager::getInstance()->runningRequest, REQUEST_PATCH_RESET);
        EXPECT_EQ (PresetManager::getInstance()->getDeleteJob(), nullptr);

        // The unit is back before a job of the cut work would have given up.
        rig.unit.holdReplies (false);
        rig.unit.clearLogs();
        rig.ports.plug();
        ASSERT_TRUE (rig.waitFor ([&] { return fetches (rig) == 2 && fetchEnded (rig) && rig.unitScreenShown(); }, 15000));
        rig.waitFor ([] { return false; }, 1500);
        EXPECT_EQ (recordsOfType (rig, c.recordSent, c.selector), 0);
        EXPECT_TRUE (nothingModal());
        EXPECT_EQ (visibleWindowsBesidesMain (rig), 0);
        EXPECT_NE (PresetManager::getInstance()->runningRequest, REQUEST_PATCH_RESET);
        EXPECT_TRUE (rig.alerts.empty()) << rig.alertTitles().joinIntoString ("|").toStdString();
    }
}
