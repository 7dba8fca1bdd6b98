// The patch fetch, delete and upload jobs and the progress window, against the virtual unit.
#include "model/MainCommand.h"
#include "harness/Harness.h"
#include "link/LinkTestSupport.h"
#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "link/ZRMIDIDeviceManager.h"
#include "controls/ParentComponet.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/ModelTestSupport.h"
#include "model/PresetManager.h"
#include "model/ProgressThread.h"
#include "model/RequestPreset.h"
#include "model/UploadPreset.h"
#include "virtual_unit/UnitRecordsPlug.h"

#include <gtest/gtest.h>

using namespace link_test;
namespace vr = virtual_unit;

namespace
{
/** Collects the command messages a job posts. */
struct Owner : juce::Component
{
    // Each command id is kept in arrival order, so count() can check that a command came exactly
    // once and not just at least once.
    std::vector<int> commands;
    void handleCommandMessage (int id) override { commands.push_back (id); }
    int count (int id) const { return (int) std::count (commands.begin(), commands.end(), id); }
    bool has (int id) const { return count (id) > 0; }
};

// Keeps only patch-reset outcomes as (patch index, ok) pairs. The mutex guards resets, and the
// tests lock it before they read the vector.
struct ResetReports : UpdateUIListener
{
    std::mutex mutex;
    std::vector<std::pair<int, bool>> resets;
    void requestProgress (int kind, int index, bool ok) override
    {
        // Any other kind of progress report is dropped, so resets holds reset outcomes alone.
        if (kind != REQUEST_PATCH_RESET)
            return;
        const std::lock_guard<std::mutex> l (mutex);
        resets.emplace_back (index, ok);
    }
};

// Renders bytes as uppercase hex, two digits per byte, so a failed EXPECT_EQ shows the bytes that
// differ. For example, bytes 0x5A, 0x0F give "5A0F".
std::string hexOf (const uint8_t* p, size_t n)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i)
    {
        // The high nibble comes first, then the low nibble.
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Reads at most 16 characters from the fixed field, so a name that fills all 16 bytes is read
// without a terminator. Trailing zero characters are then trimmed.
juce::String slotName (const std::array<uint8_t, 16>& name)
{
    return juce::String (juce::CharPointer_UTF8 ((const char*) name.data()), 16).trimCharactersAtEnd (juce::String::charToString (0));
}

// Zero-fills the field first, then copies at most 16 bytes of the text. Longer text is cut.
// Shorter text keeps zero padding, so "IR slot 3" (9 bytes) leaves bytes 9 to 15 at zero.
void setName (std::array<uint8_t, 16>& field, const juce::String& text)
{
    field.fill (0);
    std::memcpy (field.data(), text.toRawUTF8(), (size_t) juce::jmin (16, (int) text.getNumBytesAsUTF8()));
}

juce::String catalogueName (const char* module, int code)
{
    for (auto* entry : DataManager::getInstance()->getAlgorithms (module))
        if (entry->code == code)
            return entry->name;
    return "<none>";
}

// Each test starts from a fresh preset manager and a virtual unit loaded with records. Its patch
// slots have names set here, and it is connected and settled over the link rig before the body
// runs.
struct TransferJobsTest : ::testing::Test
{
    void SetUp() override
    {
        manager = model_tests::freshPresetManager();
        // The reset listener is registered here and removed in TearDown while the manager still
        // exists.
        manager->addUpdateUIListener (&resetReports);

        // Names the editor cannot know beforehand.
        for (size_t i = 0; i < records.userIrs.size(); ++i)
            setName (records.userIrs[i].name, "IR slot " + juce::String ((int) i));
        for (size_t i = 0; i < records.clones.size(); ++i)
            setName (records.clones[i].name, "Clone no " + juce::String ((int) i));
        // The index is multiplied by 3, so slot 2 is named "Style 6". A name that merely echoes
        // the slot number cannot pass by accident.
        for (size_t i = 0; i < records.styleNames.size(); ++i)
            setName (records.styleNames[i], "Style " + juce::String ((int) i * 3));

        records.editBuffer = records.stored[(size_t) records.currentPatch()];   // the unit plays its current patch
        vr::plugRecords (rig.unit, records);
        // A fatal assertion in SetUp skips the test body, so no test runs against a unit that
        // failed to connect or settle.
        ASSERT_TRUE (rig.connect());
        ASSERT_TRUE (rig.settle());
        rig.pumpAll();
    }

    // Closes the device and deletes the singletons, so the next test's SetUp gets new instances
    // from getInstance.
    void TearDown() override
    {
        manager->removeUpdateUIListener (&resetReports);
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        PresetManager::deleteInstance();
        SendMsgHander::deleteInstance();
        ReceivedMsgHandle::deleteInstance();
    }

    /** Pumps the send queue and the message loop until the condition holds. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        // The deadline comes from the millisecond counter; the default wait is 20 seconds.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            rig.pumpAll();
            if (condition())
                return true;
            // Runs the message loop for 1 ms, so command messages posted to an Owner are delivered
            // and condition() can see them.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        // The condition is checked once more after the deadline, so a state reached during the
        // last pass still counts.
        return condition();
    }

    /** How often the unit has been asked for the drum state. */
    int drumReads()
    {
        // Counts every message the unit received whose first two bytes are 0x00 0x10.
        int n = 0;
        for (auto& m : rig.unit.receivedMessages())
            if (m.bytes.size() >= 2 && m.bytes[0] == 0x00 && m.bytes[1] == 0x10)
                ++n;
        return n;
    }

    // Compares all 198 stored patches, the edit buffer, the style names and the user IR names with
    // the unit. With clones true, clone slots 0 and 4 must also match the unit's names; with false
    // they must differ.
    void expectModelEqualsUnit (bool clones)
    {
        // The records lock is held for the whole comparison, so the unit's records stay fixed
        // while they are read.
        const std::lock_guard<std::mutex> l (records.getLock());
        int differing = 0;
        for (int i = 0; i < 198; ++i)
        {
            const auto blob = manager->getPatchBlob (i);
            if (hexOf (blob.getRawDataPointer(), kPresetRecordBytes) != hexOf (records.stored[(size_t) i].records.data(), kPresetRecordBytes))
                ++differing;
        }
        EXPECT_EQ (differing, 0);
        // The edit buffer, every byte but the patch index of its chain record (type 0x0008),
        // which in the model's edit buffer still names patch 5 after the fetch. Nothing sends
        // it back: the chain view sends the shown patch's header index, and uploads write the
        // field anew.
        EXPECT_EQ (manager->getEditBuffer()->chain.patchIndex, 5);
        auto edit = manager->getEditBuffer()->serialize();
        auto unitEdit = records.editBuffer.records;
        // The two bytes at chain + 4 are zeroed in both copies before comparing. The assertion on
        // the next line checks that the record type at chain is 0x0008, so this offset really lies
        // in the chain record.
        const size_t chainIndex = vr::UnitPatch::chain + 4;
        ASSERT_EQ (vr::get16 (unitEdit.data() + vr::UnitPatch::chain), 0x0008);
        for (size_t k = chainIndex; k < chainIndex + 2; ++k)
            edit.set ((int) k, unitEdit[k] = 0);
        EXPECT_EQ (hexOf (edit.getRawDataPointer(), kPresetRecordBytes), hexOf (unitEdit.data(), kPresetRecordBytes));
        for (size_t i = 0; i < records.styleNames.size(); ++i)
            EXPECT_EQ (ConstVar::getInstance()->styleNames[(int) i], slotName (records.styleNames[i])) << i;
        const int irBase = ConstVar::getInstance()->getUserIrCodeBase();
        for (size_t i = 0; i < records.userIrs.size(); ++i)
            EXPECT_EQ (catalogueName ("CAB", irBase + (int) i), slotName (records.userIrs[i].name)) << i;
        const int cloneBase = ConstVar::getInstance()->getCloneCodeBase();
        // Only clone slots 0 and 4 are sampled.
        for (int i : { 0, 4 })
            EXPECT_EQ (catalogueName ("FX1", cloneBase + i) == slotName (records.clones[(size_t) i].name), clones) << i;
    }

    // Members are built in declaration order and destroyed in reverse, so the rig is torn down
    // before records and home.
    testing_support::ScopedTempHome home;
    vr::UnitRecords records;
    LinkRig rig;
    ResetReports resetReports;
    PresetManager* manager = nullptr;
};
} // namespace

// Adding the same listener twice, or a null one, must not grow the list. Removing an absent
// listener must do nothing. A walk must stop cleanly when a callback empties the list.
TEST (ParentComponetTest, ListKeepsEachListenerOnceAndSurvivesRemovalDuringTheWalk)
{
    struct Probe : ParentComponet
    {
        using ParentComponet::dataListeners;
        // Returns, for each listener called, its position in order, so the result shows both which
        // listeners were called and in what sequence.
        std::vector<int> walk (std::vector<DataListener*> order)
        {
            std::vector<int> seen;
            callDataListeners ([&] (DataListener& l)
            {
                const auto it = std::find (order.begin(), order.end(), &l);
                seen.push_back ((int) (it - order.begin()));
                if (seen.size() == 1)
                    dataListeners.clear();   // the first listener called removes everyone
            });
            return seen;
        }
    };
    DataListener a, b, c;
    Probe p;
    p.addDataListener (&a);
    p.addDataListener (&a);
    p.addDataListener (nullptr);
    p.addDataListener (&b);
    p.addDataListener (&c);
    // Three entries, not five: the duplicate a and the null were not stored.
    EXPECT_EQ (p.dataListeners.size(), 3);
    p.removeDataListener (&b);
    p.removeDataListener (&b);
    EXPECT_EQ (p.dataListeners, (juce::Array<DataListener*> { &a, &c }));
    // The result {1} means the walk starts at the last listener, c. Once c's callback clears the
    // list, a is never reached.
    EXPECT_EQ (p.walk ({ &a, &c }), (std::vector<int> { 1 }));
}

// The older firmware case expects 293 steps and 235 progress commands and does not compare clone
// names. The newer one expects 303 steps and 245 progress commands and requires the clone names to
// match the unit.
TEST_F (TransferJobsTest, FullFetchLeavesTheModelEqualToTheUnit)
{
    struct Case { int firmware; uint32_t total; int accepted; bool clones; };
    for (auto c : { Case { 0x010105, 293, 235, false }, Case { 0x010200, 303, 245, true } })
    {
        SCOPED_TRACE (c.firmware);
        manager->firmwareVersion = (uint32_t) c.firmware;
        for (auto* p : manager->getPatches())
            p->resetToDefaults();   // the model starts unlike the unit
        Owner owner;
        RequestPreset job (&owner);
        EXPECT_EQ (job.getTotal(), c.total);
        job.start();
        ASSERT_TRUE (pumpUntil ([&] { return owner.has (CMD_TRANSFER_FINISHED) || owner.has (CMD_TRANSFER_TIMEOUT); }));
        // Settling and dispatching once more lets any late command arrive before the test counts
        // exactly one finish.
        rig.settle();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ ((uint32_t) job.currentStep, c.total);
        EXPECT_EQ (owner.count (CMD_PRESET_REQUEST_PROGRESS), c.accepted);   // no repeats
        EXPECT_EQ (owner.count (CMD_TRANSFER_FINISHED), 1);
        EXPECT_FALSE (owner.has (CMD_TRANSFER_TIMEOUT));
        EXPECT_EQ (manager->runningRequest, REQUEST_DONE);
        expectModelEqualsUnit (c.clones);
    }
}

TEST_F (TransferJobsTest, LateAnswersRepeatsAndSilence)
{
    // silentTicks is how many timer ticks pass with the unit silent. answerLate holds the replies
    // for 300 ms instead of dropping them. completes says whether the job should finish.
    struct Case { const char* name; int silentTicks; bool answerLate; bool completes; };
    const Case cases[] = {
        { "late answer",              0, true,  true },
        { "answer on third repeat",   2, false, true },   // silent through two repeats
        { "never answers",            4, false, false },
    };
    manager->firmwareVersion = 0x010200;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clearing the logs makes drumReads() count only this case's requests.
        rig.unit.clearLogs();
        Owner owner;
        RequestPreset job (&owner);
        if (c.answerLate)
            rig.unit.holdReplies (true);
        if (c.silentTicks > 0)
            rig.unit.setSilent (true);
        job.start();
        rig.pumpAll();
        if (c.answerLate)
        {
            testing_support::runFor (300);
            rig.unit.holdReplies (false);
        }
        for (int t = 0; t < c.silentTicks; ++t)
        {
            // Each tick drives the job's time-out path directly, without waiting a real second.
            job.timerCallback (RequestPreset::timerId);   // one second without answers
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            rig.pumpAll();
        }
        if (c.silentTicks > 0 && c.completes)
        {
            rig.unit.setSilent (false);
            job.timerCallback (RequestPreset::timerId);   // the third repeat is answered
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        if (c.completes)
        {
            ASSERT_TRUE (pumpUntil ([&] { return owner.has (CMD_TRANSFER_FINISHED); }));
            // A late answer needs one drum read. The third-repeat case has two silent ticks plus
            // an answered tick, so 1 + 3 = 4 reads.
            EXPECT_EQ (drumReads(), 1 + (c.silentTicks > 0 ? 3 : 0));
            EXPECT_FALSE (owner.has (CMD_TRANSFER_TIMEOUT));
        }
        else
        {
            // Four silent ticks give the first request plus three repeats, 4 drum reads. The
            // fourth tick posts one time-out and returns currentStep and retryCount to 0.
            testing_support::runUntil ([&] { return owner.has (CMD_TRANSFER_TIMEOUT); }, 500);
            EXPECT_EQ (owner.count (CMD_TRANSFER_TIMEOUT), 1);
            EXPECT_EQ (owner.count (CMD_PRESET_REQUEST_PROGRESS), 3);   // one per repeat
            EXPECT_EQ (drumReads(), 4);
            EXPECT_EQ (job.currentStep, 0);
            EXPECT_EQ (job.retryCount, 0);
            rig.unit.setSilent (false);
        }
        // Settling drains leftover traffic, so it cannot leak into the next case.
        rig.settle();
    }
}

TEST_F (TransferJobsTest, RefusedAnswerRepeatsTheStepAndDrumReportRestarts)
{
    manager->firmwareVersion = 0x010200;
    Owner owner;
    RequestPreset job (&owner);
    job.currentStep = 20;   // waiting for patch 4
    // An answer for patch 5 while the job waits for patch 4 keeps the step at 20 and counts one
    // retry.
    job.requestProgress (REQUEST_STORED_PATCH, 5, true);
    EXPECT_EQ (job.currentStep, 20);
    EXPECT_EQ (job.retryCount, 1);
    job.requestProgress (REQUEST_USER_IR_INFO, 3, false);   // ignored entirely
    EXPECT_EQ (job.retryCount, 1);
    // A drum-state answer moves the job to step 1 and clears the retry count.
    job.requestProgress (REQUEST_DRUM_STATE, 0, true);
    EXPECT_EQ (job.currentStep, 1);
    EXPECT_EQ (job.retryCount, 0);
    job.currentStep = 214;   // the unused numbers are passed over
    job.requestNext();
    // From step 214 the next request lands on step 272; steps 215 to 271 are never issued.
    EXPECT_EQ (job.currentStep, 272);
}

TEST_F (TransferJobsTest, DeleteResetsOnTheUnitAndReadsBack)
{
    {
        const std::lock_guard<std::mutex> l (records.getLock());
        for (int i : { 3, 7 })
            records.stored[(size_t) i].records[20] ^= 0x5A;   // differs from an empty patch
    }
    // Menu action 6 on patches 3 and 7 creates the job that getDeleteJob returns.
    manager->presetMenuAction ({ 3, 7 }, 6);
    auto* job = dynamic_cast<DeletePreset*> (manager->getDeleteJob());
    ASSERT_NE (job, nullptr);
    // Position 2 means both selected patches have been handled.
    ASSERT_TRUE (pumpUntil ([&] { return job->getPosition() == 2; }));
    rig.settle();
    EXPECT_EQ (manager->runningRequest, REQUEST_DONE);
    EXPECT_EQ (manager->addressLocation, 0);
    const std::lock_guard<std::mutex> l (records.getLock());
    for (int i : { 3, 7 })
    {
        const auto blob = manager->getPatchBlob (i);
        EXPECT_EQ (hexOf (blob.getRawDataPointer(), kPresetRecordBytes), hexOf (records.stored[(size_t) i].records.data(), kPresetRecordBytes)) << i;
        const auto empty = vr::UnitPatch::empty (i);
        // The unit's copy must equal its empty patch for that index, and the model must equal the
        // unit's copy.
        EXPECT_EQ (hexOf (records.stored[(size_t) i].records.data(), kPresetRecordBytes), hexOf (empty.records.data(), kPresetRecordBytes)) << i;
    }
}

TEST_F (TransferJobsTest, DeleteAgainstASilentUnitReportsTheFailureAndReadsBack)
{
    // With the unit disconnected, every request goes unheard.
    rig.unit.setConnected (false);   // hears nothing: the unit keeps its patches
    manager->presetMenuAction ({ 3, 7 }, 6);
    auto* job = dynamic_cast<DeletePreset*> (manager->getDeleteJob());
    ASSERT_NE (job, nullptr);
    rig.pumpAll();
    for (int t = 0; t < 3; ++t)
    {
        job->timerCallback (DeletePreset::timerId);
        rig.pumpAll();
    }
    // Three ticks without answers are not yet enough to give up.
    EXPECT_FALSE (job->hasGivenUp());
    // The unit is reconnected before the fourth tick, so the read-back after giving up can reach
    // it.
    rig.unit.setConnected (true);
    job->timerCallback (DeletePreset::timerId);   // the fourth tick gives up
    EXPECT_TRUE (job->hasGivenUp());
    EXPECT_EQ (manager->runningRequest, REQUEST_DONE);
    EXPECT_EQ (manager->addressLocation, 0);
    rig.pumpAll();
    rig.settle();
    {
        const std::lock_guard<std::mutex> l (resetReports.mutex);
        // Both resets are reported as failed, in selection order.
        EXPECT_EQ (resetReports.resets, (std::vector<std::pair<int, bool>> { { 3, false }, { 7, false } }));
    }
    {
        const std::lock_guard<std::mutex> l (records.getLock());
        for (int i : { 3, 7 })
        {
            const auto blob = manager->getPatchBlob (i);
            // The model re-reads the untouched patches, so it holds the unit's bytes and not empty
            // ones.
            EXPECT_EQ (hexOf (blob.getRawDataPointer(), kPresetRecordBytes), hexOf (records.stored[(size_t) i].records.data(), kPresetRecordBytes)) << i;
        }
    }
    // Later messages from the unit leave the edit flag alone again.
    manager->setEditBufferModified (1);
    // A knob report from the unit after the job has ended must leave the model's edit flag at 1.
    vr::report (rig.unit, records.turnKnob (1, 0, 0.5f));
    rig.settle();
    EXPECT_EQ (manager->editBufferModified, 1);
}

namespace
{
// Computes CRC-32 bit by bit: polynomial 0xEDB88320, start value all ones, result inverted. 0u -
// (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is XORed in
// only then.
uint32_t bitwiseCrc32 (const std::vector<uint8_t>& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes)
    {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
} // namespace

TEST_F (TransferJobsTest, UploadStreamOfAKnownPatch)
{
    // 0xCBF43926 is the standard CRC-32 check value for "123456789", so this assertion proves
    // bitwiseCrc32 itself before it is trusted below.
    ASSERT_EQ (bitwiseCrc32 ({ '1', '2', '3', '4', '5', '6', '7', '8', '9' }), 0xCBF43926u);
    Owner owner;
    UploadOnePreset upload (&owner);
    upload.prepare (5);
    const auto blob = manager->getPatch (5)->serialize();
    ASSERT_EQ (blob.size(), kPresetBlobBytes);
    std::vector<uint8_t> expected;
    // Each blob byte becomes two values, high nibble first; 0xA7 gives 10, 7.
    for (int i = 0; i < blob.size(); ++i)
    {
        expected.push_back ((uint8_t) (blob[i] / 16));
        expected.push_back ((uint8_t) (blob[i] % 16));
    }
    // The CRC covers the nibble stream, not the raw blob.
    const uint32_t crc = bitwiseCrc32 (expected);
    for (int digit = 7; digit >= 0; --digit)
        expected.push_back ((uint8_t) ((crc / (1u << (4 * digit))) % 16));
    const auto& stream = upload.getStream();
    // The length 2400 = 2 × blob bytes + 8, so the blob is 1196 bytes. With 64-byte blocks, 37
    // blocks (2368 bytes) fall short and 38 blocks (2432) cover the stream.
    ASSERT_EQ (stream.size(), 2400);
    EXPECT_EQ (upload.getStreamLength(), 2400);
    EXPECT_EQ (upload.getBlockCount(), 38);
    EXPECT_EQ (upload.getBlockSize(), 64);
    EXPECT_EQ (hexOf (stream.getRawDataPointer(), 2400), hexOf (expected.data(), 2400));

    // Nothing carries the stream yet: the first tick finds no transfer and reports a time-out.
    upload.timerCallback (UploadOnePreset::timerId);
    testing_support::runUntil ([&] { return owner.has (CMD_TRANSFER_TIMEOUT); }, 500);
    EXPECT_EQ (owner.count (CMD_TRANSFER_TIMEOUT), 1);
}

TEST_F (TransferJobsTest, UpdateAllStopsAfterTheLastPatchOrACancel)
{
    struct Case { int countBefore; int finished; bool makesJob; };
    // A count of 196 still starts an upload. A count of 197 or more posts a single
    // CMD_TRANSFER_FINISHED and creates no job.
    for (auto c : { Case { 196, 0, true }, Case { 197, 1, false }, Case { 1000, 1, false } })
    {
        Owner owner;
        UpdateAllPreset all (&owner);
        all.setCount (c.countBefore);
        all.handleCommandMessage (283);
        testing_support::runFor (5);
        EXPECT_EQ (all.getUpload() != nullptr, c.makesJob) << c.countBefore;
        EXPECT_EQ (owner.count (CMD_TRANSFER_FINISHED), c.finished) << c.countBefore;
    }
    Owner owner;
    UpdateAllPreset all (&owner);
    all.handleCommandMessage (CMD_PROGRESS_CANCELLED);
    // Cancelling sets the count to 1000, which the loop above shows is past the last patch.
    EXPECT_EQ (all.getCount(), 1000);
}

TEST (ProgressThreadTest, CountTextBarAndEndCommands)
{
    Owner owner;
    owner.setSize (400, 300);
    owner.addToDesktop (0);
    owner.setVisible (true);
    // A weak reference shows whether threadComplete deleted the window.
    juce::WeakReference<ProgressThread> window = new ProgressThread (&owner, "Loading....", true);
    window->launchThread();
    ASSERT_TRUE (testing_support::runUntil ([&] { return window->getShownStatus() == " "; }));
    testing_support::runFor (50);
    // Before a total is set, the shown progress is -1 and the status is a single space.
    EXPECT_EQ (window->getShownProgress(), -1.0);   // waits for a total
    window->done = 12;
    window->total = 198;
    window->fraction = 0.5f;
    // With done and total set, the status reads "done/total" and the bar follows fraction.
    ASSERT_TRUE (testing_support::runUntil ([&] { return window->getShownStatus() == "12/198"; }));
    EXPECT_EQ (window->getShownProgress(), 0.5);
    testing_support::runFor (250);   // the window takes the values on its 100 ms refresh
    auto* alert = window->getAlertWindow();
    ASSERT_NE (alert, nullptr);
    // Renders the alert window to a PNG file; the test checks only that the file exists.
    EXPECT_TRUE (testing_support::renderToPng (*alert, "progress-window").existsAsFile());
    window->threadComplete (false);
    // The window is already deleted when threadComplete returns.
    EXPECT_EQ (window.get(), nullptr);
    ASSERT_TRUE (testing_support::runUntil ([&] { return owner.has (257); }));

    // Cancelled, and an owner gone before the end: no command, and the window still ends.
    auto* second = new ProgressThread (&owner, "Updating...", false);
    second->showCount = false;
    second->launchThread();
    // With showCount false and the third argument false, the bar starts at 0 and the status stays
    // blank.
    ASSERT_TRUE (testing_support::runUntil ([&] { return second->getShownProgress() == 0.0; }));
    EXPECT_EQ (second->getShownStatus(), " ");
    second->threadComplete (true);
    ASSERT_TRUE (testing_support::runUntil ([&] { return owner.has (258); }));

    auto gone = std::make_unique<Owner>();
    auto* third = new ProgressThread (gone.get(), "Updating...", true);
    third->launchThread();
    // The owner is destroyed while the window is still running.
    gone = nullptr;
    third->threadComplete (true);
    testing_support::runFor (20);
    // Only the second window's command reached owner; the third window ended without posting
    // anything to it.
    EXPECT_EQ (owner.count (258), 1);
}
