#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The cache folder "ZRCache" under the application-data folder, created when needed;
    the empty text when it cannot be created. */
juce::String getCacheFolder();

/** The run's log file "logfile.txt" in the cache folder, replaced at first use. */
class DebugLogger
{
public:
    enum Level
    {
        DBGL_EMERG = 0, DBGL_ALERT, DBGL_CRIT, DBGL_ERR,
        DBGL_WARNING, DBGL_NOTICE, DBGL_INFO, DBGL_DEBUG
    };

    /** The logger, created (and the previous run's file deleted) on first use. */
    static DebugLogger& getInstance();

    /** Writes one entry at the info level. */
    void info (const juce::String& message);

    /** The text of one entry: time, mask tag line, message, blank line. */
    static juce::String formatEntry (juce::int64 millisSinceEpoch, Level level, const juce::String& message);

    /** The tag of a level, "DBGL_EMERG:" to "DBGL_DEBUG:". */
    static juce::String tagFor (Level level);

    /** The log file, or an invalid file when the cache folder is unavailable. */
    juce::File getLogFile() const;

    /** Also hands every info message to the observer (none when empty); called on the
        logging thread, under a lock. */
    void setObserver (std::function<void (const juce::String&)> observer);

private:
    DebugLogger();

    int levelMask = 127;
    std::unique_ptr<juce::FileLogger> logger;
    juce::CriticalSection observerLock;
    std::function<void (const juce::String&)> observer;
};
