#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
/** A mouse event on a component at its centre, with the given modifier keys and buttons. */
inline juce::MouseEvent makeMouseEvent (juce::Component& component, juce::ModifierKeys mods = {})
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, centre, now, 1, false);
}

/** A wheel notch up (positive) or down (negative). */
inline juce::MouseWheelDetails wheelNotch (float deltaY)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}
} // namespace testing_support
