#pragma once

// What the fuzz entries share: the file an entry reads its inputs from, a HOME of its own, and
// the abort that reports a broken promise.

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace fuzz_support
{
/** Stops the run (a finding) when a promise of the code under test does not hold. */
inline void check (bool promise)
{
    if (! promise)
        std::abort();
}

/** The one file an entry reads its inputs from, rewritten per input and removed at exit. */
struct ScratchFile
{
    explicit ScratchFile (const juce::String& name) : file (juce::File::createTempFile (name)) {}
    ~ScratchFile() { file.deleteFile(); }

    const juce::File file;
};

/** A HOME and cache folder of its own (the settings file, the log and cached files go there),
    removed at exit. The entry's thread is the message thread. */
struct FuzzHome
{
    FuzzHome()
    {
        juce::MessageManager::getInstance();
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CACHE_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~FuzzHome() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::createTempFile ("fuzz-home");
};
} // namespace fuzz_support
