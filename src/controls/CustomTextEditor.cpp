/*
 * Implements the compact numeric field. setValue is the one path that clamps a value into the
 * range, stores it and writes the label's text. Button clicks, wheel moves and finished typing
 * each work out a candidate value, pass it through setValue and then call reportValue to notify
 * onValueChanged. The editing flag is set while the label's text editor is open, and it makes
 * setValue ignore outside updates so they cannot overwrite what the user is typing. Once value
 * names are set, the label shows the name indexed by the value instead of the number and cannot be
 * typed in.
 */
#include "controls/CustomTextEditor.h"

#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

// Builds a step button whose normal and over images are the same picture and whose down image is
// the clicked picture. The name set here is what buttonClicked compares against to tell the two
// buttons apart.
std::unique_ptr<juce::ImageButton> makeStepButton (const char* name, const char* picture)
{
    auto button = std::make_unique<juce::ImageButton> (juce::String());
    button->setName (name);
    const auto normal = loadButtonImageNormal (picture);
    button->setImages (false, true, true,
                       normal, 1.0f, juce::Colours::transparentBlack,
                       normal, 1.0f, juce::Colours::transparentBlack,
                       loadButtonImageClicked (picture), 1.0f, juce::Colours::transparentBlack);
    return button;
}
} // namespace

CustomTextEditor::CustomTextEditor (float maximumValue, float minimumValue)
    : maximum (maximumValue), minimum (minimumValue)
{
    previousButton = makeStepButton ("previous", "up");
    addAndMakeVisible (*previousButton);
    previousButton->addListener (this);

    nextButton = makeStepButton ("next", "down");
    addAndMakeVisible (*nextButton);
    nextButton->addListener (this);

    label = std::make_unique<juce::Label> (juce::String(), juce::String());
    label->setEditable (true, false, false);
    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00ffffff));
    label->setJustificationType (juce::Justification::centredRight);
    label->setFont (makeScaledFont (10));
    addAndMakeVisible (*label);
    label->addListener (this);
}

CustomTextEditor::~CustomTextEditor()
{
    label->removeListener (this);
    previousButton->removeListener (this);
    nextButton->removeListener (this);
}

void CustomTextEditor::setValue (float x)
{
    if (editing)
        return;

    // A value strictly inside the range is shown as is. On or past either end it is pinned to that
    // end, and the end that offMode names shows "OFF" instead. E.g. with minimum 0, maximum 10 and
    // offMode 1, setValue(-3) stores 0 and shows OFF, while setValue(12) stores 10 and shows 10.
    if (minimum < x && x < maximum)
    {
        value = x;
        showNumber (x);
    }
    else if (x <= minimum)
    {
        value = minimum;
        if (offMode == 1)
            label->setText (TRANS ("OFF"), juce::dontSendNotification);
        else
            showNumber (minimum);
    }
    else
    {
        value = maximum;
        if (offMode == 2)
            label->setText (TRANS ("OFF"), juce::dontSendNotification);
        else
            showNumber (maximum);
    }
}

void CustomTextEditor::showNumber (float v)
{
    // With value names the float is truncated to an index, so 2.7 shows valueNames[2]; otherwise
    // it is turned into text through double.
    if (! valueNames.isEmpty())
        label->setText (valueNames[(int) v], juce::dontSendNotification);   // empty outside the list
    else
        label->setText (juce::String ((double) v), juce::dontSendNotification);
}

void CustomTextEditor::setSuffix (const juce::String& text)
{
    suffix = text;
    // Re-runs the layout, because the label's width and justification depend on whether a suffix
    // is present.
    resized();
}

void CustomTextEditor::setValueNames (const juce::StringArray& names)
{
    // An empty list returns the field to numeric mode, bringing back typing and both step buttons.
    if (names.isEmpty())
    {
        valueNames.clear();
        label->setEditable (true, false, false);
        previousButton->setVisible (true);
        nextButton->setVisible (true);
        return;
    }

    valueNames = names;
    label->setEditable (false, false, false);
    // A single name hides both buttons and shows that name at once, since there is nothing to step
    // to. Any named list makes the label read-only.
    const bool single = names.size() == 1;
    previousButton->setVisible (! single);
    nextButton->setVisible (! single);
    if (single)
        label->setText (names[0], juce::dontSendNotification);
}

void CustomTextEditor::setMinimum (float newMinimum)
{
    minimum = newMinimum;
    // Re-applying the stored value clamps it into the new range. While the user is typing,
    // setValue returns early and the stored value stays as it was.
    setValue (value);
}

void CustomTextEditor::setMaximum (float newMaximum)
{
    maximum = newMaximum;
    setValue (value);
}

void CustomTextEditor::reportValue()
{
    if (onValueChanged)
        onValueChanged (this, value);
}

void CustomTextEditor::buttonClicked (juce::Button* button)
{
    float newValue;
    // previous (the up picture) raises the value by step and next lowers it, capped at the range
    // ends. The value is reported even when the cap leaves it unchanged.
    if (button->getName() == "previous")
        newValue = juce::jmin (maximum, value + step);
    else if (button->getName() == "next")
        newValue = juce::jmax (minimum, value - step);
    else
        return;

    setValue (newValue);
    reportValue();
}

void CustomTextEditor::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A wheel move with zero vertical delta keeps the value but still reports it. E.g. with value
    // 9.5, step 1 and maximum 10, wheel up gives 10.5, which is clamped to 10.
    float newValue = value;
    if (wheel.deltaY > 0.0f)
        newValue = value + step;
    else if (wheel.deltaY < 0.0f)
        newValue = value - step;

    if (newValue < minimum)
        newValue = minimum;
    else if (newValue > maximum)
        newValue = maximum;

    value = newValue;
    setValue (newValue);
    reportValue();
}

void CustomTextEditor::editorShown (juce::Label*, juce::TextEditor&)
{
    editing = true;
}

void CustomTextEditor::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    // The label takes the editor's text only after this call, so the typed text is read
    // from the editor (Escape has already put the old text back there), and the editor is
    // then given the shown text so that the label keeps the clamped value, not the typing.
    const auto typed = (float) editor.getText().getDoubleValue();
    // editing is cleared before setValue, since otherwise the call would return without doing
    // anything.
    editing = false;
    setValue (typed);
    editor.setText (label->getText(), false);
    reportValue();
}

void CustomTextEditor::paint (juce::Graphics& g)
{
    const float s = uiScale();
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    g.setColour (juce::Colour (0xff444547));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.0f);

    g.setColour (juce::Colour (0xffdae4f6));
    g.setFont (juce::Font (13.0f * s));
    // The suffix box is 8*s wide per character plus one extra, and it ends 13*s from the right
    // edge. E.g. at scale 1 a 2-character suffix gets a 24-pixel box spanning w-37 to w-13.
    const float u = (float) (suffix.length() + 1) * 8.0f * s;
    g.drawText (suffix, juce::Rectangle<int> ((int) (w - 13.0f * s - u), (int) (3.0f * s), (int) u, (int) (h - 4.0f * s)),
                juce::Justification::centredRight, true);
}

void CustomTextEditor::resized()
{
    const float s = uiScale();
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    // Font and justification are written only when they differ from the label's current ones.
    const juce::Font font (13.0f * s);
    if (label->getFont() != font)
        label->setFont (font);

    const auto justification = suffix.isNotEmpty() ? juce::Justification::centredRight
                                                   : juce::Justification::centred;
    // With a suffix, the label stops 35*s from the right edge so that its right-justified number
    // sits left of the suffix. Without one, the text is centred and the label stops 8*s short of
    // the edge.
    const float right = suffix.isNotEmpty() ? w - 35.0f * s : w - 8.0f * s;
    if (label->getJustificationType() != justification)
        label->setJustificationType (justification);

    label->setBounds ((int) s, (int) (3.0f * s), (int) (right - s), (int) (h - 4.0f * s));
    // Both buttons sit in an 8*s-wide column starting at w-10*s. previous spans from h/2-7*s to
    // h/2 and next from h/2+2*s to h/2+9*s, leaving 2*s between them.
    previousButton->setBounds ((int) (w - 10.0f * s), (int) (h * 0.5f - 7.0f * s), (int) (8.0f * s), (int) (7.0f * s));
    nextButton->setBounds ((int) (w - 10.0f * s), (int) (h * 0.5f + 2.0f * s), (int) (8.0f * s), (int) (7.0f * s));
}
