#pragma once

#include "model/Records.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The serialised size of a patch: its records (1192 bytes) and a big-endian CRC-32. */
constexpr int kPresetRecordBytes = 1192;
constexpr int kPresetBlobBytes = 1196;

/** The standard reflected CRC-32 (polynomial 0xEDB88320, initial and final value all ones). */
uint32_t crc32 (const uint8_t* bytes, size_t length);

/** One patch, held as the device records that carry it, plus the selected module and the
    patch-list mark, which are not serialised. Never shown. */
class PresetModel : public juce::Component
{
public:
    /** A new empty patch (initialised, then reset to defaults). */
    PresetModel();
    /** A patch read from a factory template element; not reset. */
    explicit PresetModel (const juce::XmlElement& templateElement);
    /** A copy of another model; with no source (or itself) an initialised model that has not
        been reset. The copy's selected module and mark are 0. */
    explicit PresetModel (const PresetModel* other);
    ~PresetModel() override;

    static std::unique_ptr<PresetModel> fromXml (const juce::XmlElement& templateElement);
    static std::unique_ptr<PresetModel> copyFrom (const PresetModel* other);

    /** Copies every record of the other model; selected module and mark stay. */
    void assign (const PresetModel& other);
    /** Turns this object into what copyFrom (other) would make, keeping its identity. */
    void replaceWith (const PresetModel& other);
    /** Turns the model into an empty patch with the catalogue's first algorithm per module. */
    void resetToDefaults();

    /** The 1196-byte blob: header, chain, modules, expression, quick-knob and CTRL records,
        then the CRC-32 of those 1192 bytes, most significant byte first. */
    DeviceMessage serialize() const;
    /** For a user impulse response in CAB: its information record and the byte sum of that
        record, big-endian (32 bytes); empty otherwise. */
    DeviceMessage serializeUserIr() const;

    uint8_t getSelectedMark() const { return selectedMark; }
    void setSelectedMark (uint8_t value);

    int selectedModule = 0;
    PatchHeaderRecord header;
    ChainOrderRecord chain;
    ModuleRecord modules[12];
    ExpAssignRecord expAssigns[kNumExpAssigns];
    QuickKnobRecord quickKnobs[kNumQuickKnobs];
    CtrlTargetRecord ctrls[kNumCtrls];

private:
    void initialise();
    void copyRecordsFrom (const PresetModel& other);

    uint8_t selectedMark = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetModel)
};
