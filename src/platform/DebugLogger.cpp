/*
 * Keeps one process-wide log file in the cache folder, plus an optional observer that sees every
 * info message. info hands the message to the observer under its lock first. It then writes a
 * formatted entry to the file when the info bit of levelMask is set and the file could be opened.
 */
#include "platform/DebugLogger.h"

#include "platform/Platform.h"

juce::String getCacheFolder()
{
    const auto folder = platform::getCommonAppDataFolder().getChildFile ("ZRCache");
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return {};
    return folder.isDirectory() ? folder.getFullPathName() : juce::String();
}

DebugLogger& DebugLogger::getInstance()
{
    // Function-local statics are created once even when two threads ask together.
    static DebugLogger instance;
    return instance;
}

DebugLogger::DebugLogger()
{
    const auto folder = getCacheFolder();
    if (folder.isEmpty())
        return;
    const auto file = juce::File (folder).getChildFile ("logfile.txt");
    // Deleting first makes each run start with a fresh file.
    if (file.exists())
        file.deleteFile();
    logger = std::make_unique<juce::FileLogger> (file, "marlix log");
}

juce::File DebugLogger::getLogFile() const
{
    return logger != nullptr ? logger->getLogFile() : juce::File();
}

juce::String DebugLogger::tagFor (Level level)
{
    static const char* const tags[] = { "DBGL_EMERG:", "DBGL_ALERT:", "DBGL_CRIT:", "DBGL_ERR:",
                                        "DBGL_WARNING:", "DBGL_NOTICE:", "DBGL_INFO:", "DBGL_DEBUG:" };
    // Levels outside 0 to 7 are clamped to the nearest tag.
    return tags[juce::jlimit (0, 7, (int) level)];
}

juce::String DebugLogger::formatEntry (juce::int64 millisSinceEpoch, Level level, const juce::String& message)
{
    return juce::String (millisSinceEpoch) + "     Mask:" + tagFor (level) + "\n" + message + "\n\n";
}

void DebugLogger::setObserver (std::function<void (const juce::String&)> newObserver)
{
    const juce::ScopedLock l (observerLock);
    observer = std::move (newObserver);
}

void DebugLogger::info (const juce::String& message)
{
    {
        const juce::ScopedLock l (observerLock);
        if (observer)
            observer (message);
    }
    // The observer has already seen the message even when file logging is off. levelMask 127 sets
    // bits 0 to 6, so DBGL_INFO (6) is written and DBGL_DEBUG (7) would not be.
    if ((levelMask & (1 << DBGL_INFO)) == 0 || logger == nullptr)
        return;
    logger->logMessage (formatEntry (juce::Time::currentTimeMillis(), DBGL_INFO, message));
}
