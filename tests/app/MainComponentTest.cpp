/*
 * Drives the whole application shell through AppRig, which builds the window, the main component,
 * an update server, a virtual unit with its records and a fake data model that logs its calls.
 * waitFor pumps the message loop until a condition holds or its time runs out. Each test walks
 * part of start-up: the update check, the disconnected screen, the link start, the connected
 * screen, the fetch window and the main view. Along the way it checks window geometry, alerts
 * captured by the alert responder, stored settings and the model's call log. Case tables build a
 * fresh rig per case, so no state carries from one case to the next.
 */
#include "app/AppHarness.h"
#include "model/VersionsManager.h"
#include "link/MIDIManager.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "model/Records.h"
#include "virtual_unit/UnitRecordsPlug.h"

#include <gtest/gtest.h>

using app_test::AppRig;
using app_test::RigOptions;

namespace
{
// A fetch counts as ended only when the model logged a fetch call and both the fetch window and
// the preset request are gone. Checking the log first keeps this false before any fetch has begun,
// when both pointers are also null.
bool fetchEnded (AppRig& rig)
{
    return rig.model().calls.contains ("fetch") && rig.main().getFetchWindow() == nullptr
        && rig.main().getPresetRequest() == nullptr;
}

// Counts exact matches only, so a log holding fetch twice gives 2; used where a flow must run the
// fetch a set number of times.
int countOf (const juce::StringArray& list, const juce::String& text)
{
    int n = 0;
    for (auto& s : list)
        n += s == text ? 1 : 0;
    return n;
}
} // namespace

TEST (AppShell, StartsWithTheWindowAndTheDisconnectedScreenAndStartsTheLinkOnlyAfterTheCheck)
{
    // These options leave no unit attached, so the disconnected screen is still up after the
    // update check finishes.
    AppRig rig ({ 1.0f, "en", "1.3.1", R"({"code":200,"data":[]})", false });
    auto& window = rig.getWindow();
    EXPECT_EQ (window.getName(), "Korvalin II V1.3.1");
    EXPECT_EQ (window.getWidth(), 1200);
    EXPECT_EQ (window.getHeight(), 670);
    EXPECT_EQ (window.getTitleBarHeight(), 30);
    EXPECT_TRUE (rig.disconnectedShown());
    // The view fills the window below the 30-pixel title bar: 670 - 30 = 640 high.
    EXPECT_EQ (rig.main().getDisconnectedView().getBounds(), juce::Rectangle<int> (0, 0, 1200, 640));

    ASSERT_TRUE (rig.waitFor ([&] { return rig.main().isCheckFinished(); }));
    // The link must start only after the check: the model log then holds exactly createDataModel
    // followed by attach, the device manager exists and the MIDI timer runs.
    EXPECT_EQ (rig.model().calls.joinIntoString (","), "createDataModel,attach");
    ASSERT_NE (ZRMIDIDeviceManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_TRUE (MIDIManager::getInstance()->isTimerRunning());
    // Exactly one request reached the update server, on the software-info path.
    EXPECT_EQ (rig.server->requestLines().size(), 1);
    EXPECT_TRUE (rig.server->requestLines()[0].contains ("/software_info/tp5/public/index.php"));
    EXPECT_TRUE (rig.disconnectedShown());
}

TEST (AppShell, WindowSizeAndTitleBarFollowTheScale)
{
    struct Case { float scale; int w, h, titleBar; };
    // At 1.2 every size is the base times the scale: 1200 x 1.2 = 1440, 670 x 1.2 = 804 and 30 x
    // 1.2 = 36. At 1.05 the window comes out 1259 by 703 and the title bar stays 30.
    for (auto c : { Case { 1.2f, 1440, 804, 36 }, Case { 1.05f, 1259, 703, 30 } })
    {
        AppRig rig ({ c.scale, "en", "1.3.1", R"({"code":200,"data":[]})", false });
        rig.main().layoutChildren();
        EXPECT_EQ (rig.getWindow().getWidth(), c.w) << c.scale;
        EXPECT_EQ (rig.getWindow().getHeight(), c.h) << c.scale;
        EXPECT_EQ (rig.getWindow().getTitleBarHeight(), c.titleBar) << c.scale;
        // The constrainer limits do not move with the scale: minimum width 960, maximum height
        // 1340 and the base ratio 1200/670 hold in every case.
        auto& limits = rig.getWindow().getConstrainer();
        EXPECT_EQ (limits.getMinimumWidth(), 960);
        EXPECT_EQ (limits.getMaximumHeight(), 1340);
        EXPECT_DOUBLE_EQ (limits.getFixedAspectRatio(), 1200.0 / 670.0);
    }
}

TEST (AppShell, ConnectionFlowWithTheVirtualUnit)
{
    // Each case sets how the virtual unit behaves and what the shell must then do: whether it
    // answers the global settings read, whether the link drops mid-fetch, and which software state
    // it reports.
    struct Case
    {
        const char* name;
        bool answersSettings;
        bool dropDuringFetch;
        int softwareState;
        // expected
        bool fetchRuns;
        int timeouts;
        bool updateButton;
    };
    const Case cases[] = {
        { "answers",          true,  false, 1, true,  0, false },
        { "no settings",      false, false, 1, false, 1, false },
        { "drops in fetch",   true,  true,  1, true,  0, false },
        { "update software",  true,  false, 0, false, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AppRig rig;
        rig.unit.setSoftwareState (c.softwareState);
        if (! c.answersSettings)
            rig.records.setUnansweredTypes ({ REC_GLOBAL_READ_REQUEST });
        // stallFetch keeps the fake fetch from finishing, so the unplug below lands while it is
        // still running.
        rig.model().stallFetch = c.dropDuringFetch;

        ASSERT_TRUE (rig.waitFor ([&] { return rig.connectedShown(); }));
        EXPECT_EQ (rig.main().getDeviceSoftwareState(), c.softwareState);
        EXPECT_EQ (rig.main().getConnectedView().updateButton.isVisible(), c.updateButton);

        // With software state 0 the update button shows and the shell waits. After 600 ms of
        // message pumping with a never-true predicate, no fetch has been asked for and the model
        // is still busy.
        if (c.softwareState == 0)
        {
            rig.waitFor ([] { return false; }, 600);
            EXPECT_FALSE (rig.model().calls.contains ("fetch"));
            EXPECT_TRUE (rig.model().isBusy());
            EXPECT_TRUE (rig.connectedShown());
            continue;
        }

        if (! c.answersSettings)
        {
            // The time-out takes several seconds to arrive, hence the 7000 ms wait.
            ASSERT_TRUE (rig.waitFor ([&] { return rig.alerts.size() > 0; }, 7000));
            EXPECT_EQ (rig.alertTitles(), juce::StringArray (juce::translate ("Request timeout!")));
            EXPECT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown(); }, 3000));
            // The machine finds the unit again; the time-out comes round once more, one box each.
            ASSERT_TRUE (rig.waitFor ([&] { return rig.connectedShown(); }));
            // When the connected screen returns, only one time-out title is in the list, and no
            // fetch ran in either round.
            EXPECT_EQ (countOf (rig.alertTitles(), juce::translate ("Request timeout!")), 1);
            EXPECT_FALSE (rig.model().calls.contains ("fetch"));
            continue;
        }

        ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getFetchWindow() != nullptr; }));
        EXPECT_TRUE (rig.model().calls.contains ("fetch"));

        if (c.dropDuringFetch)
        {
            // Unplugging during the stalled fetch must close the fetch window and every modal box,
            // drop the preset request, release the model and set the software state back to -1.
            rig.ports.unplug();
            ASSERT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown(); }));
            EXPECT_TRUE (rig.waitFor ([&] { return rig.main().getFetchWindow() == nullptr
                                                   && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000));
            EXPECT_EQ (rig.main().getPresetRequest(), nullptr);
            EXPECT_FALSE (rig.model().isBusy());
            EXPECT_EQ (rig.main().getDeviceSoftwareState(), -1);

            // It comes back and the whole flow runs again, the read from its first step.
            rig.model().stallFetch = false;
            rig.ports.plug();
            // The reconnect may take up to 10 s. The log must then reach exactly two fetch entries
            // and the second fetch must end, with no alert raised along the way.
            ASSERT_TRUE (rig.waitFor ([&] { return rig.connectedShown(); }, 10000));
            ASSERT_TRUE (rig.waitFor ([&] { return countOf (rig.model().calls, "fetch") == 2 && fetchEnded (rig); }));
            EXPECT_TRUE (rig.alerts.empty());
            continue;
        }

        // In the plain case the main view replaces both connection screens and the window moves to
        // 40, 30.
        ASSERT_TRUE (rig.waitFor ([&] { return fetchEnded (rig); }));
        EXPECT_FALSE (rig.model().isBusy());
        EXPECT_TRUE (rig.alerts.empty());
        ASSERT_NE (rig.main().getMainView(), nullptr);
        EXPECT_TRUE (rig.main().getMainView()->isVisible());
        EXPECT_FALSE (rig.main().getConnectedView().isVisible() || rig.main().getDisconnectedView().isVisible());
        EXPECT_EQ (rig.getWindow().getPosition(), juce::Point<int> (40, 30));
    }
}

TEST (AppShell, TipsOverlayOncePerApplicationVersion)
{
    // language and licence are the values stored before launch. The overlay shows when the stored
    // licence differs from the running version 1.3.1. It goes on the main component when no
    // language was stored and on the main view otherwise.
    struct Case { const char* language; const char* licence; bool shown; bool onComponent; };
    const Case cases[] = {
        { "",   "",      true,  true },    // first start: no language stored, no licence
        { "en", "1.2.0", true,  false },   // an earlier version showed it
        { "en", "1.3.1", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.licence);
        RigOptions options;
        options.language = c.language;
        options.licence = c.licence;
        AppRig rig (options);
        if (juce::String (c.licence).isEmpty())
        {
            EXPECT_EQ (rig.readSetting (kKeyLicense), "");   // the look leaves it when no language was stored
        }
        ASSERT_TRUE (rig.waitFor ([&] { return rig.connectedShown(); }));
        ASSERT_TRUE (rig.waitFor ([&] { return fetchEnded (rig); }));
        auto& tips = rig.main().getTipsOverlay();
        EXPECT_EQ (tips.isShowing(), c.shown);
        if (c.shown)
        {
            EXPECT_EQ (tips.getParentComponent(), c.onComponent ? static_cast<juce::Component*> (&rig.main())
                                                                : rig.main().getMainView());
            EXPECT_EQ (tips.getBounds(), juce::Rectangle<int> (0, 0, 1200, 640));
        }
        // Every case ends with the licence setting holding the running version, which by the last
        // case keeps the overlay from showing on the next start.
        EXPECT_EQ (rig.readSetting (kKeyLicense), "1.3.1");

        // Losing the unit hides it.
        rig.ports.unplug();
        ASSERT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown(); }));
        EXPECT_FALSE (tips.isShowing());
    }
}

TEST (AppShell, UpdateButtonWithoutAUnitSaysConnectError)
{
    AppRig rig ({ 1.0f, "en", "1.3.1", R"({"code":200,"data":[]})", false });
    auto& connected = rig.main().getConnectedView();
    bool ran = false;
    // The installed handler is kept and wrapped, so the test can see it ran while the shell's own
    // handler still does its work.
    auto installed = connected.onUpdate;
    connected.onUpdate = [&] { ran = true; installed(); };
    rig.alerts.clear();
    // Answering 1 to every box accepts both confirmations. With no unit attached, the handler then
    // reports Connect error!, and the button ends hidden.
    setAlertResponder ([&] (const AlertRequest& r) { rig.alerts.push_back (r); return 1; });
    connected.updateButton.setVisible (true);
    connected.buttonClicked (&connected.updateButton);
    EXPECT_TRUE (ran);
    juce::StringArray expected;
    expected.add (juce::translate ("Update Firmware will delete user preset, are you contine?"));
    expected.add (juce::translate ("It will delete user preset, are you contine?"));
    expected.add (juce::translate ("Connect error!"));
    EXPECT_EQ (rig.alertTitles(), expected);
    EXPECT_FALSE (connected.updateButton.isVisible());
}

TEST (AppShell, WithoutAFetchJobTheReadEndsAtOnce)
{
    RigOptions options;
    options.licence = "1.2.0";
    AppRig rig (options);
    // With no fetch job the read finishes at once. The tips overlay, shown because the stored
    // licence 1.2.0 is older, is the first sign that the read is over.
    rig.model().noFetchJob = true;
    ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getTipsOverlay().isShowing(); }));
    EXPECT_EQ (rig.main().getFetchWindow(), nullptr);
    EXPECT_FALSE (rig.model().isBusy());
    ASSERT_NE (rig.main().getMainView(), nullptr);
    EXPECT_TRUE (rig.main().getMainView()->isVisible());
    EXPECT_EQ (rig.readSetting (kKeyLicense), "1.3.1");
}

TEST (AppShell, NewerVersionIsOfferedBeforeTheLinkStarts)
{
    RigOptions options;
    options.unitPlugged = false;
    // The answer lists 1.4.0, newer than the running 1.3.1, together with a download page.
    options.updateAnswer = R"({"code":200,"data":[{"version":"1.4.0","debug":0,"site_page":"https://example.com/dl"}]})";
    AppRig rig (options);
    ASSERT_TRUE (rig.waitFor ([&] { return rig.main().isCheckFinished(); }));
    ASSERT_EQ (rig.alerts.size(), 1u);
    EXPECT_EQ (rig.alerts[0].title, juce::translate ("New version"));
    EXPECT_TRUE (rig.alerts[0].message.contains ("1.4.0"));
    // checkFinishedAtAlert records the check state at the moment each box opened. False here shows
    // the offer comes while the check is still running, before the link starts.
    EXPECT_FALSE (rig.checkFinishedAtAlert[0]);
    EXPECT_EQ (rig.openedPages, juce::StringArray ("https://example.com/dl"));   // "Download"
    EXPECT_NE (ZRMIDIDeviceManager::getInstanceWithoutCreating(), nullptr);
}

// Launch to disconnected screen, to connected screen and to the end of the fetch, and the
// process's peak memory afterwards, printed for the record.
TEST (AppShell, StartUpTimesAndPeakMemory)
{
    // Times run from before the rig is built, except the disconnected time, which the rig measures
    // itself.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    AppRig rig;
    const double disconnected = rig.msToDisconnectedScreen;
    ASSERT_TRUE (rig.waitFor ([&] { return rig.connectedShown(); }));
    const double connected = juce::Time::getMillisecondCounterHiRes() - start;
    ASSERT_TRUE (rig.waitFor ([&] { return fetchEnded (rig); }));
    const double fetched = juce::Time::getMillisecondCounterHiRes() - start;

    juce::String peak;
    juce::StringArray status;
    // VmHWM in the Linux /proc status file is the process's peak resident memory. Where the file
    // is missing, the loaded text is empty and peak stays empty.
    status.addLines (juce::File ("/proc/self/status").loadFileAsString());
    for (auto& line : status)
        if (line.startsWith ("VmHWM:"))
            peak = line.fromFirstOccurrenceOf (":", false, false).trim();

    std::printf ("launch to disconnected screen: %.0f ms, to connected screen: %.0f ms, "
                 "to end of fetch: %.0f ms; peak memory: %s\n",
                 disconnected, connected, fetched, peak.toRawUTF8());
    // Only the order of the three times is asserted; the numbers themselves are just printed.
    EXPECT_LT (disconnected, connected);
    EXPECT_LT (connected, fetched);
}

TEST (AppShell, OneTimeoutBoxAtATime)
{
    RigOptions options;
    options.unitPlugged = false;
    AppRig rig (options);
    ASSERT_TRUE (rig.waitFor ([&] { return rig.main().isCheckFinished(); }));
    auto& main = rig.main();
    // The first greeting reply starts the time-out timer. Once that timer is stopped, a repeat
    // reply must not restart it.
    main.deviceConnected (1, false);
    main.stopTimer (MainComponent::timeoutTimerId);
    main.deviceConnected (1, false);   // a second greeting reply changes nothing
    EXPECT_FALSE (main.isTimerRunning (MainComponent::timeoutTimerId));

    int boxes = 0;
    // The responder runs while the box is open. It posts a second time-out and pumps the loop for
    // 100 ms, and the shell must keep its one box open instead of opening another.
    setAlertResponder ([&] (const AlertRequest&)
    {
        if (++boxes == 1)
        {
            // A further time-out while the box is open shows no second box.
            main.postCommandMessage (CMD_TRANSFER_TIMEOUT);
            testing_support::runFor (100);
            EXPECT_TRUE (main.isAlertOpen());
        }
        return 0;
    });
    // After the first box closes with 0, a fresh time-out opens a second box. The one-box limit
    // therefore applies only while a box is open.
    main.postCommandMessage (CMD_TRANSFER_TIMEOUT);
    testing_support::runFor (300);
    EXPECT_EQ (boxes, 1);
    EXPECT_FALSE (main.isAlertOpen());
    main.postCommandMessage (CMD_TRANSFER_TIMEOUT);
    testing_support::runFor (100);
    EXPECT_EQ (boxes, 2);
}

TEST (AppShell, FactoryResetReadsEverythingAgain)
{
    AppRig rig;
    ASSERT_TRUE (rig.waitFor ([&] { return rig.connectedShown(); }));
    ASSERT_TRUE (rig.waitFor ([&] { return fetchEnded (rig); }));
    // Each fake fetch step now takes 200 ms, which gives the polling below time to read every
    // fetch window's title.
    rig.model().fetchStepMs = 200;

    // The reset starts: its window opens without touching the screens.
    const auto reset = rig.records.factoryReset();
    ASSERT_GE (reset.size(), 2u);
    virtual_unit::report (rig.unit, { reset.front() });
    ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getFetchWindow() != nullptr; }));
    juce::StringArray titles;
    titles.add (rig.main().getFetchWindow()->getAlertWindow()->getName());
    EXPECT_TRUE (rig.model().isBusy());

    // It ends: the global settings are asked for again and everything is read again.
    virtual_unit::report (rig.unit, std::vector<virtual_unit::Bytes> (reset.begin() + 1, reset.end()));
    // The predicate also gathers each distinct window title while waiting. It needs at least three
    // fetch calls in all, the start-up read included.
    ASSERT_TRUE (rig.waitFor ([&]
    {
        if (auto* w = rig.main().getFetchWindow())
            titles.addIfNotAlreadyThere (w->getAlertWindow()->getName());
        return countOf (rig.model().calls, "fetch") >= 3 && fetchEnded (rig);
    }));
    EXPECT_TRUE (titles.contains (juce::translate ("Factory Reseting"))) << titles.joinIntoString ("|");
    EXPECT_TRUE (titles.contains (juce::translate ("Updating..."))) << titles.joinIntoString ("|");
    EXPECT_TRUE (rig.alerts.empty());
    EXPECT_FALSE (rig.model().isBusy());
}

TEST (AppShell, ScaleChangeResizesComponentAndWindow)
{
    RigOptions options;
    options.unitPlugged = false;
    AppRig rig (options);
    ASSERT_TRUE (rig.waitFor ([&] { return rig.main().isCheckFinished(); }));
    testing_support::runFor (200);
    ConstVar::getInstance()->setUiScale (1.1f);
    // The command is handled directly, then 300 ms of pumping lets the resize finish. The numbers
    // follow from the scale: 1200 x 1.1 = 1320, 30 x 1.1 = 33, and 1320 x 670 / 1200 = 737.
    rig.main().handleCommandMessage (CMD_UI_SCALE_CHANGED);
    testing_support::runFor (300);
    // The window fits itself round the 1320-wide component; its fixed ratio and the taller
    // title bar leave the component 737 - 33 high.
    EXPECT_EQ (rig.getWindow().getWidth(), 1320);
    EXPECT_EQ (rig.getWindow().getHeight(), 737);
    EXPECT_EQ (rig.getWindow().getTitleBarHeight(), 33);
    EXPECT_EQ (rig.main().getBounds(), juce::Rectangle<int> (0, 33, 1320, 704));
    EXPECT_FLOAT_EQ (ConstVar::getInstance()->getUiScale(), 1.1f);
}

TEST (AppShell, ClosingTheLinkBeforeItStartedTouchesNothing)
{
    // Singletons are cleared before and after, so closing runs against fresh state and leaves none
    // behind.
    app_test::resetEditorSingletons();
    closeDeviceLink();
    EXPECT_EQ (ZRMIDIDeviceManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_FALSE (MIDIManager::getInstance()->isTimerRunning());
    // Closing must not create the device manager, must not start the MIDI timer and must not move
    // the state machine off FSM_SEARCHING.
    EXPECT_EQ (MIDIManager::getInstance()->getFsm().getState(), (int) FSM_SEARCHING);
    app_test::resetEditorSingletons();
}

TEST (AppShell, EditorFetchesEverythingFromTheUnitAndAgainAfterADrop)
{
    for (bool drop : { false, true })
    {
        SCOPED_TRACE (drop ? "drop mid-fetch" : "whole fetch");
        AppRig rig;
        // realFetch runs the real preset request against the virtual unit's records in place of
        // the fake fetch.
        rig.model().realFetch = true;
        {
            // Seeding is done under the records lock. Style i gets the single letter 'A' + i, so
            // style 0 is A and style 19 is T.
            const std::lock_guard<std::mutex> l (rig.records.getLock());
            for (size_t i = 0; i < rig.records.styleNames.size(); ++i)
            {
                rig.records.styleNames[i].fill (0);
                rig.records.styleNames[i][0] = (uint8_t) ('A' + i);
            }
            rig.records.stored[150].records[40] = 'Q';   // inside the patch name
        }
        ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getPresetRequest() != nullptr; }));
        if (drop)
        {
            // The unplug waits, up to 30 s, until the request is past step 40, so a restarted
            // request can be told apart by its step count.
            ASSERT_TRUE (rig.waitFor ([&] { auto* job = rig.main().getPresetRequest();
                                            return job != nullptr && job->currentStep > 40; }, 30000));
            rig.ports.unplug();
            ASSERT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown() && rig.main().getPresetRequest() == nullptr
                                                   && rig.main().getFetchWindow() == nullptr; }));
            EXPECT_FALSE (rig.model().isBusy());
            rig.ports.plug();
            ASSERT_TRUE (rig.waitFor ([&] { return countOf (rig.model().calls, "fetch") == 2; }, 10000));
            auto* again = rig.main().getPresetRequest();
            ASSERT_NE (again, nullptr);
            EXPECT_LT (again->currentStep, 40);   // from the start
        }
        // A full real fetch may take up to 60 s.
        ASSERT_TRUE (rig.waitFor ([&] { return fetchEnded (rig); }, 60000));
        EXPECT_TRUE (rig.alerts.empty());
        auto* manager = PresetManager::getInstance();
        EXPECT_EQ (manager->runningRequest, REQUEST_DONE);
        const std::lock_guard<std::mutex> l (rig.records.getLock());
        int differing = 0;
        // Under the same lock, each of the 198 patch blobs must match the stored records byte for
        // byte over kPresetRecordBytes, including the Q seeded into preset 150.
        for (int i = 0; i < 198; ++i)
            if (std::memcmp (manager->getPatchBlob (i).getRawDataPointer(), rig.records.stored[(size_t) i].records.data(), kPresetRecordBytes) != 0)
                ++differing;
        EXPECT_EQ (differing, 0);
        // The first 20 style names must come back as the seeded one-letter strings.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ (ConstVar::getInstance()->styleNames[i], juce::String::charToString ((juce::juce_wchar) ('A' + i)));
    }
}
