#pragma once

#include "model/AlgorithmModel.h"
#include "model/PresetModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AlgorithmModel;

/** What the per-patch panels share: the window that shows them and the algorithm lookups. */
namespace panels
{
/** The kinds of control a parameter of an algorithm can have, in the order they are searched. */
enum class ControlKind { none, knob, switchControl, textField, list, slider };

/** The control of the parameter index: its kind and, for a knob, its value type. */
struct ControlInfo
{
    ControlKind kind = ControlKind::none;
    int knobValueType = 0;
};

/** The first control with the parameter index among the knobs, switches, text fields, lists
    and sliders of the algorithm. */
ControlInfo findControl (const AlgorithmModel& algorithm, int paramIndex);

/** The algorithm of the module's code in its catalogue list; null when the code is not in the
    list or the module is not 0 to 11. */
AlgorithmModel* algorithmForCode (int module, int code);

/** The module's current algorithm in the patch: for CAB the entry with the code, or the first
    CAB entry when none has it; for the others the entry of the code. Null when there is none. */
AlgorithmModel* currentAlgorithm (const PresetModel& patch, int module);

/** The ids of the parameter list of an algorithm: for each key of its name list that has a
    control, the name and the parameter index, in key order. */
struct ParamItem
{
    juce::String name;
    int paramIndex = 0;
};
juce::Array<ParamItem> listParams (const AlgorithmModel& algorithm);

/** Where a panel's picture lies: from (x, y), width wide and heightBasis × picture height /
    picture width high, in whole pixels; empty for a missing picture. */
juce::Rectangle<int> pictureBounds (const juce::Image& picture, int x, int y, int width, int heightBasis);

/** The bounds of a picture drawn at the size it has in its panel's own window: pictureBounds
    of the design values times the interface scale. */
juce::Rectangle<int> windowPictureBounds (const juce::Image& picture, float x, float y, float width,
                                          float heightBasis);

/** Draws the picture whole over the bounds; nothing for a missing picture. */
void drawPanelPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> bounds);
} // namespace panels

/** Keeps the window a panel is shown in, set by whoever opens it. */
class PanelOwnerWindow
{
public:
    virtual ~PanelOwnerWindow() = default;

    /** The window that shows the panel; it may be deleted at any time. */
    void setOwnerWindow (juce::Component* window) { ownerWindow = window; }
    juce::Component* getOwnerWindow() const { return ownerWindow.getComponent(); }

private:
    juce::Component::SafePointer<juce::Component> ownerWindow;
};
