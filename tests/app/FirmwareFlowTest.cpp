// The firmware update as the user meets it, end to end in the editor's window: the unit in its
// update software, the update button, the warnings, the file choice, the progress window and
// the unit back in its normal software; the prompt for a newer firmware; refused files.

#include "app/AppHarness.h"
#include "app/FirmwareTestFiles.h"
#include "controls/FileChoice.h"
#include "model/PresetManager.h"
#include "virtual_unit/UnitUpdateSoftware.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace firmware_test;
using app_test::AppRig;
using app_test::RigOptions;
using virtual_unit::UnitUpdateSoftware;

// Parts 0, 1 and 16 of 700, 90 and 1500 bytes, each with its own seed so a misplaced byte shows;
// part 2 is absent and makeImage writes it as empty. With 64-byte packets this makes 11 + 2 + 24 =
// 37 packets, the total checked below.
const std::map<int, Bytes> someParts { { 0, pattern (700, 1) }, { 1, pattern (90, 2) }, { 16, pattern (1500, 3) } };

/** Answers file choices with one file and keeps the requests. */
struct ScopedChooser
{
    // Installs a process-wide chooser responder that records every request and answers with the
    // given file, or with a default juce::File when the path is empty, which the cases here treat
    // as a cancelled choice.
    explicit ScopedChooser (const juce::String& path)
    {
        // The lambda captures this, so the object must stay alive while the responder is
        // installed; the destructor removes it first.
        setFileChooserResponder ([this, path] (const FileChooserRequest& r)
        {
            requests.push_back (r);
            return path.isEmpty() ? juce::File() : juce::File (path);
        });
    }
    // Clears the responder so nothing calls into this object through the captured pointer after it
    // is gone.
    ~ScopedChooser() { setFileChooserResponder ({}); }
    // Requests in arrival order; their count shows the dialog was reached, and the first one's
    // fields are checked.
    std::vector<FileChooserRequest> requests;
};

/** Answers every box with its last button (confirming) and keeps the titles. */
void confirmAll (AppRig& rig, std::function<void (const AlertRequest&)> onAlert = {})
{
    // The box is recorded on the rig before the optional hook runs, so the hook can see the
    // current box in rig.alerts.
    setAlertResponder ([&rig, onAlert] (const AlertRequest& r)
    {
        rig.alerts.push_back (r);
        if (onAlert)
            onAlert (r);
        // The last button's index is the answer; with no buttons, size minus one is -1 and jmax
        // turns it into 0.
        return juce::jmax (0, r.buttons.size() - 1);
    });
}

/** The unit starts unplugged, so that it is in its update software before the editor greets it. */
RigOptions unplugged()
{
    RigOptions options;
    options.unitPlugged = false;
    return options;
}

bool inNormalSoftware (AppRig& rig)
{
    // State 1 is read while the unit is in its normal software, 0 while it is in update software
    // and -1 after unplugging, so the connected screen alone does not prove the unit came back.
    return rig.connectedShown() && rig.main().getDeviceSoftwareState() == 1;
}

TEST (FirmwareFlow, UpdateButtonToTheUnitBackInNormalSoftware)
{
    struct Case { const char* name; bool compatible; };
    // Each case builds a fresh rig; the other-model file differs from the expected image only in
    // its model string.
    for (const Case c : { Case { "compatible", true }, Case { "other model", false } })
    {
        SCOPED_TRACE (c.name);
        AppRig rig (unplugged());
        // The 64 here is the packet size the expected total below is computed with.
        UnitUpdateSoftware software (rig.unit, 64);
        // The unit holds its answer to the fifth data packet, so that the window is seen
        // mid-way whatever the machine's load.
        software.script (UnitUpdateSoftware::data, 5, UnitUpdateSoftware::Action::hold);
        // Plugging only after the script is set means the first exchange already meets the hold.
        rig.ports.plug();
        const auto image = makeImage (someParts);
        // setExpectedImage lets partsMatchImage compare what arrived with the image part by part.
        software.setExpectedImage (image);
        TempFirmwareFile file (c.compatible ? image : makeImage (someParts, "KTR-500"));
        // The chooser and the box responder are both installed before the button is clicked, since
        // the dialogs open from the editor's event loop.
        ScopedChooser chooser (file.path());
        confirmAll (rig);

        auto& connected = rig.main().getConnectedView();
        // waitFor pumps events until the condition holds or its time runs out, returning false on
        // timeout, which ASSERT turns into a stop.
        ASSERT_TRUE (rig.waitFor ([&] { return rig.connectedShown() && connected.updateButton.isVisible(); }));
        // State 0 shows the editor took the unit as being in its update software before the click.
        EXPECT_EQ (rig.main().getDeviceSoftwareState(), 0);
        connected.buttonClicked (&connected.updateButton);

        ASSERT_TRUE (rig.waitFor ([&] { return chooser.requests.size() == 1; }));
        // Only .bin files are offered, starting in the user's Documents folder, and the chosen
        // path is saved as FirmwareDir even when the file is later refused.
        EXPECT_EQ (chooser.requests[0].patterns, "*.bin");
        EXPECT_EQ (chooser.requests[0].startingPoint, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
        EXPECT_EQ (rig.readSetting ("FirmwareDir"), file.path());

        if (! c.compatible)
        {
            ASSERT_TRUE (rig.waitFor ([&] { return connected.updateButton.isVisible(); }));
            // The titles are joined with | so order and content are compared at once: both
            // warnings come before the refusal.
            EXPECT_EQ (rig.alertTitles().joinIntoString ("|"),
                       juce::translate ("Update Firmware will delete user preset, are you contine?") + "|"
                           + juce::translate ("It will delete user preset, are you contine?") + "|"
                           + juce::translate ("The firmware file is not compatible with your device."));
            // A refused file leaves no command at the unit, no progress window and a model that is
            // not busy.
            EXPECT_EQ (software.commandLog().size(), 0u);
            EXPECT_EQ (rig.main().getFirmwareWindow(), nullptr);
            EXPECT_TRUE (rig.main().isFirmwareIdle());
            EXPECT_FALSE (rig.model().isBusy());
            continue;
        }

        // For a good file the progress window is already open by the time the chooser has been
        // answered.
        EXPECT_NE (rig.main().getFirmwareWindow(), nullptr);
        // The window shows the fraction as a bar and the packet counts as text.
        double shownFraction = 0.0;
        juce::String shownCounts;
        // The last non-zero bar and its text are kept while the window exists; the wait ends once
        // both were seen, with a slash in the text, and the unit has received the fifth data
        // packet it holds.
        ASSERT_TRUE (rig.waitFor ([&]
        {
            if (auto* w = rig.main().getFirmwareWindow())
                if (w->getShownProgress() > 0.0)
                {
                    shownFraction = w->getShownProgress();
                    shownCounts = w->getShownStatus();
                }
            return shownFraction > 0.0 && shownCounts.containsChar ('/')
                && software.received (UnitUpdateSoftware::data) >= 5;
        }, 15000));
        // Releasing the held replies lets the transfer run to its end.
        rig.unit.holdReplies (false);
        ASSERT_TRUE (rig.waitFor ([&] { return software.finished(); }, 15000));
        // The total rounds each part up to whole 64-byte packets: 11 + 2 + 24 = 37, and the empty
        // part 2 adds none.
        const int total = rig.main().getFirmwareUpdate()->getTotalPackets();
        EXPECT_EQ (total, (700 + 63) / 64 + (90 + 63) / 64 + (1500 + 63) / 64);
        EXPECT_GT (shownFraction, 0.0);
        // Text such as "5/37" must end in the total, and getIntValue reads its leading count.
        EXPECT_TRUE (shownCounts.endsWith ("/" + juce::String (total))) << shownCounts;
        EXPECT_GT (shownCounts.getIntValue(), 0);
        EXPECT_TRUE (software.partsMatchImage());
        EXPECT_TRUE (software.faults().empty());

        // The editor closes the link, shows the disconnected screen and finds the unit again.
        ASSERT_TRUE (rig.waitFor ([&] { return inNormalSoftware (rig); }, 15000));
        EXPECT_EQ (rig.main().getFirmwareWindow(), nullptr);
        EXPECT_TRUE (rig.main().isFirmwareIdle());
        // Only the two warnings appear; a good update adds no further box.
        EXPECT_EQ (rig.alerts.size(), 2u);
        EXPECT_EQ (rig.model().getPendingFirmwarePath(), juce::String());
    }
}

// A pending file set before the unit shows up in its update software is sent at once, without a
// chooser or any box.
TEST (FirmwareFlow, PendingFileIsResumedWithoutAsking)
{
    RigOptions options;
    options.unitPlugged = false;
    AppRig rig (options);
    UnitUpdateSoftware software (rig.unit, 32);
    const auto image = makeImage (someParts);
    software.setExpectedImage (image);
    TempFirmwareFile file (image);
    // An empty path would answer as cancelled, but the chooser must never be asked.
    ScopedChooser chooser ({});
    confirmAll (rig);

    // The pending file is set only after the startup check has finished, and the unit is plugged
    // only after that, so the file is waiting when the update software is first seen.
    ASSERT_TRUE (rig.waitFor ([&] { return rig.main().isCheckFinished(); }));
    rig.model().setPendingFirmwareFile (file.path(), true);
    rig.ports.plug();

    ASSERT_TRUE (rig.waitFor ([&] { return software.finished(); }, 15000));
    EXPECT_TRUE (software.partsMatchImage());
    ASSERT_TRUE (rig.waitFor ([&] { return inNormalSoftware (rig); }, 15000));
    EXPECT_TRUE (chooser.requests.empty());
    EXPECT_TRUE (rig.alerts.empty());
    // The pending path is cleared once the update has gone through.
    EXPECT_EQ (rig.model().getPendingFirmwarePath(), juce::String());
}

TEST (FirmwareFlow, FailedUpdateEndsOnceAndOffersTheButtonAgain)
{
    AppRig rig (unplugged());
    UnitUpdateSoftware software (rig.unit, 64);
    rig.ports.plug();
    // The unit aborts when the fifth data packet arrives.
    software.script (UnitUpdateSoftware::data, 5, UnitUpdateSoftware::Action::abort);
    TempFirmwareFile file (makeImage (someParts));
    ScopedChooser chooser (file.path());
    confirmAll (rig);

    auto& connected = rig.main().getConnectedView();
    ASSERT_TRUE (rig.waitFor ([&] { return connected.updateButton.isVisible(); }));
    connected.buttonClicked (&connected.updateButton);
    // The fifth packet has arrived and the update button is visible again.
    ASSERT_TRUE (rig.waitFor ([&] { return software.received (UnitUpdateSoftware::data) == 5 && connected.updateButton.isVisible(); }));
    // A condition that never holds turns waitFor into a plain 200 ms pump, giving a late second
    // failure time to show.
    rig.waitFor ([] { return false; }, 200);

    EXPECT_EQ (rig.main().getFirmwareWindow(), nullptr);
    // After the failure the update is idle with no window, and the unit is still taken as being in
    // its update software.
    EXPECT_EQ (rig.main().getFirmwareUpdate()->getUpdatingState(), FirmwareUpdate::STATE_IDLE);
    EXPECT_EQ (rig.main().getDeviceSoftwareState(), 0);
    EXPECT_EQ (software.received (UnitUpdateSoftware::data), 5);
    EXPECT_FALSE (rig.model().isBusy());
}

TEST (FirmwareFlow, PromptForANewerFirmwareSendsTheUnitToItsUpdateSoftware)
{
    struct Case { const char* name; bool compatible; };
    for (const Case c : { Case { "compatible", true }, Case { "other model", false } })
    {
        SCOPED_TRACE (c.name);
        RigOptions options;
        options.unitFirmware = 0x010200;   // 1.2.0, older than the newest known 1.3.1
        AppRig rig (options);
        UnitUpdateSoftware software (rig.unit, 64);
        // The unit starts in its normal software, so the editor compares its firmware with the
        // newest one it knows.
        rig.unit.setSoftwareState (1);
        const auto image = makeImage (someParts);
        software.setExpectedImage (image);
        TempFirmwareFile file (c.compatible ? image : makeImage (someParts, "KTR-451"));
        ScopedChooser chooser (file.path());
        juce::StringArray opened;
        // The download question opens no browser; each requested page is recorded so it can be
        // counted.
        rig.main().openWebPage = [&] (const juce::String& page) { opened.add (page); return true; };
        // The unit restarts in its update software once told to, and comes back with the
        // newest firmware.
        confirmAll (rig, [&] (const AlertRequest& r)
        {
            // Only the second warning moves the unit; every other box is simply confirmed.
            if (r.title != juce::translate ("It will delete user preset, are you contine?"))
                return;
            rig.unit.setSoftwareState (0);
            // The two settings bytes change while the records' lock is held, so they are not read
            // half-written.
            const std::lock_guard<std::mutex> lock (rig.records.getLock());
            rig.records.systemSettings[1] = 0x03;
            rig.records.systemSettings[0] = 0x01;
        });

        if (! c.compatible)
        {
            // The third box is awaited, then a pause; the refusal must still be the last box,
            // nothing is pending, the unit stays in normal software and the patches are read.
            ASSERT_TRUE (rig.waitFor ([&] { return rig.alerts.size() == 3; }));
            rig.waitFor ([] { return false; }, 300);
            EXPECT_EQ (rig.alerts.back().title, juce::translate ("The firmware file is not compatible with your device."));
            EXPECT_EQ (rig.model().getPendingFirmwarePath(), juce::String());
            EXPECT_EQ (rig.main().getDeviceSoftwareState(), 1);
            EXPECT_TRUE (rig.model().calls.contains ("fetch"));
            continue;
        }

        ASSERT_TRUE (rig.waitFor ([&] { return software.finished(); }, 20000));
        EXPECT_TRUE (software.partsMatchImage());
        // Four boxes: the version question without an icon, Update Now, and the two warnings; one
        // web page and one file choice.
        ASSERT_GE (rig.alerts.size(), 4u);
        EXPECT_TRUE (rig.alerts[0].title.contains ("1.3.1"));
        EXPECT_FALSE (rig.alerts[0].withIcon);
        EXPECT_EQ (rig.alerts[1].title, juce::translate ("Update Now"));
        EXPECT_EQ (opened.size(), 1);
        EXPECT_EQ (chooser.requests.size(), 1u);
        EXPECT_EQ (rig.alerts.size(), 4u);
        // No read of the patches starts, since the unit went to its update software instead.
        EXPECT_FALSE (rig.model().calls.contains ("fetch"));
        ASSERT_TRUE (rig.waitFor ([&] { return inNormalSoftware (rig); }, 15000));
    }
}
} // namespace

namespace
{
/** The prompt's steps in order: two questions, the file choice, two warnings. */
enum PromptStep { askDownload, askUpdateNow, chooseFile, warnFirst, warnSecond, noStep };

TEST (FirmwareFlow, PromptAnswersAndTheUnitLeavingAtEachStep)
{
    struct Case
    {
        const char* name;
        int unitFirmware;
        // noStep as the declined step means every box is confirmed.
        int step;            // the step declined, or where the unit is unplugged
        bool unplug;
        bool fileMissing;    // the chooser names a file that does not exist
        juce::StringArray titles;   // the boxes, "*" for any
    };
    // Expected as the third box when the chosen path does not exist.
    const juce::String wrongPath = juce::translate ("Wrong file path");
    const Case cases[] = {
        { "same firmware: no prompt", 0x010301, noStep, false, false, {} },
        { "download declined", 0x010200, askDownload, false, false, { "*" } },
        { "update now declined", 0x010200, askUpdateNow, false, false, { "*", "*" } },
        { "file choice cancelled", 0x010200, chooseFile, false, false, { "*", "*" } },
        { "file missing", 0x010200, noStep, false, true, { "*", "*", wrongPath } },
        { "first warning declined", 0x010200, warnFirst, false, false, { "*", "*", "*" } },
        { "second warning declined", 0x010200, warnSecond, false, false, { "*", "*", "*", "*" } },
        { "unplugged at download", 0x010200, askDownload, true, false, { "*" } },
        { "unplugged at update now", 0x010200, askUpdateNow, true, false, { "*", "*" } },
        { "unplugged at the file choice", 0x010200, chooseFile, true, false, { "*", "*" } },
        { "unplugged at the first warning", 0x010200, warnFirst, true, false, { "*", "*", "*" } },
        { "unplugged at the second warning", 0x010200, warnSecond, true, false, { "*", "*", "*", "*" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RigOptions options;
        options.unitFirmware = c.unitFirmware;
        AppRig rig (options);
        rig.main().openWebPage = [] (const juce::String&) { return true; };
        TempFirmwareFile file (makeImage (someParts));
        const auto missing = file.path() + ".gone";

        // Counts each box and the file choice in the order they appear, matching the PromptStep
        // values.
        int step = 0;
        // Cleared before the unit is plugged again, so that every box of the second connection
        // declines.
        bool firstConnection = true;
        // The unit leaves while the step is open; the box then returns as closed.
        auto atStep = [&] (int dismissed) -> std::optional<int>
        {
            // The index is taken before it is increased, so the first box is step 0.
            const int here = step++;
            if (! firstConnection)
                return 0;   // later connections decline at once
            // Any other step yields nothing, and the caller then confirms.
            if (here != c.step)
                return std::nullopt;
            if (c.unplug)
            {
                // The unplug happens while the box is still open; the responder waits for the
                // disconnected screen and state -1 before answering.
                rig.ports.unplug();
                EXPECT_TRUE (rig.waitFor ([&] { return rig.disconnectedShown() && rig.main().getDeviceSoftwareState() == -1; }));
            }
            // The box answers with its dismiss result, as if it had been closed.
            return dismissed;
        };
        setAlertResponder ([&] (const AlertRequest& r)
        {
            rig.alerts.push_back (r);
            return atStep (r.dismissResult).value_or (juce::jmax (0, r.buttons.size() - 1));
        });
        setFileChooserResponder ([&] (const FileChooserRequest&)
        {
            // A declined step, an unplug during the choice, or any later connection all answer
            // with no file; otherwise the file, or a path ending in ".gone" that does not exist.
            if (atStep (0).has_value())
                return juce::File();
            return juce::File (c.fileMissing ? missing : file.path());
        });

        if (! c.unplug)
        {
            // Without an unplug every flow ends with the patches read, the fetch window closed and
            // the unit in its normal software.
            ASSERT_TRUE (rig.waitFor ([&] { return rig.model().calls.contains ("fetch") && rig.main().getFetchWindow() == nullptr; }));
            EXPECT_EQ (rig.main().getDeviceSoftwareState(), 1);
        }
        else
        {
            // The responder has passed the step at which the unit left.
            ASSERT_TRUE (rig.waitFor ([&] { return step > c.step; }));
            rig.waitFor ([] { return false; }, 300);
            // No read starts without the unit, and no window is left up.
            EXPECT_FALSE (rig.model().calls.contains ("fetch"));
            EXPECT_EQ (rig.main().getFetchWindow(), nullptr);
            // No modal component is left open after the unit leaves.
            EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
            EXPECT_FALSE (rig.model().isBusy());
            EXPECT_TRUE (rig.disconnectedShown());

            // Plugged in again, the flow runs afresh and reads the patches.
            firstConnection = false;
            rig.ports.plug();
            ASSERT_TRUE (rig.waitFor ([&] { return rig.model().calls.contains ("fetch") && rig.main().getFetchWindow() == nullptr; }, 15000));
            // The second connection's first question is declined at once and removed, so only the
            // first connection's boxes are compared.
            rig.alerts.pop_back();   // the later connection's first question
        }
        // The counts must match exactly; a "*" entry accepts any title.
        ASSERT_EQ (rig.alerts.size(), (size_t) c.titles.size());
        for (int i = 0; i < c.titles.size(); ++i)
        {
            if (c.titles[i] != "*")
            {
                EXPECT_EQ (rig.alerts[(size_t) i].title, c.titles[i]);
            }
        }
        EXPECT_EQ (rig.model().getPendingFirmwarePath(), juce::String());
        EXPECT_FALSE (rig.model().isBusy());
        // The chooser responder captures this case's locals, so it is removed before they go.
        setFileChooserResponder ({});
    }
}
} // namespace

namespace
{
TEST (FirmwareFlow, UpdateSoftwareEndingsAndTheirBoxes)
{
    struct Case
    {
        const char* name;
        bool chooserCancelled;
        bool fileGone;
        bool unitSilent;     // the unit stops answering after the start reply
        juce::String box;    // the box after the two warnings, if any
        bool windowOpened;
    };
    const Case cases[] = {
        { "chooser cancelled", true, false, false, {}, false },
        { "chosen file gone", false, true, false, juce::translate ("Update error!"), false },
        { "unit silent", false, false, true, juce::translate ("Update timeout!"), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AppRig rig (unplugged());
        UnitUpdateSoftware software (rig.unit, 64);
        // The unit stops answering after its first part-select request.
        if (c.unitSilent)
            software.script (UnitUpdateSoftware::partSelect, 1, UnitUpdateSoftware::Action::stall);
        rig.ports.plug();
        TempFirmwareFile file (makeImage (someParts));
        // An empty path answers as cancelled; the ".gone" path names a file that does not exist.
        ScopedChooser chooser (c.chooserCancelled ? juce::String() : c.fileGone ? file.path() + ".gone" : file.path());
        confirmAll (rig);

        auto& connected = rig.main().getConnectedView();
        ASSERT_TRUE (rig.waitFor ([&] { return connected.updateButton.isVisible(); }));
        connected.buttonClicked (&connected.updateButton);
        ASSERT_TRUE (rig.waitFor ([&] { return chooser.requests.size() == 1; }));

        if (c.unitSilent)
        {
            // Part select is reached only after the start reply, so the progress window is already
            // open.
            ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getFirmwareUpdate()->getUpdatingState() == FirmwareUpdate::STATE_PART_SELECT; }));
            EXPECT_NE (rig.main().getFirmwareWindow(), nullptr);
            for (int i = 0; i < 4; ++i)   // four reply periods without an answer
                rig.main().getFirmwareUpdate()->timerCallback (FirmwareUpdate::replyTimerId);
        }
        // The two warnings always appear; an error box makes three.
        ASSERT_TRUE (rig.waitFor ([&] { return connected.updateButton.isVisible() && rig.alerts.size() == (c.box.isEmpty() ? 2u : 3u); }));
        rig.waitFor ([] { return false; }, 200);

        EXPECT_EQ (rig.alerts.size(), c.box.isEmpty() ? 2u : 3u);
        if (c.box.isNotEmpty())
        {
            EXPECT_EQ (rig.alerts.back().title, c.box);
        }
        EXPECT_EQ (rig.main().getFirmwareWindow(), nullptr);
        EXPECT_TRUE (rig.main().isFirmwareIdle());
        EXPECT_EQ (rig.main().getDeviceSoftwareState(), 0);
        // A start request goes out only in the silent case; the other two cases end before the
        // exchange begins, and no case sends data.
        EXPECT_EQ (software.received (UnitUpdateSoftware::start), c.windowOpened ? 1 : 0);
        EXPECT_EQ (software.received (UnitUpdateSoftware::data), 0);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

TEST (FirmwareFlow, FailedReadInNormalSoftwareSaysRequestError)
{
    AppRig rig;
    // The read never completes, so the fetch window stays up.
    rig.model().stallFetch = true;
    ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getFetchWindow() != nullptr; }));
    // Posting the failure by hand while the unit is in its normal software must give "Request
    // error!", close the fetch window, end the request and keep the link.
    rig.main().postCommandMessage (FirmwareUpdate::CMD_TRANSFER_FAILED);
    ASSERT_TRUE (rig.waitFor ([&] { return rig.alerts.size() == 1; }));
    rig.waitFor ([] { return false; }, 200);

    EXPECT_EQ (rig.alerts[0].title, juce::translate ("Request error!"));
    EXPECT_EQ (rig.main().getFetchWindow(), nullptr);
    EXPECT_EQ (rig.main().getPresetRequest(), nullptr);
    EXPECT_FALSE (rig.model().isBusy());
    EXPECT_EQ (rig.main().getDeviceSoftwareState(), 1);   // the link stays
    EXPECT_TRUE (rig.connectedShown());
}
} // namespace
