/*
 * Holds one patch as the fixed device records that carry it, and turns it into the byte blob the
 * unit reads. Every constructor first runs initialise, which stamps each record's type, length and
 * element index. It then either resets to catalogue defaults, reads a template XML element, or
 * copies another model through copyRecordsFrom. serialize appends the records in a fixed order and
 * closes with a big-endian CRC-32. serializeUserIr emits the CAB module's user impulse response
 * information record followed by a byte-sum trailer.
 */
#include "model/PresetModel.h"

#include "model/ConstVar.h"
#include "model/DataManager.h"

#include <array>

// Table-driven CRC. The 256-entry table is built once, on the first call, as a function-local
// static. An empty input returns 0xFFFFFFFF ^ 0xFFFFFFFF, which is 0.
uint32_t crc32 (const uint8_t* bytes, size_t length)
{
    static const auto table = []
    {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();

    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

namespace
{
// Most significant byte first, so 0x12345678 is appended as 12 34 56 78.
void appendBigEndian (DeviceMessage& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.add (uint8_t (value >> shift));
}
} // namespace

PresetModel::PresetModel()
{
    initialise();
    resetToDefaults();
}

// The model is not reset here, so a module absent from the element keeps its initModuleRecord
// state (disabled, all values zero). Missing attributes read as 0, and a name longer than 16
// characters is cut to 16.
PresetModel::PresetModel (const juce::XmlElement& e)
{
    initialise();

    writePatchName (header, e.getStringAttribute ("Name"));
    // The uint16_t cast wraps larger values: 70000 is stored as 4464.
    header.volume = (uint16_t) e.getIntAttribute ("volume", 0);
    header.patchIndex = (uint16_t) e.getIntAttribute ("ID", 0);

    for (auto* moduleElement : e.getChildIterator())
    {
        // Elements whose module name maps outside 0 to MODULE_COUNT - 1 are ignored.
        const int id = indexOfModuleName (moduleElement->getStringAttribute ("Module"));
        if (id < 0 || id >= MODULE_COUNT)
            continue;

        auto& m = modules[id];
        m.enabled = moduleElement->getBoolAttribute ("switch", false) ? 1 : 0;
        m.algorithmCode = (uint32_t) moduleElement->getIntAttribute ("code", 0);
        // Counts every child element, including the ones the loop below skips for an out-of-range
        // ID.
        m.paramCount = (uint16_t) moduleElement->getNumChildElements();

        for (auto* param : moduleElement->getChildIterator())
        {
            const int p = param->getIntAttribute ("ID", 0);
            if (p < 0 || p >= kNumParamSlots)
                continue;
            // When two parameters share an ID, the later one's value is the one kept.
            m.values[p] = (float) param->getDoubleAttribute ("value", 0.0);
        }
    }

    for (int c = 0; c < kNumCtrls; ++c)
        ctrls[c].index = (uint8_t) c;
}

PresetModel::PresetModel (const PresetModel* other)
{
    initialise();
    if (other != nullptr && other != this)
        copyRecordsFrom (*other);
}

PresetModel::~PresetModel() = default;

std::unique_ptr<PresetModel> PresetModel::fromXml (const juce::XmlElement& e)
{
    return std::make_unique<PresetModel> (e);
}

std::unique_ptr<PresetModel> PresetModel::copyFrom (const PresetModel* other)
{
    return std::make_unique<PresetModel> (other);
}

// Value-initialises every record and then applies its init helper, so types and lengths are always
// stamped. The chain order starts as 0 to 11.
void PresetModel::initialise()
{
    selectedModule = 0;
    selectedMark = 0;
    header = PatchHeaderRecord();
    chain = ChainOrderRecord();
    for (int i = 0; i < 12; ++i)
        chain.order[i] = (uint8_t) i;
    for (auto& m : modules)
    {
        m = ModuleRecord();
        initModuleRecord (m);
    }
    // Each assignment record names its own element, as the unit's records do, so that a blob
    // parsed record by record puts every one back in its place.
    for (int k = 0; k < kNumExpAssigns; ++k)
    {
        expAssigns[k] = ExpAssignRecord();
        initExpAssignRecord (expAssigns[k]);
        // High nibble is k / 3 and low nibble is k % 3. For example, k = 4 gives (1 << 4) | 1 =
        // 0x11.
        expAssigns[k].slot = (uint8_t) (((k / 3) << 4) | (k % 3));
    }
    for (int j = 0; j < kNumQuickKnobs; ++j)
    {
        quickKnobs[j] = QuickKnobRecord();
        // initQuickKnobRecord sets only type and length, so the target is cleared here.
        quickKnobs[j].target = 0;
        initQuickKnobRecord (quickKnobs[j]);
        quickKnobs[j].knob = (uint8_t) j;
    }
    for (int c = 0; c < kNumCtrls; ++c)
    {
        ctrls[c] = CtrlTargetRecord();
        initCtrlTargetRecord (ctrls[c]);
        ctrls[c].index = (uint8_t) c;
    }
}

// Lengths are forced to the fixed payload sizes (16, 68, 12, 4) whatever the source holds, so
// serialize still yields 1192 record bytes. The patch index 0xFFFF becomes 0 through
// copyPatchHeaderRecord. CTRL records keep their own bits above bit 11.
void PresetModel::copyRecordsFrom (const PresetModel& o)
{
    copyPatchHeaderRecord (header, o.header);

    chain.type = o.chain.type;
    chain.length = 16;
    chain.patchIndex = o.chain.patchIndex;
    chain.marker1 = o.chain.marker1;
    chain.marker2 = o.chain.marker2;
    std::memcpy (chain.order, o.chain.order, sizeof (chain.order));

    for (int i = 0; i < 12; ++i)
    {
        modules[i] = o.modules[i];
        modules[i].length = 68;
    }
    for (int k = 0; k < kNumExpAssigns; ++k)
    {
        expAssigns[k] = o.expAssigns[k];
        expAssigns[k].length = 12;
    }
    for (int j = 0; j < kNumQuickKnobs; ++j)
    {
        quickKnobs[j] = o.quickKnobs[j];
        quickKnobs[j].length = 4;
    }
    for (int c = 0; c < kNumCtrls; ++c)
        mergeCtrlTargetRecord (ctrls[c], o.ctrls[c]);   // the u16 at offset 2 is not carried
}

void PresetModel::assign (const PresetModel& other)
{
    if (&other != this)
        copyRecordsFrom (other);
}

// On itself it only clears the selection. Otherwise initialise clears both selection and records
// before the copy, which is the same sequence the copying constructor runs.
void PresetModel::replaceWith (const PresetModel& other)
{
    if (&other == this)
    {
        selectedModule = 0;
        selectedMark = 0;
        return;
    }
    initialise();
    copyRecordsFrom (other);
}

// A module whose catalogue list is empty keeps its previous algorithm code and values. The chain
// order returns to 0 to 11, and VOL becomes the only enabled module.
void PresetModel::resetToDefaults()
{
    selectedModule = 0;

    auto* catalogue = DataManager::getInstance();
    for (int i = 0; i < 12; ++i)
    {
        auto& m = modules[i];
        m.module = (uint8_t) i;
        m.enabled = 0;
        const auto& list = catalogue->getAlgorithms (moduleNames[i]);
        if (! list.isEmpty())
        {
            // Index 0 is guarded by the isEmpty check above.
            const auto* first = list.getUnchecked (0);
            m.algorithmCode = (uint32_t) first->code;
            for (int p = 0; p < kNumParamSlots; ++p)
                m.values[p] = first->defaults[p];
        }
        chain.order[i] = (uint8_t) i;
    }

    // The chain record carries the same patch index as the header.
    chain.patchIndex = header.patchIndex;
    modules[MODULE_VOL].enabled = 1;

    for (int k = 0; k < kNumExpAssigns; ++k)
    {
        auto& x = expAssigns[k];
        // Only the first expression assignment targets VOL. The rest get 255, the same value
        // initExpAssignRecord stamps.
        x.module = k == 0 ? uint8_t (MODULE_VOL) : uint8_t (255);
        x.paramIndex = 0;
        x.bound1 = 100.0f;
        x.bound2 = 0.0f;
    }

    // The ten modules a CTRL can switch; SND and RTN bits and bits 12 to 31 stay.
    constexpr uint32_t switchable = kCtrlModuleBits & ~((1u << MODULE_SND) | (1u << MODULE_RTN));
    for (int c = 0; c < kNumCtrls; ++c)
    {
        ctrls[c].index = (uint8_t) c;
        ctrls[c].moduleMask &= ~switchable;
    }

    for (auto& q : quickKnobs)
        q.target = QUICK_KNOB_OFF;

    header.tempo = 120;
    header.volume = 80;
    header.style = 0;
    std::memset (header.name, 0, sizeof (header.name));
    std::memset (header.label, 0, sizeof (header.label));
    std::memset (header.note, 0, sizeof (header.note));
}

// Record order fixes the byte layout: header, chain, the 12 modules, then expression, quick-knob
// and CTRL records. Reserving 1196 bytes up front avoids regrowth. The jassert checks the
// 1192-byte size only in debug builds.
DeviceMessage PresetModel::serialize() const
{
    DeviceMessage out;
    out.ensureStorageAllocated (kPresetBlobBytes);
    appendRecord (out, header);
    appendRecord (out, chain);
    for (auto& m : modules)
        appendRecord (out, m);
    for (auto& x : expAssigns)
        appendRecord (out, x);
    for (auto& q : quickKnobs)
        appendRecord (out, q);
    for (auto& c : ctrls)
        appendRecord (out, c);
    jassert (out.size() == kPresetRecordBytes);
    // The CRC covers exactly the bytes appended so far, so the four trailer bytes are not part of
    // it.
    appendBigEndian (out, crc32 (out.getRawDataPointer(), (size_t) out.size()));
    return out;
}

DeviceMessage PresetModel::serializeUserIr() const
{
    DeviceMessage out;
    const auto code = modules[MODULE_CAB].algorithmCode;
    // Algorithm codes below the user IR base produce an empty message.
    if (code < (uint32_t) ConstVar::getInstance()->getUserIrCodeBase())
        return out;

    appendRecord (out, DataManager::getInstance()->makeUserIrInfoRecord ((int) code));
    // Bytes are summed as unsigned values and wrap modulo 2^32. For example, bytes 0x01 and 0xFF
    // give 0x100, appended as 00 00 01 00.
    uint32_t sum = 0;
    for (auto b : out)
        sum += b;
    appendBigEndian (out, sum);
    return out;
}

void PresetModel::setSelectedMark (uint8_t value)
{
    if (selectedMark != value)
        selectedMark = value;
}
