#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace control_tests
{
/** An element parsed from text. */
inline std::unique_ptr<juce::XmlElement> element (const juce::String& text)
{
    return juce::parseXML (text);
}

/** A mouse event on a component; no button held unless pressed is true. */
inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y, bool pressed = true,
                                 juce::Time time = juce::Time::getCurrentTime())
{
    const juce::ModifierKeys mods (pressed ? juce::ModifierKeys::leftButtonModifier : 0);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, time, { x, y }, time, 1, false);
}

/** A mouse event at a component's centre with the given modifier keys and buttons. */
inline juce::MouseEvent makeMouseEvent (juce::Component& c, juce::ModifierKeys mods = {})
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, centre, now, 1, false);
}

/** One wheel notch up (positive) or down (negative). */
inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails d;
    d.deltaX = 0.0f;
    d.deltaY = deltaY;
    d.isReversed = false;
    d.isSmooth = false;
    d.isInertial = false;
    return d;
}

/** A wheel event at a fresh time stamp (the framework ignores repeats of one stamp). */
inline juce::MouseEvent wheelEventAt (juce::Component& c, float x, float y)
{
    static juce::int64 stamp = juce::Time::currentTimeMillis();
    stamp += 100;
    return mouseAt (c, x, y, false, juce::Time (stamp));
}

/** Counts the framework's slider notifications. */
struct SliderCounter : juce::Slider::Listener
{
    int calls = 0;
    void sliderValueChanged (juce::Slider*) override { ++calls; }
};
} // namespace control_tests
