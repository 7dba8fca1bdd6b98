#pragma once

#include "controls/ButtonLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Page 5 of the settings window: a background picture, the about picture in a scrolling area
    and the "Know More" button that opens our web site. */
class AboutSettings : public juce::Component,
                      public juce::Button::Listener
{
public:
    AboutSettings();
    ~AboutSettings() override;

    void buttonClicked (juce::Button*) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton& getKnowMoreButton() { return knowMore; }
    juce::Viewport& getScrollArea() { return scrollArea; }
    juce::ImageComponent* getContent() { return content; }

private:
    NormalButtonLook look;
    juce::TextButton knowMore;
    juce::Viewport scrollArea;
    juce::ImageComponent* content = nullptr;   // owned by the viewport

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutSettings)
};
