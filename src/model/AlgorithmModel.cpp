/*
 * Describes one algorithm from an XML element. The constructor copies the element, checks each
 * child with checkControl, and builds the valid ones into controls kept in one owned list per
 * kind, recording each default by parameter ID. Queries search the lists in the order knob,
 * switch, text editor, combo, slider, so the first kind holding an ID decides the answer. A knob's
 * texts and range switch to note values when the shared edit-buffer reader reports its bound value
 * above zero.
 */
#include "model/AlgorithmModel.h"

#include "platform/DebugLogger.h"
#include "model/ConstVar.h"

namespace
{
AlgorithmModel::EditBufferReader& editBufferReader()
{
    // One reader serves every model. Until setEditBufferReader fills it, it is empty and
    // isTempoSynced returns false.
    static AlgorithmModel::EditBufferReader reader;
    return reader;
}

// Eleven names for indices 0 to 10; getMax returns 10 for a tempo-synced knob to match the last
// one.
const char* const noteValueNames[] = { "1/1", "1/2", "1/2D", "1/2T", "1/4", "1/4D", "1/4T",
                                       "1/8", "1/8D", "1/8T", "1/16" };

float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

template <typename Control>
const Control* findById (const juce::OwnedArray<Control>& list, int paramIndex)
{
    for (auto* control : list)
        if (control->ID == paramIndex)
            return control;
    return nullptr;
}

template <typename Control>
int idForKey (const juce::OwnedArray<Control>& list, int key)
{
    for (auto* control : list)
        if (control->idx == key)
            return control->ID;
    return -1;
}
} // namespace

void AlgorithmModel::setEditBufferReader (EditBufferReader reader)
{
    editBufferReader() = std::move (reader);
}

// Returns empty for an accepted control, and also for an unknown tag, which the constructor then
// neither skips nor builds. Otherwise it returns the reason for skipping.
juce::String AlgorithmModel::checkControl (const juce::XmlElement& child)
{
    const auto& tag = child.getTagName();
    if (tag != "Knob" && tag != "Switch" && tag != "Slider" && tag != "Combox" && tag != "TextEditor")
        return {};

    const auto id = child.getIntAttribute ("ID", 0);
    if (id < 0 || id >= numParams)
        return "parameter index " + juce::String (id) + " outside 0 to 14";

    if (tag == "Knob" || tag == "Slider")
    {
        // A slider without Dmax gets 0, so with the default Dmin it fails because 0 is not above
        // 0. The negated test also rejects NaN bounds.
        const auto dmax = child.getDoubleAttribute ("Dmax", tag == "Knob" ? 100.0 : 0.0);
        const auto dmin = child.getDoubleAttribute ("Dmin", 0.0);
        if (! (dmax > dmin))
            return "Dmax " + juce::String (dmax) + " not above Dmin " + juce::String (dmin);
    }
    if (tag == "Knob")
    {
        const auto knobName = child.getStringAttribute ("Name");
        // getValueTexts truncates this step to int and lists no values when the result is below 1.
        if ((knobName == "Low Cut" || knobName == "High Cut") && child.getDoubleAttribute ("step", 1.0) < 1.0)
            return "cut knob step below 1";
    }
    if (tag == "Combox" && child.getNumChildElements() == 0)
        return "list without items";
    return {};
}

AlgorithmModel::AlgorithmModel (const juce::XmlElement& source)
    : element (std::make_unique<juce::XmlElement> (source))
{
    const auto& e = *element;
    module = e.getStringAttribute ("Module");
    name = e.getStringAttribute ("Name");
    index = e.getIntAttribute ("Index", 0);
    code = e.getIntAttribute ("Code", 0);
    if (module == "AMP")
        cabCode = e.getIntAttribute ("CABCode", 0);
    slotState = 1;
    // Counts every child, skipped and unknown ones too; the layout uses it to choose dense
    // spacing.
    childCount = e.getNumChildElements();
    const bool startOff = e.getStringAttribute ("InitState") == "Off";

    for (auto* child : e.getChildIterator())
    {
        // Filled before validation, so entries follow XML child order, not parameter IDs.
        paramNames.add (child->getStringAttribute ("Name"));

        const auto problem = checkControl (*child);
        if (problem.isNotEmpty())
        {
            const auto line = "algorithm.xml: " + module + " \"" + name + "\" control " + child->getTagName() + " \""
                              + child->getStringAttribute ("Name") + "\" skipped: " + problem;
            skippedControls.add (line);
            DebugLogger::getInstance().info (line);
            continue;
        }

        const auto& tag = child->getTagName();
        if (tag == "Knob")
        {
            auto* knob = knobs.add (new ZRKnob (*child));
            // A later control with the same ID overwrites this default.
            defaults[knob->ID] = (float) knob->defaultValue;
            knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
            knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
            knob->setLookAndFeel (&knobLook);
        }
        else if (tag == "Switch")
        {
            auto* control = switches.add (new ZRSwitch (*child));
            defaults[control->ID] = (float) control->defaultValue;
            // InitState Off forces every switch off without notification, whatever its own
            // default.
            if (startOff)
                control->setToggleState (false, juce::dontSendNotification);
        }
        else if (tag == "Slider")
        {
            auto* slider = sliders.add (new ZRSlider (*child));
            defaults[slider->ID] = (float) slider->defaultValue;
            slider->setLookAndFeel (&sliderLook);
        }
        else if (tag == "Combox")
        {
            auto* combo = combos.add (new ZRCombox (*child));
            defaults[combo->ID] = (float) combo->defaultValue;
        }
        else if (tag == "TextEditor")
        {
            auto* field = textEditors.add (new ZRTextEditor (*child));
            defaults[field->ID] = (float) field->defaultValue;
        }
    }
}

AlgorithmModel::~AlgorithmModel()
{
    // The controls go before the looks they use.
    textEditors.clear();
    switches.clear();
    combos.clear();
    sliders.clear();
    knobs.clear();
}

const ZRKnob* AlgorithmModel::findKnob (int p) const             { return findById (knobs, p); }
const ZRSwitch* AlgorithmModel::findSwitch (int p) const         { return findById (switches, p); }
const ZRTextEditor* AlgorithmModel::findTextEditor (int p) const { return findById (textEditors, p); }
const ZRCombox* AlgorithmModel::findCombo (int p) const          { return findById (combos, p); }
const ZRSlider* AlgorithmModel::findSlider (int p) const         { return findById (sliders, p); }

juce::String AlgorithmModel::getParamName (int p) const
{
    if (auto* k = findKnob (p))         return k->name;
    if (auto* s = findSwitch (p))       return s->name;
    if (auto* t = findTextEditor (p))   return t->name;
    if (auto* c = findCombo (p))        return c->name;
    if (auto* s = findSlider (p))       return s->name;
    return {};
}

bool AlgorithmModel::isTempoSynced (int p) const
{
    const auto* knob = findKnob (p);
    // An unbound knob (bind -1) is never synced and no value is read.
    if (knob == nullptr || knob->bind == -1)
        return false;
    const auto moduleId = indexOfModuleName (module);
    if (moduleId < 0)
        return false;
    auto& reader = editBufferReader();
    float value = 0.0f;
    // Synced only when the reader exists, succeeds and yields a value above 0.
    return reader && reader (moduleId, knob->bind, value) && value > 0.0f;
}

juce::StringArray AlgorithmModel::getValueTexts (int p) const
{
    juce::StringArray texts;
    if (auto* knob = findKnob (p))
    {
        if (isTempoSynced (p))
        {
            for (auto* note : noteValueNames)
                texts.add (note);
        }
        else if (knob->name == "Low Cut" || knob->name == "High Cut")
        {
            // Lists min to max by the integer step, showing 19 and 20001 as OFF. For example, min
            // 19, max 59 and step 20 give OFF, 39, 59. Other knobs get no texts.
            const auto min = (int) knob->getMin(), max = (int) knob->getMax(), step = (int) knob->step;
            // A step truncated to 0 would never advance the loop.
            if (step < 1)
                return texts;
            for (int v = min; v <= max; v += step)
                texts.add (v == 19 || v == 20001 ? TRANS ("OFF") : juce::String (v));
        }
        return texts;
    }
    if (findSwitch (p) != nullptr)
        return { TRANS ("OFF"), TRANS ("ON") };
    if (findTextEditor (p) != nullptr)
        return texts;
    if (auto* combo = findCombo (p))
        for (auto& item : combo->items)
            texts.add (item->name);
    return texts;
}

juce::String AlgorithmModel::getUnit (int p) const
{
    if (auto* knob = findKnob (p))
        return isTempoSynced (p) ? juce::String() : knob->suffix;
    if (findSwitch (p) != nullptr || findTextEditor (p) != nullptr || findCombo (p) != nullptr)
        return {};
    if (auto* slider = findSlider (p))
        return slider->suffix;
    return {};
}

float AlgorithmModel::getMin (int p) const
{
    if (auto* knob = findKnob (p))       return isTempoSynced (p) ? 0.0f : (float) knob->getMin();
    if (findSwitch (p) != nullptr)       return 0.0f;
    if (auto* t = findTextEditor (p))    return (float) t->Dmin;
    if (findCombo (p) != nullptr)        return 0.0f;
    if (auto* s = findSlider (p))        return (float) s->getDmin();
    return -1.0f;
}

float AlgorithmModel::getMax (int p) const
{
    if (auto* knob = findKnob (p))       return isTempoSynced (p) ? 10.0f : (float) knob->getMax();
    if (findSwitch (p) != nullptr)       return 1.0f;
    if (auto* t = findTextEditor (p))    return (float) t->Dmax;
    // checkControl rejects combos without items, so this is at least 0.
    if (auto* c = findCombo (p))         return (float) (c->getNumItems() - 1);
    if (auto* s = findSlider (p))        return (float) s->getDmax();
    return -1.0f;
}

float AlgorithmModel::getStep (int p) const
{
    // Only knobs carry a step; other kinds and unknown IDs use 1.
    if (auto* knob = findKnob (p))
        return (float) knob->step;
    return 1.0f;
}

int AlgorithmModel::getParamIndexForKey (int key) const
{
    // All five lists are searched before the first non -1 result is taken. The key is matched
    // against idx, not ID.
    for (auto id : { idForKey (knobs, key), idForKey (switches, key), idForKey (textEditors, key),
                     idForKey (combos, key), idForKey (sliders, key) })
        if (id != -1)
            return id;
    return -1;
}

int AlgorithmModel::getControlSize() const
{
    // At scale 1, eight or more children give 32 and seven or fewer give 37; the result is
    // truncated to int.
    return (int) (uiScale() * (childCount > 7 ? 32.0f : 37.0f));
}

juce::Point<float> AlgorithmModel::getControlPosition (int i) const
{
    const auto s = uiScale();
    const bool dense = childCount > 7;
    const auto gap = s * (dense ? 3.0f : 5.0f);
    const auto top = s * (dense ? 10.0f : 15.0f);
    // x is fixed, and y stacks rows of the truncated size plus the gap, below a top margin. At
    // scale 1 with seven children, size 37, gap 5 and top 15 put control 0 at 57 and control 1 at
    // 99.
    return { s * 20.0f, ((float) getControlSize() + gap) * (float) (i + 1) + top };
}
