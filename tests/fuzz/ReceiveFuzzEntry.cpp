// Fuzz entry for the receive side: packet routing and reassembly, then the record parser and
// what acts on the records: the patch manager, which stores them and tells its views, and,
// with the views in the build, the views that refill from it without being shown.
#include "fuzz/ReceiveFuzzEntry.h"

#include "link/CPackTrans.h"
#include "link/LinkClock.h"
#include "link/ReceivedMsgHandle.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"

#if KORVALIN_FUZZ_VIEWS
#include "views/chain/CollectionView.h"
#include "views/chain/PresetView.h"
#include "views/chain/ZRValueTrees.h"
#include "views/main/ZRQuickKnobView.h"
#include "views/settings/ExternalSettings.h"
#include "views/settings/FSSettings.h"
#include "views/settings/GlobalEQ.h"
#include "views/settings/MIDISettings.h"
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace
{
class FuzzClock : public LinkClock
{
public:
    juce::int64 nowMs() override               { return 0; }
    juce::uint32 secondsSinceEpoch() override  { return seconds; }
    void sleepMs (int) override                {}
    juce::uint32 seconds = 1'700'000'000u;
};

/** Checks every report against what the packet layer promises, and reads every byte so that
    the address sanitizer sees any read past a buffer. */
class CheckingReceiver : public MIDIReciverListener
{
public:
    void onMessage (const juce::uint8* data, int totalLength) override
    {
        if (totalLength < 0 || totalLength > PACK_MAX_MESSAGE)
            std::abort();
        sink += std::accumulate (data, data + totalLength, 0u);
    }

    void onSystemReply (const juce::uint8* bytes, int length) override
    {
        if ((length != 15 && length != 16) || std::memcmp (bytes + 1, PACKET_SIGNATURE, PACKET_SIGNATURE_SIZE) != 0)
            std::abort();
        sink += std::accumulate (bytes, bytes + length, 0u);
    }

    void onFirmwareMessage (const juce::uint8* bytes, int length) override { touch (bytes, length); }
    void onProgramChange (const juce::uint8* bytes, int length) override   { touch (bytes, length); }
    void onControlChange (const juce::uint8* bytes, int length) override   { touch (bytes, length); }

    unsigned sink = 0;

private:
    void touch (const juce::uint8* bytes, int length)
    {
        if (length < 1)
            std::abort();
        sink += std::accumulate (bytes, bytes + length, 0u);
    }
};

/** Checks what the record parser promises: every record handed on carries its own type and
    its type's fixed length (the state, drum-control and tempo records keep the length they
    came with), and the summary matches the message. */
class CheckingDataListener : public DataListener
{
public:
    template <typename Record>
    void check (const Record* r, bool keepsReceivedLength = false)
    {
        if (r == nullptr || recordPayloadLength (r->type) < 0)
            std::abort();
        if (! keepsReceivedLength && r->length != recordPayloadLength (r->type))
            std::abort();
        ++records;
    }

    void setPresetAddress (const PresetAddressRecord* r, int) override       { check (r); }
    void setPatchHeader (const PatchHeaderRecord* r, int) override           { check (r); }
    void setParamValue (const ParamValueRecord* r, int) override             { check (r); }
    void setPatchSetting (const PatchSettingRecord* r, int) override         { check (r); }
    void setPatchName (const PatchNameRecord* r, int) override               { check (r); }
    void setChainOrder (const ChainOrderRecord* r, int) override             { check (r); }
    void setPatchLabel (const PatchLabelRecord* r, int) override             { check (r); }
    void setStyleName (const StyleNameRecord* r, int) override               { check (r); }
    void setPatchNote (const PatchNoteRecord* r, int) override               { check (r); }
    void setExpAssign (const ExpAssignRecord* r, int) override               { check (r); }
    void setExpTarget (const ExpTargetRecord* r, int) override               { check (r); }
    void setExpRange (const ExpRangeRecord* r, int) override                 { check (r); }
    void setCtrlTarget (const CtrlTargetRecord* r, int) override
    {
        check (r);
        if ((r->moduleMask & ~kCtrlModuleBits) != 0)
            std::abort();
    }
    void setQuickKnob (const QuickKnobRecord* r, int) override               { check (r); }
    void setSelectedModule (const SelectedModuleRecord* r, int) override     { check (r); }
    void setModule (const ModuleRecord* r, int) override                     { check (r); }
    void setModuleSwitch (const ModuleSwitchRecord* r, int) override         { check (r); }
    void setModuleAlgorithm (const ModuleAlgorithmRecord* r, int) override   { check (r); }
    void setDrumPlay (const DrumPlayRecord* r, int) override                 { check (r); }
    void setDrumParam (const DrumParamRecord* r, int) override               { check (r); }
    void setDrumSettings (const DrumSettingsRecord* r, int) override         { check (r); }
    void setGlobalEq (const GlobalEqRecord* r, int) override                 { check (r); }
    void setGlobalEqParam (const GlobalEqParamRecord* r, int) override       { check (r); }
    void setSystemSettings (const SystemSettingsRecord* r, int) override     { check (r); }
    void setSystemParam (const SystemParamRecord* r, int) override           { check (r); }
    void setUserIrInfo (const UserIrInfoRecord* r, int) override             { check (r); }
    void setCloneInfo (const CloneInfoRecord* r, int) override               { check (r); }
    void setUserIrState (const UserIrStateRecord* r, int) override           { check (r, true); }
    void setCloneState (const CloneStateRecord* r, int) override             { check (r, true); }
    void setUserIrName (const UserIrNameRecord* r, int) override             { check (r); }
    void setCloneName (const CloneNameRecord* r, int) override               { check (r); }
    void setFootswitchName (const FootswitchNameRecord* r, int) override     { check (r); }
    void setFootswitch (const FootswitchRecord* r, int) override             { check (r); }
    void setFootswitchParam (const FootswitchParamRecord* r, int) override   { check (r); }
    void setDrumControl (const DrumControlRecord* r, int) override           { check (r, true); }
    void setTempo (const TempoRecord* r, int) override                       { check (r, true); }
    void patchSaved (const SavePatchRecord* r, int) override                 { check (r); }
    void factoryResetProgress (const FactoryResetRecord* r, int) override    { check (r); }
    void setPatchSelected (const PatchSelectRecord* r, int) override         { check (r); }

    void messageParsed (int size, int index, int location, juce::Array<int> types, int) override
    {
        if (size < 0 || types.size() > size / 4 || types.size() < records - recordsAtLastSummary)
            std::abort();
        if ((index == -1) != (location == -2) || index < -1 || location < -2)
            std::abort();
        recordsAtLastSummary = records;
    }

private:
    int records = 0, recordsAtLastSummary = 0;
};

/** Reads what every notification of the patch manager points at, so that the address
    sanitizer sees any pointer past the manager's records. */
class ReadingViewListener : public UpdateUIListener
{
public:
    template <typename Record>
    void read (const Record* r)
    {
        if (r == nullptr)
            std::abort();
        const auto* bytes = reinterpret_cast<const uint8_t*> (r);
        sink += std::accumulate (bytes, bytes + sizeof (Record), 0u);
    }

    void firmwareMessage (int length, const uint8_t* bytes) override
    {
        if (length < 0 || (length > 0 && bytes == nullptr))
            std::abort();
        sink += std::accumulate (bytes, bytes + length, 0u);
    }
    void presetChanged (PresetModel* editBuffer) override                  { read (editBuffer); }
    void drumSettingsChanged (DrumSettingsRecord* r) override              { read (r); }
    void drumStateRefreshed (DrumPlayRecord* r) override                   { read (r); }
    void paramValueChanged (PresetModel* editBuffer, int module, int param) override
    {
        read (editBuffer);
        if (module < 0 || module >= MODULE_COUNT || param < 0 || param >= kNumParamSlots)
            std::abort();
    }
    void ctrlTargetChanged (int ctrlIndex, CtrlTargetRecord* r) override
    {
        read (r);
        if (ctrlIndex < 0 || ctrlIndex >= kNumCtrls)
            std::abort();
    }
    void expAssignChanged (PresetModel* editBuffer) override               { read (editBuffer); }
    void footswitchChanged (FootswitchRecord* r, bool) override            { read (r); }
    void globalEqChanged (GlobalEqRecord* r) override                      { read (r); }
    void globalEqSettingChanged (GlobalEqRecord* r, int) override          { read (r); }
    void systemSettingsChanged (SystemSettingsRecord* r) override          { read (r); }
    void quickKnobChanged (QuickKnobRecord* r) override                    { read (r); }
    void drumPlayChanged (DrumPlayRecord* r) override                      { read (r); }

    unsigned sink = 0;
};

#if KORVALIN_FUZZ_VIEWS
/** The views that follow the patch manager with no display needed: made, never shown. */
struct Views
{
    PresetView presetView { nullptr };   // with its patch controls
    CollectionView collection;
    ZRValueTrees patchList;
    ZRQuickKnobView quickKnobs;
    GlobalEQ globalEq;
    FSSettings footswitches;
    MIDISettings midi;
    ExternalSettings external;
};
#endif

struct FuzzSetup
{
    FuzzSetup()
    {
        // The fuzzing thread is the message thread, so the queue's lock is taken at once.
        juce::MessageManager::getInstance();
        LinkClock::install (&clock);
        // The parser's trace goes to the standard output: buffer it.
        std::setvbuf (stdout, nullptr, _IOFBF, 1 << 16);
        ReceivedMsgHandle::getInstance()->addListener (&dataListener);
        // The manager listens to the parser from its making on.
        PresetManager::getInstance()->addUpdateUIListener (&viewListener);
#if KORVALIN_FUZZ_VIEWS
        views = std::make_unique<Views>();
#endif
    }

    FuzzClock clock;
    CheckingReceiver receiver;
    CheckingDataListener dataListener;
    ReadingViewListener viewListener;
#if KORVALIN_FUZZ_VIEWS
    std::unique_ptr<Views> views;
#endif
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static FuzzSetup setup;

    // A fresh state per input, with something queued for a cancel to drop.
    auto* layer = CPackTrans::getInstance();
    layer->addListener (&setup.receiver);
    layer->addListener (ReceivedMsgHandle::getInstance());
    layer->resetState();
    layer->queueMessage (juce::Array<juce::uint8> { 1, 2, 3, 4 }, 4, PACK_WRITE, 0);
    setup.clock.seconds = 1'700'000'000u;

    std::size_t at = 0;
    while (at + 2 <= size)
    {
        const unsigned header = data[at] | (unsigned) (data[at + 1] << 8);
        at += 2;
        if ((header & 0x8000u) != 0)
            setup.clock.seconds += 601;
        const std::size_t length = std::min<std::size_t> (header & 0x7FFFu, size - at);
        // A copy of exactly the message's size, so that reading past it is caught.
        std::vector<juce::uint8> message (data + at, data + at + length);
        layer->receiveData (message.empty() ? nullptr : message.data(), (int) message.size());
        at += length;
    }

    // The whole input as one message, straight into the record walk.
    std::vector<juce::uint8> whole (data, data + size);
    ReceivedMsgHandle::getInstance()->parseMessage (whole.empty() ? nullptr : whole.data(), (int) whole.size(), 0);

    // The manager's batched report to its views, as its timer gives it; what it answered
    // the unit stays unsent.
    PresetManager::getInstance()->timerCallback (PresetManager::pushTimerId);
    layer->resetState();
    return 0;
}
