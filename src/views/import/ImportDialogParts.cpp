/*
 * Builds, wires, lays out and checks the widgets shared by the import dialogs, placing them into a
 * dialog component that the caller owns. build must run first: it sets texts, colours and
 * look-and-feels, adds the widgets to the dialog and attaches the caller's button and name
 * listeners. release detaches those same listeners and clears the looks, and it must run before
 * the listeners or looks go away. layout and paintTitle work in unscaled units multiplied by the
 * shared UI scale. checkPathAndName guards the load step with an alert on failure, and
 * showImportTimeout reports a timeout asynchronously.
 */
#include "views/import/ImportDialogParts.h"

#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "views/import/NameRule.h"

#include <array>

namespace
{
// One list of the four buttons keeps listener attachment in build and removal in release over the
// same set.
std::array<juce::Button*, 4> buttonsOf (ImportDialogParts& parts)
{
    return { &parts.slotButton, &parts.cancelButton, &parts.loadButton, &parts.closeButton };
}
} // namespace

void ImportDialogParts::build (juce::Component& dialog, juce::LookAndFeel& plainLook, juce::LookAndFeel& slotLook,
                               const char* codeCaptionText, const char* nameCaptionText, const juce::String& filePath,
                               juce::Button::Listener& buttons, juce::Label::Listener& nameListener)
{
    loadButton.setButtonText (juce::translate ("Load"));
    loadButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffebbc19));
    loadButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffebbc19));
    loadButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff444547));
    cancelButton.setButtonText (juce::translate ("Cancel"));
    cancelButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff313131));
    cancelButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff2f2f2));
    cancelButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff2f2f2));
    // The slot button gets its own look below. The close button's look is not set here, though
    // release resets all four.
    for (auto* b : { &loadButton, &cancelButton })
        b->setLookAndFeel (&plainLook);

    // Each pair binds a caption label to the untranslated text passed in, which is translated
    // here.
    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &codeCaption, codeCaptionText }, { &nameCaption, nameCaptionText } })
    {
        label->setText (juce::translate (text), juce::dontSendNotification);
        label->setFont (makeScaledFont (14));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff999999));
        dialog.addAndMakeVisible (label);
    }

    slotButton.setLookAndFeel (&slotLook);

    // The field starts from the file name without its extension, passed through the typing rule.
    // For example, "/cabs/My Cab.wav" gives the rule's result for "My Cab".
    nameField.setText (irname::applyWhileTyping (juce::File (filePath).getFileNameWithoutExtension()), juce::dontSendNotification);
    nameField.setJustificationType (juce::Justification::centredLeft);
    nameField.setEditable (true, false, false);
    nameField.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    nameField.setColour (juce::Label::backgroundColourId, juce::Colour (0xff1a191d));
    nameField.setColour (juce::Label::outlineColourId, juce::Colour (0xff808080));
    nameField.setFont (makeScaledFont (14));
    // Only the name field reports text changes; the caption and hint labels stay static.
    nameField.addListener (&nameListener);
    dialog.addAndMakeVisible (nameField);

    irname::setCloseButtonImages (closeButton);

    hintLabel.setFont (makeScaledFont (10));
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xff595f69));
    hintLabel.setText (juce::translate ("Please enter a maximum of 16 English letters, 0-9 digits or symbols"), juce::dontSendNotification);
    dialog.addAndMakeVisible (hintLabel);

    for (auto* b : buttonsOf (*this))
    {
        b->addListener (&buttons);
        dialog.addAndMakeVisible (b);
    }
}

// Must be given the same listener objects as build, because removal only matches those.
void ImportDialogParts::release (juce::Button::Listener& buttons, juce::Label::Listener& nameListener)
{
    for (auto* b : buttonsOf (*this))
    {
        b->removeListener (&buttons);
        b->setLookAndFeel (nullptr);
    }
    nameField.removeListener (&nameListener);
}

void ImportDialogParts::layout (int w)
{
    const float s = ConstVar::getInstance()->getUiScale();
    // Scales all four values and truncates them. With s = 2, box (30, 150, 88, 31) becomes (60,
    // 300, 176, 62).
    auto box = [s] (float x, float y, float bw, float bh)
    {
        return juce::Rectangle<int> ((int) (x * s), (int) (y * s), (int) (bw * s), (int) (bh * s));
    };
    // The close button and the hint label depend on the dialog width w, so layout must run again
    // whenever the width changes.
    closeButton.setBounds ((int) (w - 40 * s), (int) (20 * s), (int) (25 * s), (int) (25 * s));
    codeCaption.setBounds (box (30, 60, 80, 20));
    nameCaption.setBounds (box (30, 95, 80, 20));
    slotButton.setBounds (box (110, 60, 200, 30));
    nameField.setBounds (box (110, 95, 200, 24));
    cancelButton.setBounds (box (30, 150, 88, 31));
    loadButton.setBounds (box (222, 150, 88, 31));
    hintLabel.setBounds ((int) (30 * s), (int) (110 * s), (int) (w - 60 * s), (int) (44 * s));
}

void ImportDialogParts::paintTitle (juce::Graphics& g, const juce::String& title)
{
    const float s = ConstVar::getInstance()->getUiScale();
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (17.0f * s));
    g.drawText (title, juce::Rectangle<int> ((int) (20 * s), (int) (25 * s), (int) (100 * s), (int) (15 * s)),
                juce::Justification::centredLeft, true);
}

bool ImportDialogParts::checkPathAndName (const juce::String& filePath) const
{
    // The path is checked before the name, so at most one alert appears, and a bad path hides a
    // name that is too long.
    if (filePath.isEmpty() || ! juce::File (filePath).exists())
    {
        showAlertOneButton (juce::translate ("Wrong file path"), {}, juce::translate ("OK"));
        return false;
    }
    // The limit counts the characters in the field as it stands at this moment.
    if (nameField.getText().length() > irname::maxLength)
    {
        showAlertOneButton (juce::translate ("Please enter a maximum of 16 English letters, 0-9 digits or symbols"), {},
                            juce::translate ("OK"));
        return false;
    }
    return true;
}

void ImportDialogParts::showImportTimeout()
{
    // Posting to the message thread lets the caller report from any thread. The lambda captures
    // nothing, so it does not depend on these parts still existing.
    juce::MessageManager::callAsync ([]
    {
        showAlertOneButton (juce::translate ("Import timeout! Please try again."), {}, juce::translate ("OK"));
    });
}
