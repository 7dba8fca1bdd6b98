/*
 * Builds the content of the name dialog and reports its result. In rename mode the patch location
 * is a fixed label. Otherwise a button opens a menu of locations, and the chosen location is kept
 * as decimal text in that button's component ID. Sizes and fonts follow the UI scale held in
 * ConstVar, which is read again on each paint and layout. Confirm runs the name field through the
 * name rule and, when a name remains, tells the listeners the name and location. Cancel and the
 * close button tell them the input was cancelled. Listener calls stop as soon as one of them
 * deletes this content.
 */
#include "views/main/InputNameContent.h"

#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "views/import/NameRule.h"

#include <cmath>

namespace
{
// Read on each use, so paint and layout follow the scale the main view last stored in ConstVar.
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

// Truncates toward zero: 15 at scale 0.9 gives 13.5, so 13.
int scaled (float design, float s)
{
    return (int) (design * s);
}

/** The button measures of the dialog at a scale. */
struct ButtonMetrics
{
    // Each measure has a floor that holds at small scales: at scale 0.5 the margin would be 30 but
    // stays 50, and the minimum width would be 44 but stays 70.
    explicit ButtonMetrics (float s)
        : margin (juce::jmax (scaled (60, s), 50)),
          minWidth (juce::jmax (scaled (88, s), 70)),
          textMargin (juce::jmax (scaled (28, s), 20)),
          gap (juce::jmax (scaled (16, s), 12)),
          scale (s) {}

    /** A button's width for its text: the text in a font 15 high plus the margin, at least
        the minimum width. */
    int widthFor (const juce::String& text) const
    {
        juce::Font font;
        font.setHeight (15.0f * scale);
        // At scale 1, a text 52.3 wide rounds up to 53, plus the margin of 28 gives 81, which the
        // minimum then lifts to 88.
        return juce::jmax (minWidth, textMargin + (int) std::ceil (font.getStringWidthFloat (text)));
    }

    int margin, minWidth, textMargin, gap;
    float scale;
};

// Menu item ids run from 1 to 198 and stand for locations 0 to 197.
constexpr int numLocations = 198;
} // namespace

InputNameContent::InputNameContent (const juce::String& heading, const juce::String& confirmText, int dialogMode)
    : headingText (heading), mode (dialogMode)
{
    const float s = uiScale();

    addAndMakeVisible (nameField);
    nameField.setText ("Preset Name 12345", juce::dontSendNotification);
    setUpNameField (nameField, 15.0f * s, this);

    patchNumberButton.setLookAndFeel (&buttonLook);
    patchLabel.setJustificationType (juce::Justification::centredLeft);

    if (mode == renameMode)
    {
        addAndMakeVisible (patchLabel);
        patchLabel.setText ("P", juce::dontSendNotification);
        patchLabel.setFont (makeScaledFont (12));
        patchLabel.setEditable (false, false, false);
        patchLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff2f2f2));
    }
    else
    {
        addAndMakeVisible (patchNumberButton);
        // Save mode starts at the edit buffer's own location, or at 0 when there is no edit
        // buffer; the component ID carries that location to confirm and getChosenLocation.
        targetPatch = PresetManager::getInstance()->getEditBuffer();
        const int index = targetPatch != nullptr ? (int) targetPatch->header.patchIndex : 0;
        patchNumberButton.setButtonText (formatPatchLabel (index));
        patchNumberButton.setComponentID (juce::String (index));
        patchNumberButton.addListener (this);
    }

    addAndMakeVisible (confirmButton);
    confirmButton.setButtonText (confirmText);
    confirmButton.addListener (this);
    confirmButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffebbc19));
    confirmButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffebbc19));
    confirmButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff444547));
    confirmButton.setLookAndFeel (&plainLook);

    cancelButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff313131));
    cancelButton.setButtonText (juce::translate ("Cancel"));
    addAndMakeVisible (cancelButton);
    cancelButton.addListener (this);
    cancelButton.setLookAndFeel (&plainLook);

    irname::setCloseButtonImages (closeButton);
    addAndMakeVisible (closeButton);
    closeButton.addListener (this);
}

InputNameContent::~InputNameContent()
{
    // The looks are members of this content, so each button drops them here before the members are
    // destroyed.
    for (auto* button : std::initializer_list<juce::Button*> { &confirmButton, &cancelButton, &patchNumberButton, &closeButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
    nameField.removeListener (this);
}

void InputNameContent::paint (juce::Graphics& g)
{
    const float s = uiScale();
    const auto box = [s] (float x, float y, float w, float h)
    {
        return juce::Rectangle<int> (scaled (x, s), scaled (y, s), scaled (w, s), scaled (h, s));
    };
    const auto left = juce::Justification::centredLeft;

    g.fillAll (juce::Colour (0xff181817));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (17.0f * s));
    g.drawText (headingText, box (20, 25, 100, 15), left, true);

    g.setFont (juce::Font (14.0f * s));
    g.drawText (juce::translate ("Patch Number:"), box (20, 60, 100, 15), left, true);
    g.drawText (juce::translate ("Patch Name:"), box (20, 90, 100, 15), left, true);

    g.setFont (juce::Font (13.0f * s));
    g.setColour (juce::Colour (0xff595f69));
    // The hint spans the width less 20 scaled pixels on each side, and it is cut with an ellipsis
    // when it is longer than that.
    g.drawText (juce::translate ("Please enter a maximum of 16 English letters, 0-9 digits or symbols"),
                juce::Rectangle<int> (scaled (20, s), scaled (114, s), (int) ((float) getWidth() - 40.0f * s), scaled (35, s)),
                left, true);
}

void InputNameContent::resized()
{
    const float s = uiScale();
    const int w = getWidth();
    const ButtonMetrics m (s);

    closeButton.setBounds ((int) ((float) w - 40.0f * s), scaled (23, s), scaled (25, s), scaled (25, s));
    nameField.setBounds (scaled (100, s), scaled (85, s), scaled (235, s), scaled (26, s));
    patchLabel.setBounds (scaled (100, s), scaled (60, s), scaled (100, s), scaled (15, s));
    patchNumberButton.setBounds (scaled (100, s), scaled (55, s), scaled (235, s), scaled (26, s));

    // Cancel sits at the left margin and confirm is right-aligned at the same margin. At scale 1
    // in a 400-wide window, a 120-wide confirm button starts at 400 − 60 − 120 = 220.
    const int cancelWidth = m.widthFor (cancelButton.getButtonText());
    cancelButton.setBounds (m.margin, scaled (148, s), cancelWidth, scaled (30, s));
    const int confirmWidth = m.widthFor (confirmButton.getButtonText());
    confirmButton.setBounds (w - m.margin - confirmWidth, scaled (148, s), confirmWidth, scaled (30, s));
}

void InputNameContent::labelTextChanged (juce::Label* label)
{
    // Edits of any other label are ignored.
    if (label == &nameField)
        irname::applyWhileTyping (nameField);
}

void InputNameContent::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
        confirm();
    else if (button == &patchNumberButton)
        chooseLocation();
    else if (button == &cancelButton || button == &closeButton)
        tellCancelled();
}

void InputNameContent::confirm()
{
    // An empty result ends here, and no listener is told.
    const auto name = irname::applyOnConfirm (nameField);
    if (name.isEmpty())
        return;

    if (mode == renameMode)
    {
        // Rename mode uses targetPatch when the hosting window set one, else the current edit
        // buffer, else location 0.
        const auto* patch = targetPatch != nullptr ? targetPatch : PresetManager::getInstance()->getEditBuffer();
        const auto location = juce::String (patch != nullptr ? (int) patch->header.patchIndex : 0);
        callListeners ([&] (RenameAndSaveListener& l) { l.renameConfirmed (juce::String (name), juce::String (location)); });
    }
    else
    {
        // Parsing the ID and printing it again turns any text that is not a number into "0".
        const auto location = juce::String (patchNumberButton.getComponentID().getIntValue());
        callListeners ([&] (RenameAndSaveListener& l) { l.saveNameConfirmed (juce::String (name), juce::String (location)); });
    }
}

void InputNameContent::chooseLocation()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&plainLook);
    for (int i = 0; i < numLocations; ++i)
        menu.addItem (i + 1, formatPatchLabel (i), true, false);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&patchNumberButton)
                             .withParentComponent (this)
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (scaled (20, uiScale()));
    // The menu runs modally, so this content may be deleted before it returns; the guard keeps the
    // button from being touched afterwards, and results outside 1 to 198 leave the choice as it
    // was.
    juce::Component::SafePointer<InputNameContent> alive (this);
    const int result = showPopupMenuModal (menu, options);
    if (alive == nullptr || result < 1 || result > numLocations)
        return;
    patchNumberButton.setButtonText (formatPatchLabel (result - 1));
    patchNumberButton.setComponentID (juce::String (result - 1));
}

void InputNameContent::tellCancelled()
{
    callListeners ([] (RenameAndSaveListener& l) { l.nameInputCancelled(); });
}

void InputNameContent::callListeners (const std::function<void (RenameAndSaveListener&)>& call)
{
    // A listener may delete this content (the main view closes its child windows).
    juce::Component::SafePointer<InputNameContent> alive (this);
    // Copied so that a listener which adds or removes listeners while being called does not
    // disturb this loop; the last listener added is called first.
    const auto listeners = renameAndSaveListeners;
    for (int i = listeners.size(); --i >= 0 && alive != nullptr;)
        if (auto* l = listeners[i])
            call (*l);
}

// setEditable (true, false, false) gives single-click editing that keeps the edit on focus loss.
void setUpNameField (juce::Label& field, float fontHeight, juce::Label::Listener* listener)
{
    field.setFont (juce::Font (fontHeight));
    field.setJustificationType (juce::Justification::centredLeft);
    field.setEditable (true, false, false);
    field.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    field.setColour (juce::Label::outlineColourId, juce::Colour (0xff808080));
    field.addListener (listener);
}

int inputNameWindowWidth (float scale)
{
    // At scale 1, with every button at its minimum width of 88, the sum is 2·60 + 16 + 88 + 88 =
    // 312, so the floor of 400 decides; long translations push the width past 400.
    const ButtonMetrics m (scale);
    const int cancel = m.widthFor (juce::translate ("Cancel"));
    const int confirm = juce::jmax (m.widthFor (juce::translate ("Confirm to save")),
                                    m.widthFor (juce::translate ("Rename Save")));
    return juce::jmax (scaled (400, scale), 2 * m.margin + m.gap + cancel + confirm);
}
