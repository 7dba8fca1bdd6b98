// Fuzz entry for the receive side: packet routing and reassembly, then the record parser.
#include "fuzz/ReceiveFuzzEntry.h"

#include "link/CPackTrans.h"
#include "link/LinkClock.h"
#include "link/ReceivedMsgHandle.h"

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
    }

    FuzzClock clock;
    CheckingReceiver receiver;
    CheckingDataListener dataListener;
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

    if (layer->getQueueSize() > 1)
        std::abort();

    // The whole input as one message, straight into the record walk.
    std::vector<juce::uint8> whole (data, data + size);
    ReceivedMsgHandle::getInstance()->parseMessage (whole.empty() ? nullptr : whole.data(), (int) whole.size(), 0);
    return 0;
}
