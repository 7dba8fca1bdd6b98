#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/SmallWidgets.h"
#include "views/main/InputNameContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PresetModel;

/** The content of the "Edit Style" dialog: the patch's name, its style chosen from the twenty
    styles, and the current user style's name edited in place. Each change goes to the unit at
    once through the patch manager. */
class PatchStyleEdit : public juce::Component,
                       public juce::Button::Listener,
                       public juce::Label::Listener
{
public:
    explicit PatchStyleEdit (const juce::String& title);
    ~PatchStyleEdit() override;

    /** Shows the patch's name and style (not owned). */
    void setPreset (PresetModel* patch);

    void buttonClicked (juce::Button*) override;
    /** The user style's name was edited: the name rule, then the name goes to the unit. */
    void labelTextChanged (juce::Label*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The text a style is shown with: a user style (12 to 19) as "00" to "07", a blank and its
        name, a built-in one by its name; empty for an index outside 0 to 19. */
    static juce::String styleText (int style);

    PresetModel* getShownPreset() const { return shownPreset; }

    juce::String titleText;
    TextButtonLook buttonLook;
    NoBordsLookAndFeel menuLook;
    juce::Label nameLabel;
    ZREditStyleViewLabel styleNameField;
    juce::TextButton styleButton;
    juce::Array<RenameAndSaveListener*> listeners;
    juce::ImageButton closeButton;

private:
    void chooseStyle();

    PresetModel* shownPreset = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchStyleEdit)
};
