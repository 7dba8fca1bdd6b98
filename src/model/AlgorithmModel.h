#pragma once

#include "controls/KnobLookAndFeel.h"
#include "controls/VolumnLookAndFeel.h"
#include "controls/ZRCombox.h"
#include "controls/ZRKnob.h"
#include "controls/ZRSlider.h"
#include "controls/ZRSwitch.h"

#include <functional>
#include <memory>

/** One algorithm of the catalogue: its name, module and code, and one parameter control per
    control element, with answers about the parameters by parameter index (0 to 14). It is
    never shown itself; the parameter panel places its controls. */
class AlgorithmModel : public juce::Component
{
public:
    static constexpr int numParams = 15;

    explicit AlgorithmModel (const juce::XmlElement& element);
    ~AlgorithmModel() override;

    juce::String getParamName (int paramIndex) const;
    /** True for a bound knob whose binding parameter is on in the edit buffer. */
    bool isTempoSynced (int paramIndex) const;
    juce::StringArray getValueTexts (int paramIndex) const;
    juce::String getUnit (int paramIndex) const;
    float getMin (int paramIndex) const;
    float getMax (int paramIndex) const;
    float getStep (int paramIndex) const;
    int getParamIndexForKey (int key) const;

    /** Edge of a control cell in the parameter panel. */
    int getControlSize() const;
    /** Top-left corner of control cell i in the parameter panel. */
    juce::Point<float> getControlPosition (int i) const;

    /** The kept copy of the algorithm element. */
    const juce::XmlElement* getElement() const { return element.get(); }

    /** "<algorithm>/<control>: reason" for each control element that was not built. */
    const juce::StringArray& getSkippedControls() const { return skippedControls; }

    /** Reads a parameter value of the edit buffer's module record (module by ModuleId);
        false when there is none. Installed by the patch manager. */
    using EditBufferReader = std::function<bool (int moduleId, int paramIndex, float& value)>;
    static void setEditBufferReader (EditBufferReader reader);

    juce::String name;
    juce::String module;
    int childCount = 0;
    int index = 0;
    int code = 0;
    int cabCode = -1;
    juce::uint32 slotValue = 0;
    int slotState = 1;
    juce::StringArray paramNames;
    float defaults[numParams] = {};

private:
    // Declared so that the controls go first, then the looks, then the element copy.
    std::unique_ptr<juce::XmlElement> element;

public:
    KnobLookAndFeel knobLook;
    VolumnLookAndFeel sliderLook;

    juce::OwnedArray<ZRKnob> knobs;
    juce::OwnedArray<ZRSlider> sliders;
    juce::OwnedArray<ZRCombox> combos;
    juce::OwnedArray<ZRSwitch> switches;
    juce::OwnedArray<ZRTextEditor> textEditors;

private:
    /** Why a control element cannot be built safely; empty when it can. */
    static juce::String checkControl (const juce::XmlElement& child);

    const ZRKnob* findKnob (int paramIndex) const;
    const ZRSwitch* findSwitch (int paramIndex) const;
    const ZRTextEditor* findTextEditor (int paramIndex) const;
    const ZRCombox* findCombo (int paramIndex) const;
    const ZRSlider* findSlider (int paramIndex) const;

    juce::StringArray skippedControls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlgorithmModel)
};
