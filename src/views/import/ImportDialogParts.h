#pragma once

#include "controls/SmallWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The widgets the IR and clone import dialogs share, styled and laid out alike. */
struct ImportDialogParts
{
    juce::TextButton slotButton;
    ZREditStyleViewLabel nameField;
    juce::Label codeCaption;
    juce::Label nameCaption;
    juce::Label hintLabel;
    juce::TextButton cancelButton;
    juce::TextButton loadButton;
    juce::ImageButton closeButton;

    /** Styles the widgets, adds them to the dialog and makes it listen to the buttons and the
        name field. The name field starts with the file's name under the typing rule. */
    void build (juce::Component& dialog, juce::LookAndFeel& plainLook, juce::LookAndFeel& slotLook,
                const char* codeCaptionText, const char* nameCaptionText, const juce::String& filePath,
                juce::Button::Listener& buttons, juce::Label::Listener& nameListener);
    /** Removes the listeners and looks given in build. */
    void release (juce::Button::Listener& buttons, juce::Label::Listener& nameListener);
    /** Lays the widgets out over a dialog of width w. */
    void layout (int w);
    /** The title at the top left, in white. */
    static void paintTitle (juce::Graphics& g, const juce::String& title);
    /** Shows "Import timeout! Please try again." by an asynchronous call on the message thread. */
    static void showImportTimeout();
    /** Whether the path and name may be loaded; shows the alert of the first check that fails. */
    bool checkPathAndName (const juce::String& filePath) const;
};
