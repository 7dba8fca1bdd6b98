#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A compact numeric field: the value (or its name, or "OFF"), a unit text and two small
    buttons that step the value; it can also be typed in or changed with the mouse wheel. */
class CustomTextEditor : public juce::Component,
                         public juce::Button::Listener,
                         public juce::Label::Listener
{
public:
    CustomTextEditor (float maximum, float minimum);
    ~CustomTextEditor() override;

    /** Called after each change made by the user, with the editor and its stored value. */
    std::function<void (juce::Component*, float)> onValueChanged;

    /** 0: always a number; 1: the minimum shows as "OFF"; 2: the maximum shows as "OFF". */
    int offMode = 0;

    /** Clamps into the range, stores and shows the value; ignored while the text is typed. */
    void setValue (float x);
    void setSuffix (const juce::String& text);
    void setValueNames (const juce::StringArray& names);
    void setStep (float newStep)     { step = newStep; }
    void setMinimum (float newMinimum);
    void setMaximum (float newMaximum);

    float getValue() const           { return value; }
    float getStep() const            { return step; }
    float getMinimum() const         { return minimum; }
    float getMaximum() const         { return maximum; }
    bool isEditing() const           { return editing; }
    juce::Label& getLabel()          { return *label; }
    juce::ImageButton& getPreviousButton() { return *previousButton; }
    juce::ImageButton& getNextButton()     { return *nextButton; }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}

    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

private:
    void showNumber (float v);
    void reportValue();

    bool editing = false;
    std::unique_ptr<juce::ImageButton> previousButton;
    std::unique_ptr<juce::ImageButton> nextButton;
    float maximum;
    float minimum;
    float value = 0.0f;
    float step = 1.0f;
    juce::String suffix;
    juce::StringArray valueNames;
    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomTextEditor)
};
