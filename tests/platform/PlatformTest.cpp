/*
 * Tests the platform helpers against environment values and a temporary home. It covers the
 * language code taken from the locale variables, folder lookups, file checks, sleeping, and
 * telling regular files from others after following links. ScopedEnv and ScopedTempHome set values
 * for one scope and restore them when it ends.
 */
#include "harness/Harness.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

using testing_support::ScopedEnv;
using testing_support::ScopedTempHome;

TEST (Platform, LanguageCodeFromLocaleVariables)
{
    struct Case { const char* lcAll; const char* lcMessages; const char* lang; const char* expected; };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty variable is skipped. The
    // code is the letters before "_" or ".". "C", "POSIX", an empty value or "1234" give "en".
    const Case cases[] = {
        { "", "", "zh_CN.UTF-8", "zh" },
        { "", "", "ja_JP.UTF-8", "ja" },
        { "", "", "en_US.UTF-8", "en" },
        { "", "", "fr_FR", "fr" },
        { "", "", "C", "en" },
        { "", "", "POSIX", "en" },
        { "", "", "C.UTF-8", "en" },
        { "", "", "", "en" },
        { "de_DE.UTF-8", "", "zh_CN.UTF-8", "de" },
        { "", "ja_JP.UTF-8", "zh_CN.UTF-8", "ja" },
        { "", "", "1234", "en" },
    };
    for (auto& c : cases)
    {
        ScopedEnv a ("LC_ALL", c.lcAll), m ("LC_MESSAGES", c.lcMessages), l ("LANG", c.lang);
        EXPECT_EQ (platform::getUserLanguageCode(), juce::String (c.expected))
            << c.lcAll << "/" << c.lcMessages << "/" << c.lang;
    }
}

TEST (Platform, FoldersFollowTheRedirectedHome)
{
    ScopedTempHome home;
    EXPECT_EQ (platform::getCommonAppDataFolder(), home.home().getChildFile (".cache"));
    {
        ScopedEnv xdg ("XDG_CACHE_HOME", home.home().getChildFile ("xdg").getFullPathName());
        EXPECT_EQ (platform::getCommonAppDataFolder(), home.home().getChildFile ("xdg"));
    }
    {
        // A relative XDG_CACHE_HOME is ignored, and ".cache" under home is used.
        ScopedEnv relative ("XDG_CACHE_HOME", "relative/cache");
        EXPECT_EQ (platform::getCommonAppDataFolder(), home.home().getChildFile (".cache"));
    }
    EXPECT_TRUE (platform::getTempFolder().isDirectory());
    EXPECT_TRUE (platform::getExecutableFile().existsAsFile());
    EXPECT_EQ (platform::getExecutableFolder(), platform::getExecutableFile().getParentDirectory());
}

TEST (Platform, FileAttributes)
{
    ScopedTempHome home;
    const auto file = home.home().getChildFile ("a.txt");
    file.replaceWithText ("x");
    EXPECT_TRUE (platform::pathExists (file.getFullPathName()));
    EXPECT_FALSE (platform::isFolder (file.getFullPathName()));
    EXPECT_TRUE (platform::isFolder (home.home().getFullPathName()));
    EXPECT_FALSE (platform::pathExists (home.home().getChildFile ("none").getFullPathName()));
    EXPECT_FALSE (platform::pathExists (""));
    EXPECT_FALSE (platform::pathExists ("relative"));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    platform::sleepMs (20);
    // One millisecond of slack for the timer's granularity.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 19.0);
}

TEST (Platform, RegularFilesAfterFollowingLinks)
{
    ScopedTempHome home;
    const auto file = home.home().getChildFile ("a.txt");
    file.replaceWithText ("x");
    const auto linkToFile = home.home().getChildFile ("to-a.txt");
    const auto linkToZero = home.home().getChildFile ("zero");
    ASSERT_TRUE (file.createSymbolicLink (linkToFile, true));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToZero, true));
    // A named pipe: opening it for reading would block until a writer appears. The check must
    // decide without opening it, and wasOpened confirms this at the end.
    testing_support::WatchedFifo fifo (home.home().getChildFile ("fifo"));

    struct Case { const char* name; juce::File file; bool regular; };
    const Case cases[] = {
        { "file", file, true },                  { "link to a file", linkToFile, true },
        { "folder", home.home(), false },        { "missing", home.home().getChildFile ("none"), false },
        { "FIFO", fifo.getFile(), false },       { "link to /dev/zero", linkToZero, false },
        { "device", juce::File ("/dev/null"), false }, { "no file", juce::File(), false },
    };
    // Links are followed, so a link counts as regular only when its target does; the link to a
    // device is rejected.
    for (const auto& c : cases)
        EXPECT_EQ (platform::isRegularFile (c.file), c.regular) << c.name;
    EXPECT_FALSE (fifo.wasOpened());
}
