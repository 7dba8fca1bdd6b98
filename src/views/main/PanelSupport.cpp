/*
 * Helpers for patch panels that map a module and an algorithm code to its entry in the DataManager
 * catalogue, find which control of an algorithm owns a parameter index, list an algorithm's named
 * parameters, and place and draw a panel picture. The lookups are plain searches of the catalogue
 * lists in which the first match wins. Picture bounds keep the image's aspect ratio from a height
 * basis, and the window variant scales the design values by the interface scale first.
 */
#include "views/main/PanelSupport.h"

#include "model/ConstVar.h"
#include "model/DataManager.h"

namespace panels
{
namespace
{
template <typename Control>
const Control* byId (const juce::OwnedArray<Control>& list, int paramIndex)
{
    // Linear search over the list; the first control with a matching ID wins, and null means none
    // has it.
    for (auto* control : list)
        if (control->ID == paramIndex)
            return control;
    return nullptr;
}
} // namespace

ControlInfo findControl (const AlgorithmModel& a, int paramIndex)
{
    // Kinds are tried in enum order, so an index shared by a knob and a switch reports the knob;
    // only a knob carries a value type.
    if (auto* knob = byId (a.knobs, paramIndex))
        return { ControlKind::knob, knob->valueType };
    if (byId (a.switches, paramIndex) != nullptr)
        return { ControlKind::switchControl, 0 };
    if (byId (a.textEditors, paramIndex) != nullptr)
        return { ControlKind::textField, 0 };
    if (byId (a.combos, paramIndex) != nullptr)
        return { ControlKind::list, 0 };
    if (byId (a.sliders, paramIndex) != nullptr)
        return { ControlKind::slider, 0 };
    return {};
}

AlgorithmModel* algorithmForCode (int module, int code)
{
    const auto name = moduleNameForId (module);
    if (name.isEmpty())
        return nullptr;
    auto* data = DataManager::getInstance();
    const int index = data->indexOfCode (name, code);
    const auto& list = data->getAlgorithms (name);
    // A negative index from indexOfCode, or one past the end of the list, gives null.
    return juce::isPositiveAndBelow (index, list.size()) ? list.getUnchecked (index) : nullptr;
}

AlgorithmModel* currentAlgorithm (const PresetModel& patch, int module)
{
    // Modules outside 0 to 11 give null before any lookup.
    if (! juce::isPositiveAndBelow (module, 12))
        return nullptr;
    const int code = (int) patch.modules[module].algorithmCode;
    // Module 6 falls back to the first CAB entry when its code is not listed, so it gives null
    // only when the CAB list is empty.
    if (module == 6)
    {
        const auto& cabs = DataManager::getInstance()->getAlgorithms ("CAB");
        for (auto* cab : cabs)
            if (cab->code == code)
                return cab;
        return cabs.isEmpty() ? nullptr : cabs.getFirst();
    }
    return algorithmForCode (module, code);
}

juce::Array<ParamItem> listParams (const AlgorithmModel& algorithm)
{
    juce::Array<ParamItem> items;
    for (int key = 0; key < algorithm.paramNames.size(); ++key)
    {
        const int paramIndex = algorithm.getParamIndexForKey (key);
        // Keys with a negative parameter index have no control and are left out, so an item's
        // position need not equal its key.
        if (paramIndex >= 0)
            items.add ({ algorithm.paramNames[key], paramIndex });
    }
    return items;
}
juce::Rectangle<int> pictureBounds (const juce::Image& picture, int x, int y, int width, int heightBasis)
{
    if (! picture.isValid())
        return {};
    // Integer math multiplies before dividing: a basis of 200 with a 300 × 150 picture gives a
    // height of 100.
    return { x, y, width, heightBasis * picture.getHeight() / picture.getWidth() };
}

juce::Rectangle<int> windowPictureBounds (const juce::Image& picture, float x, float y, float width,
                                          float heightBasis)
{
    const float s = ConstVar::getInstance()->getUiScale();
    // Each value is scaled and then truncated: 10 at scale 1.5 gives 15, and 7 gives 10.
    const auto px = [s] (float v) { return (int) (v * s); };
    return pictureBounds (picture, px (x), px (y), px (width), px (heightBasis));
}

void drawPanelPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> bounds)
{
    if (picture.isValid())
        g.drawImage (picture, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                     0, 0, picture.getWidth(), picture.getHeight());
}
} // namespace panels
