/*
 * Tests ConstVar's constants and lookups and the settings file openSettingsFile returns: patch
 * labels, module names, start values, the UI scale read from the window-size key, round trips of
 * stored values, concurrent writes, and the checks that set aside a file the framework's XML
 * reader or writer cannot handle. Each settings test runs under a ScopedTempHome, so the file
 * lives in a temporary home and starts absent. Helpers in the anonymous namespace write raw
 * settings text where the framework looks for it and capture log lines, so a test can check both
 * what is read and what is reported.
 */
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "platform/DebugLogger.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using testing_support::ScopedTempHome;

// Three patches per bank: the bank number is index / 3 + 1 padded to two digits and the letter is
// index % 3, so 196 gives 65 + 1 = 66 and remainder 1, "66-B"; 66 banks of 3 make the 198 presets.
TEST (FormatPatchLabel, LabelsAcrossTheBanks)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "01-A" }, { 1, "01-B" }, { 2, "01-C" }, { 3, "02-A" }, { 26, "09-C" },
        { 27, "10-A" }, { 196, "66-B" }, { 197, "66-C" } };
    for (auto& [index, label] : cases)
        EXPECT_EQ (formatPatchLabel (index), juce::String (label)) << index;
    EXPECT_EQ (getNumPresets(), 198);
}

TEST (ModuleNames, LookupsBothWays)
{
    // Ids 0 to 11 have names; 12 and -1 fall outside and give an empty string.
    EXPECT_EQ (moduleNameForId (0), "FX1");
    EXPECT_EQ (moduleNameForId (11), "VOL");
    EXPECT_EQ (moduleNameForId (12), "");
    EXPECT_EQ (moduleNameForId (-1), "");
    EXPECT_EQ (indexOfModuleName ("VOL"), 11);
    // The name lookup is case-sensitive: "vol" is not found.
    EXPECT_EQ (indexOfModuleName ("vol"), -1);
    EXPECT_EQ (indexOfModuleName ("CAB"), 6);
    ASSERT_EQ (moduleKeys.size(), 12);
    ASSERT_EQ (moduleColours.size(), 12);
    EXPECT_EQ (moduleColours[MODULE_DLY].getARGB(), 0xff8d21f6u);
}

TEST (ConstVar, StartValues)
{
    auto* cv = ConstVar::getInstance();
    // Twenty slots, of which indices 0 to 11 are named and 12 to 19 start empty.
    ASSERT_EQ (cv->styleNames.size(), 20);
    EXPECT_EQ (cv->styleNames[0], "-");
    EXPECT_EQ (cv->styleNames[1], "Metal");
    EXPECT_EQ (cv->styleNames[11], "Acoustic");
    for (int i = 12; i < 20; ++i)
        EXPECT_TRUE (cv->styleNames[i].isEmpty());
    EXPECT_EQ (cv->deviceType.load(), 9);
    // Since the sum is 0x0F000005, the clone code base must be 0x0F000000.
    EXPECT_EQ (cv->getCloneCodeBase() + 5 * 1 + 0, 0x0F000005);
    EXPECT_EQ (cv->getFirstUserIrIndex(), 61);
    EXPECT_EQ (cv->getUserIrCodeBase(), 0x0A100000);
}

TEST (ConstVar, UiScaleReadsTheSettingsFile)
{
    ScopedTempHome home;
    auto* cv = ConstVar::getInstance();
    // With no stored window-size value the default scale is 1.0.
    EXPECT_FLOAT_EQ (cv->getUiScale(), 1.0f); // absent

    // Outside the window's size limits the scale is held at them; 959 / 1200 keeps 960 wide.
    const std::pair<juce::var, float> cases[] = {
        { 0.29, 1.0f }, { 0.3, 0.8f }, { 959.0 / 1200.0, 0.8f }, { 0.8, 0.8f }, { 1.5, 1.5f }, { 2.0, 2.0f },
        { 5.0, 2.0f }, { 1e9, 2.0f }, { -1.5, 1.0f }, { "NaN", 1.0f }, { "nan", 1.0f }, { "inf", 1.0f },
        { "-inf", 1.0f }, { "1e999", 1.0f },
    };
    for (auto& [stored, expected] : cases)
    {
        {
            // The block ends before getUiScale so this handle is released before the value is read
            // back.
            auto props = openSettingsFile();
            props->getUserSettings()->setValue (kKeyWindowSize, stored);
            props->getUserSettings()->saveIfNeeded();
        }
        const float scale = cv->getUiScale();
        EXPECT_FLOAT_EQ (scale, expected) << stored.toString();
        // The bounds follow from the scale range 0.8 to 2.0: 1200 × 0.8 = 960, 1200 × 2.0 = 2400
        // and 670 × 0.8 = 536.
        EXPECT_GE ((int) (1200.0 * scale), 960);
        EXPECT_LE ((int) (1200.0 * scale), 2400);
        EXPECT_GE ((int) (670.0 * scale), 536);
    }

    {
        auto props = openSettingsFile();
        // A stored string that is not a number reads as the default 1.0.
        props->getUserSettings()->setValue (kKeyWindowSize, "not a number");
    }
    EXPECT_FLOAT_EQ (cv->getUiScale(), 1.0f);

    // The value is stored as given, 0.2, while the cached uiScale and every later read give 1.0,
    // so the range check happens on reading and not on writing.
    cv->setUiScale (0.2f);
    EXPECT_FLOAT_EQ (cv->uiScale, 1.0f);
    {
        auto props = openSettingsFile();
        EXPECT_NEAR (props->getUserSettings()->getDoubleValue (kKeyWindowSize), 0.2, 1e-6);
    }
    EXPECT_FLOAT_EQ (cv->getUiScale(), 1.0f);

    // A value inside the range is returned unchanged.
    cv->setUiScale (1.2f);
    EXPECT_FLOAT_EQ (cv->getUiScale(), 1.2f);
}

TEST (SettingsFile, RoundTripAndLocation)
{
    ScopedTempHome home;
    {
        auto props = openSettingsFile();
        auto* settings = props->getUserSettings();
        settings->setValue (kKeyLanguage, kLanguageJapanese);
        settings->setValue (kKeyLicense, kAppVersion);
        settings->setValue (kKeyFirmwareDir, home.home().getFullPathName());
        // Names a file inside the temp home that is never created.
        settings->setValue (kKeyIrImportDir, home.home().getChildFile ("gone.wav").getFullPathName());
        // Deleting the object saves pending changes.
    }
    auto props = openSettingsFile();
    auto* settings = props->getUserSettings();
    // The file sits under the temporary home, with the application name as prefix and "settings"
    // as suffix.
    EXPECT_TRUE (settings->getFile().isAChildOf (home.home()));
    EXPECT_TRUE (settings->getFile().getFileName().startsWith ("Korvalin II9"));
    EXPECT_TRUE (settings->getFile().getFileName().endsWith ("settings"));
    EXPECT_EQ (settings->getValue (kKeyLanguage), "ja");
    EXPECT_EQ (settings->getValue ("language"), ""); // keys are case-sensitive
    EXPECT_EQ (settings->getValue (kKeyLicense), "1.3.1");
    EXPECT_EQ (readStoredPath (*settings, kKeyFirmwareDir), home.home().getFullPathName());
    EXPECT_EQ (readStoredPath (*settings, kKeyIrImportDir), ""); // names nothing that exists
    EXPECT_EQ (readStoredPath (*settings, kKeyScImportDir), "");  // absent
    // The saved file on disk parses as XML.
    EXPECT_TRUE (juce::XmlDocument::parse (settings->getFile()) != nullptr);
}

TEST (SettingsFile, WritesFromAWorkerAndTheMessageThreadKeepEveryKey)
{
    ScopedTempHome home;
    // The worker and the main thread each write 40 keys of their own, and the main thread also
    // changes the window scale on each round, all through openSettingsFile.
    constexpr int rounds = 40;
    std::thread worker ([]
    {
        for (int i = 0; i < rounds; ++i)
        {
            auto props = openSettingsFile();
            props->getUserSettings()->setValue ("worker" + juce::String (i), i);
            props->getUserSettings()->saveIfNeeded();
        }
    });
    for (int i = 0; i < rounds; ++i)
    {
        ConstVar::getInstance()->setUiScale (1.0f + (float) i / 100.0f);
        auto props = openSettingsFile();
        props->getUserSettings()->setValue ("main" + juce::String (i), i);
        props->getUserSettings()->saveIfNeeded();
    }
    worker.join();

    // The same object for every caller, and the file on disk holds every key.
    EXPECT_EQ (openSettingsFile().get(), openSettingsFile().get());
    const auto file = openSettingsFile()->getUserSettings()->getFile();
    // Read with default options straight from the path, bypassing the shared object, so only what
    // reached disk counts.
    juce::PropertiesFile fromDisk (file, juce::PropertiesFile::Options());
    for (int i = 0; i < rounds; ++i)
    {
        EXPECT_EQ (fromDisk.getIntValue ("worker" + juce::String (i), -1), i);
        EXPECT_EQ (fromDisk.getIntValue ("main" + juce::String (i), -1), i);
    }
    // The last main-thread round sets 1 + 39 / 100 = 1.39.
    EXPECT_NEAR (fromDisk.getDoubleValue (kKeyWindowSize), 1.0 + (rounds - 1) / 100.0, 1e-6);
}

namespace
{
/** Where the framework keeps the settings file under the current home. */
juce::File settingsFileLocation()
{
    // The same application name and suffix the round-trip test checks; the damaged-file test
    // checks that this path equals the file openSettingsFile uses.
    juce::PropertiesFile::Options options;
    options.applicationName = "Korvalin II9";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Preferences";
    return options.getDefaultFile();
}

juce::String repeated (const char* text, int times)
{
    juce::String r;
    // One allocation for all repeats plus a terminator, rather than growing the string on each
    // append.
    r.preallocateBytes ((size_t) times * std::strlen (text) + 1);
    for (int i = 0; i < times; ++i)
        r << text;
    return r;
}

/** A settings file holding the scale 1.5 and the language "ja", with `extra` inside its root. */
juce::String settingsText (const juce::String& extra)
{
    // Both values are ones the tests read back: 1.5 through getUiScale and "ja" through
    // kKeyLanguage, which shows whether the file was read or replaced by defaults.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
           "<VALUE name=\"TAG_WindowSize\" val=\"1.5\"/>\n<VALUE name=\"Language\" val=\"ja\"/>\n"
         + extra + "</PROPERTIES>\n";
}

/** A value element whose content nests `levels` elements. */
juce::String nestedValue (int levels)
{
    // nestedValue(2) gives <VALUE name="deep"><a><a></a></a></VALUE>; with the PROPERTIES root and
    // the VALUE element the file is levels + 2 deep, so 15 makes 17 and 14 makes 16.
    return "<VALUE name=\"deep\">" + repeated ("<a>", levels) + repeated ("</a>", levels) + "</VALUE>\n";
}

/** Collects the log's lines while it lives. */
struct LogLines
{
    // The observer may be called from any thread that logs, so additions take the lock; the
    // destructor removes it so the lambda's this never outlives the object.
    LogLines() { DebugLogger::getInstance().setObserver ([this] (const juce::String& m) { const juce::ScopedLock l (lock); lines.add (m); }); }
    ~LogLines() { DebugLogger::getInstance().setObserver ({}); }
    juce::StringArray get() { const juce::ScopedLock l (lock); return lines; }
    juce::CriticalSection lock;
    juce::StringArray lines;
};
} // namespace

// The framework's XML reader recurses once per level and reads every key into memory: a file
// it must not meet is set aside before it reads, and the editor starts with the defaults.
TEST (SettingsFile, DamagedFilesAreSetAsideAndNormalOnesReadUnchanged)
{
    struct Case { const char* name; juce::String text; bool setAside; };
    juce::String manyKeys;
    // Each line is about 110 bytes, so 12000 keys make about 1.3 MB, over the 1 MiB of the first
    // case.
    manyKeys.preallocateBytes (12000 * 110);
    for (int i = 0; i < 12000; ++i)
        manyKeys << "<VALUE name=\"key" << i << "\" val=\"" << repeated ("x", 80) << "\"/>\n";
    const Case cases[] = {
        { "larger than 1 MiB", settingsText (manyKeys), true },
        { "nested 100000 deep", settingsText (nestedValue (100000)), true },
        { "nested 17 deep", settingsText (nestedValue (15)), true },
        { "nested 16 deep, comments and quotes", settingsText ("<!-- <a><a><a> -->\n<VALUE name=\"q\" val=\"&lt;b&gt; > c\"/>\n"
                                                               + nestedValue (14)), false },
        { "a normal file", settingsText ({}), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh home per case, so no settings file or .damaged file carries over between cases.
        ScopedTempHome home;
        const auto file = settingsFileLocation();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (c.text));
        // Kept to compare byte for byte with the file after opening.
        const auto written = file.loadFileAsString();
        const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");

        LogLines log;
        auto props = openSettingsFile();
        auto* settings = props->getUserSettings();
        EXPECT_EQ (settings->getFile(), file);
        if (c.setAside)
        {
            // A set-aside file is moved whole, the original path is left empty, the defaults are
            // in effect and one log line names both paths.
            EXPECT_TRUE (aside.loadFileAsString() == written);
            EXPECT_FALSE (file.existsAsFile());
            EXPECT_FALSE (settings->containsKey (kKeyLanguage));
            EXPECT_FLOAT_EQ (ConstVar::getInstance()->getUiScale(), 1.0f);
            ASSERT_EQ (log.get().size(), 1);
            EXPECT_TRUE (log.get()[0].startsWith ("Settings file " + file.getFullPathName() + " is "));
            EXPECT_TRUE (log.get()[0].endsWith ("; renamed to " + aside.getFullPathName() + ", starting with the default settings"));
        }
        else
        {
            EXPECT_FALSE (aside.exists());
            EXPECT_TRUE (file.loadFileAsString() == written);
            EXPECT_EQ (settings->getValue (kKeyLanguage), "ja");
            EXPECT_FLOAT_EQ (ConstVar::getInstance()->getUiScale(), 1.5f);
            EXPECT_TRUE (log.get().isEmpty());
        }
    }
}

// Texts on which the framework's reader steps over the end of the text (bytes that are not
// UTF-8), never finishes (text after a processing instruction inside an element) or, reading a
// value back on one line, writes through a null line break (an element after text): each is
// set aside at start with a log line naming the fault. Texts the framework writes, UTF-8 beyond
// ASCII included, are read unchanged.
TEST (SettingsFile, TextsTheFrameworkCannotReadAreSetAside)
{
    struct Case { const char* name; std::string bytes; const char* fault; };
    const auto text = [] (const juce::String& extra) { return settingsText (extra).toStdString(); };
    // settingsText contains no '#', so find always hits the one in extra.
    const auto withBytes = [&] (const char* extra, const std::string& bytes)   // bytes in place of the '#'
    {
        auto t = text (extra);
        return t.replace (t.find ('#'), 1, bytes);
    };
    const Case cases[] = {
        { "a lead byte at the end", text ("<VALUE name=\"p\" val=\"x\"/>\n") + "\xff", "is not valid UTF-8" },
        { "lead bytes in a value", withBytes ("<VALUE name=\"p\" val=\"#\"/>\n", "\xed\xed\xed"), "is not valid UTF-8" },
        { "text after an instruction", text ("<VALUE name=\"p\"><a><?x?>t</a></VALUE>\n"), "has text after a processing instruction" },
        { "an element after text", text ("<VALUE name=\"p\"><a>t<b><c/></b></a></VALUE>\n"), "has an element after text inside an element" },
        { "UTF-8 text and a value element", text (juce::String::fromUTF8 ("<VALUE name=\"CurrentDir\" val=\"/tmp/\xe9\x9f\xb3\xe8\x89\xb2\"/>\n"
                                                                          "<VALUE name=\"data\"><a><b x=\"1\"/>t</a></VALUE>\n")), nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTempHome home;
        const auto file = settingsFileLocation();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // Written as raw bytes so invalid UTF-8 reaches the disk unchanged.
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");

        LogLines log;
        auto props = openSettingsFile();
        auto* settings = props->getUserSettings();
        if (c.fault != nullptr)
        {
            juce::MemoryBlock moved;
            EXPECT_TRUE (aside.loadFileAsData (moved));
            // The moved file must hold the bytes that were written.
            EXPECT_EQ (moved.toString().toStdString(), juce::MemoryBlock (c.bytes.data(), c.bytes.size()).toString().toStdString());
            EXPECT_FALSE (settings->containsKey (kKeyLanguage));
            // Exactly one line, with the fault phrase between the path and the rename.
            EXPECT_EQ (log.get(), juce::StringArray ("Settings file " + file.getFullPathName() + " " + c.fault + "; renamed to "
                                                     + aside.getFullPathName() + ", starting with the default settings"));
        }
        else
        {
            EXPECT_FALSE (aside.exists());
            EXPECT_EQ (settings->getValue (kKeyLanguage), "ja");
            EXPECT_EQ (settings->getValue (kKeyCurrentDir), juce::String::fromUTF8 ("/tmp/\xe9\x9f\xb3\xe8\x89\xb2"));
            // A value holding elements is read back as its inner XML text.
            EXPECT_EQ (settings->getValue ("data"), "<a><b x=\"1\"/>t</a>");
            EXPECT_TRUE (log.get().isEmpty());
        }
    }
}

// The framework's writer parses every value as XML at each save: a value nested too deep is
// dropped when the file is read, so that the next save cannot fail on it.
TEST (SettingsFile, ValuesNestedTooDeepAreDroppedBeforeTheNextSave)
{
    ScopedTempHome home;
    const auto file = settingsFileLocation();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The 100000 levels are escaped inside an attribute, so the file itself parses; they become
    // nested elements only when the writer parses the value as XML at save.
    ASSERT_TRUE (file.replaceWithText (settingsText ("<VALUE name=\"data\" val=\"" + repeated ("&lt;a&gt;", 100000) + "\"/>\n")));
    LogLines log;
    {
        auto props = openSettingsFile();
        auto* settings = props->getUserSettings();
        EXPECT_FALSE (settings->containsKey (kUpdateCacheKey));
        EXPECT_EQ (settings->getValue (kKeyLanguage), "ja");
        settings->setValue (kKeyLicense, kAppVersion);
        // The save succeeds because the deep value was dropped when the file was read.
        EXPECT_TRUE (settings->saveIfNeeded());
    }
    // Exactly one log line, naming the dropped key and the 16-level limit.
    EXPECT_EQ (log.get(), juce::StringArray ("Settings value \"data\" is nested deeper than 16 levels; removed"));
    juce::PropertiesFile fromDisk (file, juce::PropertiesFile::Options());
    EXPECT_EQ (fromDisk.getValue (kKeyLicense), "1.3.1");
    // The key is still absent after a read from disk, so the save did not add it.
    EXPECT_FALSE (fromDisk.containsKey (kUpdateCacheKey));
}
