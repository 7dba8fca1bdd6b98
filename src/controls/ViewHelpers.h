#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The resource folder "Resource/Korvalin II/" beside the executable, ending in "/". */
juce::String getResourcePath();

/** The edition sub-folder of the resource folder: always empty. */
juce::String getEditionFolder();

/** A plain font of the default typeface, (size + 3) times the interface scale high. */
juce::Font makeScaledFont (int size);

/** The normal-state picture of an image button: ButtonImage/<name>_nor.png. */
juce::Image loadButtonImageNormal (const juce::String& name);

/** The pressed-state picture of an image button: ButtonImage/<name>_click.png. */
juce::Image loadButtonImageClicked (const juce::String& name);

/** A message box the editor is about to show. */
struct AlertRequest
{
    juce::String title;
    juce::String message;
    juce::StringArray buttons;   // results 0, 1, 2 in this order
    bool withIcon = true;
    int dismissResult = 0;       // the result when the box is closed without a button
    /** A toggle shown under the text when not empty; `toggleState` holds its state before
        the box and the user's choice after it (a responder may set it). */
    juce::String toggleText;
    bool* toggleState = nullptr;
};

/** Answers message boxes instead of showing them (tests and headless runs). */
using AlertResponder = std::function<int (const AlertRequest&)>;

/** Installs a responder for every following message box; an empty one shows them again. */
void setAlertResponder (AlertResponder responder);

/** Shows a message box of the shared form, modally, and returns the button's result. */
int runAlert (const AlertRequest& request);

/** A one-button message box of the shared form; returns 0. */
int showAlertOneButton (const juce::String& title, const juce::String& message, const juce::String& button);

/** A two-button question of the shared form with the warning icon; returns 0 or 1. */
int showAlertTwoButtons (const juce::String& title, const juce::String& message,
                         const juce::String& button0, const juce::String& button1);

/** A three-button question with the toggle "Don't show this again": once a non-zero answer
    was given with the toggle on, that answer comes back at once without a box until the
    program ends; an answer of 0 switches the toggle off. Returns 0, 1 or 2. */
int showAlertThreeButtons (const juce::String& title, const juce::String& message,
                           const juce::String& button0, const juce::String& button1,
                           const juce::String& button2);

/** Forgets the remembered answer of showAlertThreeButtons (a fresh run of the program). */
void resetAlertThreeButtonsMemory();
