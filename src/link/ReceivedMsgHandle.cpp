/*
 * Turns the unit's received messages into typed records for the data listeners. A message is a run
 * of records, each a little-endian 16-bit type and 16-bit length followed by that many payload
 * bytes. parseMessage walks them, checks each against its fixed payload length and the last preset
 * address, and hands it to the decoder registered for its type; that decoder copies it into a
 * fresh record and calls the matching DataListener method. The decoder table is a map guarded by a
 * spin lock, and every delivery except send progress runs only while a DeliveryLock is held. One
 * instance is reached through getInstance and stays subscribed to CPackTrans until it is
 * destroyed.
 */
#include "link/ReceivedMsgHandle.h"

#include "link/DeliveryLock.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/ConstVar.h"

#include <cstdio>

// Set by getInstance; cleared by the destructor and by deleteInstance.
ReceivedMsgHandle* ReceivedMsgHandle::instance = nullptr;

namespace
{
/** A stack copy of the fixed-size record at the pointer, header included. */
template <typename Record>
Record load (const uint8_t* record)
{
    // Copying rather than casting the pointer means the record needs no alignment inside the
    // message buffer. Exactly sizeof (Record) bytes are read, whatever the record's length field
    // says.
    Record r;
    std::memcpy (&r, record, sizeof (Record));
    return r;
}

// Every listener gets a pointer to the same record, which lives on the decoder's stack. A listener
// must copy what it needs and must not keep the pointer after its call returns.
template <typename Fn>
void each (DataListenerList& listeners, Fn&& fn)
{
    listeners.call ([&] (DataListener& l) { fn (l); });
}

// Decoders: each builds a fresh record of its type (fixed length) and copies the fields the
// type names from the received one.

void decodeAddress (const uint8_t* rec, int, DataListenerList& ls)
{
    // Only location and patchIndex come from the message; every other field of r keeps the value
    // of a freshly built record.
    const auto src = load<PresetAddressRecord> (rec);
    PresetAddressRecord r;
    r.location = src.location;
    r.patchIndex = src.patchIndex;
    each (ls, [&] (DataListener& l) { l.setPresetAddress (&r, 0); });
}

void decodePatchHeader (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<PatchHeaderRecord> (rec);
    PatchHeaderRecord r;
    copyPatchHeaderRecord (r, src);
    each (ls, [&] (DataListener& l) { l.setPatchHeader (&r, 0); });
}

void decodeParamValue (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<ParamValueRecord> (rec);
    ParamValueRecord r;
    r.module = src.module;
    r.paramIndex = src.paramIndex;
    r.algorithmCode = src.algorithmCode;
    r.value = src.value;
    each (ls, [&] (DataListener& l) { l.setParamValue (&r, 0); });
}

void decodePatchSetting (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<PatchSettingRecord> (rec);
    PatchSettingRecord r;
    r.selector = src.selector;
    r.value = src.value;
    each (ls, [&] (DataListener& l) { l.setPatchSetting (&r, 0); });
}

// Shared by the index-plus-name records. The whole name array is copied byte for byte, so a name
// without a terminator stays without one.
template <typename Record>
Record copyNameRecord (const uint8_t* rec)
{
    const auto src = load<Record> (rec);
    Record r;
    r.index = src.index;
    std::memcpy (r.name, src.name, sizeof (r.name));
    return r;
}

void decodePatchName (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto r = copyNameRecord<PatchNameRecord> (rec);
    each (ls, [&] (DataListener& l) { l.setPatchName (&r, 0); });
}

void decodePatchLabel (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto r = copyNameRecord<PatchLabelRecord> (rec);
    each (ls, [&] (DataListener& l) { l.setPatchLabel (&r, 0); });
}

void decodeStyleName (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto r = copyNameRecord<StyleNameRecord> (rec);
    each (ls, [&] (DataListener& l) { l.setStyleName (&r, 0); });
}

void decodeChainOrder (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<ChainOrderRecord> (rec);
    ChainOrderRecord r;
    r.patchIndex = src.patchIndex;
    r.marker1 = src.marker1;
    r.marker2 = src.marker2;
    std::memcpy (r.order, src.order, sizeof (r.order));
    each (ls, [&] (DataListener& l) { l.setChainOrder (&r, 0); });
}

void decodePatchNote (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<PatchNoteRecord> (rec);
    PatchNoteRecord r;
    r.patchIndex = src.patchIndex;
    std::memcpy (r.note, src.note, sizeof (r.note));
    each (ls, [&] (DataListener& l) { l.setPatchNote (&r, 0); });
}

void decodeExpAssign (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<ExpAssignRecord> (rec);
    ExpAssignRecord r;
    r.slot = src.slot;
    r.module = src.module;
    r.paramIndex = src.paramIndex;
    r.bound1 = src.bound1;
    r.bound2 = src.bound2;
    each (ls, [&] (DataListener& l) { l.setExpAssign (&r, 0); });
}

void decodeExpTarget (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<ExpTargetRecord> (rec);
    ExpTargetRecord r;
    r.slot = src.slot;
    r.module = src.module;
    r.paramIndex = src.paramIndex;
    each (ls, [&] (DataListener& l) { l.setExpTarget (&r, 0); });
}

void decodeExpRange (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<ExpRangeRecord> (rec);
    ExpRangeRecord r;
    r.which = src.which;
    r.slot = src.slot;
    r.value = src.value;
    each (ls, [&] (DataListener& l) { l.setExpRange (&r, 0); });
}

void decodeCtrlTarget (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<CtrlTargetRecord> (rec);
    CtrlTargetRecord r;
    mergeCtrlTargetRecord (r, src);
    each (ls, [&] (DataListener& l) { l.setCtrlTarget (&r, 0); });
}

void decodeQuickKnob (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<QuickKnobRecord> (rec);
    QuickKnobRecord r;
    r.knob = src.knob;
    r.target = src.target;
    r.paramIndex = src.paramIndex;
    each (ls, [&] (DataListener& l) { l.setQuickKnob (&r, 0); });
}

void decodeSelectedModule (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<SelectedModuleRecord> (rec);
    SelectedModuleRecord r;
    r.module = src.module;
    each (ls, [&] (DataListener& l) { l.setSelectedModule (&r, 0); });
}

void decodeModule (const uint8_t* rec, int, DataListenerList& ls)
{
    // Unlike most decoders, this one passes the received record on whole. Only its length field is
    // forced to 68, whatever length arrived.
    auto r = load<ModuleRecord> (rec);
    r.length = 68;
    each (ls, [&] (DataListener& l) { l.setModule (&r, 0); });
}

void decodeModuleSwitch (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<ModuleSwitchRecord> (rec);
    ModuleSwitchRecord r;
    r.module = src.module;
    r.enabled = src.enabled;
    each (ls, [&] (DataListener& l) { l.setModuleSwitch (&r, 0); });
}

void decodeModuleAlgorithm (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<ModuleAlgorithmRecord> (rec);
    ModuleAlgorithmRecord r;
    r.module = src.module;
    r.algorithmCode = src.algorithmCode;
    each (ls, [&] (DataListener& l) { l.setModuleAlgorithm (&r, 0); });
}

void decodeDrumPlay (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<DrumPlayRecord> (rec);
    DrumPlayRecord r;
    r.playState = src.playState;
    r.modifiedFlag = src.modifiedFlag;
    r.drumValue = src.drumValue;
    each (ls, [&] (DataListener& l) { l.setDrumPlay (&r, 0); });
}

void decodeDrumParam (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<DrumParamRecord> (rec);
    DrumParamRecord r;
    r.selector = src.selector;
    r.value = src.value;
    each (ls, [&] (DataListener& l) { l.setDrumParam (&r, 0); });
}

void decodeDrumSettings (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<DrumSettingsRecord> (rec);
    DrumSettingsRecord r;
    r.pattern = src.pattern;
    r.tempo = src.tempo;
    r.level = src.level;
    r.sync = src.sync;
    each (ls, [&] (DataListener& l) { l.setDrumSettings (&r, 0); });
}

void decodeGlobalEq (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<GlobalEqRecord> (rec);
    GlobalEqRecord r;
    initGlobalEqRecord (r);
    copyGlobalEqRecord (r, src);
    each (ls, [&] (DataListener& l) { l.setGlobalEq (&r, 0); });
}

void decodeGlobalEqParam (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<GlobalEqParamRecord> (rec);
    GlobalEqParamRecord r;
    r.valueIndex = src.valueIndex;
    r.value = src.value;
    each (ls, [&] (DataListener& l) { l.setGlobalEqParam (&r, 0); });
}

void decodeSystemSettings (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<SystemSettingsRecord> (rec);
    SystemSettingsRecord r;
    copySystemSettingsRecord (r, src);
    each (ls, [&] (DataListener& l) { l.setSystemSettings (&r, 0); });
}

void decodeSystemParam (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<SystemParamRecord> (rec);
    SystemParamRecord r;
    r.selector = src.selector;
    r.value = src.value;
    each (ls, [&] (DataListener& l) { l.setSystemParam (&r, 0); });
}

void decodeSlotInfo (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<SlotInfoRecord> (rec);
    // The record is read as SlotInfoRecord and then copied byte for byte, at the target's size,
    // into the clone or user IR type. Any type other than REC_CLONE_INFO goes to the user IR
    // listener.
    if (src.type == REC_CLONE_INFO)
    {
        CloneInfoRecord r;
        std::memcpy (static_cast<void*> (&r), &src, sizeof (r));
        // The copy's length field is set to 24 whichever length arrived; the same is done in the
        // user IR branch.
        r.length = 24;
        each (ls, [&] (DataListener& l) { l.setCloneInfo (&r, 0); });
    }
    else
    {
        UserIrInfoRecord r;
        std::memcpy (static_cast<void*> (&r), &src, sizeof (r));
        r.length = 24;
        each (ls, [&] (DataListener& l) { l.setUserIrInfo (&r, 0); });
    }
}

// The state records go on as received, length field included; only their fixed size is read.
void decodeSlotState (const uint8_t* rec, int, DataListenerList& ls)
{
    // Only the header's type is read to choose the branch. Any type other than REC_CLONE_STATE is
    // treated as user IR state.
    if (load<RecordHeader> (rec).type == REC_CLONE_STATE)
    {
        const auto r = load<CloneStateRecord> (rec);
        each (ls, [&] (DataListener& l) { l.setCloneState (&r, 0); });
    }
    else
    {
        const auto r = load<UserIrStateRecord> (rec);
        each (ls, [&] (DataListener& l) { l.setUserIrState (&r, 0); });
    }
}

void decodeSlotName (const uint8_t* rec, int, DataListenerList& ls)
{
    if (load<RecordHeader> (rec).type == REC_CLONE_NAME)
    {
        const auto r = copyNameRecord<CloneNameRecord> (rec);
        each (ls, [&] (DataListener& l) { l.setCloneName (&r, 0); });
    }
    else
    {
        const auto r = copyNameRecord<UserIrNameRecord> (rec);
        each (ls, [&] (DataListener& l) { l.setUserIrName (&r, 0); });
    }
}

void decodeFootswitchName (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto r = copyNameRecord<FootswitchNameRecord> (rec);
    each (ls, [&] (DataListener& l) { l.setFootswitchName (&r, 0); });
}

void decodeFootswitch (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<FootswitchRecord> (rec);
    FootswitchRecord r;
    initFootswitchRecord (r);
    copyFootswitchRecord (r, src);
    each (ls, [&] (DataListener& l) { l.setFootswitch (&r, 0); });
}

void decodeFootswitchParam (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<FootswitchParamRecord> (rec);
    FootswitchParamRecord r;
    r.recordIndex = src.recordIndex;
    r.field = src.field;
    r.value = src.value;
    each (ls, [&] (DataListener& l) { l.setFootswitchParam (&r, 0); });
}

void decodeDrumControl (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto r = load<DrumControlRecord> (rec);
    each (ls, [&] (DataListener& l) { l.setDrumControl (&r, 0); });
}

// Returns 120 for zero and keeps any value in 40..250. Otherwise the two bytes are swapped, for
// example 0x7800 (30720) becomes 0x0078 (120) and is returned. 300 (0x012C) swaps to 11265, which
// is out of range, so 300 is returned unchanged.
uint16_t repairTempo (uint16_t tempo)
{
    if (tempo == 0)
        return 120;
    if (tempo >= 40 && tempo <= 250)
        return tempo;
    const uint16_t swapped = uint16_t ((tempo >> 8) | (tempo << 8));
    return swapped >= 40 && swapped <= 250 ? swapped : tempo;
}

void decodeTempo (const uint8_t* rec, int, DataListenerList& ls)
{
    auto r = load<TempoRecord> (rec);
    // Only the tempo field is changed; the rest of the record goes on as received.
    r.tempo = repairTempo (r.tempo);
    each (ls, [&] (DataListener& l) { l.setTempo (&r, 0); });
}

void decodeHello (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<HelloRecord> (rec);
    // The variant is stored before the listeners run, so they already see it when helloReceived is
    // called.
    ZRMIDIDeviceManager::getInstance()->setDeviceVariant (src.variant);
    const int state = src.state;
    each (ls, [&] (DataListener& l) { l.helloReceived (state); });
}

// Registered with an empty body: the type counts in getNumDecoders, but its records call no
// listener.
void decodeStatus (const uint8_t*, int, DataListenerList&) {}

void decodeSavePatch (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto r = copyNameRecord<SavePatchRecord> (rec);
    each (ls, [&] (DataListener& l) { l.patchSaved (&r, 0); });
}

void decodeFactoryReset (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<FactoryResetRecord> (rec);
    FactoryResetRecord r;
    r.progress = src.progress;
    each (ls, [&] (DataListener& l) { l.factoryResetProgress (&r, 0); });
}

void decodePatchSelect (const uint8_t* rec, int, DataListenerList& ls)
{
    const auto src = load<PatchSelectRecord> (rec);
    PatchSelectRecord r;
    r.patchIndex = src.patchIndex;
    r.selected = src.selected;
    each (ls, [&] (DataListener& l) { l.setPatchSelected (&r, 0); });
}
} // namespace

ReceivedMsgHandle::ReceivedMsgHandle()
{
    // The lock is held while the table is filled, so a concurrent dispatchRecord never sees a
    // half-built table.
    const juce::SpinLock::ScopedLockType sl (tableLock);

    const std::pair<int, RecordDecoder> table[] = {
        { REC_PRESET_ADDRESS, decodeAddress },         { REC_DRUM_SETTINGS, decodeDrumSettings },
        { REC_DRUM_PARAM, decodeDrumParam },           { REC_GLOBAL_EQ, decodeGlobalEq },
        { REC_GLOBAL_EQ_PARAM, decodeGlobalEqParam },  { REC_SYSTEM_PARAM, decodeSystemParam },
        { REC_SYSTEM_SETTINGS, decodeSystemSettings }, { REC_TEMPO, decodeTempo },
        { REC_CTRL_TARGET, decodeCtrlTarget },         { REC_EXP_ASSIGN, decodeExpAssign },
        { REC_EXP_RANGE, decodeExpRange },             { REC_EXP_TARGET, decodeExpTarget },
        { REC_QUICK_KNOB, decodeQuickKnob },           { REC_MODULE_SWITCH, decodeModuleSwitch },
        { REC_MODULE_ALGORITHM, decodeModuleAlgorithm }, { REC_PARAM_VALUE, decodeParamValue },
        { REC_PATCH_SETTING, decodePatchSetting },     { REC_PATCH_NAME, decodePatchName },
        { REC_CHAIN_ORDER, decodeChainOrder },         { REC_PATCH_LABEL, decodePatchLabel },
        { REC_STYLE_NAME, decodeStyleName },           { REC_PATCH_NOTE, decodePatchNote },
        { REC_SELECTED_MODULE, decodeSelectedModule }, { REC_HELLO, decodeHello },
        { REC_STATUS_REQUEST, decodeStatus },          { REC_SAVE_PATCH, decodeSavePatch },
        { REC_FACTORY_RESET, decodeFactoryReset },     { REC_PATCH_SELECT, decodePatchSelect },
        { REC_USER_IR_NAME, decodeSlotName },          { REC_CLONE_NAME, decodeSlotName },
        { REC_USER_IR_INFO, decodeSlotInfo },          { REC_CLONE_INFO, decodeSlotInfo },
        { REC_USER_IR_STATE, decodeSlotState },        { REC_CLONE_STATE, decodeSlotState },
        { REC_DRUM_PLAY, decodeDrumPlay },             { REC_DRUM_CONTROL, decodeDrumControl },
        { REC_PATCH_HEADER, decodePatchHeader },       { REC_MODULE, decodeModule },
        { REC_FOOTSWITCH_NAME, decodeFootswitchName }, { REC_FOOTSWITCH, decodeFootswitch },
        { REC_FOOTSWITCH_PARAM, decodeFootswitchParam } };

    // Two record types share each of decodeSlotName, decodeSlotInfo and decodeSlotState, which
    // branch on the record's own type field. A type listed twice would keep the decoder of its
    // last entry.
    for (auto& [type, decoder] : table)
        decoders[type] = decoder;

    // Subscribing comes last, once every decoder is in place, so no packet reaches a table that is
    // still empty.
    CPackTrans::getInstance()->addListener (this);
}

ReceivedMsgHandle::~ReceivedMsgHandle()
{
    // Unhook from the packet layer too, so that it never reports to a deleted parser.
    if (auto* pack = CPackTrans::getInstanceWithoutCreating())
        pack->removeListener (this);

    // Clearing the pointer here means that a direct delete of the instance also leaves getInstance
    // able to create a new one.
    if (instance == this)
        instance = nullptr;

    // The table is cleared under the lock, so a dispatch that is still running finishes before the
    // map changes.
    const juce::SpinLock::ScopedLockType sl (tableLock);
    decoders.clear();
}

ReceivedMsgHandle* ReceivedMsgHandle::getInstance()
{
    // Created lazily on the first call. There is no locking, so the first call must not race with
    // another thread.
    if (instance == nullptr)
        instance = new ReceivedMsgHandle();
    return instance;
}

ReceivedMsgHandle* ReceivedMsgHandle::getInstanceWithoutCreating()
{
    return instance;
}

void ReceivedMsgHandle::deleteInstance()
{
    // The destructor has already cleared instance; the assignment also covers the case where
    // instance was null.
    delete instance;
    instance = nullptr;
}

void ReceivedMsgHandle::addListener (DataListener* listener)
{
    // Null listeners are ignored.
    if (listener != nullptr)
        listeners.add (listener);
}

void ReceivedMsgHandle::removeListener (DataListener* listener)
{
    listeners.remove (listener);
}

void ReceivedMsgHandle::registerDecoder (int type, RecordDecoder decoder)
{
    const juce::SpinLock::ScopedLockType sl (tableLock);
    // Replaces any decoder already registered for the type. Registering nullptr makes
    // dispatchRecord skip that type.
    decoders[type] = decoder;
}

int ReceivedMsgHandle::getNumDecoders() const
{
    const juce::SpinLock::ScopedLockType sl (tableLock);
    return (int) decoders.size();
}

void ReceivedMsgHandle::dispatchRecord (int type, int length, const uint8_t* record)
{
    // The spin lock stays held while the decoder and every listener run. juce::SpinLock is not
    // re-entrant, so they must not call registerDecoder or getNumDecoders. Types with no decoder
    // are dropped without notice.
    const juce::SpinLock::ScopedLockType sl (tableLock);
    auto it = decoders.find (type);
    if (it != decoders.end() && it->second != nullptr)
        it->second (record, length, listeners);
}

void ReceivedMsgHandle::parseMessage (const uint8_t* bytes, int size, int extra)
{
    // A null pointer or a negative size is rejected before any listener is called. An empty
    // message still goes through and reports messageParsed with no types.
    if (bytes == nullptr || size < 0)
        return;

    // A copy of its own per call: the message thread and the MIDI thread may both parse.
    juce::HeapBlock<uint8_t> copy ((size_t) juce::jmax (1, size));
    std::memcpy (copy.get(), bytes, (size_t) size);
    const uint8_t* m = copy.get();

    // If the lock is not taken, the message is dropped before parsing, and messageParsed is not
    // called either.
    const DeliveryLock lock;
    if (! lock.isLocked())
        return;   // the link is being closed: the message is dropped

    // index -1 and location -2 are reported when the message holds no complete address record.
    // addressValid starts true, so patch-addressed records that come before any address record are
    // still dispatched.
    int index = -1, location = -2;
    bool addressValid = true;
    juce::Array<int> types;

    // Trailing bytes too few for a 4-byte header (1 to 3) end the loop and are ignored.
    for (int o = 0; o + 4 <= size;)
    {
        const int type = m[o] | (m[o + 1] << 8);
        const int length = m[o + 2] | (m[o + 3] << 8);
        std::printf ("type:%04X,len:%d\n", type, length);

        // For example, with 05 00 03 00 aa bb cc (size 7) the record is type 5 with length 3; 0 +
        // 4 + 3 = 7 fits. The next offset, 7, fails the loop test. A length that runs past the end
        // stops the whole walk, not just that record.
        if (o + 4 + length > size)
            break;   // its payload would pass the end of the message

        const int fixed = recordPayloadLength (type);
        // A negative fixed length means the type has none, so any length is accepted. A record
        // shorter than its fixed length is skipped, but the walk still moves past it: with fixed 6
        // and length 4, o advances by 8.
        const bool complete = fixed < 0 || length >= fixed;

        if (type == REC_PRESET_ADDRESS && complete)
        {
            // Location is read from payload bytes 0 to 1 and the index from bytes 2 to 3. The
            // validity found here applies to every later record in the message until the next
            // address record.
            location = m[o + 4] | (m[o + 5] << 8);
            index = m[o + 6] | (m[o + 7] << 8);
            addressValid = isValidPatchIndex (index);
        }

        // After an invalid index, patch-addressed records are neither dispatched nor listed in
        // types; other types are still delivered.
        const bool unaddressed = isPatchAddressedType (type) && ! addressValid;
        if (complete && ! unaddressed)
        {
            // types keeps the order in which records arrived, and includes types that have no
            // decoder.
            types.add (type);
            dispatchRecord (type, length, m + o);
        }

        o += 4 + length;
    }

    // Called once per message after the walk, including when the walk stopped early at a record
    // that would run past the end.
    listeners.call ([&] (DataListener& l) { l.messageParsed (size, index, location, types, extra); });
}

// Program and control changes are ignored by this parser.
void ReceivedMsgHandle::onProgramChange (const juce::uint8*, int) {}
void ReceivedMsgHandle::onControlChange (const juce::uint8*, int) {}

void ReceivedMsgHandle::onMessage (const juce::uint8* data, int totalLength)
{
    parseMessage (data, totalLength, 0);
}

void ReceivedMsgHandle::onSystemReply (const juce::uint8* bytes, int length)
{
    // Only 15- or 16-byte replies with these fixed values at bytes 9 to 12 are handled; any other
    // reply is ignored.
    if ((length != 15 && length != 16) || bytes[9] != 0x12 || bytes[10] != 0 || bytes[11] != 0 || bytes[12] != 0)
        return;

    const int state = bytes[13];
    // deviceType is stored before the lock is tried, so it stays set even when the listeners are
    // then skipped.
    if (length == 16)
        ConstVar::getInstance()->deviceType = bytes[14];

    // The listeners change the model: hold the message thread as for records.
    const DeliveryLock lock;
    // When the lock cannot be taken, the state is not passed on.
    if (lock.isLocked())
        listeners.call ([&] (DataListener& l) { l.helloReceived (state); });
}

void ReceivedMsgHandle::onFirmwareMessage (const juce::uint8* bytes, int length)
{
    const DeliveryLock lock;
    // The firmware bytes go to the listeners as received, with their length; nothing is passed on
    // when the delivery lock cannot be taken.
    if (lock.isLocked())
        listeners.call ([&] (DataListener& l) { l.firmwareMessage (length, bytes, 0); });
}

void ReceivedMsgHandle::onMessageSent (int sent, int totalLength)
{
    // Send progress goes to the listeners directly, without taking the delivery lock.
    listeners.call ([&] (DataListener& l) { l.sendProgress (sent, totalLength); });
}
