#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
/** True for an http:// or https:// address with a host and only printable ASCII, none of it
    blank, a control character or a character a shell would interpret. */
bool isSafeWebAddress (const juce::String& address);

/** Opens a safe address in the default web browser without a shell; false when the address
    is refused or the browser could not be started. */
bool openWebAddress (const juce::String& address);

/** Opens an existing file with the application the system associates with it, without a
    shell and without arguments of its own; false when it could not be started. */
bool openFileWithDefaultApp (const juce::File& file);

#if ! JUCE_WINDOWS
/** Starts a program found on the search path with one argument, without a shell and without
    waiting for it; false when it could not be started. */
bool launchProgram (const juce::String& program, const juce::String& argument);
#endif
} // namespace platform
