#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives an image button one picture for its normal, mouse-over and pressed states with the
    given opacities and no overlay colour; the button takes the picture's size at once and
    later draws it scaled to its bounds, keeping its proportions. */
inline void setButtonPicture (juce::ImageButton& button, const juce::Image& picture,
                              float normalOpacity, float overOpacity, float downOpacity)
{
    button.setImages (true, true, true,
                      picture, normalOpacity, juce::Colours::transparentBlack,
                      picture, overOpacity, juce::Colours::transparentBlack,
                      picture, downOpacity, juce::Colours::transparentBlack, 0.0f);
}

/** A design value times the interface scale, cut to whole pixels. */
inline int scaledPixels (float designValue, float scale)
{
    return (int) (designValue * scale);
}
