/*
 * Fills and runs the Edit Style dialog's content. setPreset copies a patch model's name and style
 * into the name label, the style button and the user-style name field. A pick from the style
 * button's popup is sent as a patch setting, and an edit of the name field is sent as a style-name
 * record; after either, setPreset re-reads the manager's edit buffer. The close button only
 * informs the RenameAndSaveListeners, and every position is a design value times the interface
 * scale.
 */
#include "views/main/PatchStyleEdit.h"

#include "controls/MenuChoice.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "views/import/NameRule.h"

namespace
{
// Style indexes from here up are user styles: styleText numbers them from 00, and setPreset shows
// their name field.
constexpr int firstUserStyle = 12;

float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

// Truncates rather than rounds, so a design 15 at scale 1.25 gives 18, not 19.
int scaled (float design, float s)
{
    return (int) (design * s);
}

// Returns -1 when the manager has no edit buffer, and chooseStyle then ticks no menu item.
int editBufferStyle()
{
    auto* buffer = PresetManager::getInstance()->getEditBuffer();
    return buffer != nullptr ? (int) buffer->header.style : -1;
}
} // namespace

PatchStyleEdit::PatchStyleEdit (const juce::String& title) : titleText (title)
{
    addAndMakeVisible (styleNameField);
    setUpNameField (styleNameField, 12.0f, this);

    styleButton.setLookAndFeel (&buttonLook);
    addAndMakeVisible (styleButton);
    // Until setPreset is called, the button carries the edit buffer's patch label; setPreset
    // replaces it with the style text.
    if (auto* buffer = PresetManager::getInstance()->getEditBuffer())
        styleButton.setButtonText (formatPatchLabel (buffer->header.patchIndex));
    styleButton.addListener (this);

    nameLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (nameLabel);
    nameLabel.setFont (juce::Font (12.0f));
    nameLabel.setEditable (false, false, false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff2f2f2));

    irname::setCloseButtonImages (closeButton);
    addAndMakeVisible (closeButton);
    closeButton.addListener (this);
}

PatchStyleEdit::~PatchStyleEdit()
{
    styleButton.removeListener (this);
    closeButton.removeListener (this);
    styleNameField.removeListener (this);
    styleButton.setLookAndFeel (nullptr);
}

juce::String PatchStyleEdit::styleText (int style)
{
    if (style < 0 || style >= kNumStyleNames)
        return {};
    const auto name = ConstVar::getInstance()->styleNames[style];
    if (style < firstUserStyle)
        return name;
    // Style 14 gives "02 " followed by its name, while style 5 gives only its name.
    return "0" + juce::String (style - firstUserStyle) + " " + name;
}

void PatchStyleEdit::setPreset (PresetModel* patch)
{
    shownPreset = patch;
    if (patch == nullptr)
        return;
    nameLabel.setText (readPatchName (patch->header), juce::dontSendNotification);

    // An index outside the twenty styles shows no style and no name field.
    const int style = patch->header.style;
    const bool known = style < kNumStyleNames;
    styleNameField.setText (known ? ConstVar::getInstance()->styleNames[style] : juce::String(),
                            juce::dontSendNotification);
    styleButton.setButtonText (styleText (style));
    styleNameField.setVisible (known && style >= firstUserStyle);
}

void PatchStyleEdit::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        // The main view's handler deletes this editor with its window.
        juce::Component::SafePointer<PatchStyleEdit> alive (this);
        // Iterates over a copy, newest listener first, and stops once the SafePointer goes null,
        // because a listener can delete this editor together with its listeners array.
        const auto told = listeners;
        for (int i = told.size(); --i >= 0 && alive != nullptr;)
            if (auto* l = told[i])
                l->nameInputCancelled();
    }
    else if (button == &styleButton)
    {
        chooseStyle();
    }
}

void PatchStyleEdit::chooseStyle()
{
    const int current = editBufferStyle();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    // Item ids are the style plus one, so that no style uses id 0; the current style is drawn
    // ticked.
    for (int i = 0; i < kNumStyleNames; ++i)
        menu.addItem (i + 1, styleText (i), true, i == current);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&styleButton)
                             .withParentComponent (this)
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (scaled (20, uiScale()));
    // The modal menu can let other events run, so the editor may be gone when it returns; the
    // check comes before any member is touched.
    juce::Component::SafePointer<PatchStyleEdit> alive (this);
    const int result = showPopupMenuModal (menu, options);
    // A pick of the current style, or a result outside 1 to kNumStyleNames, sends nothing.
    if (alive == nullptr || result < 1 || result > kNumStyleNames || result - 1 == current)
        return;

    PatchSettingRecord record;
    record.selector = PATCH_SET_STYLE;
    record.value = (uint16_t) (result - 1);
    auto* presets = PresetManager::getInstance();
    presets->setPatchSetting (&record, 1);
    // Re-reads the edit buffer so that the button and name field show the style the manager now
    // records.
    setPreset (presets->getEditBuffer());
}

void PatchStyleEdit::labelTextChanged (juce::Label* label)
{
    if (label != &styleNameField)
        return;
    const auto text = irname::applyWhileTyping (styleNameField.getText());
    // The filtered text is written back without notification, so that setting it does not call
    // this method again.
    styleNameField.setText (text, juce::dontSendNotification);

    auto* presets = PresetManager::getInstance();
    StyleNameRecord record;
    record.index = (uint16_t) editBufferStyle();
    record.unused = 0;
    writeName16 (record, text);
    presets->setStyleName (&record, 1);
    setPreset (presets->getEditBuffer());
}

void PatchStyleEdit::paint (juce::Graphics& g)
{
    const float s = uiScale();
    // Every caption sits in a 100 by 15 design box with its corner at the given design point.
    const auto box = [s] (float x, float y) { return juce::Rectangle<int> (scaled (x, s), scaled (y, s), scaled (100, s), scaled (15, s)); };
    const auto left = juce::Justification::centredLeft;

    g.fillAll (juce::Colour (0xff181817));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f * s));
    g.drawText (titleText, box (20, 25), left, true);
    g.setFont (juce::Font (14.0f * s));
    g.drawText (juce::translate ("Patch Name:"), box (20, 80), left, true);
    g.drawText (juce::translate ("Style:"), box (20, 110), left, true);
}

void PatchStyleEdit::resized()
{
    const float s = uiScale();
    // The close button stays 40 design units in from the right edge, whatever the width.
    closeButton.setBounds ((int) ((float) getWidth() - 40.0f * s), scaled (23, s), scaled (25, s), scaled (25, s));
    nameLabel.setBounds (scaled (100, s), scaled (80, s), scaled (100, s), scaled (15, s));
    styleButton.setBounds (scaled (100, s), scaled (105, s), scaled (80, s), scaled (26, s));
    styleNameField.setBounds (scaled (200, s), scaled (105, s), scaled (135, s), scaled (26, s));

    const juce::Font font (juce::jlimit (0.1f, 10000.0f, 16.0f * s));
    nameLabel.setFont (font);
    styleNameField.setFont (font);
}
