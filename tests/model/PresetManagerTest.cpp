// The patch manager against the virtual unit: what the unit reports lands in the model and
// reaches the views, and every local edit reaches the unit as the bytes of its record.
#include "model/VersionsManager.h"
#include "harness/Harness.h"
#include "link/DeliveryLock.h"
#include "link/LinkTestSupport.h"
#include "link/ReceivedMsgHandle.h"
#include "link/RecordTestBytes.h"
#include "model/ModelTestSupport.h"
#include "link/SendMsgHander.h"
#include "model/DataManager.h"
#include "model/PresetManager.h"
#include "virtual_unit/UnitRecordsPlug.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace link_test;
using record_test::hex;
using record_test::toHex;
namespace vr = virtual_unit;

namespace
{
/** Notes every view call as a line of text. */
struct UiRecorder : UpdateUIListener
{
    // View calls in the order they arrived, one line each, so a whole sequence can be compared to
    // an expected list.
    std::vector<std::string> lines;
    // Held by add and take around every use they make of lines.
    std::mutex mutex;
    // Run after presetChanged has been noted; the batch-order test uses it to record who was
    // called and to remove a view in the middle of a batch.
    std::function<void()> onPresetChanged;
    // The last pointer handed to presetChanged, kept so a test can later compare it with the
    // manager's live edit buffer.
    PresetModel* keptEditBuffer = nullptr;

    void add (std::string s)
    {
        const std::lock_guard<std::mutex> l (mutex);
        lines.push_back (std::move (s));
    }
    // Returns a copy and clears, so each check sees only the calls made since the previous take;
    // the fixture calls it at the end of SetUp for the same reason.
    std::vector<std::string> take()
    {
        const std::lock_guard<std::mutex> l (mutex);
        auto out = lines;
        lines.clear();
        return out;
    }
    // Bool arguments pass through here too and come out as "0" or "1", which is why the expected
    // lines read "pasteAvailable 0" or "footswitchChanged 0 1".
    static std::string n (int v) { return std::to_string (v); }

    void deviceConnected (int s, bool p) override         { add ("deviceConnected " + n (s) + " " + n (p)); }
    void deviceDisconnected() override                    { add ("deviceDisconnected"); }
    void systemSettingsReceived() override                { add ("systemSettingsReceived"); }
    void factoryResetProgress (int p) override            { add ("factoryResetProgress " + n (p)); }
    void requestProgress (int k, int i, bool ok) override { add ("requestProgress " + n (k) + " " + n (i) + " " + n (ok)); }
    void userIrStateChanged (bool s) override             { add ("userIrStateChanged " + n (s)); }
    // The pointer is stored and the line added before the hook runs, so a hook that removes this
    // view still finds the call recorded.
    void presetChanged (PresetModel* e) override
    {
        keptEditBuffer = e;
        add ("presetChanged");
        if (onPresetChanged)
            onPresetChanged();
    }
    void drumSettingsChanged (DrumSettingsRecord*) override { add ("drumSettingsChanged"); }
    void drumStateRefreshed (DrumPlayRecord*) override      { add ("drumStateRefreshed"); }
    void paramValueChanged (PresetModel*, int m, int p) override { add ("paramValueChanged " + n (m) + " " + n (p)); }
    void ctrlTargetChanged (int c, CtrlTargetRecord*) override   { add ("ctrlTargetChanged " + n (c)); }
    void expAssignChanged (PresetModel*) override                { add ("expAssignChanged"); }
    void footswitchChanged (FootswitchRecord* r, bool cur) override { add ("footswitchChanged " + n (r->recordIndex) + " " + n (cur)); }
    void globalEqChanged (GlobalEqRecord*) override              { add ("globalEqChanged"); }
    void systemSettingsChanged (SystemSettingsRecord*) override  { add ("systemSettingsChanged"); }
    void quickKnobChanged (QuickKnobRecord* q) override          { add ("quickKnobChanged " + n (q->knob)); }
    void drumPlayChanged (DrumPlayRecord*) override              { add ("drumPlayChanged"); }
    void pasteAvailable (bool a) override                        { add ("pasteAvailable " + n (a)); }
    void presetListChanged (bool c) override                     { add ("presetListChanged " + n (c)); }
    void showProgress (int t, int total, int ms) override        { add ("showProgress " + n (t) + " " + n (total) + " " + n (ms)); }
    void selectionChanged (const PatchSelection& s) override
    {
        // Each index of the selection follows the name in the selection's own iteration order,
        // e.g. "selectionChanged 3 5 9".
        std::string line = "selectionChanged";
        for (int i : s)
            line += " " + n (i);
        add (line);
    }
    void chainOrderChanged (ChainOrderRecord*) override          { add ("chainOrderChanged"); }
};

/** Hears the end of the marker message, so a test knows that the unit's reports before it
    have been applied. */
struct MarkerListener : DataListener
{
    // Counted in messageParsed and read in settle's wait loop, hence atomic.
    std::atomic<int> markers { 0 };
    // Counts only messages whose record types include 0x7E7E, the marker that settle sends; any
    // other traffic leaves the count alone.
    void messageParsed (int, int, int, juce::Array<int> types, int) override
    {
        if (types.contains (0x7E7E))
            ++markers;
    }
};

// The full batch a push makes with the rig's records, in delivery order. The third line is always
// presetChanged, which the RecordsTheUnitReports loop checks by index.
const std::vector<std::string> pushLines = {
    "pasteAvailable 0", "presetListChanged 0", "presetChanged", "drumSettingsChanged", "drumStateRefreshed",
    "ctrlTargetChanged 0", "ctrlTargetChanged 1", "ctrlTargetChanged 2", "ctrlTargetChanged 3",
    "footswitchChanged 0 1", "footswitchChanged 1 0", "footswitchChanged 2 0", "systemSettingsChanged",
    "quickKnobChanged 0", "quickKnobChanged 1", "quickKnobChanged 2", "globalEqChanged", "drumPlayChanged" };

// One record of the given type around the payload, built by the virtual unit's own writer so its
// framing matches what the unit sends.
vr::Bytes rec (uint16_t type, vr::Bytes payload)
{
    vr::Bytes out;
    vr::appendRecord (out, type, payload);
    return out;
}

// Joins records into one message body, so an address record can come right before the record it
// places.
vr::Bytes cat (std::initializer_list<vr::Bytes> parts)
{
    vr::Bytes out;
    for (auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// An address record, type 0x0000, with two 16-bit fields; the tests use location 0 for the edit
// buffer and 1 for a stored patch.
vr::Bytes address (int location, int index)
{
    vr::Bytes p (4);
    vr::put16 (p.data(), (uint16_t) location);
    vr::put16 (p.data() + 2, (uint16_t) index);
    return rec (0x0000, p);
}

// A 20-byte payload: the index in the first two bytes, two zero bytes, then the name cut to 16
// bytes; a shorter name is followed by zeros, a 16-byte one has no terminator.
vr::Bytes nameRecord (uint16_t type, int index, const char* name)
{
    vr::Bytes p (20, 0);
    vr::put16 (p.data(), (uint16_t) index);
    std::memcpy (p.data() + 4, name, std::min<size_t> (16, std::strlen (name)));
    return rec (type, p);
}

struct PresetManagerTest : ::testing::Test
{
    void SetUp() override
    {
        manager = model_tests::freshPresetManager();
        auto* parser = ReceivedMsgHandle::getInstance();
        // Taking the manager off and adding it back puts it behind the marker listener, giving the
        // call order settle depends on.
        parser->removeListener (manager);
        parser->addListener (&marker);
        parser->addListener (manager);   // called first: the marker is seen after the manager's work
        manager->addUpdateUIListener (&ui);

        // The records are plugged in before the connect, so the unit answers the link's first
        // requests from them.
        vr::plugRecords (rig.unit, records);
        ASSERT_TRUE (rig.connect());
        // Settling and then draining the queue clears the traffic of the connect before the
        // fixture picks patch 5.
        settle();
        sent();
        // Patch 5 becomes the current patch; the address prefix the tests expect in sent packets
        // and the edit-buffer checks all assume it.
        manager->loadPatch (5);
        // Dropping the views' lines and the changed flag here lets each test count only what its
        // own steps cause.
        ui.take();
        manager->changed = 0;
    }

    void TearDown() override
    {
        // The manager and link singletons are deleted so the next test's SetUp builds new ones;
        // the device is closed before they go.
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        PresetManager::deleteInstance();
        SendMsgHander::deleteInstance();
        ReceivedMsgHandle::deleteInstance();
    }

    void settle()
    {
        // The count is read before sending, so a marker answered earlier cannot end this wait.
        const int before = marker.markers;
        rig.unit.sendMessage (hex ("7E 7E 00 00"));
        // A failed wait returns from settle only; the test goes on and its later checks report on
        // a model that may not have been updated.
        ASSERT_TRUE (LinkRig::waitFor ([&] { return marker.markers > before; }));
    }

    void report (const std::vector<vr::Bytes>& messages)
    {
        // Every report is followed by a settle, so the checks after it see the manager's work on
        // all the messages.
        vr::report (rig.unit, messages);
        settle();
    }

    /** Pumps the queue out and returns what reached the unit: packet type, then the bytes. */
    std::vector<std::string> sent() { return rig.takeSentMessages(); }

    /** Everything a record from the unit could touch. */
    std::string snapshot()
    {
        // Parts are joined without separators, so a change of length shifts all that follows; the
        // range test therefore prints where the first difference lies rather than what it is.
        std::string s;
        for (auto* p : manager->getPatches())
            s += toHex (p->serialize().getRawDataPointer(), kPresetBlobBytes) + std::to_string (p->selectedModule)
                 + std::to_string (p->getSelectedMark());
        s += toHex (manager->getEditBuffer()->serialize().getRawDataPointer(), kPresetBlobBytes);
        s += std::to_string (manager->getEditBuffer()->selectedModule);
        for (int i : manager->getSelection())
            s += "," + std::to_string (i);
        // The whole system settings record, its leading bytes included.
        s += toHex (&manager->systemSettings, sizeof (SystemSettingsRecord));
        s += toHex (manager->footswitches, sizeof (manager->footswitches));
        // Style names are part of the state a unit record can reach, so a stray style name record
        // shows up as a difference.
        s += ConstVar::getInstance()->styleNames.joinIntoString ("|").toStdString();
        return s;
    }

    testing_support::ScopedTempHome home;
    vr::UnitRecords records;
    MarkerListener marker;
    UiRecorder ui;
    // Declared after records, marker and ui, so it is destroyed before them.
    LinkRig rig;
    // The manager singleton; TearDown deletes it through deleteInstance, not through this pointer.
    PresetManager* manager = nullptr;
};
} // namespace

TEST_F (PresetManagerTest, StartsFromTheTemplateAndFollowsTheLink)
{
    const auto& patches = manager->getPatches();
    // The list holds 256 models, though the unit's patches are 0 to 197; the range tests refuse
    // 198 and above.
    ASSERT_EQ (patches.size(), 256);
    for (int i : { 0, 5, 197, 255 })
    {
        EXPECT_EQ (patches[i]->header.patchIndex, i);
        EXPECT_EQ (readPatchName (patches[i]->header), "patch-" + juce::String (i));
    }
    EXPECT_EQ (manager->linkState, LINK_GREETED);
    EXPECT_EQ (manager->getEditBuffer()->getSelectedMark(), 1);
    // After loadPatch (5) the edit buffer serializes to the same bytes as stored patch 5.
    EXPECT_EQ (manager->getEditBuffer()->serialize(), patches[5]->serialize());

    manager->deviceClosed();
    // Reopening sets the state back to opened and schedules a rebuild of the list; the two hellos
    // that follow produce only one deviceConnected.
    manager->deviceOpened();
    EXPECT_EQ (manager->linkState, LINK_OPENED);
    EXPECT_EQ (manager->listRebuildPending, 1);
    manager->helloReceived (1);
    manager->helloReceived (1);
    // The disconnect of the close and a single connect are all the views hear, so the second hello
    // is ignored.
    EXPECT_EQ (ui.take(), (std::vector<std::string> { "deviceDisconnected", "deviceConnected 1 0" }));
}

TEST_F (PresetManagerTest, TempoSyncReadsTheEditBuffer)
{
    const auto& delays = DataManager::getInstance()->getAlgorithms ("DLY");
    ASSERT_FALSE (delays.isEmpty());
    auto* delay = delays[0];
    ASSERT_EQ (delay->name, "Digital Delay");   // its time knob is bound to parameter 1
    // isTempoSynced is given no patch, so these two writes to the edit buffer are the only thing
    // that can change its answer.
    manager->getEditBuffer()->modules[MODULE_DLY].values[1] = 1.0f;
    EXPECT_TRUE (delay->isTempoSynced (0));
    manager->getEditBuffer()->modules[MODULE_DLY].values[1] = 0.0f;
    EXPECT_FALSE (delay->isTempoSynced (0));
}

TEST_F (PresetManagerTest, TheUnitsPatchesEditBufferAndGlobalRecordsLandInTheModel)
{
    for (int i : { 0, 5, 197 })
    {
        // Each read is pumped out and then settled, so the unit's answer is in the model before
        // its blob is compared.
        manager->request (REQUEST_STORED_PATCH, i, 1);
        sent();
        settle();
        // The unit's records are read under their lock, since the unit's side may still be working
        // on them.
        const std::lock_guard<std::mutex> l (records.getLock());
        const auto blob = manager->getPatchBlob (i);
        // Only the record part of the blob is compared; the blob is longer than
        // kPresetRecordBytes.
        EXPECT_EQ (toHex (blob.getRawDataPointer(), kPresetRecordBytes),
                   toHex (records.stored[(size_t) i].records.data(), kPresetRecordBytes)) << i;
    }
    manager->loadPatch (0);   // the unit plays patch 0
    manager->request (REQUEST_EDIT_BUFFER, 0, 1);
    sent();
    settle();
    manager->requestGlobalSettings();
    sent();
    settle();

    std::vector<std::string> reports;
    for (auto& line : ui.take())
        if (line != "expAssignChanged")   // one per expression record of each patch
            reports.push_back (line);
    // Stored reads report kind 16 with their index, the edit buffer read kind 292 after a chain
    // order change, and the global read a systemSettingsReceived.
    EXPECT_EQ (reports, (std::vector<std::string> { "requestProgress 16 0 1", "requestProgress 16 5 1",
                                                    "requestProgress 16 197 1", "chainOrderChanged", "requestProgress 292 0 1",
                                                    "systemSettingsReceived" }));
    const std::lock_guard<std::mutex> l (records.getLock());
    EXPECT_EQ (toHex (manager->getEditBuffer()->serialize().getRawDataPointer(), kPresetRecordBytes),
               toHex (records.editBuffer.records.data(), kPresetRecordBytes));
    // The first four bytes of the stored record are skipped; the footswitch test shows them to be
    // the record's type and length, which the unit's payload does not carry.
    EXPECT_EQ (toHex (reinterpret_cast<uint8_t*> (&manager->systemSettings) + 4, 56), toHex (records.systemSettings.data(), 56));
    EXPECT_EQ (manager->firmwareVersion, 0x010200u);
    EXPECT_EQ (toHex (manager->globalEq.values, 124), toHex (records.globalEq.data(), 124));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ (toHex (reinterpret_cast<uint8_t*> (&manager->footswitches[r]) + 4, 46), toHex (records.footswitches[(size_t) r].data(), 46));
    EXPECT_EQ (toHex (reinterpret_cast<uint8_t*> (&manager->drumSettings) + 4, 7), toHex (records.drumSettings.data(), 7));
    EXPECT_EQ (manager->tempo.tempo, vr::get16 (records.tempo.data()));
}

TEST_F (PresetManagerTest, RecordsTheUnitReports)
{
    auto* cabs = &DataManager::getInstance()->getAlgorithms ("CAB");
    struct Case
    {
        const char* name;
        std::function<std::vector<vr::Bytes>()> messages;
        std::function<void()> check;
        std::vector<std::string> immediate;
    };
    const Case cases[] = {
        { "parameter", [&] { return records.turnKnob (2, 3, 7.5f); },
          [&] { EXPECT_EQ (manager->getEditBuffer()->modules[2].values[3], 7.5f); },
          { "paramValueChanged 2 3" } },
        { "same parameter value again", [&] { return records.turnKnob (2, 3, 7.5f); }, [] {}, {} },
        { "module", [&]
          {
              vr::Bytes m (68, 0);
              // Module 6 is switched on, given an algorithm code at offset 4 and a first value of
              // 1.25 at offset 8; the address puts it in the edit buffer of patch 5.
              m[0] = 6; m[1] = 1; vr::put32 (m.data() + 4, 0x00600003); vr::putF32 (m.data() + 8, 1.25f);
              return std::vector<vr::Bytes> { cat ({ address (0, 5), rec (0x0014, m) }) };
          },
          [&]
          {
              auto& m = manager->getEditBuffer()->modules[6];
              EXPECT_EQ (m.enabled, 1);
              EXPECT_EQ (m.algorithmCode, 0x00600003u);
              EXPECT_EQ (m.values[0], 1.25f);
          }, {} },
        { "chain", [&] { return std::vector<vr::Bytes> { cat ({ address (0, 5), rec (0x0008, hex ("05 00 02 08 0B 0A 09 08 07 06 05 04 03 02 01 00")) }) }; },
          [&]
          {
              EXPECT_EQ (manager->getEditBuffer()->chain.order[0], 11);
              EXPECT_EQ (manager->getEditBuffer()->chain.marker2, 8);
          }, { "chainOrderChanged" } },
        { "header", [&]
          {
              vr::Bytes h (88, 0);
              // The header carries its own index 9, style 3 at offset 8 and a name at offset 16;
              // the address points at stored patch 7.
              vr::put16 (h.data(), 9); vr::put16 (h.data() + 8, 3); std::memcpy (h.data() + 16, "Remote", 6);
              return std::vector<vr::Bytes> { cat ({ address (1, 7), rec (0x0002, h) }) };
          },
          [&]
          {
              EXPECT_EQ (readPatchName (manager->getPatches()[9]->header), "Remote");
              EXPECT_EQ (manager->getPatches()[9]->header.style, 3);
              // The header's own index wins over the address: patch 9 takes the name, patch 7
              // keeps its template name, and addressIndex follows to 9.
              EXPECT_EQ (readPatchName (manager->getPatches()[7]->header), "patch-7");
              EXPECT_EQ (manager->addressIndex, 9);
          }, {} },
        { "global settings", [&]
          {
              vr::Bytes s (76, 0);
              // Firmware at offset 0, values at 4, 24 and 48; the checks read firmwareVersion,
              // globalTempo, tempo and fsMode back.
              vr::put32 (s.data(), 0x010203); vr::put16 (s.data() + 4, 5); vr::put16 (s.data() + 24, 300);
              vr::put16 (s.data() + 48, 1);
              return std::vector<vr::Bytes> { rec (0x1007, s) };
          },
          [&]
          {
              EXPECT_EQ (manager->firmwareVersion, 0x010203u);
              EXPECT_EQ (manager->systemSettings.globalTempo, 250);
              // The manager's tempo follows the system settings' global tempo when the settings
              // arrive.
              EXPECT_EQ (manager->tempo.tempo, 250);
              EXPECT_EQ (manager->systemSettings.fsMode, 1);
          }, { "systemSettingsReceived" } },
        { "user IR info", [&]
          {
              vr::Bytes p (24, 0);
              vr::put16 (p.data(), 2); vr::put16 (p.data() + 2, 1); vr::put32 (p.data() + 4, 77);
              // The name carries a 0x01 byte in the middle; the check expects "MyCab", so that
              // byte is dropped.
              std::memcpy (p.data() + 8, "My\x01" "Cab", 6);
              return std::vector<vr::Bytes> { rec (0x1009, p) };
          },
          [&]
          {
              for (auto* e : *cabs)
                  if (e->code == 0x0A100002)
                  {
                      EXPECT_EQ (e->name, "MyCab");
                      EXPECT_EQ (e->slotValue, 77u);
                  }
          }, { "requestProgress 1 2 1" } },
        { "clone info", [&]
          {
              vr::Bytes p (24, 0);
              // Clone 6 named "Amp Six"; the check looks for code 0x0F000006 in the FX1, FX2 and
              // AMP lists.
              vr::put16 (p.data(), 6); std::memcpy (p.data() + 8, "Amp Six", 7);
              return std::vector<vr::Bytes> { rec (0x1012, p) };
          },
          [&]
          {
              // Each matching entry adds 1 and each mismatched one 100, so a total from 1 to 99
              // means at least one entry was named and none was left with another name.
              int named = 0;
              for (auto* module : { "FX1", "FX2", "AMP" })
                  for (auto* e : DataManager::getInstance()->getAlgorithms (module))
                      if (e->code == 0x0F000006)
                          named += e->name == "Amp Six" ? 1 : 100;
              EXPECT_GT (named, 0);
              EXPECT_LT (named, 100);
          }, { "requestProgress 302 6 1" } },
        { "save confirmation", [&] { return std::vector<vr::Bytes> { nameRecord (0x2003, 12, "Saved") }; },
          [&]
          {
              EXPECT_EQ (readPatchName (manager->getPatches()[12]->header), "Saved");
              EXPECT_EQ (manager->getPatches()[12]->header.patchIndex, 12);
              EXPECT_EQ (manager->getEditBuffer()->header.patchIndex, 12);
              EXPECT_EQ (manager->getPatches()[12]->modules[MODULE_AMP].algorithmCode,
                         manager->getPatches()[5]->modules[MODULE_AMP].algorithmCode);
          }, {} },
        { "factory reset progress", [&] { return records.factoryReset(); }, [] {},
          { "factoryResetProgress 0", "factoryResetProgress 100" } },
        { "current patch from the unit", [&] { return records.selectPatch (20); },
          [&]
          {
              EXPECT_EQ (manager->getCurrentPatch(), 20);
              EXPECT_EQ (manager->getEditBuffer()->header.patchIndex, 20);
          }, { "selectionChanged 20" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared before each case so the flag checked below comes from that case alone.
        manager->changed = 0;
        report (c.messages());
        c.check();
        EXPECT_EQ (ui.take(), c.immediate);

        // The rest comes with the batch, and not while the views are busy.
        EXPECT_EQ (manager->changed, 1);
        // A busy manager holds the batch back: no view call, and the changed flag stays for the
        // next tick.
        manager->busy = 1;
        manager->timerCallback (PresetManager::pushTimerId);
        EXPECT_TRUE (ui.take().empty());
        EXPECT_EQ (manager->changed, 1);
        manager->busy = 0;
        // The first free tick delivers the whole batch and clears the flag; a further tick has
        // nothing to send.
        manager->timerCallback (PresetManager::pushTimerId);
        const auto push = ui.take();
        ASSERT_EQ (push.size(), pushLines.size());
        EXPECT_EQ (push[2], "presetChanged");
        EXPECT_EQ (manager->changed, 0);
        manager->timerCallback (PresetManager::pushTimerId);
        EXPECT_TRUE (ui.take().empty());
    }
}

TEST_F (PresetManagerTest, BatchGoesOutInItsOrder)
{
    // fsMode 0 is the setting the footswitch lines of pushLines are checked under.
    manager->systemSettings.fsMode = 0;
    manager->changed = 1;
    // A timer id other than the push timer's leaves the batch alone.
    manager->timerCallback (PresetManager::pushTimerId + 1);
    EXPECT_TRUE (ui.take().empty());
    manager->timerCallback (PresetManager::pushTimerId);
    EXPECT_EQ (ui.take(), pushLines);

    // Three views: each call reaches the last registered first; one that leaves during the
    // batch gets nothing more, the others everything once.
    UiRecorder a, b;
    std::vector<std::string> order;
    manager->addUpdateUIListener (&a);
    // The second add of the same view and the null are both ignored, so the count is three: ui, a
    // and b.
    manager->addUpdateUIListener (&a);
    manager->addUpdateUIListener (nullptr);
    manager->addUpdateUIListener (&b);
    EXPECT_EQ (manager->getNumUpdateUIListeners(), 3);
    // b takes itself off inside presetChanged, the third call of the batch, so it gets nothing
    // after.
    b.onPresetChanged = [&] { order.push_back ("b"); manager->removeUpdateUIListener (&b); };
    a.onPresetChanged = [&] { order.push_back ("a"); };
    ui.onPresetChanged = [&] { order.push_back ("ui"); };
    manager->changed = 1;
    manager->timerCallback (PresetManager::pushTimerId);
    // Views are called from the last added to the first.
    EXPECT_EQ (order, (std::vector<std::string> { "b", "a", "ui" }));
    EXPECT_EQ (b.take().size(), 3u);   // paste, list, preset: then it left
    EXPECT_EQ (a.take().size(), pushLines.size());
    manager->removeUpdateUIListener (&a);
    // Removing a view twice is harmless; only ui is left.
    manager->removeUpdateUIListener (&a);
    EXPECT_EQ (manager->getNumUpdateUIListeners(), 1);
}

TEST_F (PresetManagerTest, LocalEditsReachTheUnitAsTheirBytes)
{
    using Expect = std::vector<std::string>;
    const std::string A = "0000040000000500";   // address: edit buffer, patch 5
    // Marks bytes as sent in a packet of type 18, the form sent() returns; type 17 shows up in the
    // status and reset cases.
    auto w = [] (const std::string& h) { return "18 " + h; };
    // Turns spaced hex into the form toHex gives, so hand-written bytes compare with sent()
    // strings.
    auto bytesOf = [] (const char* h) { return toHex (hex (h)); };

    struct Case { const char* name; std::function<void()> edit; std::function<Expect()> expected; };
    const Case cases[] = {
        { "parameter", [&]
          {
              ParamValueRecord r; r.module = 2; r.paramIndex = 3; r.algorithmCode = 0x00200001; r.value = 7.5f;
              manager->setParamValueSilently (&r, 1);
              // Type 05 00 with length 12: module 2, parameter 3, two zero bytes, the code
              // 0x00200001 as 01 00 20 00 and 7.5 as 00 00 F0 40; the repeat adds no second
              // packet.
              manager->setParamValueSilently (&r, 1);   // the same value again: not sent
          }, [&] { return Expect { w (A + bytesOf ("05 00 0C 00 02 03 00 00 01 00 20 00 00 00 F0 40")) }; } },
        { "algorithm", [&]
          {
              ModuleAlgorithmRecord r; r.module = 0; r.algorithmCode = 0x00100002;
              // Type 0x0016 with length 8: the module in four bytes, then the algorithm code.
              manager->setModuleAlgorithm (&r, 1);
          }, [&] { return Expect { w (A + bytesOf ("16 00 08 00 00 00 00 00 02 00 10 00")) }; } },
        { "chain order", [&]
          {
              ChainOrderRecord r; r.patchIndex = 5; r.marker1 = 3; r.marker2 = 9;
              for (int i = 0; i < 12; ++i) r.order[i] = (uint8_t) (11 - i);
              // The patch index 5 as 05 00, marker1 03, marker2 09, then the order from 0B down to
              // 00.
              manager->setChainOrder (&r, 1);
          }, [&] { return Expect { w (A + bytesOf ("08 00 10 00 05 00 03 09 0B 0A 09 08 07 06 05 04 03 02 01 00")) }; } },
        { "volume, twice quickly behind a waiting message: the newer only", [&]
          {
              // The status request is queued first and goes out as type 17; the two volume writes
              // made behind it come out as one packet with the later value 64, 0x40.
              manager->requestStatus();
              PatchSettingRecord r; r.selector = 0; r.value = 60;
              manager->setPatchSetting (&r, 1);
              r.value = 64;
              manager->setPatchSetting (&r, 1);
          }, [&] { return Expect { "17 " + bytesOf ("02 20 00 00"), w (A + bytesOf ("06 00 04 00 00 00 40 00")) }; } },
        { "tempo", [&]
          {
              TempoRecord r; r.tempo = 100; r.tempoOn = 1;
              // A global record of type 0x1016 with no address prefix: tempo 100 is 64 00 and the
              // switch 01 00.
              manager->setTempo (&r, 1);
          }, [&] { return Expect { w (bytesOf ("16 10 04 00 64 00 01 00")) }; } },
        { "EXP target", [&]
          {
              ExpTargetRecord r; r.slot = 0x01; r.module = MODULE_AMP; r.paramIndex = 0;
              // Slot 0x01 fills expAssigns[1]; a new target takes the range of its parameter, the
              // first bound being the maximum and the second the minimum.
              manager->setExpTarget (&r, 1);
          }, [&]
          {
              const auto& e = manager->getEditBuffer()->expAssigns[1];
              const auto* amp = DataManager::getInstance()->getAlgorithms ("AMP")[DataManager::getInstance()->indexOfCode (
                  "AMP", (int) manager->getEditBuffer()->modules[MODULE_AMP].algorithmCode)];
              EXPECT_EQ (e.bound1, amp->getMax (0));
              EXPECT_EQ (e.bound2, amp->getMin (0));
              // The record's module byte is 02 for MODULE_AMP, and the two bounds follow as the
              // raw bytes of the floats.
              return Expect { w (A + bytesOf ("0C 00 0C 00 01 02 00 00") + toHex (&e.bound1, 4) + toHex (&e.bound2, 4)) };
          } },
        { "CTRL", [&]
          {
              CtrlTargetRecord r; r.index = 1; r.moduleMask = 0xFFFFF005;
              // Only the low part of the mask reaches the unit: 0xFFFFF005 goes out as 05 00 00
              // 00.
              manager->setCtrlTarget (&r, 1);
          }, [&] { return Expect { w (A + bytesOf ("0F 00 08 00 01 00 00 00 05 00 00 00")) }; } },
        { "quick knob", [&]
          {
              QuickKnobRecord r; r.knob = 2; r.target = QUICK_KNOB_VOLUME; r.paramIndex = 255;
              // Knob 2, the volume target as 0C and parameter 255 as FF.
              manager->setQuickKnob (&r, 1);
          }, [&] { return Expect { w (A + bytesOf ("10 00 04 00 02 0C FF 00")) }; } },
        { "loop send and mode", [&]
          {
              PatchSettingRecord r; r.selector = 3; r.value = 70;
              manager->setPatchSetting (&r, 1);
              r.selector = 5; r.value = 1;
              // Two different selectors stay two packets; the merge seen with the volume case does
              // not join them.
              manager->setPatchSetting (&r, 1);
          }, [&] { return Expect { w (A + bytesOf ("06 00 04 00 03 00 46 00")), w (A + bytesOf ("06 00 04 00 05 00 01 00")) }; } },
        { "save", [&] { manager->saveEditBuffer (7, 1); },
          [&] { return Expect { w (bytesOf ("03 20 14 00 07 00 00 00 70 61 74 63 68 2D 35 00*9")) }; } },
        { "rename", [&]
          {
              PatchNameRecord r; r.index = 7; writeName16 (r, "Lead");
              // A patch name record under the edit buffer's address; the unit stores it in patch
              // 7, which the check after the loop reads back.
              manager->setPatchName (&r, 1);
          }, [&] { return Expect { w (A + bytesOf ("07 00 14 00 07 00 00 00 4C 65 61 64 00*12")) }; } },
        { "style", [&]
          {
              PatchSettingRecord r; r.selector = 2; r.value = 4;
              manager->setPatchSetting (&r, 1);
          }, [&] { return Expect { w (A + bytesOf ("06 00 04 00 02 00 04 00")) }; } },
        { "move", [&] { manager->movePatch (3, 1, 1); }, [&] { return Expect { w (bytesOf ("07 20 04 00 03 00 01 00")) }; } },
        { "move the selection up", [&]
          {
              PatchSelectRecord s; s.patchIndex = 9; s.selected = 1;
              manager->setPatchSelected (&s, 1);
              // Selecting 9 and moving the selection up sends the move of 9 to 8, then record
              // 0x2008.
              manager->moveSelectedPatches (2, 1);
          }, [&] { return Expect { w (bytesOf ("07 20 04 00 09 00 08 00")), w (bytesOf ("08 20 04 00 01 00 00 00")) }; } },
        { "reset of a deleted patch", [&] { manager->sendPatchReset (3); },
          [&] { return Expect { w (bytesOf ("00 00 04 00 01 00 03 00 09 20 04 00 03 00 00 00")),
                                "17 " + bytesOf ("00 00 04 00 01 00 03 00 01 00 04 00 03 00 03 00") }; } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.edit();
        const auto expected = c.expected();
        EXPECT_EQ (sent(), expected);
        // Each case is settled so the unit has applied its writes before the next case queues
        // more.
        settle();
    }
    // The unit took every packet as well formed.
    EXPECT_EQ (rig.unit.malformedPackets(), 0);

    // The unit applied the writes it took.
    const std::lock_guard<std::mutex> l (records.getLock());
    EXPECT_EQ (std::string ((const char*) records.stored[7].payload (vr::UnitPatch::header) + 16, 4), "Lead");
}

TEST_F (PresetManagerTest, CopyAndPasteWriteThePatchAndItsChainToTheDestination)
{
    ChainOrderRecord chain; chain.patchIndex = 5; chain.marker1 = 1; chain.marker2 = 2;
    for (int i = 0; i < 12; ++i) chain.order[i] = (uint8_t) (11 - i);
    // Sent, so both the model and the unit hold the reversed chain for patch 5 before the copy.
    manager->setChainOrder (&chain, 1);
    // The name changes in the model only; it reaches the unit with the pasted record.
    writePatchName (manager->getEditBuffer()->header, "Source");
    sent();

    // Action 4 copies patch 5; action 5 below pastes it onto patch 10.
    manager->presetMenuAction ({ 5 }, 4);
    auto expected = PresetModel::copyFrom (manager->getEditBuffer());
    // The expected blob is the edit buffer with both its header and its chain moved to index 10.
    expected->header.patchIndex = 10;
    expected->chain.patchIndex = 10;
    const auto blob = expected->serialize();
    manager->presetMenuAction ({ 10 }, 5);

    const auto got = sent();
    ASSERT_EQ (got.size(), 1u);
    // One packet: the address of stored patch 10, a type 0x0001 record naming 10, then the record
    // part of the expected blob.
    EXPECT_EQ (got[0], "18 " + toHex (hex ("00 00 04 00 01 00 0A 00 01 00 04 00 0A 00 0A 00"))
                           + toHex (blob.getRawDataPointer(), kPresetRecordBytes));
    settle();

    // The model: the edit buffer and stored patch 10 hold the pasted patch; 5 keeps its order.
    EXPECT_EQ (manager->getEditBuffer()->header.patchIndex, 10);
    EXPECT_EQ (readPatchName (manager->getPatches()[10]->header), "Source");
    EXPECT_EQ (manager->getPatches()[10]->chain.order[0], 11);
    EXPECT_EQ (manager->getPatches()[5]->chain.order[0], 0);
    const auto stored = manager->getPatchBlob (10);
    // A first mismatch at kPresetRecordBytes means the whole record part of patch 10 equals the
    // expected blob.
    const auto d = std::mismatch (stored.begin(), stored.begin() + kPresetRecordBytes, blob.begin());
    EXPECT_EQ (d.first - stored.begin(), kPresetRecordBytes);

    // The unit: destination 10 has the pasted chain, the source its own.
    const std::lock_guard<std::mutex> l (records.getLock());
    // Byte 4 of the chain payload is order[0], after the two-byte index and the two markers.
    EXPECT_EQ (records.stored[10].payload (vr::UnitPatch::chain)[4], 11);
    EXPECT_EQ (records.stored[5].payload (vr::UnitPatch::chain)[4], 0);
}

TEST_F (PresetManagerTest, OutOfRangeIndicesFromTheUnitChangeNothing)
{
    // A selector and value pair, the payload of system parameter and current patch records.
    auto param = [] (int selector, int value)
    {
        vr::Bytes p (4);
        vr::put16 (p.data(), (uint16_t) selector);
        vr::put16 (p.data() + 2, (uint16_t) value);
        return p;
    };
    vr::Bytes headerIndex (88, 0);
    vr::put16 (headerIndex.data(), 200);
    // A footswitch parameter for record 3, one past the three records the manager keeps.
    vr::Bytes fsParam = hex ("03 00 01 05");

    struct Case { const char* name; vr::Bytes message; };
    const Case cases[] = {
        { "current patch 256", rec (0x1008, param (0, 256)) },
        { "current patch 198", rec (0x1008, param (0, 198)) },
        { "current patch 255", rec (0x1008, param (0, 255)) },
        { "footswitch name 3", nameRecord (0x100D, 3, "Nope") },
        { "footswitch param 3", rec (0x100F, fsParam) },
        { "save confirmation 198", nameRecord (0x2003, 198, "Nope") },
        { "patch name 198", nameRecord (0x0007, 198, "Nope") },
        { "patch label 300", cat ({ address (1, 5), nameRecord (0x0009, 300, "Nope") }) },
        { "selected module 12", cat ({ address (0, 5), rec (0x0013, hex ("0C 00 00 00")) }) },
        { "header index 200", cat ({ address (0, 5), rec (0x0002, headerIndex) }) },
        { "EXP target module 12", cat ({ address (0, 5), rec (0x000D, hex ("01 0C 00 00")) }) },
        { "EXP assign entry 3", cat ({ address (0, 5), rec (0x000C, hex ("03 02 00 00 00 00 C8 42 00 00 00 00")) }) },
        { "EXP assign group 3", cat ({ address (0, 5), rec (0x000C, hex ("30 02 00 00 00 00 C8 42 00 00 00 00")) }) },
        { "EXP range entry 15", cat ({ address (0, 5), rec (0x000E, hex ("01 0F 00 00 00 00 C8 42")) }) },
        { "module 12", cat ({ address (0, 5), rec (0x0015, hex ("0C 01 00 00")) }) },
        { "quick knob target 14", cat ({ address (0, 5), rec (0x0010, hex ("00 0E 00 00")) }) },
        { "patch selection 198", rec (0x2006, hex ("C6 00 01 00")) },
        { "address 198 then a parameter", cat ({ address (1, 198), rec (0x0005, hex ("02 03 00 00 00 00 00 00 00 00 F0 40")) }) },
    };

    // Taken once, so every case is compared with the state before all of them, and a change left
    // by an earlier case would show in each later one.
    const auto before = snapshot();
    for (auto& c : cases)
    {
        report ({ c.message });
        const auto after = snapshot();
        const auto diff = std::mismatch (before.begin(), before.end(), after.begin(), after.end());
        EXPECT_TRUE (after == before) << c.name << ": first difference at " << (diff.first - before.begin());
        // A refused record also makes no view call.
        EXPECT_TRUE (ui.take().empty()) << c.name;
    }
}

TEST_F (PresetManagerTest, DataValuesFromTheUnitAreKeptAsTheyCome)
{
    // Values the editor does not index by (chain markers, order bytes, style) are stored
    // whatever they are; only indices that choose where data goes make a record be ignored.
    const vr::Bytes chain = hex ("05 00 0C 0E 00 01 02 03 04 05 06 07 08 09 0A 0F");
    vr::Bytes header (88, 0);
    vr::put16 (header.data(), 9);
    // Tempo 133 at offset 2 and style 20 at offset 8, both outside the ranges an index check would
    // allow, are kept.
    vr::put16 (header.data() + 2, 133);   // tempo
    vr::put16 (header.data() + 8, 20);    // style
    std::memcpy (header.data() + 16, "Far", 3);

    struct Case
    {
        const char* name;
        vr::Bytes message;
        std::function<void()> check;
        std::vector<std::string> immediate;
    };
    const Case cases[] = {
        { "chain order of the edit buffer", cat ({ address (0, 5), rec (0x0008, chain) }),
          [&]
          {
              const auto& c = manager->getEditBuffer()->chain;
              // Fourteen bytes from marker1 cover both markers and the twelve order bytes,
              // compared with the payload past its index.
              EXPECT_EQ (toHex (&c.marker1, 14), toHex (chain.data() + 2, 14));
          }, { "chainOrderChanged" } },
        { "chain order of a stored patch", cat ({ address (1, 5), rec (0x0008, chain) }),
          [&]
          {
              // Sent back as it came.
              const auto blob = manager->getPatches()[5]->serialize();
              // The chain payload appears unchanged inside the serialized stored patch.
              const auto at = std::search (blob.begin(), blob.end(), chain.begin(), chain.end());
              EXPECT_NE (at, blob.end());
          }, {} },
        { "header with style 20", cat ({ address (1, 9), rec (0x0002, header) }),
          [&]
          {
              const auto& h = manager->getPatches()[9]->header;
              EXPECT_EQ (h.style, 20);
              EXPECT_EQ (h.tempo, 133);
              EXPECT_EQ (readPatchName (h), "Far");
          }, {} },
        { "style setting 25", cat ({ address (0, 5), rec (0x0006, hex ("02 00 19 00")) }),
          [&] { EXPECT_EQ (manager->getEditBuffer()->header.style, 25); }, {} },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        manager->changed = 0;
        report ({ c.message });
        c.check();
        EXPECT_EQ (ui.take(), c.immediate);
        // Each accepted record marks the batch, even when it makes no immediate view call.
        EXPECT_EQ (manager->changed, 1);
    }
}

TEST_F (PresetManagerTest, CurrentPatchThatCannotTakeTheLockLeavesMarksAndSelectionAgreeing)
{
    for (int i : { 3, 9 })
    {
        PatchSelectRecord s; s.patchIndex = (uint16_t) i; s.selected = 1;
        // Flag 0 marks 3 and 9 in the model without sending anything.
        manager->setPatchSelected (&s, 0);
    }
    ui.take();
    const auto selection = manager->getSelection();
    {
        // The link is closing: the unit's report on the input thread gets no lock.
        const DeliveryLock::ScopedClosing closing;
        // The report is made from another thread while the closing scope is open, and the join
        // waits for it to finish.
        std::thread input ([&]
        {
            SystemParamRecord p; p.selector = SYS_CURRENT_PATCH; p.value = 12;
            manager->setSystemParam (&p, 0);
        });
        input.join();
    }
    // The refused report leaves everything: selection, marks, the current patch and the views.
    EXPECT_EQ (manager->getSelection(), selection);
    for (int i : selection)
        EXPECT_EQ (manager->getPatches()[i]->getSelectedMark(), 1) << i;
    EXPECT_EQ (manager->getPatches()[12]->getSelectedMark(), 0);
    EXPECT_EQ (manager->getCurrentPatch(), 5);
    EXPECT_TRUE (ui.take().empty());

    // With the lock the same report moves marks and selection together.
    SystemParamRecord p; p.selector = SYS_CURRENT_PATCH; p.value = 12;
    // The same report from the test thread, with no closing scope, clears the old marks, selects
    // 12 alone and moves the current patch.
    manager->setSystemParam (&p, 0);
    EXPECT_EQ (manager->getSelection(), (std::set<int> { 12 }));
    EXPECT_EQ (manager->getPatches()[3]->getSelectedMark(), 0);
    EXPECT_EQ (manager->getPatches()[9]->getSelectedMark(), 0);
    EXPECT_EQ (manager->getCurrentPatch(), 12);
}

TEST_F (PresetManagerTest, SaveCurrentMarkAndSaveAs)
{
    auto* e = manager->getEditBuffer();
    auto select = [&] (int i, int on)
    {
        PatchSelectRecord s; s.patchIndex = (uint16_t) i; s.selected = (uint8_t) on;
        manager->setPatchSelected (&s, 0);
    };

    // Save current (7): the save record goes out and the stored patch takes the edit buffer.
    writePatchName (e->header, "Edited");
    e->header.tempo = 99;
    // Both flags are set by hand so the save can be seen clearing one and setting the other.
    manager->editBufferModified = 1;
    manager->listChanged = 0;
    manager->presetMenuAction ({ 5 }, 7);
    // Action 7 saves to the current patch 5: record 0x2003 with "Edited" and ten zeros.
    EXPECT_EQ (sent(), (std::vector<std::string> { "18 " + toHex (hex ("03 20 14 00 05 00 00 00 45 64 69 74 65 64 00*10")) }));
    EXPECT_EQ (readPatchName (manager->getPatches()[5]->header), "Edited");
    EXPECT_EQ (manager->getPatches()[5]->header.tempo, 99);
    EXPECT_EQ (manager->editBufferModified, 0);
    // The list is marked changed after a save.
    EXPECT_EQ (manager->listChanged, 1);
    settle();

    // Mark (8): of the selection only the current patch keeps its mark, and the selection
    // set follows: the current patch alone, reported.
    for (int i : { 3, 5, 9 })
        select (i, 1);
    ui.take();
    // Action 8 with an empty list keeps the mark of the current patch only and reports that
    // selection; nothing goes to the unit.
    manager->presetMenuAction ({}, 8);
    EXPECT_EQ (manager->getPatches()[3]->getSelectedMark(), 0);
    EXPECT_EQ (manager->getPatches()[9]->getSelectedMark(), 0);
    EXPECT_EQ (manager->getPatches()[5]->getSelectedMark(), 1);
    EXPECT_EQ (e->getSelectedMark(), 1);
    EXPECT_EQ (manager->getSelection(), (PatchSelection { 5 }));
    EXPECT_EQ (ui.take(), (std::vector<std::string> { "selectionChanged 5" }));
    EXPECT_TRUE (sent().empty());

    // Index 999 changes no selection and shows the selection again.
    for (int i : { 3, 9 })
        select (i, 1);
    ui.take();
    const auto selection = manager->getSelection();
    // kPatchSelectAll with 0 changes no mark, but the current selection is reported again.
    select (kPatchSelectAll, 0);
    EXPECT_EQ (manager->getSelection(), selection);
    EXPECT_EQ (ui.take(), (std::vector<std::string> { "selectionChanged 3 5 9" }));

    // Save as: named and stored under the new index, the old location loses its mark.
    SavePatchRecord as; as.index = 12; writeName16 (as, "AsNew");
    // Save as 12: the record carries 0C and "AsNew" with eleven zeros, and the edit buffer takes
    // both the name and the index.
    manager->saveEditBufferAs (&as, 1);
    EXPECT_EQ (sent(), (std::vector<std::string> { "18 " + toHex (hex ("03 20 14 00 0C 00 00 00 41 73 4E 65 77 00*11")) }));
    EXPECT_EQ (readPatchName (e->header), "AsNew");
    EXPECT_EQ (e->header.patchIndex, 12);
    EXPECT_EQ (readPatchName (manager->getPatches()[12]->header), "AsNew");
    EXPECT_EQ (manager->getPatches()[12]->header.tempo, 99);
    EXPECT_EQ (manager->getPatches()[12]->header.patchIndex, 12);
    // Patch 5 loses its mark but keeps its stored content, named "Edited".
    EXPECT_EQ (manager->getPatches()[5]->getSelectedMark(), 0);
    EXPECT_EQ (readPatchName (manager->getPatches()[5]->header), "Edited");
    as.index = 198;
    // Index 198 is refused: nothing is sent and the edit buffer stays at 12.
    manager->saveEditBufferAs (&as, 1);
    EXPECT_TRUE (sent().empty());
    EXPECT_EQ (e->header.patchIndex, 12);
}

TEST_F (PresetManagerTest, SystemSelectorsWithEffectsBeyondTheSettings)
{
    // The CAB entry of user IR slot 4, found by its code.
    auto* irEntry = [&]() -> AlgorithmModel*
    {
        for (auto* entry : DataManager::getInstance()->getAlgorithms ("CAB"))
            if (entry->code == ConstVar::getInstance()->getUserIrCodeBase() + 4)
                return entry;
        return nullptr;
    }();
    ASSERT_NE (irEntry, nullptr);
    // DataManager is not reset in TearDown, so the entry's name and value are kept here and put
    // back at the end.
    const auto keptName = irEntry->name;
    const auto keptValue = irEntry->slotValue;
    irEntry->name = "My IR";
    irEntry->slotValue = 77;
    // The settings payload past the record's four header bytes; offset 60 in it holds the global
    // EQ switch.
    const auto* payload = reinterpret_cast<const uint8_t*> (&manager->systemSettings) + 4;

    struct Case
    {
        const char* name;
        int selector, value, flag;
        std::vector<std::string> views;
        std::function<void()> check;
    };
    const Case cases[] = {
        { "user IR deleted on the unit", 23, 4, 0, {}, [&]
          {
              EXPECT_EQ (irEntry->name, "");
              EXPECT_EQ (irEntry->slotValue, 0u);
          } },
        { "drum byte from the unit", 25, 0x0107, 0, { "drumPlayChanged" }, [&]
          {
              EXPECT_EQ (manager->getEditBuffer()->header.drumByte, 7);
              EXPECT_EQ (manager->expSettingsRefresh, 1);
              EXPECT_EQ (manager->expPanelRefresh, 1);
          } },
        { "drum byte from a view", 25, 9, 1, {}, [&] { EXPECT_EQ (manager->getEditBuffer()->header.drumByte, 9); } },
        { "global EQ switch from the unit", 30, 1, 0, { "globalEqChanged" }, [&] { EXPECT_EQ (vr::get16 (payload + 60), 1); } },
        { "global EQ switch from a view", 30, 0, 1, {}, [&] { EXPECT_EQ (vr::get16 (payload + 60), 0); } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        manager->expSettingsRefresh = manager->expPanelRefresh = 0;
        SystemParamRecord p; p.selector = (uint16_t) c.selector; p.value = (uint16_t) c.value;
        manager->setSystemParam (&p, c.flag);
        c.check();
        EXPECT_EQ (ui.take(), c.views);
        // A call from a view sends exactly one packet and makes no view call; one from the unit
        // sends nothing.
        EXPECT_EQ (sent().size(), c.flag == 1 ? 1u : 0u);
    }
    irEntry->name = keptName;
    irEntry->slotValue = keptValue;
}

TEST_F (PresetManagerTest, FootswitchRecordIsCopiedWhole)
{
    FootswitchRecord r;
    r.length = 40;   // the stored copy has its nominal length whatever the record says
    r.recordIndex = 2;
    auto* bytes = reinterpret_cast<uint8_t*> (&r);
    // The filler starts past the four header bytes and the record index at offsets 4 and 5, which
    // keeps index 2.
    for (int i = 6; i < 50; ++i)
        bytes[i] = (uint8_t) (i * 3);
    // Records 0 and 1, which a write to record 2 must leave alone.
    const auto others = toHex (manager->footswitches, 2 * sizeof (FootswitchRecord));

    manager->setFootswitch (&r, 0);
    const auto& stored = manager->footswitches[2];
    EXPECT_EQ (stored.length, 46);
    // The stored payload, record index included, equals the source bytes past their header.
    EXPECT_EQ (toHex (reinterpret_cast<const uint8_t*> (&stored) + 4, 46), toHex (bytes + 4, 46));
    EXPECT_EQ (toHex (manager->footswitches, 2 * sizeof (FootswitchRecord)), others);
    EXPECT_TRUE (sent().empty());

    manager->setFootswitch (&r, 1);
    // bytes points into r, so setting the length here only makes the expected text hold 46, the
    // length the sent record carries.
    r.length = 46;
    EXPECT_EQ (sent(), (std::vector<std::string> { "18 " + toHex (bytes, 50) }));
}

TEST_F (PresetManagerTest, FootswitchParamOfAModeWithoutARecordIsRefusedFromEverySide)
{
    const auto before = toHex (manager->footswitches, sizeof (manager->footswitches));
    // Only records 0 to 2 exist; 3, 5 and 0xFFFF are refused with nothing sent and nothing stored.
    for (int mode : { 3, 5, 0xFFFF })
    {
        FootswitchParamRecord r;
        r.recordIndex = (uint16_t) mode;
        r.field = 0;
        r.value = 5;
        manager->setFootswitchParam (&r, 1);
        EXPECT_TRUE (sent().empty()) << mode;
    }
    EXPECT_EQ (toHex (manager->footswitches, sizeof (manager->footswitches)), before);

    FootswitchParamRecord last;
    last.recordIndex = 2;
    last.field = 21;
    last.value = 8;
    // Record 2 and field 21 are accepted, stored and sent.
    manager->setFootswitchParam (&last, 1);
    EXPECT_EQ (manager->footswitches[2].settings[21], 8);
    EXPECT_EQ (sent().size(), 1u);
}

TEST_F (PresetManagerTest, MovesResortTheListAndRefuseHiddenLocations)
{
    // After every move each model's header index must equal its position in the list.
    auto indices = [&]
    {
        for (int i = 0; i < PresetManager::numPatchModels; ++i)
            if (manager->getPatches()[i]->header.patchIndex != i)
                return false;
        return true;
    };
    auto nameAt = [&] (int i) { return readPatchName (manager->getPatches()[i]->header); };

    // Patch 5 is put before position 2, the one at 2 moves to 3, and the current patch follows to
    // 2.
    manager->movePatch (5, 2, 0);   // the current patch moves up
    EXPECT_TRUE (indices());
    EXPECT_EQ (nameAt (2), "patch-5");
    EXPECT_EQ (nameAt (3), "patch-2");
    EXPECT_EQ (manager->getCurrentPatch(), 2);
    EXPECT_EQ (manager->getEditBuffer()->header.patchIndex, 2);

    // The destination counts positions before removal: taking 0 out shifts 1 to 5 up by one, so
    // patch-0 lands at 5 and the current patch 2 becomes 1.
    manager->movePatch (0, 6, 0);   // the current patch is among the shifted ones
    EXPECT_TRUE (indices());
    EXPECT_EQ (nameAt (5), "patch-0");
    EXPECT_EQ (manager->getCurrentPatch(), 1);

    // Modes 0 to 3 are top, bottom, up one and down one; movedTo gives where each selected patch,
    // in ascending order, ends up.
    struct Case { const char* name; std::set<int> selection; int mode; std::set<int> after; std::vector<int> movedTo; };
    const Case cases[] = {
        { "bottom", { 3, 5 }, 1, { 196, 197 }, { 196, 197 } },
        { "down one", { 3, 4 }, 3, { 4, 5 }, { 4, 5 } },
        { "down one at the end", { 3, 196 }, 3, { 196, 197 }, { 196, 197 } },
        { "up one", { 3, 5 }, 2, { 2, 3 }, { 2, 3 } },
        { "top", { 3, 5 }, 0, { 0, 1 }, { 0, 1 } },
        { "up one, nothing selected", {}, 2, {}, {} },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<juce::String> names;
        for (int i : c.selection)
            names.push_back (nameAt (i));
        // Clearing all 198 selections and setting the case's own sends packets; sent() then drops
        // them before the move.
        for (int i = 0; i < 198; ++i)
        {
            PatchSelectRecord s; s.patchIndex = (uint16_t) i; s.selected = 0;
            manager->setPatchSelected (&s, 1);
        }
        for (int i : c.selection)
        {
            PatchSelectRecord s; s.patchIndex = (uint16_t) i; s.selected = 1;
            manager->setPatchSelected (&s, 1);
        }
        sent();
        manager->moveSelectedPatches (c.mode, 0);
        EXPECT_TRUE (indices());
        EXPECT_EQ (manager->getSelection(), c.after);
        for (size_t k = 0; k < c.movedTo.size(); ++k)
            EXPECT_EQ (nameAt (c.movedTo[k]), names[k]);
        // Though called with flag 0, each move still sends the 0x2008 record.
        EXPECT_EQ (sent(), (std::vector<std::string> { "18 " + toHex (hex ("08 20 04 00 01 00 00 00")) }));
    }

    // Destinations past the end position are refused; 198 is the end itself.
    const auto before = manager->getPatchBlob (0);
    for (int to : { 199, 200, 255, 256, -1 })
        manager->movePatch (0, to, 1);
    // A move from 198 is refused like the destinations past it.
    manager->movePatch (198, 0, 1);
    EXPECT_TRUE (sent().empty());
    EXPECT_TRUE (indices());
    EXPECT_EQ (manager->getPatchBlob (0), before);
    EXPECT_EQ (nameAt (198), "patch-198");
    const auto first = nameAt (0);
    // Destination 198 is the end position, so the patch lands at 197.
    manager->movePatch (0, 198, 0);
    EXPECT_TRUE (indices());
    EXPECT_EQ (nameAt (197), first);
}

TEST_F (PresetManagerTest, AKeptEditBufferStaysValidAcrossReplacements)
{
    // The pointer is taken before loads, a copy and a paste, then compared with the edit buffer
    // after them.
    auto* kept = manager->getEditBuffer();
    manager->loadPatch (3);
    manager->loadPatch (4);
    manager->presetMenuAction ({ 4 }, 4);
    manager->presetMenuAction ({ 11 }, 5);
    manager->loadPatch (6);
    sent();
    settle();

    // The edit buffer stays one object; loading a patch replaces its content in place.
    EXPECT_EQ (manager->getEditBuffer(), kept);
    EXPECT_EQ (kept->header.patchIndex, 6);
    EXPECT_EQ (readPatchName (kept->header), "patch-6");
    EXPECT_EQ (kept->getSelectedMark(), 1);
    // Loading patch 6 clears the mark of patch 4, the previous current patch.
    EXPECT_EQ (manager->getPatches()[4]->getSelectedMark(), 0);

    // A view that kept the pointer from a batch reads the live edit buffer.
    manager->changed = 1;
    // The push hands the edit buffer pointer to ui; later loads leave that pointer naming the live
    // edit buffer.
    manager->timerCallback (PresetManager::pushTimerId);
    manager->loadPatch (8);
    manager->loadPatch (9);
    EXPECT_EQ (ui.keptEditBuffer, manager->getEditBuffer());
    EXPECT_EQ (ui.keptEditBuffer->header.patchIndex, 9);
}

TEST_F (PresetManagerTest, FirmwareChecksAndTheCloneRule)
{
    struct Case { uint32_t firmware; juce::StringArray list; int debug; bool ok; };
    const Case cases[] = {
        { 0x010200, { "1.2.0" }, 0, true },
        { 0x010200, { "1.1.1" }, 0, false },
        { 0x010200, { "1.1.1" }, 1, true },
        { 0x010105, {}, 0, false },
    };
    for (auto& c : cases)
    {
        // A new VersionsManager for each case, so the only software entry is that case's.
        VersionsManager::deleteInstance();
        auto* entry = new SoftwareInfo();
        entry->firmwareVersions = c.list;
        entry->debug = c.debug;
        VersionsManager::getInstance()->addSoftware (entry);
        manager->firmwareVersion = c.firmware;
        EXPECT_EQ (manager->checkFirmwareVersion(), c.ok) << c.list.joinIntoString (",") << " " << c.debug;
    }
    VersionsManager::deleteInstance();
    // An empty VersionsManager offers no update.
    EXPECT_FALSE (manager->isFirmwareUpdateAvailable());
    VersionsManager::getInstance()->addDefaultIfEmpty();
    VersionsManager::getInstance()->getLatestFirmware()->version = "1.2.1";
    manager->firmwareVersion = 0x010200;
    EXPECT_TRUE (manager->isFirmwareUpdateAvailable());
    manager->firmwareVersion = 0x010201;
    // 0x010201 equals the latest 1.2.1, so no update is offered.
    EXPECT_FALSE (manager->isFirmwareUpdateAvailable());
    VersionsManager::deleteInstance();

    // The edit buffer's AMP uses code 0x0F000005 for the clone checks below.
    manager->getEditBuffer()->modules[MODULE_AMP].algorithmCode = 0x0F000005;
    struct Clone { uint32_t firmware; const char* module; int code; bool used; };
    const Clone clones[] = {
        { 0x010200, "FX2", 0x0F000007, true },
        { 0x010109, "FX2", 0x0F000007, false },
        { 0x010200, "FX2", 0x0F000004, false },
        { 0x010200, "FX1", 0x0F000007, false },
        { 0x010200, "AMP", 0x0F000007, false },
    };
    // Only FX2 with code 0x0F000007 on firmware 0x010200 counts as used elsewhere.
    for (auto& c : clones)
    {
        manager->firmwareVersion = c.firmware;
        EXPECT_EQ (manager->isCloneUsedElsewhere (c.module, c.code), c.used) << c.module << " " << c.firmware;
    }
}

TEST_F (PresetManagerTest, DeleteResetsAtOnceAndHandsTheListToTheJob)
{
    juce::Array<int> handed;
    // The factory gets the list the delete hands on; it is cleared right after the call, since
    // this lambda refers to a local.
    PresetManager::setDeleteJobFactory ([&] (const juce::Array<int>& list) { handed = list; return new juce::Component(); });
    writePatchName (manager->getPatches()[3]->header, "Keep?");
    manager->loadPatch (7);
    manager->getEditBuffer()->header.tempo = 99;

    // Action 6 on 7, 3 and 300: the job receives 3 and 7 in order, and 300 is dropped.
    manager->presetMenuAction ({ 7, 3, 300 }, 6);
    PresetManager::setDeleteJobFactory ({});

    EXPECT_EQ (handed, juce::Array<int> ({ 3, 7 }));
    EXPECT_NE (manager->getDeleteJob(), nullptr);
    EXPECT_EQ (manager->runningRequest, REQUEST_PATCH_RESET);
    EXPECT_EQ (readPatchName (manager->getPatches()[3]->header), "");
    // The reset is applied in the model at once: patch 3 loses its name, and the edit buffer, on
    // patch 7, goes back to tempo 120.
    EXPECT_EQ (manager->getEditBuffer()->header.tempo, 120);
    EXPECT_EQ (ui.take(), (std::vector<std::string> { "showProgress 17 2 200" }));
}

TEST_F (PresetManagerTest, AssignmentAndAlgorithmRules)
{
    auto* e = manager->getEditBuffer();
    const std::string A = "0000040000000500";

    // A new EXP target takes the bounds of a same-target entry of its group; a range change
    // reaches the group's entries with that target and is sent once for each.
    e->expAssigns[3].module = 2; e->expAssigns[3].paramIndex = 0; e->expAssigns[3].bound1 = 10.0f; e->expAssigns[3].bound2 = 1.0f;
    e->expAssigns[0].module = 2; e->expAssigns[0].paramIndex = 0; e->expAssigns[0].bound1 = 7.0f;
    // Slot 0x12 is group 1, entry 2, so expAssigns[1 * 3 + 2], index 5.
    ExpTargetRecord t; t.slot = 0x12; t.module = 2; t.paramIndex = 0;
    manager->setExpTarget (&t, 0);
    // The new target takes bounds 10 and 1 from entry 3, the entry of its group with that target;
    // entry 0 is in another group.
    EXPECT_EQ (e->expAssigns[5].bound1, 10.0f);
    EXPECT_EQ (e->expAssigns[5].bound2, 1.0f);
    t.module = 255;
    manager->setExpTarget (&t, 0);
    // Module 255 clears the target, and the bound goes to 0.
    EXPECT_EQ (e->expAssigns[5].bound1, 0.0f);
    t.module = 2;
    // Targeting module 2 again copies entry 3's bounds back before the range test.
    manager->setExpTarget (&t, 0);

    // which 1 sets the first bound; 50.0 is 0x42480000, sent as 00 00 48 42.
    ExpRangeRecord r; r.which = 1; r.slot = 0x12; r.value = 50.0f;
    manager->setExpRange (&r, 1);
    EXPECT_EQ (e->expAssigns[5].bound1, 50.0f);
    EXPECT_EQ (e->expAssigns[3].bound1, 50.0f);
    EXPECT_EQ (e->expAssigns[0].bound1, 7.0f);   // another group
    const auto range = "18 " + A + toHex (hex ("0E 00 08 00 01 12 00 00 00 00 48 42"));
    // Entries 5 and 3 both take the range, so the same record is sent twice.
    EXPECT_EQ (sent(), (std::vector<std::string> { range, range }));

    // A new algorithm brings its defaults and clears the parameter of what targets it.
    const auto& amps = DataManager::getInstance()->getAlgorithms ("AMP");
    ASSERT_GT (amps.size(), 1);
    e->quickKnobs[0].target = MODULE_AMP; e->quickKnobs[0].paramIndex = 5;
    e->expAssigns[0].paramIndex = 3;
    ModuleAlgorithmRecord a; a.module = MODULE_AMP; a.algorithmCode = (uint32_t) amps[1]->code;
    manager->setModuleAlgorithm (&a, 0);
    EXPECT_EQ (e->modules[MODULE_AMP].values[0], amps[1]->defaults[0]);
    // The quick knob and EXP entry 0 both target the AMP module, so their parameter goes back to
    // 0.
    EXPECT_EQ (e->quickKnobs[0].paramIndex, 0);
    EXPECT_EQ (e->expAssigns[0].paramIndex, 0);

    // The AMP-to-CAB link, only for local choices while the switch is on.
    const AlgorithmModel* linked = nullptr;
    // The last AMP whose cab code is set and agrees with DataManager's lookup.
    for (auto* amp : amps)
        if (amp->cabCode != 0 && amp->cabCode != -1 && DataManager::getInstance()->getCabCodeForAmp (amp->code) == amp->cabCode)
            linked = amp;
    ASSERT_NE (linked, nullptr);
    a.algorithmCode = (uint32_t) linked->code;
    // A code no linked amp uses, so any change to the CAB is seen.
    e->modules[MODULE_CAB].algorithmCode = 1;
    manager->systemSettings.autoCabMatch = 0;
    manager->setModuleAlgorithm (&a, 1);
    // With the switch off, a local choice leaves the CAB.
    EXPECT_EQ (e->modules[MODULE_CAB].algorithmCode, 1u);
    manager->systemSettings.autoCabMatch = 1;
    manager->setModuleAlgorithm (&a, 0);
    // With the switch on, a choice from the unit still leaves the CAB; only a local one sets it.
    EXPECT_EQ (e->modules[MODULE_CAB].algorithmCode, 1u);
    manager->setModuleAlgorithm (&a, 1);
    EXPECT_EQ (e->modules[MODULE_CAB].algorithmCode, (uint32_t) linked->cabCode);
    // Two local calls, two packets: the CAB is set in the model only.
    EXPECT_EQ (sent().size(), 2u);   // the AMP record only, each time
}

TEST_F (PresetManagerTest, FlagsStylesAndReadReports)
{
    // A label while a stored patch is addressed: stored there, nothing sent.
    manager->addressLocation = 1;
    PatchLabelRecord label; label.index = 5; writeName16 (label, "Lbl");
    // With a stored patch addressed, the label goes to stored patch 5, the edit buffer keeps none,
    // and nothing is sent.
    manager->setPatchLabel (&label, 1);
    EXPECT_EQ (readPatchLabel (manager->getPatches()[5]->header), "Lbl");
    EXPECT_EQ (readPatchLabel (manager->getEditBuffer()->header), "");
    EXPECT_TRUE (sent().empty());
    manager->addressLocation = 0;

    StyleNameRecord style; style.index = 3; writeName16 (style, "Clean");
    manager->setStyleName (&style, 0);
    style.index = 20;
    // Index 20 is refused; the list stays at 20 names, indices 0 to 19.
    manager->setStyleName (&style, 0);
    EXPECT_EQ (ConstVar::getInstance()->styleNames[3], "Clean");
    EXPECT_EQ (ConstVar::getInstance()->styleNames.size(), 20);

    // The unit's edited flag: set by the drum state, kept by a 0, cleared by control 1 = 0.
    DrumPlayRecord play; play.modifiedFlag = 1;
    manager->setDrumPlay (&play, 0);
    play.modifiedFlag = 0;
    // A drum state with flag 0 leaves the edited flag as it was.
    manager->setDrumPlay (&play, 0);
    EXPECT_EQ (manager->editBufferModified, 1);
    DrumControlRecord control; control.selector = DRUM_CTL_MODIFIED; control.value = 0;
    manager->setDrumControl (&control, 0);
    EXPECT_EQ (manager->editBufferModified, 0);

    manager->changed = 0;
    const auto settings = toHex (&manager->systemSettings, sizeof (SystemSettingsRecord));
    SystemParamRecord p; p.selector = 10; p.value = 5;
    manager->setSystemParam (&p, 0);
    // Selector 10 changes no byte of the settings but still marks the batch.
    EXPECT_EQ (toHex (&manager->systemSettings, sizeof (SystemSettingsRecord)), settings);
    EXPECT_EQ (manager->changed, 1);
    p.selector = 35; p.value = 1;
    manager->setSystemParam (&p, 0);
    p.selector = 42;
    manager->setSystemParam (&p, 0);
    // Selectors 35 and 42 write into footswitch records 0 and 1, not into the system settings.
    EXPECT_EQ (manager->footswitches[0].bankSelectMode, 1);
    EXPECT_EQ (manager->footswitches[1].displayMode, 1);
    p.selector = SYS_INPUT_LEVEL; p.value = 0xFFF6;
    manager->setSystemParam (&p, 0);
    // 0xFFF6 is read as a signed 16-bit value, -10.
    EXPECT_EQ (manager->systemSettings.inputLevel, -10);

    // One report per answered patch read, whatever index the message carried.
    manager->request (REQUEST_STORED_PATCH, 33, 1);
    sent();
    // Two stored messages both carry index 40, and one edit buffer message follows; ui was not
    // taken since SetUp, so the list below holds every view call of this test.
    manager->messageParsed (100, 40, LOCATION_STORED, { 0x0000, 0x0002, 0x0014 }, 0);
    manager->messageParsed (100, 40, LOCATION_STORED, { 0x0000, 0x0014 }, 0);
    manager->messageParsed (100, 40, LOCATION_EDIT_BUFFER, { 0x0000, 0x0002 }, 0);
    EXPECT_EQ (ui.take(), (std::vector<std::string> { "requestProgress 272 3 1", "requestProgress 272 20 0",
                                                      "requestProgress 0 0 1", "drumPlayChanged",
                                                      "requestProgress 0 0 1", "drumPlayChanged", "drumPlayChanged",
                                                      "requestProgress 16 33 1" }));
}
