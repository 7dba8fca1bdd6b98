#pragma once

#include <juce_core/juce_core.h>

/** The operating-system services the editor asks for outside the framework: special
    folders, the user's interface language, file attributes and short sleeps. */
namespace platform
{
/** The per-user, writable folder under which the editor keeps its cache folder
    (on Linux $XDG_CACHE_HOME, else ~/.cache). */
juce::File getCommonAppDataFolder();

/** The system's folder for temporary files. */
juce::File getTempFolder();

/** The full path of the running executable. */
juce::File getExecutableFile();

/** The folder holding the running executable. */
juce::File getExecutableFolder();

/** The user's documents folder. */
juce::File getDocumentsFolder();

/** The user's interface language as a lower-case two-letter code ("en" when unknown). */
juce::String getUserLanguageCode();

/** True when something exists at the path. */
bool pathExists (const juce::String& path);

/** True when the path names an existing folder. */
bool isFolder (const juce::String& path);

/** True when the file is a regular file, after following links: never a folder, FIFO, socket
    or device, whose opening can block or whose reading never ends. */
bool isRegularFile (const juce::File& file);

/** Blocks the calling thread for the given number of milliseconds. */
void sleepMs (int milliseconds);
} // namespace platform
