/*
 * Describes the device record formats. It gives each type's payload size, says which types address
 * a patch, and maps system-setting selectors to their byte field. Initialisers stamp type and
 * fixed length. The copy helpers force the length and carry only chosen fields or byte ranges.
 * Text helpers move strings in and out of fixed-size, zero-padded byte fields.
 */
#include "model/Records.h"

#include <cmath>

// Returns -1 for an unknown type. Zero-length types carry no payload. The sizes match the lengths
// the init and copy helpers stamp, for example 68 for a module.
int recordPayloadLength (int type)
{
    switch (type)
    {
        case REC_PRESET_ADDRESS:      return 4;
        case REC_PRESET_RANGE:        return 4;
        case REC_PATCH_HEADER:        return 88;
        case REC_PARAM_VALUE:         return 12;
        case REC_PATCH_SETTING:       return 4;
        case REC_PATCH_NAME:          return 20;
        case REC_CHAIN_ORDER:         return 16;
        case REC_PATCH_LABEL:         return 20;
        case REC_STYLE_NAME:          return 20;
        case REC_PATCH_NOTE:          return 44;
        case REC_EXP_ASSIGN:          return 12;
        case REC_EXP_TARGET:          return 4;
        case REC_EXP_RANGE:           return 8;
        case REC_CTRL_TARGET:         return 8;
        case REC_QUICK_KNOB:          return 4;
        case REC_SELECTED_MODULE:     return 4;
        case REC_MODULE:              return 68;
        case REC_MODULE_SWITCH:       return 4;
        case REC_MODULE_ALGORITHM:    return 8;
        case REC_DRUM_PLAY:           return 6;
        case REC_DRUM_PARAM:          return 4;
        case REC_DRUM_SETTINGS:       return 8;
        case REC_GLOBAL_EQ:           return 124;
        case REC_GLOBAL_EQ_PARAM:     return 8;
        case REC_GLOBAL_READ_REQUEST: return 0;
        case REC_SYSTEM_SETTINGS:     return 76;
        case REC_SYSTEM_PARAM:        return 4;
        case REC_USER_IR_INFO:        return 24;
        case REC_USER_IR_DATA:        return 4120;
        case REC_USER_IR_STATE:       return 8;
        case REC_USER_IR_NAME:        return 20;
        case REC_FOOTSWITCH_NAME:     return 20;
        case REC_FOOTSWITCH:          return 46;
        case REC_FOOTSWITCH_PARAM:    return 4;
        case REC_DRUM_CONTROL:        return 4;
        case REC_CLONE_INFO:          return 24;
        case REC_CLONE_DATA:          return 8216;
        case REC_CLONE_STATE:         return 8;
        case REC_CLONE_NAME:          return 20;
        case REC_TEMPO:               return 4;
        case REC_JUMP_NOTICE:         return 0;
        case REC_HELLO:               return 4;
        case REC_STATUS_REQUEST:      return 0;
        case REC_SAVE_PATCH:          return 20;
        case REC_FACTORY_RESET:       return 4;
        case REC_PATCH_SELECT:        return 4;
        case REC_PATCH_MOVE:          return 4;
        case REC_PATCH_ORDER_COMMIT:  return 4;
        case REC_PATCH_RESET:         return 4;
        default:                      return -1;
    }
}

bool isPatchAddressedType (int type)
{
    // The style name (0x000A) names a style, not a patch.
    switch (type)
    {
        case REC_PATCH_HEADER: case REC_PARAM_VALUE: case REC_PATCH_SETTING:
        case REC_CHAIN_ORDER: case REC_PATCH_LABEL: case REC_PATCH_NOTE:
        case REC_EXP_ASSIGN: case REC_EXP_TARGET: case REC_EXP_RANGE: case REC_CTRL_TARGET:
        case REC_QUICK_KNOB: case REC_SELECTED_MODULE: case REC_MODULE: case REC_MODULE_SWITCH:
        case REC_MODULE_ALGORITHM:
            return true;
        default:
            return false;
    }
}

// Linear search over the table. Selectors that are not listed, such as 10 or 13, return false and
// leave offset and width untouched. Entries are not in selector order: selector 12 gives offset
// 44, width 2. Selectors 26 to 29 are the one-byte fields.
bool systemSettingsFieldFor (int selector, int& offset, int& width)
{
    struct Field { int selector, offset, width; };
    static constexpr Field fields[] = {
        { 0, 4, 2 },   { 1, 6, 2 },   { 2, 8, 2 },   { 3, 10, 2 },  { 4, 12, 2 },  { 5, 14, 2 },
        { 6, 16, 2 },  { 7, 18, 2 },  { 8, 20, 2 },  { 9, 22, 2 },  { 11, 26, 2 }, { 14, 28, 2 },
        { 15, 30, 2 }, { 16, 32, 2 }, { 17, 34, 2 }, { 18, 36, 2 }, { 19, 38, 2 }, { 20, 40, 2 },
        { 21, 42, 2 }, { 12, 44, 2 }, { 22, 46, 2 }, { 24, 48, 2 }, { 26, 50, 1 }, { 27, 51, 1 },
        { 28, 52, 1 }, { 29, 53, 1 }, { 30, 60, 2 }, { 31, 62, 2 }, { 32, 64, 2 }, { 33, 66, 2 },
        { 34, 68, 2 }, { 37, 74, 2 } };

    for (auto& f : fields)
    {
        if (f.selector == selector)
        {
            offset = f.offset;
            width = f.width;
            return true;
        }
    }
    return false;
}

// Initialisers and copies ----------------------------------------------------------------------

void initModuleRecord (ModuleRecord& r)
{
    // Leaves module, algorithmCode and paramCount as they are.
    r.type = REC_MODULE;
    r.length = 68;
    r.enabled = 0;
    for (auto& v : r.values)
        v = 0.0f;
}

void initExpAssignRecord (ExpAssignRecord& r)
{
    r.type = REC_EXP_ASSIGN;
    r.length = 12;
    r.module = 255;
    r.bound1 = 100.0f;
    r.bound2 = 0.0f;
}

void initCtrlTargetRecord (CtrlTargetRecord& r)
{
    r.type = REC_CTRL_TARGET;
    r.length = 8;
    // Clears only the bits in kCtrlModuleBits; all other mask bits stay.
    r.moduleMask = r.moduleMask & ~kCtrlModuleBits;
}

// Copies type, index and byte1. Mask bits 0 to 11 come from src; higher bits stay from dest. For
// example, dest 0xF000F merged with src 0x00A gives 0xF000A.
void mergeCtrlTargetRecord (CtrlTargetRecord& dest, const CtrlTargetRecord& src)
{
    dest.type = src.type;
    dest.length = 8;
    dest.index = src.index;
    dest.byte1 = src.byte1;

    uint32_t mask = dest.moduleMask;
    for (int bit = 0; bit < 12; ++bit)
    {
        const uint32_t m = 1u << bit;
        mask = (src.moduleMask & m) != 0 ? (mask | m) : (mask & ~m);
    }
    dest.moduleMask = mask;
}

void initQuickKnobRecord (QuickKnobRecord& r)
{
    r.type = REC_QUICK_KNOB;
    r.length = 4;
}

void copyPatchHeaderRecord (PatchHeaderRecord& dest, const PatchHeaderRecord& src)
{
    dest.type = src.type;
    dest.length = 88;
    // 0xFFFF is stored as patch index 0.
    dest.patchIndex = src.patchIndex == 0xFFFF ? uint16_t (0) : src.patchIndex;
    dest.tempo = src.tempo;
    dest.volume = src.volume;
    dest.drumByte = src.drumByte;
    dest.settingByte = src.settingByte;
    dest.style = src.style;
    dest.loopSend = src.loopSend;
    dest.loopReturn = src.loopReturn;
    dest.loopMode = src.loopMode;
    std::memcpy (dest.name, src.name, sizeof (dest.name));
    std::memcpy (dest.label, src.label, sizeof (dest.label));
    std::memcpy (dest.note, src.note, sizeof (dest.note));
}

void initStyleNameRecord (StyleNameRecord& r)
{
    r.type = REC_STYLE_NAME;
    r.length = 20;
}

void initGlobalEqRecord (GlobalEqRecord& r)
{
    static constexpr float defaults[kNumGlobalEqValues] = {
        1.0f, 19.0f, 0.7f,
        1.0f, 20.0f, 0.7f, 0.0f,
        1.0f, 100.0f, 0.7f, 0.0f,
        1.0f, 500.0f, 0.7f, 0.0f,
        1.0f, 1600.0f, 0.7f, 0.0f,
        1.0f, 5000.0f, 0.7f, 0.0f,
        1.0f, 20000.0f, 0.7f, 0.0f,
        1.0f, 20001.0f, 0.7f,
        50.0f };

    r.type = REC_GLOBAL_EQ;
    r.length = 124;
    for (int i = 0; i < kNumGlobalEqValues; ++i)
        r.values[i] = defaults[i];
}

// All values are taken as one block; only the length is forced.
void copyGlobalEqRecord (GlobalEqRecord& dest, const GlobalEqRecord& src)
{
    dest.type = src.type;
    dest.length = 124;
    std::memcpy (dest.values, src.values, sizeof (dest.values));
}

// A band counts as on when its value is within 0.00003 of 1.0. So 1.00002 is on, and 0.9999 is
// not.
bool isGlobalEqBandOn (float value)
{
    return std::abs (value - 1.0f) < 0.00003f;
}

void initSystemSettingsRecord (SystemSettingsRecord& r)
{
    // Starts from a value-initialised record, then sets the non-zero defaults. The four MIDI
    // channel fields become -1.
    r = SystemSettingsRecord();
    r.globalTempo = 120;
    r.midiInSource = 2;
    r.inputChTrs = r.inputChUsb = r.outputChTrs = r.outputChUsb = -1;
    r.clockSource = 3;
}

// Offsets are relative to the payload, which starts 4 bytes into the record after type and length.
// So {57, 58} copies the single byte 57. Type and length are stamped after the copy.
void copySystemSettingsRecord (SystemSettingsRecord& dest, const SystemSettingsRecord& src)
{
    // Payload ranges that a copy carries: all but bytes 56, 58 and 59, 72 and 73.
    static constexpr int carried[][2] = { { 0, 56 }, { 57, 58 }, { 60, 72 }, { 74, 76 } };

    auto* d = reinterpret_cast<uint8_t*> (&dest) + 4;
    auto* s = reinterpret_cast<const uint8_t*> (&src) + 4;
    for (auto& range : carried)
        std::memcpy (d + range[0], s + range[0], size_t (range[1] - range[0]));

    dest.type = REC_SYSTEM_SETTINGS;
    dest.length = 76;
}

void initFootswitchRecord (FootswitchRecord& r)
{
    r.type = REC_FOOTSWITCH;
    r.length = 46;
    // Fills payload bytes 20 to 45 (26 bytes) with 0xFF and leaves the first 20 bytes alone.
    std::memset (reinterpret_cast<uint8_t*> (&r) + 4 + 20, 0xFF, 26);
}

void copyFootswitchRecord (FootswitchRecord& dest, const FootswitchRecord& src)
{
    dest.type = src.type;
    dest.length = 46;
    // Copies the whole 46-byte payload that follows the 4-byte type and length.
    std::memcpy (reinterpret_cast<uint8_t*> (&dest) + 4, reinterpret_cast<const uint8_t*> (&src) + 4, 46);
}

juce::Array<int> packFootswitchSettings (const FootswitchRecord& r)
{
    juce::Array<int> out;
    for (auto b : r.settings)
        out.add (b);
    return out;
}

// Texts -----------------------------------------------------------------------------------------

void writeTextField (uint8_t* field, int size, const juce::String& text)
{
    // Always writes exactly size bytes. Longer text is cut, and shorter text is zero-padded. Only
    // the low 8 bits of each character are kept, so "AB" in a 4-byte field becomes 41 42 00 00.
    // Text that fills the field has no terminator.
    const int n = text.length();
    for (int i = 0; i < size; ++i)
        field[i] = i < n ? uint8_t (text[i] & 0xFF) : uint8_t (0);
}

// Stops at the first zero byte or after size bytes, so a full field with no terminator reads all
// of it. Each byte becomes the character with that code point.
juce::String readTextField (const uint8_t* field, int size)
{
    juce::String out;
    for (int i = 0; i < size && field[i] != 0; ++i)
        out += juce::String::charToString (juce::juce_wchar (field[i]));
    return out;
}

juce::String readPrintableTextField (const uint8_t* field, int size)
{
    juce::String out;
    // Bytes outside 32 to 126 are dropped but reading continues; only a zero byte ends it.
    for (int i = 0; i < size && field[i] != 0; ++i)
        if (field[i] >= 32 && field[i] <= 126)
            out += juce::String::charToString (juce::juce_wchar (field[i]));
    return out;
}

// Only the first 16 bytes of the name array are written.
void writeName16 (NameRecord20& r, const juce::String& text)  { writeTextField (r.name, 16, text); }
void writeText40 (PatchNoteRecord& r, const juce::String& text) { writeTextField (r.note, 40, text); }
juce::String readName16 (const NameRecord20& r)                 { return readPrintableTextField (r.name, 16); }

// The patch name is read unfiltered, while the label and note drop unprintable bytes.
juce::String readPatchName (const PatchHeaderRecord& r)  { return readTextField (r.name, 16); }
juce::String readPatchLabel (const PatchHeaderRecord& r) { return readPrintableTextField (r.label, 16); }
juce::String readPatchNote (const PatchHeaderRecord& r)  { return readPrintableTextField (r.note, 40); }

void writePatchName (PatchHeaderRecord& r, const juce::String& text)  { writeTextField (r.name, 16, text); }
void writePatchLabel (PatchHeaderRecord& r, const juce::String& text) { writeTextField (r.label, 16, text); }
void writePatchNote (PatchHeaderRecord& r, const juce::String& text)  { writeTextField (r.note, 40, text); }
