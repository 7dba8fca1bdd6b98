/*
 * Tests the debug logger's entry format and log file, and the cache folder that holds that file.
 * getCacheFolder creates ".cache/ZRCache" under the app data folder and returns its path, or an
 * empty string when it cannot. The logger is a per-process singleton that replaces any earlier log
 * file on first use.
 */
#include "platform/DebugLogger.h"
#include "harness/Harness.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

using testing_support::ScopedTempHome;

TEST (DebugLogger, EntryLayout)
{
    // An entry is the time in milliseconds, five spaces, then "Mask:" with the level tag. The
    // message follows on its own line, then a blank line.
    EXPECT_EQ (DebugLogger::formatEntry (1700000000123, DebugLogger::DBGL_INFO, "model loaded"),
               "1700000000123     Mask:DBGL_INFO:\nmodel loaded\n\n");
    const std::pair<DebugLogger::Level, const char*> tags[] = {
        { DebugLogger::DBGL_EMERG, "DBGL_EMERG:" }, { DebugLogger::DBGL_ALERT, "DBGL_ALERT:" },
        { DebugLogger::DBGL_CRIT, "DBGL_CRIT:" },   { DebugLogger::DBGL_ERR, "DBGL_ERR:" },
        { DebugLogger::DBGL_WARNING, "DBGL_WARNING:" }, { DebugLogger::DBGL_NOTICE, "DBGL_NOTICE:" },
        { DebugLogger::DBGL_INFO, "DBGL_INFO:" },   { DebugLogger::DBGL_DEBUG, "DBGL_DEBUG:" } };
    for (auto& [level, tag] : tags)
        EXPECT_EQ (DebugLogger::tagFor (level), juce::String (tag));
}

TEST (CacheFolder, CreatedUnderTheAppDataFolder)
{
    ScopedTempHome home;
    const auto path = getCacheFolder();
    EXPECT_EQ (juce::File (path), home.home().getChildFile (".cache/ZRCache"));
    EXPECT_TRUE (juce::File (path).isDirectory());
    EXPECT_EQ (getCacheFolder(), path); // existing folder is reused
}

TEST (CacheFolder, UnavailableFolderIsReportedAsEmpty)
{
    ScopedTempHome home;
    // A file where the cache folder should be.
    home.home().getChildFile (".cache").createDirectory();
    home.home().getChildFile (".cache/ZRCache").replaceWithText ("in the way");
    EXPECT_EQ (getCacheFolder(), "");

    // A parent that cannot be written.
    home.home().getChildFile (".cache/ZRCache").deleteFile();
    home.home().getChildFile (".cache").setReadOnly (true);
    // The assertion runs only if the probe fails, since a process with root rights can still
    // create folders in a read-only parent.
    if (! home.home().getChildFile (".cache/probe").createDirectory().wasOk()) // root ignores modes
    {
        EXPECT_EQ (getCacheFolder(), "");
    }
    // Write access is restored so the temporary home can be removed.
    home.home().getChildFile (".cache").setReadOnly (false);
}

// The logger is created once per process: this test owns its first use.
TEST (DebugLogger, ReplacesTheOldFileAndWritesEntries)
{
    ScopedTempHome home;
    const auto folder = juce::File (getCacheFolder());
    const auto logFile = folder.getChildFile ("logfile.txt");
    logFile.replaceWithText ("previous run\n");

    auto& logger = DebugLogger::getInstance();
    logger.info ("first entry");
    logger.info ("second entry");

    const auto text = logFile.loadFileAsString();
    EXPECT_FALSE (text.contains ("previous run"));
    EXPECT_TRUE (text.contains ("marlix log"));
    const auto first = text.indexOf ("     Mask:DBGL_INFO:\nfirst entry\n\n");
    ASSERT_GT (first, 0);
    EXPECT_GT (text.indexOf ("     Mask:DBGL_INFO:\nsecond entry\n\n"), first);
    // The time digits stand right before the mask.
    const auto lineStart = text.substring (0, first).lastIndexOfChar ('\n') + 1;
    EXPECT_TRUE (text.substring (lineStart, first).containsOnly ("0123456789"));
    // The time field has at least as many digits as the value 1700000000123 in the format test.
    EXPECT_GE (text.substring (lineStart, first).length(), 13);
}
