#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The tips overlay laid over the main view: a picture explaining the screen and "Skip",
    which takes it away without deleting it. */
class DemoVersionTip : public juce::Component,
                       public juce::Button::Listener
{
public:
    DemoVersionTip();
    ~DemoVersionTip() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextButton skipButton;

private:
    juce::Image picture;
};
