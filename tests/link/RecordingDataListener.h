/*
 * Test listener that turns each decoder callback into one text line in a vector the caller owns,
 * so a test can compare the sequence of calls as strings. Record callbacks go through note, which
 * hex-encodes the record's sizeof(T) bytes; the other callbacks format their own arguments. Every
 * path ends in add, which takes the mutex, so callbacks on another thread and lines() on the test
 * thread do not race on the vector. The vector is held by reference and must outlive the Recorder.
 * call builds the line a record callback with flag 0 writes, for use as an expected value.
 */
#pragma once

#include "link/DataListener.h"
#include "link/RecordTestBytes.h"

#include <mutex>
#include <string>
#include <vector>

namespace record_test
{
/** Logs every decoder-facing call as "<operation> <record bytes as hex> <flag>". */
struct Recorder : DataListener
{
    // log refers to the caller's vector, not a copy; prefix goes before every line, so several
    // recorders can share one vector and still be told apart.
    explicit Recorder (std::vector<std::string>& l, std::string tag = {}) : log (l), prefix (std::move (tag)) {}

    // size comes from the record type at the call site, so the whole struct as laid out in memory
    // is logged, not just the fields a decoder filled.
    void note (const char* op, const void* r, size_t size, int flag)
    {
        add (std::string (op) + " " + toHex (r, size) + " " + std::to_string (flag));
    }

    void add (const std::string& line)
    {
        // Every callback ends here, so this one lock covers every writer.
        const std::lock_guard<std::mutex> l (mutex);
        log.push_back (prefix + line);
    }

    // Returns a copy taken under the lock, so the caller can inspect it while callbacks keep
    // appending to the shared vector.
    std::vector<std::string> lines() const
    {
        const std::lock_guard<std::mutex> l (mutex);
        return log;
    }

// Expands to one override per record type; the line's operation name is the stringified method
// name, so patchSaved writes "patchSaved <hex> <flag>".
#define RECORDER_OP(op, T) void op (const T* r, int flag) override { note (#op, r, sizeof (T), flag); }
    RECORDER_OP (patchSaved, SavePatchRecord)
    RECORDER_OP (factoryResetProgress, FactoryResetRecord)
    RECORDER_OP (setPresetAddress, PresetAddressRecord)
    RECORDER_OP (setCtrlTarget, CtrlTargetRecord)
    RECORDER_OP (setExpAssign, ExpAssignRecord)
    RECORDER_OP (setExpTarget, ExpTargetRecord)
    RECORDER_OP (setExpRange, ExpRangeRecord)
    RECORDER_OP (setSystemParam, SystemParamRecord)
    RECORDER_OP (setPatchSetting, PatchSettingRecord)
    RECORDER_OP (setPatchHeader, PatchHeaderRecord)
    RECORDER_OP (setModule, ModuleRecord)
    RECORDER_OP (setModuleSwitch, ModuleSwitchRecord)
    RECORDER_OP (setModuleAlgorithm, ModuleAlgorithmRecord)
    RECORDER_OP (setParamValue, ParamValueRecord)
    RECORDER_OP (setChainOrder, ChainOrderRecord)
    RECORDER_OP (setSelectedModule, SelectedModuleRecord)
    RECORDER_OP (setPatchName, PatchNameRecord)
    RECORDER_OP (setPatchLabel, PatchLabelRecord)
    RECORDER_OP (setStyleName, StyleNameRecord)
    RECORDER_OP (setPatchNote, PatchNoteRecord)
    RECORDER_OP (setSystemSettings, SystemSettingsRecord)
    RECORDER_OP (setDrumPlay, DrumPlayRecord)
    RECORDER_OP (setUserIrInfo, UserIrInfoRecord)
    RECORDER_OP (setUserIrName, UserIrNameRecord)
    RECORDER_OP (setUserIrState, UserIrStateRecord)
    RECORDER_OP (setCloneInfo, CloneInfoRecord)
    RECORDER_OP (setCloneName, CloneNameRecord)
    RECORDER_OP (setCloneState, CloneStateRecord)
    RECORDER_OP (setDrumParam, DrumParamRecord)
    RECORDER_OP (setDrumSettings, DrumSettingsRecord)
    RECORDER_OP (setGlobalEqParam, GlobalEqParamRecord)
    RECORDER_OP (setGlobalEq, GlobalEqRecord)
    RECORDER_OP (setTempo, TempoRecord)
    RECORDER_OP (setFootswitchName, FootswitchNameRecord)
    RECORDER_OP (setFootswitch, FootswitchRecord)
    RECORDER_OP (setFootswitchParam, FootswitchParamRecord)
    RECORDER_OP (setQuickKnob, QuickKnobRecord)
    RECORDER_OP (setDrumControl, DrumControlRecord)
    RECORDER_OP (setPatchSelected, PatchSelectRecord)
#undef RECORDER_OP

    void helloReceived (int state) override { add ("helloReceived " + std::to_string (state)); }
    void firmwareMessage (int length, const uint8_t* bytes, int direction) override
    {
        // Same three-part layout as a record line: name, bytes as hex, then direction as a decimal
        // number.
        add ("firmwareMessage " + toHex (bytes, (size_t) length) + " " + std::to_string (direction));
    }
    void sendProgress (int sent, int total) override
    {
        add ("sendProgress " + std::to_string (sent) + " " + std::to_string (total));
    }
    void messageParsed (int size, int index, int location, juce::Array<int> types, int extra) override
    {
        std::string t;
        // Each type becomes four uppercase hex digits and a comma: 10 gives "000A,", so types {1,
        // 10} log as "[0001,000A,]" and an empty array as "[]".
        for (int type : types)
            t += juce::String::toHexString (type).toUpperCase().paddedLeft ('0', 4).toStdString() + ",";
        add ("messageParsed " + std::to_string (size) + " " + std::to_string (index) + " "
                       + std::to_string (location) + " [" + t + "] " + std::to_string (extra));
    }

    std::vector<std::string>& log;
    std::string prefix;
    // Mutable so that the const lines() can lock it.
    mutable std::mutex mutex;
};

/** The call line a Recorder writes for a record given as hex. */
inline std::string call (const char* op, const char* recordHex)
{
    // Parses recordHex and re-encodes it with toHex, the same encoder note uses, so the expected
    // line has the same hex format; it only matches calls made with flag 0.
    return std::string (op) + " " + toHex (hex (recordHex)) + " 0";
}
} // namespace record_test
