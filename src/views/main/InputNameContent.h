#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/SmallWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PresetModel;

/** Told how a name or style dialog ended. */
class RenameAndSaveListener
{
public:
    virtual ~RenameAndSaveListener() = default;

    /** Cancel or a close button of the dialog was pressed. */
    virtual void nameInputCancelled() {}
    /** Save mode: an accepted name and the chosen location as decimal text. */
    virtual void saveNameConfirmed (const juce::String& name, const juce::String& location) = 0;
    /** Rename mode: an accepted name and the target patch's location as decimal text. */
    virtual void renameConfirmed (const juce::String& name, const juce::String& location) = 0;
};

/** The content of the name dialog: renames a patch (mode 1, the location shown as a fixed
    label) or saves the edit buffer under a name into a location chosen from a menu (any other
    mode). It checks the name and tells its listeners; it sends nothing to the unit. */
class InputNameContent : public juce::Component,
                         public juce::Button::Listener,
                         public juce::Label::Listener
{
public:
    enum Mode { saveMode = 0, renameMode = 1 };

    InputNameContent (const juce::String& heading, const juce::String& confirmText, int mode);
    ~InputNameContent() override;

    /** The name field's edit ended with a changed text: applies the name rule to it. */
    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override {}
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    int getMode() const { return mode; }
    /** Save mode: the chosen location as decimal text. */
    juce::String getChosenLocation() const { return patchNumberButton.getComponentID(); }

    // Set up by the hosting window after construction.
    juce::String headingText;
    PresetModel* targetPatch = nullptr;
    TextButtonLook buttonLook;
    NoBordsLookAndFeel plainLook;
    juce::Label patchLabel;
    ZREditStyleViewLabel nameField;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton;
    juce::TextButton patchNumberButton;
    juce::Array<RenameAndSaveListener*> renameAndSaveListeners;
    juce::ImageButton closeButton;

private:
    void confirm();
    void chooseLocation();
    void tellCancelled();
    /** Calls the listeners from the last added to the first while this content lives. */
    void callListeners (const std::function<void (RenameAndSaveListener&)>& call);

    int mode = saveMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputNameContent)
};

/** Gives an in-place name field of the name and style dialogs its font, left alignment,
    single-click editing that keeps the edit on focus loss, grey text and outline, and the
    listener. */
void setUpNameField (juce::Label& field, float fontHeight, juce::Label::Listener* listener);

/** The width of the name dialog's window at the scale: wide enough for the Cancel button and
    the wider of the two confirm texts in the loaded language, at least 400 times the scale. */
int inputNameWindowWidth (float scale);
