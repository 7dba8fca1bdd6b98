#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The screen while no unit is connected: one picture over the whole screen. Its width sets
    the interface scale. */
class DisconnectedView : public juce::Component
{
public:
    DisconnectedView();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Image background;
};

/** The screen while a unit is connected and its patches are read, or while it runs its
    update software: a picture, the firmware update button and a hint line. */
class ConnectedView : public juce::Component,
                      public juce::Button::Listener
{
public:
    ConnectedView();
    ~ConnectedView() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::ImageButton updateButton { "update" };
    juce::Label hintLabel;
    /** Runs when the user has confirmed both warnings of the update button. */
    std::function<void()> onUpdate;

private:
    juce::Image background;
};
