/*
 * Base behaviour shared by the catalogue controls. A value snap rejects attempts that are not
 * finite numbers. A listener list holds no duplicates and is walked from its end. A helper reads a
 * component's parameter id back from its properties.
 */
#include "controls/ZRBaseSlider.h"

#include "model/ConstVar.h"

#include <cmath>
#include <cstdlib>

ZRBaseSlider::ZRBaseSlider() = default;
ZRBaseSlider::~ZRBaseSlider() = default;

float ZRBaseSlider::displayToValue (float x)
{
    // Identity mapping; a subclass whose shown numbers differ from its slider travel overrides it.
    return x;
}

double ZRBaseSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    // A NaN never settles in a slider: its value would re-post itself for ever.
    if (! std::isfinite (attemptedValue))
        return getValue();
    return juce::Slider::snapValue (attemptedValue, dragMode);
}

void ZRBaseSlider::addSliderListener (ZRSliderListener* listener)
{
    if (listener != nullptr)
        sliderListeners.addIfNotAlreadyThere (listener);
}

void ZRBaseSlider::callSliderListeners()
{
    // The walk runs from the end and re-clamps i whenever a called listener has shrunk the list,
    // so i never passes the last entry; null entries are skipped.
    int i = sliderListeners.size();
    while (i > 0)
    {
        --i;
        if (i >= sliderListeners.size())
        {
            i = sliderListeners.size() - 1;
            if (i < 0)
                break;
        }
        if (auto* listener = sliderListeners.getUnchecked (i))
            listener->sliderBarValueChanged (this);
    }
}

int getParamId (const juce::Component* component)
{
    if (component == nullptr)
        return 0;
    const auto* value = component->getProperties().getVarPointer (PARAM_ID);
    if (value == nullptr)
        return 0;
    // atoi yields 0 for text that does not start with a number, so a non-numeric property also
    // reads as 0.
    return std::atoi (value->toString().toRawUTF8());
}
