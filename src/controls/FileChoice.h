#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A file choice the editor is about to ask for. */
struct FileChooserRequest
{
    juce::String title;
    juce::File startingPoint;
    juce::String patterns;   // e.g. "*.bin"
    juce::Component* parent = nullptr;
};

/** Answers file choices instead of showing the chooser (tests and headless runs): the chosen
    file, or a default juce::File for a cancelled choice. */
using FileChooserResponder = std::function<juce::File (const FileChooserRequest&)>;

/** Installs a responder for every following file choice; an empty one shows the chooser again. */
void setFileChooserResponder (FileChooserResponder responder);

/** Lets the user choose one file to open with the system's own chooser, modally; a default
    juce::File when the choice was cancelled. */
juce::File runFileChooser (const FileChooserRequest& request);
