#pragma once

// Device records: the unit of all data exchanged with the unit and of the editor's data
// model. Each record type is a packed structure whose bytes are its wire form: u16 type,
// u16 payload length, then the payload, all little-endian. Serialising is copying.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

#if ! JUCE_LITTLE_ENDIAN
 #error "Records are laid out in host order, which must be little-endian"
#endif

// Record types -------------------------------------------------------------------------------

enum RecordType : uint16_t
{
    REC_PRESET_ADDRESS       = 0x0000,
    REC_PRESET_RANGE         = 0x0001,
    REC_PATCH_HEADER         = 0x0002,
    REC_PARAM_VALUE          = 0x0005,
    REC_PATCH_SETTING        = 0x0006,
    REC_PATCH_NAME           = 0x0007,
    REC_CHAIN_ORDER          = 0x0008,
    REC_PATCH_LABEL          = 0x0009,
    REC_STYLE_NAME           = 0x000A,
    REC_PATCH_NOTE           = 0x000B,
    REC_EXP_ASSIGN           = 0x000C,
    REC_EXP_TARGET           = 0x000D,
    REC_EXP_RANGE            = 0x000E,
    REC_CTRL_TARGET          = 0x000F,
    REC_QUICK_KNOB           = 0x0010,
    REC_SELECTED_MODULE      = 0x0013,
    REC_MODULE               = 0x0014,
    REC_MODULE_SWITCH        = 0x0015,
    REC_MODULE_ALGORITHM     = 0x0016,

    REC_DRUM_PLAY            = 0x1000,
    REC_DRUM_PARAM           = 0x1001,
    REC_DRUM_SETTINGS        = 0x1002,
    REC_GLOBAL_EQ            = 0x1004,
    REC_GLOBAL_EQ_PARAM      = 0x1005,
    REC_GLOBAL_READ_REQUEST  = 0x1006,
    REC_SYSTEM_SETTINGS      = 0x1007,
    REC_SYSTEM_PARAM         = 0x1008,
    REC_USER_IR_INFO         = 0x1009,
    REC_USER_IR_DATA         = 0x100A,
    REC_USER_IR_STATE        = 0x100B,
    REC_USER_IR_NAME         = 0x100C,
    REC_FOOTSWITCH_NAME      = 0x100D,
    REC_FOOTSWITCH           = 0x100E,
    REC_FOOTSWITCH_PARAM     = 0x100F,
    REC_DRUM_CONTROL         = 0x1011,
    REC_CLONE_INFO           = 0x1012,
    REC_CLONE_DATA           = 0x1013,
    REC_CLONE_STATE          = 0x1014,
    REC_CLONE_NAME           = 0x1015,
    REC_TEMPO                = 0x1016,

    REC_JUMP_NOTICE          = 0x2000,
    REC_HELLO                = 0x2001,
    REC_STATUS_REQUEST       = 0x2002,
    REC_SAVE_PATCH           = 0x2003,
    REC_FACTORY_RESET        = 0x2005,
    REC_PATCH_SELECT         = 0x2006,
    REC_PATCH_MOVE           = 0x2007,
    REC_PATCH_ORDER_COMMIT   = 0x2008,
    REC_PATCH_RESET          = 0x2009
};

/** The fixed payload length of a record type, or -1 for a type that is not exchanged.
    `HelloRecord` gives 4, its received form; the greeting is sent as a bare header. */
int recordPayloadLength (int type);

/** The header word of a record: length << 16 | type. */
constexpr uint32_t recordHeaderWord (uint16_t type, uint16_t length)
{
    return (uint32_t (length) << 16) | type;
}

/** True for the types that apply to the patch named by the last address record. */
bool isPatchAddressedType (int type);

/** Patch locations: 0 the edit buffer, 1 a stored patch. */
enum PatchLocation : uint16_t { LOCATION_EDIT_BUFFER = 0, LOCATION_STORED = 1 };

constexpr int kNumPatches = 198;
constexpr int kNumStyleNames = 20;
constexpr int kNumUserIrSlots = 15;
constexpr int kNumCloneSlots = 10;
constexpr int kNumParamSlots = 15;
constexpr int kNumExpAssigns = 9;
constexpr int kNumQuickKnobs = 3;
constexpr int kNumCtrls = 4;
constexpr int kNumFootswitchRecords = 3;
constexpr int kNumGlobalEqValues = 31;
constexpr uint32_t kCtrlModuleBits = 0x0FFFu;   // bits 0 to 11: one per ModuleId

constexpr bool isValidPatchIndex (int index) { return index >= 0 && index < kNumPatches; }

/** A run of records back to back, as sent or received. */
using DeviceMessage = juce::Array<uint8_t>;

#pragma pack(push, 1)

struct RecordHeader
{
    uint16_t type;
    uint16_t length;
};

// Patch records -------------------------------------------------------------------------------

struct PresetAddressRecord
{
    uint16_t type = REC_PRESET_ADDRESS, length = 4;
    uint16_t location = 0;
    uint16_t patchIndex = 0;
};

struct PresetRangeRecord
{
    uint16_t type = REC_PRESET_RANGE, length = 4;
    uint16_t first = 0;     // the patch index; 0xFFFF for the edit buffer
    uint16_t second = 0;    // the patch index
};

struct PatchHeaderRecord
{
    uint16_t type = REC_PATCH_HEADER, length = 88;
    uint16_t patchIndex = 0;
    uint16_t tempo = 0;
    uint16_t volume = 0;
    uint8_t  drumByte = 0;
    uint8_t  settingByte = 0;   // set by patch-setting selector 6
    uint16_t style = 0;
    uint16_t loopSend = 0;
    uint16_t loopReturn = 0;
    uint8_t  loopMode = 0;      // 0 parallel, 1 series
    uint8_t  unused15 = 0;
    uint8_t  name[16] = {};
    uint8_t  label[16] = {};
    uint8_t  note[40] = {};
};

struct ParamValueRecord
{
    uint16_t type = REC_PARAM_VALUE, length = 12;
    uint8_t  module = 0;
    uint8_t  paramIndex = 0;
    uint16_t unused = 0;
    uint32_t algorithmCode = 0;
    float    value = 0.0f;
};

enum PatchSettingSelector : uint16_t
{
    PATCH_SET_VOLUME = 0, PATCH_SET_TEMPO = 1, PATCH_SET_STYLE = 2, PATCH_SET_LOOP_SEND = 3,
    PATCH_SET_LOOP_RETURN = 4, PATCH_SET_LOOP_MODE = 5, PATCH_SET_BYTE7 = 6
};

struct PatchSettingRecord
{
    uint16_t type = REC_PATCH_SETTING, length = 4;
    uint16_t selector = 0;
    uint16_t value = 0;
};

/** The 20-byte name records: index, 2 unused bytes, a 16-byte text. */
struct NameRecord20
{
    uint16_t type = 0, length = 20;
    uint16_t index = 0;
    uint16_t unused = 0;
    uint8_t  name[16] = {};
};

struct PatchNameRecord      : NameRecord20 { PatchNameRecord()      { type = REC_PATCH_NAME; } };
struct PatchLabelRecord     : NameRecord20 { PatchLabelRecord()     { type = REC_PATCH_LABEL; } };
struct StyleNameRecord      : NameRecord20 { StyleNameRecord()      { type = REC_STYLE_NAME; } };
struct SavePatchRecord      : NameRecord20 { SavePatchRecord()      { type = REC_SAVE_PATCH; } };
struct UserIrNameRecord     : NameRecord20 { UserIrNameRecord()     { type = REC_USER_IR_NAME; } };
struct CloneNameRecord      : NameRecord20 { CloneNameRecord()      { type = REC_CLONE_NAME; } };
struct FootswitchNameRecord : NameRecord20 { FootswitchNameRecord() { type = REC_FOOTSWITCH_NAME; } };

struct PatchNoteRecord
{
    uint16_t type = REC_PATCH_NOTE, length = 44;
    uint16_t patchIndex = 0;
    uint16_t unused = 0;
    uint8_t  note[40] = {};
};

struct ChainOrderRecord
{
    uint16_t type = REC_CHAIN_ORDER, length = 16;
    uint16_t patchIndex = 0;
    uint8_t  marker1 = 0;
    uint8_t  marker2 = 0;
    uint8_t  order[12] = {};
};

struct ExpAssignRecord
{
    uint16_t type = REC_EXP_ASSIGN, length = 12;
    uint8_t  slot = 0;          // (group << 4) | entry
    uint8_t  module = 255;      // 255: no assignment
    uint16_t paramIndex = 0;
    float    bound1 = 100.0f;
    float    bound2 = 0.0f;
};

struct ExpTargetRecord
{
    uint16_t type = REC_EXP_TARGET, length = 4;
    uint8_t  slot = 0;
    uint8_t  module = 255;
    uint8_t  paramIndex = 0;
    uint8_t  unused = 0;
};

struct ExpRangeRecord
{
    uint16_t type = REC_EXP_RANGE, length = 8;
    uint8_t  which = 0;         // 1 the first bound, 0 the second
    uint8_t  slot = 0;
    uint16_t unused = 0;
    float    value = 0.0f;
};

struct CtrlTargetRecord
{
    uint16_t type = REC_CTRL_TARGET, length = 8;
    uint8_t  index = 0;
    uint8_t  byte1 = 0;
    uint16_t unused = 0;
    uint32_t moduleMask = 0;
};

enum QuickKnobTarget : uint8_t { QUICK_KNOB_VOLUME = 12, QUICK_KNOB_TEMPO = 13, QUICK_KNOB_OFF = 255 };

struct QuickKnobRecord
{
    uint16_t type = REC_QUICK_KNOB, length = 4;
    uint8_t  knob = 0;
    uint8_t  target = QUICK_KNOB_OFF;   // ModuleId, 12 volume, 13 tempo, 255 off
    uint16_t paramIndex = 0;            // 255 for volume, tempo and off
};

struct SelectedModuleRecord
{
    uint16_t type = REC_SELECTED_MODULE, length = 4;
    uint8_t  module = 0;
    uint8_t  unused[3] = {};
};

struct ModuleRecord
{
    uint16_t type = REC_MODULE, length = 68;
    uint8_t  module = 0;
    uint8_t  enabled = 0;
    uint16_t paramCount = 0;
    uint32_t algorithmCode = 0;
    float    values[15] = {};
};

struct ModuleSwitchRecord
{
    uint16_t type = REC_MODULE_SWITCH, length = 4;
    uint8_t  module = 0;
    uint8_t  enabled = 0;
    uint16_t unused = 0;
};

struct ModuleAlgorithmRecord
{
    uint16_t type = REC_MODULE_ALGORITHM, length = 8;
    uint8_t  module = 0;
    uint8_t  unused[3] = {};
    uint32_t algorithmCode = 0;
};

// Device-wide records -------------------------------------------------------------------------

struct DrumPlayRecord
{
    uint16_t type = REC_DRUM_PLAY, length = 6;
    uint16_t playState = 0;     // 0 stopped, 1 playing
    uint16_t modifiedFlag = 0;
    uint16_t drumValue = 0;
};

enum DrumParamSelector : uint16_t { DRUM_PATTERN = 0, DRUM_LEVEL = 1, DRUM_TEMPO = 2, DRUM_SYNC = 3 };

struct DrumParamRecord
{
    uint16_t type = REC_DRUM_PARAM, length = 4;
    uint16_t selector = 0;
    uint16_t value = 0;
};

struct DrumSettingsRecord
{
    uint16_t type = REC_DRUM_SETTINGS, length = 8;
    uint16_t pattern = 0;
    uint16_t tempo = 0;
    uint16_t level = 0;
    uint8_t  sync = 0;
    uint8_t  unused = 0;
};

enum DrumControlSelector : uint16_t { DRUM_CTL_PLAY = 0, DRUM_CTL_MODIFIED = 1, DRUM_CTL_VALUE = 2 };

struct DrumControlRecord
{
    uint16_t type = REC_DRUM_CONTROL, length = 4;
    uint16_t selector = 0;
    uint16_t value = 0;
};

struct GlobalEqRecord
{
    uint16_t type = REC_GLOBAL_EQ, length = 124;
    float    values[31] = {};
};

struct GlobalEqParamRecord
{
    uint16_t type = REC_GLOBAL_EQ_PARAM, length = 8;
    uint16_t valueIndex = 0;
    uint16_t unused = 0;
    float    value = 0.0f;
};

enum SystemParamId : uint16_t
{
    SYS_CURRENT_PATCH = 0, SYS_INPUT_LEVEL = 1, SYS_INPUT_MODE = 2, SYS_NO_CAB_LEFT = 3,
    SYS_NO_CAB_RIGHT = 4, SYS_REC_LEVEL = 5, SYS_REC_MODE_LEFT = 6, SYS_REC_MODE_RIGHT = 7,
    SYS_AUX_TO_USB = 8, SYS_MONITOR_LEVEL = 9, SYS_PARAM_10 = 10, SYS_PARAM_11 = 11,
    SYS_EXP2_MODE = 12, SYS_PARAM_13 = 13, SYS_MIDI_IN_SOURCE = 14, SYS_INPUT_CH_TRS = 15,
    SYS_INPUT_CH_USB = 16, SYS_OUTPUT_CH_TRS = 17, SYS_OUTPUT_CH_USB = 18, SYS_CLOCK_SOURCE = 19,
    SYS_CLOCK_OUT_TRS = 20, SYS_CLOCK_OUT_USB = 21, SYS_PARAM_22 = 22, SYS_USER_IR_DELETE = 23,
    SYS_FS_MODE = 24, SYS_PARAM_25 = 25, SYS_ALT_FS1_FUNC = 26, SYS_PARAM_27 = 27,
    SYS_ALT_FS2_FUNC = 28, SYS_PARAM_29 = 29, SYS_GLOBAL_EQ_ON = 30, SYS_EXT_FS1_TAP = 31,
    SYS_PARAM_32 = 32, SYS_EXT_FS2_TAP = 33, SYS_PARAM_34 = 34,
    SYS_BANK_SEL_MODE = 35,    // + footswitch mode 0 or 1
    SYS_AUTO_CAB_MATCH = 37, SYS_FS_RESET = 40,
    SYS_DISPLAY_MODE = 41,     // + footswitch mode 0 or 1
    SYS_CLONE_DELETE = 43
};

struct SystemSettingsRecord
{
    uint16_t type = REC_SYSTEM_SETTINGS, length = 76;
    uint32_t firmwareVersion = 0;   // 0
    uint16_t currentPatch = 0;      // 4   selector 0
    int16_t  inputLevel = 0;        // 6   1
    uint16_t inputMode = 0;         // 8   2
    uint16_t noCabLeft = 0;         // 10  3
    uint16_t noCabRight = 0;        // 12  4
    int16_t  recLevel = 0;          // 14  5
    uint16_t recModeLeft = 0;       // 16  6
    uint16_t recModeRight = 0;      // 18  7
    uint16_t auxToUsb = 0;          // 20  8
    int16_t  monitorLevel = 0;      // 22  9
    uint16_t globalTempo = 0;       // 24
    uint16_t field26 = 0;           // 26  11
    uint16_t midiInSource = 0;      // 28  14
    int16_t  inputChTrs = 0;        // 30  15
    int16_t  inputChUsb = 0;        // 32  16
    int16_t  outputChTrs = 0;       // 34  17
    int16_t  outputChUsb = 0;       // 36  18
    uint16_t clockSource = 0;       // 38  19
    uint16_t clockOutTrs = 0;       // 40  20
    uint16_t clockOutUsb = 0;       // 42  21
    uint16_t exp2Mode = 0;          // 44  12
    uint16_t field46 = 0;           // 46  22
    uint16_t fsMode = 0;            // 48  24
    uint8_t  altFs1Func = 0;        // 50  26
    uint8_t  byte51 = 0;            // 51  27
    uint8_t  altFs2Func = 0;        // 52  28
    uint8_t  byte53 = 0;            // 53  29
    uint8_t  bytes54[2] = {};       // 54  carried
    uint8_t  byte56 = 0;            // 56  not carried
    uint8_t  byte57 = 0;            // 57  carried
    uint8_t  bytes58[2] = {};       // 58  not carried
    uint16_t globalEqOn = 0;        // 60  30
    uint16_t extFs1Tap = 0;         // 62  31
    uint16_t field64 = 0;           // 64  32
    uint16_t extFs2Tap = 0;         // 66  33
    uint16_t field68 = 0;           // 68  34
    uint16_t field70 = 0;           // 70  carried
    uint16_t field72 = 0;           // 72  not carried
    uint16_t autoCabMatch = 0;      // 74  37
};

/** The payload offset and width (1 or 2) of the settings field a system-parameter selector
    sets; false for selectors without a field of their own. */
bool systemSettingsFieldFor (int selector, int& offset, int& width);

struct SystemParamRecord
{
    uint16_t type = REC_SYSTEM_PARAM, length = 4;
    uint16_t selector = 0;
    uint16_t value = 0;
};

struct TempoRecord
{
    uint16_t type = REC_TEMPO, length = 4;
    uint16_t tempo = 0;
    uint8_t  tempoOn = 0;
    uint8_t  byte3 = 0;
};

/** The 24-byte slot information records of user impulse responses and clones. */
struct SlotInfoRecord
{
    uint16_t type = 0, length = 24;
    uint16_t slot = 0;
    uint16_t state = 0;         // a read request sends 1
    uint32_t value = 0;
    uint8_t  name[16] = {};
};

struct UserIrInfoRecord : SlotInfoRecord { UserIrInfoRecord() { type = REC_USER_IR_INFO; } };
struct CloneInfoRecord  : SlotInfoRecord { CloneInfoRecord()  { type = REC_CLONE_INFO; } };

constexpr int kUserIrDataBytes = 4096;
constexpr int kCloneDataBytes = 8192;

struct UserIrDataRecord
{
    uint16_t type = REC_USER_IR_DATA, length = 4120;
    uint16_t slot = 0;
    uint16_t zero = 0;
    uint32_t checksum = 0;      // sum of the data bytes
    uint8_t  name[16] = {};
    uint8_t  data[kUserIrDataBytes] = {};
};

struct CloneDataRecord
{
    uint16_t type = REC_CLONE_DATA, length = 8216;
    uint16_t slot = 0;          // group * 5 + index
    uint16_t zero = 0;
    uint32_t checksum = 0;
    uint8_t  name[16] = {};
    uint8_t  data[kCloneDataBytes] = {};
};

/** The 8-byte upload results: result 1 stored, anything else failed. */
struct SlotStateRecord
{
    uint16_t type = 0, length = 8;
    uint16_t word0 = 0;
    uint16_t result = 0;
    uint32_t word4 = 0;
};

struct UserIrStateRecord : SlotStateRecord { UserIrStateRecord() { type = REC_USER_IR_STATE; } };
struct CloneStateRecord  : SlotStateRecord { CloneStateRecord()  { type = REC_CLONE_STATE; } };

struct FootswitchRecord
{
    uint16_t type = REC_FOOTSWITCH, length = 46;
    uint16_t recordIndex = 0;   // the footswitch mode: 0 preset, 1 stomp
    uint8_t  bankSelectMode = 0;
    uint8_t  displayMode = 0;
    uint8_t  name[16] = {};
    uint8_t  settings[24] = {}; // fields 0 to 23 (payload offsets 20 to 43)
    uint8_t  tail[2] = {};      // carried unchanged
};

struct FootswitchParamRecord
{
    uint16_t type = REC_FOOTSWITCH_PARAM, length = 4;
    uint16_t recordIndex = 0;
    uint8_t  field = 0;
    uint8_t  value = 0;
};

// Control records -----------------------------------------------------------------------------

struct HelloRecord
{
    uint16_t type = REC_HELLO, length = 4;
    uint16_t state = 0;         // 1 normal software, 0 update software
    uint16_t variant = 0;
};

struct FactoryResetRecord
{
    uint16_t type = REC_FACTORY_RESET, length = 4;
    uint16_t progress = 0;      // 0 started, 100 finished
    uint16_t unused = 0;
};

constexpr uint16_t kPatchSelectAll = 999;

struct PatchSelectRecord
{
    uint16_t type = REC_PATCH_SELECT, length = 4;
    uint16_t patchIndex = 0;    // or 999
    uint8_t  selected = 0;
    uint8_t  unused = 0;
};

struct PatchMoveRecord
{
    uint16_t type = REC_PATCH_MOVE, length = 4;
    uint16_t from = 0;
    uint16_t to = 0;
};

struct PatchOrderCommitRecord
{
    uint16_t type = REC_PATCH_ORDER_COMMIT, length = 4;
    uint16_t one = 1;
    uint16_t zero = 0;
};

struct PatchResetRecord
{
    uint16_t type = REC_PATCH_RESET, length = 4;
    uint16_t patchIndex = 0;
    uint16_t zero = 0;
};

#pragma pack(pop)

// Size checks: every structure is 4 + its payload length.
#define KORVALIN_RECORD_SIZE(T, payload) \
    static_assert (sizeof (T) == 4 + (payload), #T " must be 4 + " #payload " bytes");
KORVALIN_RECORD_SIZE (RecordHeader, 0)
KORVALIN_RECORD_SIZE (PresetAddressRecord, 4)
KORVALIN_RECORD_SIZE (PresetRangeRecord, 4)
KORVALIN_RECORD_SIZE (PatchHeaderRecord, 88)
KORVALIN_RECORD_SIZE (ParamValueRecord, 12)
KORVALIN_RECORD_SIZE (PatchSettingRecord, 4)
KORVALIN_RECORD_SIZE (PatchNameRecord, 20)
KORVALIN_RECORD_SIZE (ChainOrderRecord, 16)
KORVALIN_RECORD_SIZE (PatchLabelRecord, 20)
KORVALIN_RECORD_SIZE (StyleNameRecord, 20)
KORVALIN_RECORD_SIZE (PatchNoteRecord, 44)
KORVALIN_RECORD_SIZE (ExpAssignRecord, 12)
KORVALIN_RECORD_SIZE (ExpTargetRecord, 4)
KORVALIN_RECORD_SIZE (ExpRangeRecord, 8)
KORVALIN_RECORD_SIZE (CtrlTargetRecord, 8)
KORVALIN_RECORD_SIZE (QuickKnobRecord, 4)
KORVALIN_RECORD_SIZE (SelectedModuleRecord, 4)
KORVALIN_RECORD_SIZE (ModuleRecord, 68)
KORVALIN_RECORD_SIZE (ModuleSwitchRecord, 4)
KORVALIN_RECORD_SIZE (ModuleAlgorithmRecord, 8)
KORVALIN_RECORD_SIZE (DrumPlayRecord, 6)
KORVALIN_RECORD_SIZE (DrumParamRecord, 4)
KORVALIN_RECORD_SIZE (DrumSettingsRecord, 8)
KORVALIN_RECORD_SIZE (GlobalEqRecord, 124)
KORVALIN_RECORD_SIZE (GlobalEqParamRecord, 8)
KORVALIN_RECORD_SIZE (SystemSettingsRecord, 76)
KORVALIN_RECORD_SIZE (SystemParamRecord, 4)
KORVALIN_RECORD_SIZE (UserIrInfoRecord, 24)
KORVALIN_RECORD_SIZE (UserIrDataRecord, 4120)
KORVALIN_RECORD_SIZE (UserIrStateRecord, 8)
KORVALIN_RECORD_SIZE (UserIrNameRecord, 20)
KORVALIN_RECORD_SIZE (FootswitchNameRecord, 20)
KORVALIN_RECORD_SIZE (FootswitchRecord, 46)
KORVALIN_RECORD_SIZE (FootswitchParamRecord, 4)
KORVALIN_RECORD_SIZE (DrumControlRecord, 4)
KORVALIN_RECORD_SIZE (CloneInfoRecord, 24)
KORVALIN_RECORD_SIZE (CloneDataRecord, 8216)
KORVALIN_RECORD_SIZE (CloneStateRecord, 8)
KORVALIN_RECORD_SIZE (CloneNameRecord, 20)
KORVALIN_RECORD_SIZE (TempoRecord, 4)
KORVALIN_RECORD_SIZE (HelloRecord, 4)
KORVALIN_RECORD_SIZE (SavePatchRecord, 20)
KORVALIN_RECORD_SIZE (FactoryResetRecord, 4)
KORVALIN_RECORD_SIZE (PatchSelectRecord, 4)
KORVALIN_RECORD_SIZE (PatchMoveRecord, 4)
KORVALIN_RECORD_SIZE (PatchOrderCommitRecord, 4)
KORVALIN_RECORD_SIZE (PatchResetRecord, 4)
#undef KORVALIN_RECORD_SIZE

// Initialisers and copies ----------------------------------------------------------------------

/** Header 0x00440014, switch 0, the fifteen values 0.0; other fields as they were. */
void initModuleRecord (ModuleRecord& r);
/** Header 0x000C000C, module 255, bounds 100.0 and 0.0; slot and parameter as they were. */
void initExpAssignRecord (ExpAssignRecord& r);
/** Header 0x0008000F, mask bits 0 to 11 cleared. */
void initCtrlTargetRecord (CtrlTargetRecord& r);
/** Type from the source, length 8, index and byte 1, mask bits 0 to 11; bits 12 to 31 of the
    destination stay. */
void mergeCtrlTargetRecord (CtrlTargetRecord& dest, const CtrlTargetRecord& src);
/** Header 0x00040010. */
void initQuickKnobRecord (QuickKnobRecord& r);
/** Type from the source, length 88, every field; index 0xFFFF becomes 0; byte 15 not copied. */
void copyPatchHeaderRecord (PatchHeaderRecord& dest, const PatchHeaderRecord& src);
/** Header 0x000A0014 (type 0x000A, length 20). */
void initStyleNameRecord (StyleNameRecord& r);

/** Header 0x007C1004 and the band defaults. */
void initGlobalEqRecord (GlobalEqRecord& r);
/** Type from the source, length 124, the 31 values. */
void copyGlobalEqRecord (GlobalEqRecord& dest, const GlobalEqRecord& src);
/** True when a global EQ "on" value counts as on (within 0.00003 of 1.0). */
bool isGlobalEqBandOn (float value);

/** The record's default contents: header 0x004C1007, tempo 120, MIDI input source 2 (Mixed),
    the four MIDI channels -1 (OFF), clock source 3 (External), every other byte 0. */
void initSystemSettingsRecord (SystemSettingsRecord& r);
/** Type, length 76 and the carried fields; bytes 56, 58, 59, 72 and 73 stay as they were. */
void copySystemSettingsRecord (SystemSettingsRecord& dest, const SystemSettingsRecord& src);

/** Header 0x002E100E, payload bytes 20 to 45 set to 0xFF. */
void initFootswitchRecord (FootswitchRecord& r);
/** Type from the source, length 46, every payload byte. */
void copyFootswitchRecord (FootswitchRecord& dest, const FootswitchRecord& src);
/** The 24 setting fields as integers, field 0 first. */
juce::Array<int> packFootswitchSettings (const FootswitchRecord& r);

// Texts -----------------------------------------------------------------------------------------

/** Writes the low 8 bits of each character into a zero-filled field, cut at its size. */
void writeTextField (uint8_t* field, int size, const juce::String& text);
/** The bytes of a field up to the first zero byte, each one character. */
juce::String readTextField (const uint8_t* field, int size);
/** As readTextField, dropping bytes outside 32 to 126 and reading on. */
juce::String readPrintableTextField (const uint8_t* field, int size);

/** The write rule on the 16-byte text at payload offset 4 of a 20-byte name record. */
void writeName16 (NameRecord20& r, const juce::String& text);
/** The write rule on the 40-byte note at payload offset 4 of a note record. */
void writeText40 (PatchNoteRecord& r, const juce::String& text);
/** The 16-byte text of a name record: up to the first zero, only bytes 32 to 126. */
juce::String readName16 (const NameRecord20& r);

juce::String readPatchName (const PatchHeaderRecord& r);
juce::String readPatchLabel (const PatchHeaderRecord& r);
juce::String readPatchNote (const PatchHeaderRecord& r);
void writePatchName (PatchHeaderRecord& r, const juce::String& text);
void writePatchLabel (PatchHeaderRecord& r, const juce::String& text);
void writePatchNote (PatchHeaderRecord& r, const juce::String& text);

// Bytes -----------------------------------------------------------------------------------------

/** Appends the record's 4 + length bytes, header first. */
template <typename Record>
void appendRecord (DeviceMessage& out, const Record& r)
{
    out.addArray (reinterpret_cast<const uint8_t*> (&r), int (sizeof (Record)));
}

/** The 4 + length bytes of a record. */
template <typename Record>
DeviceMessage recordBytes (const Record& r)
{
    DeviceMessage out;
    appendRecord (out, r);
    return out;
}
