/*
 * A picture slider built from XML; the slider runs over Dmin..Dmax in steps of Step. A press or
 * drag sets the value from the pointer's x, with an asynchronous change notification. paint draws
 * a background and a progress strip as wide as getFillWidth. It then draws an 11-wide thumb at the
 * strip's end, using another picture while the pointer is over or pressing.
 */
#include "controls/ZRSlider.h"

#include "controls/ControlPictures.h"
#include "model/ConstVar.h"

#include <cmath>

ZRSlider::ZRSlider (const juce::XmlElement& element)
{
    image = element.getStringAttribute ("Image");
    name = element.getStringAttribute ("Name");
    const auto dmax = element.getDoubleAttribute ("Dmax", 0.0);
    const auto dmin = element.getDoubleAttribute ("Dmin", 0.0);
    auto max = element.getDoubleAttribute ("Max", dmax);
    auto min = element.getDoubleAttribute ("Min", dmin);
    // A non-zero Dmin replaces Min and Max: with Dmin 20 and Dmax 120 they become 0 and 100.
    if (! (dmin == 0.0))
    {
        // A range that does not start at 0 keeps Min..Max counted from 0 over its width.
        min = 0.0;
        max = std::abs (dmax - dmin);
    }
    // Unlike ZRKnob, rangeValue1 and rangeValue2 hold Dmin and Dmax here, and rangeValue3 and
    // rangeValue4 hold Max and Min, matching the getters.
    rangeValue1 = dmin;
    rangeValue2 = dmax;
    rangeValue3 = max;
    rangeValue4 = min;
    step = element.getDoubleAttribute ("Step", 1.0);
    defaultValue = element.getDoubleAttribute ("default", 0.0);
    suffix = element.getStringAttribute ("Suffix");
    if (suffix.isNotEmpty())
        setTextValueSuffix (suffix);

    setRange (dmin, dmax, step);
    // Starts at 5 without notification, constrained by the range just set.
    setValue (5.0, juce::dontSendNotification);
    setScrollWheelEnabled (true);
    idx = element.getIntAttribute ("idx", 0);
    ID = element.getIntAttribute ("ID", 0);
    getProperties().set (PARAM_ID, ID);
}

ZRSlider::~ZRSlider() = default;

void ZRSlider::setFromPosition (int mouseX)
{
    // The travel is the width less the 11-pixel thumb, at least 1; width 111 gives 100, so x 50
    // lands halfway across the range.
    const auto travel = juce::jmax (getWidth() - 11, 1);
    const auto lo = getMinimum(), hi = getMaximum();
    setValue (lo + (double) mouseX / travel * (hi - lo), juce::sendNotificationAsync);
    repaint();
}

void ZRSlider::mouseDown (const juce::MouseEvent& e)
{
    setFromPosition (e.x);
}

void ZRSlider::mouseDrag (const juce::MouseEvent& e)
{
    // The base slider's drag handling runs only when enabled, but the jump to the pointer happens
    // either way.
    if (isEnabled())
        juce::Slider::mouseDrag (e);
    setFromPosition (e.x);
}

void ZRSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (e, wheel);
    repaint();
}

int ZRSlider::getFillWidth() const
{
    const auto lo = getMinimum(), hi = getMaximum();
    if (! (hi > lo))
        return 0;
    // The value is truncated to an integer before scaling: with range 0..10, value 4.7 and width
    // 111, the strip is 40 wide.
    const auto n = (int) getValue();
    return (int) (((double) n - lo) / (hi - lo) * (getWidth() - 11));
}

void ZRSlider::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    drawPictureStretched (g, loadFolderPicture ("Background/", "bg_sliders.png"), 0, 1, w, h - 2);

    const auto f = getFillWidth();
    drawPictureStretched (g, loadFolderPicture ("Background/", "sliders_progress.png"),
                          0, (int) (h * 0.5 - 2.5), f, 5);

    const bool active = isEnabled() && (isMouseOverOrDragging() || isMouseButtonDown());
    const auto thumb = loadFolderPicture ("ButtonImage/", active ? "volume_slider_click.png" : "volume_slider.png");
    // The thumb is at most 19 pixels tall.
    drawPictureStretched (g, thumb, f, (int) (h * 0.6 - 9.5), 11, juce::jmin (h, 19));
}

juce::String ZRSlider::getTextFromValue (double value)
{
    return formatNumber (value, 0);
}
