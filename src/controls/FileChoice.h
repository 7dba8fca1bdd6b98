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
    bool folder = false;         // a folder is chosen, not a file (runFolderChooser)
    bool severalFiles = false;   // more than one file may be chosen (runFilesChooser)
};

/** Answers file choices instead of showing the chooser (tests and headless runs): the chosen
    file, or a default juce::File for a cancelled choice. */
using FileChooserResponder = std::function<juce::File (const FileChooserRequest&)>;

/** Installs a responder for every following file choice; an empty one shows the chooser again. */
void setFileChooserResponder (FileChooserResponder responder);

/** Lets the user choose one file to open with the system's own chooser, modally; a default
    juce::File when the choice was cancelled. */
juce::File runFileChooser (const FileChooserRequest& request);

// Folders and several files ------------------------------------------------------------------

/** Lets the user choose an existing folder, modally; the request goes to the responder of
    setFileChooserResponder with `folder` set. A default juce::File when cancelled. */
juce::File runFolderChooser (const FileChooserRequest& request);

/** Answers choices of several files instead of showing the chooser: the chosen files in the
    order chosen, none for a cancelled choice. */
using FilesChooserResponder = std::function<juce::Array<juce::File> (const FileChooserRequest&)>;

/** Installs a responder for every following choice of several files; an empty one shows the
    chooser again. */
void setFilesChooserResponder (FilesChooserResponder responder);

/** Lets the user choose one or more files to open, modally; the request has `severalFiles`
    set. Empty when the choice was cancelled. */
juce::Array<juce::File> runFilesChooser (const FileChooserRequest& request);
