/*
 * Builds and keeps the parameter panel for one algorithm. setAlgorithm copies a catalogue entry's
 * element, places its knobs, switches, combos and sliders (inside a scrolling viewport past seven
 * children) and attaches this view as their listener. When the preset manager reports a change,
 * paramValueChanged finds the selected module's algorithm, rebuilds only when the code or module
 * differs or the panel was resized, and updateParamValues writes the stored patch values into the
 * controls without notification. User edits come back through the slider and button callbacks, are
 * snapped into range and sent as one ParamValueRecord each. A "Power" switch also moves its bound
 * knob between a 0..10 note scale and the knob's own number range.
 */
#include "views/chain/NormalView.h"

#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/PresetManager.h"
#include "model/PresetModel.h"

#include <cmath>

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

bool isPowerSwitch (const ZRSwitch& control)
{
    return control.subType.equalsIgnoreCase ("Power");
}

bool isParamIndex (int id)
{
    return id >= 0 && id < AlgorithmModel::numParams;
}

/** The stored value of a parameter: the fallback when the patch holds none for it, and
    whenNotFinite when it holds no finite number (a NaN never settles in a slider). */
float storedValue (const float* values, int id, double fallback, double whenNotFinite)
{
    // A null value array or an index outside 0..numParams-1 both mean the patch has no record, so
    // the fallback is used.
    if (values == nullptr || ! isParamIndex (id))
        return (float) fallback;
    return std::isfinite (values[id]) ? values[id] : (float) whenNotFinite;
}

float storedValue (const float* values, int id, double fallback)
{
    return storedValue (values, id, fallback, fallback);
}

bool holdsNoNumber (const float* values, int id)
{
    // True only for an index the patch really holds whose value is NaN or infinite; a missing
    // record counts as false.
    return values != nullptr && isParamIndex (id) && ! std::isfinite (values[id]);
}

/** The note value a "Power" knob takes when its switch turns on: "1/4". */
constexpr float noteDefault = 4.0f;

void setNoteMode (ZRKnob& knob)
{
    // valueType 1 with a 0..10 range in steps of 1 is the note mode used while the Power switch is
    // on; noteDefault 4 lies inside it.
    knob.valueType = 1;
    knob.setRange (0.0, 10.0, 1.0);
}

void setNumberMode (ZRKnob& knob)
{
    knob.valueType = 0;
    // Restores the knob's own min, max and step as the slider range, undoing the 0..10 note range.
    knob.setRange (knob.getMin(), knob.getMax(), knob.step);
}
} // namespace

NormalView::NormalView (const AlgorithmModel* entry)
{
    // The element is copied, so the panel owns its own controls; an entry without an element
    // leaves algorithm null and the panel empty.
    if (entry != nullptr && entry->getElement() != nullptr)
        algorithm = std::make_unique<AlgorithmModel> (*entry->getElement());

    if (algorithm != nullptr)
    {
        // The controls get no bounds here; resized sets forceRebuild, so the next setAlgorithm for
        // the same entry rebuilds and places them.
        for (auto* knob : algorithm->knobs)
        {
            knob->addListener (this);
            knob->addSliderListener (this);
            addAndMakeVisible (knob);
        }
        for (auto* control : algorithm->switches)
        {
            control->addListener (this);
            addAndMakeVisible (control);
        }
        for (auto* combo : algorithm->combos)
        {
            combo->addListener (this);
            combo->addSliderListener (this);
            addAndMakeVisible (combo);
        }
        for (auto* slider : algorithm->sliders)
        {
            slider->addListener (this);
            addAndMakeVisible (slider);
        }
    }
    // Registration for patch updates; paramValueChanged is where the preset manager reaches this
    // panel.
    PresetManager::getInstance()->addUpdateUIListener (this);
}

NormalView::~NormalView()
{
    // The controls go first; the viewport is then told to forget content, which it does not own
    // (setViewedComponent with false), before content and viewport are deleted.
    algorithm.reset();
    PresetManager::getInstance()->removeUpdateUIListener (this);
    if (viewport != nullptr)
        viewport->setViewedComponent (nullptr, false);
    content.reset();
    viewport.reset();
}

juce::Component& NormalView::controlParent()
{
    if (usesViewport && content != nullptr)
        return *content;
    return *this;
}

void NormalView::removeControls()
{
    if (algorithm != nullptr)
    {
        // Detaches this view from every control before algorithm.reset deletes them.
        for (auto* knob : algorithm->knobs)
            knob->removeListener (this);
        for (auto* combo : algorithm->combos)
            combo->removeListener (this);
        for (auto* slider : algorithm->sliders)
            slider->removeListener (this);
        for (auto* control : algorithm->switches)
            control->removeListener (this);
    }
    // Counts down so each remaining index stays valid while children, the viewport included, are
    // removed.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);
    algorithm.reset();
    if (viewport != nullptr)
        viewport->setViewedComponent (nullptr, false);
    viewport.reset();
    content.reset();
    // With algorithm null, updateParamValues and sendParamValue return early until the next
    // setAlgorithm.
    usesViewport = false;
}

void NormalView::setAlgorithm (const AlgorithmModel* entry)
{
    if (entry == nullptr || entry->getElement() == nullptr)
    {
        removeControls();
        return;
    }
    // The same code and module skip the rebuild so the controls keep their values; forceRebuild,
    // set by resized, forces one rebuild to place them for the new size.
    if (! forceRebuild && algorithm != nullptr && entry->code == algorithm->code
        && entry->module.equalsIgnoreCase (algorithm->module))
        return;

    forceRebuild = false;
    removeControls();
    algorithm = std::make_unique<AlgorithmModel> (*entry->getElement());

    // Every control gets the same width, 600 times the UI scale (900 at scale 1.5), and the height
    // the algorithm gives.
    const auto s = uiScale();
    const int width = (int) (600.0f * s);
    const int height = algorithm->getControlSize();
    // Past seven children the controls live in content inside a viewport with only a vertical
    // scroll bar; otherwise they are direct children of the panel.
    usesViewport = algorithm->childCount > 7;

    if (usesViewport)
    {
        content = std::make_unique<juce::Component>();
        viewport = std::make_unique<juce::Viewport>();
        viewport->setScrollBarsShown (true, false);
        viewport->setViewedComponent (content.get(), false);
        addAndMakeVisible (*viewport);
    }

    auto& parent = controlParent();
    const auto& module = algorithm->module;
    // A control's place comes from its slot idx through getControlPosition, truncated to whole
    // pixels.
    auto place = [&] (juce::Component& control, int slot)
    {
        const auto p = algorithm->getControlPosition (slot);
        control.setBounds ((int) p.x, (int) p.y, width, height);
        parent.addAndMakeVisible (control);
    };

    for (auto* knob : algorithm->knobs)
    {
        knob->addListener (this);
        knob->setModuleName (module);
        place (*knob, knob->idx);
        knob->addSliderListener (this);
    }
    for (auto* control : algorithm->switches)
    {
        control->addListener (this);
        // Switches carry the module name as a component property; knobs get it through
        // setModuleName.
        control->getProperties().set (::moduleName, module);
        place (*control, control->idx);
    }
    for (auto* combo : algorithm->combos)
    {
        place (*combo, combo->idx);
        combo->addListener (this);
        combo->addSliderListener (this);
    }
    for (auto* slider : algorithm->sliders)
    {
        place (*slider, slider->idx);
        slider->addListener (this);
    }
    layoutControls();
}

void NormalView::layoutControls()
{
    // Without a viewport the controls keep the bounds place gave them.
    if (! usesViewport || viewport == nullptr || content == nullptr)
        return;
    viewport->setBounds (0, 0, getWidth(), getHeight());
    int bottom = 0;
    // Content height is the lowest child bottom plus 10 pixels, e.g. children ending at 470 give
    // 480, so the last control can be scrolled fully into view.
    for (auto* child : content->getChildren())
        bottom = juce::jmax (bottom, child->getBottom());
    content->setBounds (content->getX(), content->getY(), getWidth(), juce::jmax (0, bottom + 10));
}

ZRKnob* NormalView::findBoundKnob (int switchParam) const
{
    // Linear search; when several knobs bind to one switch, only the first is returned.
    if (algorithm != nullptr)
        for (auto* knob : algorithm->knobs)
            if (knob->bind == switchParam)
                return knob;
    return nullptr;
}

void NormalView::updateParamValues (PresetModel* patch)
{
    if (patch == nullptr)
        return;
    // The patch is remembered even when no algorithm is shown.
    preset = patch;
    if (algorithm == nullptr)
        return;

    // A module outside the twelve has no record: its controls show their defaults.
    const int moduleId = indexOfModuleName (algorithm->module);
    const float* v = moduleId >= 0 ? patch->modules[moduleId].values : nullptr;

    // Stored values pass through displayToValue, and a knob is only set and repainted when its
    // value really differs.
    for (auto* knob : algorithm->knobs)
    {
        const auto t = knob->displayToValue (storedValue (v, getParamId (knob), knob->defaultValue));
        if (knob->getValue() != (double) t)
        {
            knob->setValue (t, juce::dontSendNotification);
            knob->repaint();
        }
    }

    for (auto* control : algorithm->switches)
    {
        const int id = getParamId (control);
        // A non-finite switch value reads as 0, so the switch shows off.
        const auto value = storedValue (v, id, control->defaultValue, 0.0);
        control->setToggleState (value != 0.0f, juce::dontSendNotification);
        if (! isPowerSwitch (*control))
            continue;
        auto* knob = findBoundKnob (id);
        if (knob == nullptr)
            continue;

        // A switch value that is no number shows off without flipping a set-up knob, so
        // nothing is sent for it.
        const bool on = holdsNoNumber (v, id) ? knob->bindInitialised && knob->valueType == 1 : value >= 1.0f;
        // The knob's fallback for a non-finite stored value is noteDefault while on, else its own
        // default.
        const auto f = storedValue (v, getParamId (knob), knob->defaultValue, on ? noteDefault : knob->defaultValue);
        // The first pass picks the mode matching the switch and sets the stored value silently.
        if (! knob->bindInitialised)
        {
            knob->bindInitialised = true;
            if (on)
                setNoteMode (*knob);
            else
                setNumberMode (*knob);
            knob->setValue (knob->displayToValue (f), juce::dontSendNotification);
        }
        else if (on)
        {
            if (knob->valueType == 1)
            {
                knob->setValue (knob->displayToValue (f), juce::dontSendNotification);
            }
            else
            {
                // The switch turned on while the knob is in number mode: note mode with value 4,
                // and sendNotificationAsync makes sliderValueChanged send it to the unit.
                setNoteMode (*knob);
                knob->setValue (knob->displayToValue (4.0f), juce::sendNotificationAsync);
            }
        }
        else if (knob->valueType == 1)
        {
            // The switch turned off while the knob is in note mode: its number range and default
            // return, sent the same asynchronous way.
            setNumberMode (*knob);
            knob->setValue (knob->displayToValue ((float) knob->defaultValue), juce::sendNotificationAsync);
        }
        else
        {
            // Already in number mode: the range is refreshed from the knob's own limits and the
            // stored value shown silently.
            knob->setRange (knob->getMin(), knob->getMax(), knob->step);
            knob->setValue (knob->displayToValue (f), juce::dontSendNotification);
        }
        knob->repaint();
    }

    for (auto* combo : algorithm->combos)
    {
        auto w = (double) storedValue (v, getParamId (combo), combo->defaultValue);
        if (combo->getValue() != w)
        {
            // A stored value within 0.0003 of 65525 is shown as the combo's default instead.
            if (std::abs (w - 65525.0) < 0.0003)
                w = combo->defaultValue;
            combo->setValue (w, juce::dontSendNotification);
        }
    }

    for (auto* slider : algorithm->sliders)
    {
        const auto interval = slider->getInterval();
        // The tolerance is 1% of the interval (0.001 for an interval of 0.1), or 1e-7 without one,
        // so float rounding of the stored value does not reset the slider; a real difference is
        // snapped into range.
        const auto tolerance = interval > 0.0 ? interval * 0.01 : 1e-7;
        const auto stored = (double) storedValue (v, getParamId (slider), slider->defaultValue);
        if (std::abs (slider->getValue() - stored) > tolerance)
            slider->setValue (snapToRange (*slider, stored), juce::dontSendNotification);
    }

    listenToControls();
}

void NormalView::listenToControls()
{
    // Needs a non-null algorithm; its only caller, updateParamValues, returns earlier when there
    // is none.
    for (auto* knob : algorithm->knobs)
    {
        knob->addListener (this);
        knob->addSliderListener (this);
    }
    for (auto* combo : algorithm->combos)
    {
        combo->addListener (this);
        combo->addSliderListener (this);
    }
    for (auto* control : algorithm->switches)
        control->addListener (this);
    for (auto* slider : algorithm->sliders)
        slider->addListener (this);
}

double NormalView::snapToRange (const juce::Slider& slider, double x)
{
    const auto m = slider.getMinimum(), top = slider.getMaximum(), d = slider.getInterval();
    // Rounds to the nearest step counted from the minimum, then clamps: min 0, interval 0.5, max
    // 10 turns 3.3 into 3.5 and 12 into 10.
    if (d > 0.0)
        x = std::round ((x - m) / d) * d + m;
    return x < m ? m : juce::jmin (x, top);
}

float NormalView::toParamValue (ZRBaseSlider* control, double x) const
{
    // Knobs round to their own step and send the displayed value through valueToDisplay; other
    // controls send the raw slider value.
    if (auto* knob = dynamic_cast<ZRKnob*> (control))
    {
        auto f = (float) x;
        if (knob->step > 0.0)
            f = (float) (std::round ((double) f / knob->step) * knob->step);
        return knob->valueToDisplay (f);
    }
    return (float) x;
}

void NormalView::sendParamValue (int paramIndex, float value)
{
    if (algorithm == nullptr || ! isParamIndex (paramIndex))
        return;
    // A module outside the twelve would be sent as FX1.
    if (indexOfModuleName (algorithm->module) < 0)
        return;
    // One record per change, passed to the silent setter, unlike buttonClicked, which uses
    // setParamValue.
    ParamValueRecord record;
    record.module = (uint8_t) moduleIdForName (algorithm->module);
    record.paramIndex = (uint8_t) paramIndex;
    record.algorithmCode = (uint32_t) algorithm->code;
    record.value = value;
    PresetManager::getInstance()->setParamValueSilently (&record, 1);
}

void NormalView::sendControlChange (ZRBaseSlider* control)
{
    if (control == nullptr)
        return;
    const int id = getParamId (control);
    // The value is snapped first and written back silently if it moved, so the control shows
    // exactly what is sent.
    const auto x = snapToRange (*control, control->getValue());
    if (std::abs (x - control->getValue()) > 1e-12)
        control->setValue (x, juce::dontSendNotification);
    sendParamValue (id, toParamValue (control, x));
}

void NormalView::sliderValueChanged (juce::Slider* slider)
{
    sendControlChange (dynamic_cast<ZRBaseSlider*> (slider));
}

void NormalView::sliderBarValueChanged (ZRBaseSlider* control)
{
    sendControlChange (control);
}

void NormalView::buttonClicked (juce::Button* button)
{
    // Only switches are handled; other buttons, a missing algorithm or a module outside the twelve
    // are ignored.
    auto* control = dynamic_cast<ZRSwitch*> (button);
    if (control == nullptr || algorithm == nullptr || indexOfModuleName (algorithm->module) < 0)
        return;
    const int id = getParamId (control);
    if (! isParamIndex (id))
        return;

    const bool on = control->getToggleState();
    ParamValueRecord record;
    record.module = (uint8_t) moduleIdForName (algorithm->module);
    record.paramIndex = (uint8_t) id;
    record.algorithmCode = (uint32_t) algorithm->code;
    record.value = on ? 1.0f : 0.0f;
    PresetManager::getInstance()->setParamValue (&record, 1);

    if (! isPowerSwitch (*control))
        return;
    auto* knob = findBoundKnob (id);
    if (knob == nullptr)
        return;
    // The bound knob is set without notification, so its new value is sent here directly: 4 in
    // note mode when on, its default in number mode when off.
    if (on)
    {
        setNoteMode (*knob);
        knob->setValue (knob->displayToValue (4.0f), juce::dontSendNotification);
        sendParamValue (getParamId (knob), 4.0f);
    }
    else
    {
        setNumberMode (*knob);
        knob->setValue (knob->displayToValue ((float) knob->defaultValue), juce::dontSendNotification);
        sendParamValue (getParamId (knob), (float) knob->defaultValue);
    }
    knob->repaint();
}

void NormalView::paramValueChanged (PresetModel* patch, int, int)
{
    if (patch == nullptr)
        return;
    // Only the patch's selected module is shown; an id outside 0..MODULE_COUNT-1 leaves the panel
    // unchanged.
    const int m = patch->selectedModule;
    if (m < 0 || m >= MODULE_COUNT)
        return;
    const auto name = moduleNameForId (m);
    const auto& entries = DataManager::getInstance()->getAlgorithms (name);
    const int index = DataManager::getInstance()->indexOfCode (name, (int) patch->modules[m].algorithmCode);
    // A code the catalogue lacks has no entry: the panel empties rather than edit it as another.
    setAlgorithm (index >= 0 && index < entries.size() ? entries.getUnchecked (index) : nullptr);
    updateParamValues (patch);
}

void NormalView::resized()
{
    // The next setAlgorithm then rebuilds even for the same algorithm, placing controls for the
    // current size and scale.
    forceRebuild = true;
    layoutControls();
}
