/*
 * Exercises the language choice end to end: the index, code and file-name helpers, then
 * chooseLanguage against a temporary settings file and a language folder built per case, then
 * applyLanguageChoice on the process environment and the real resource folder. The fixture gives
 * each test a fresh folder, an XML settings opener and a writer for minimal language files. Every
 * case that installs translations leaves a global mapping behind, so TearDown, or the last line of
 * the start-up test, clears it before the next test runs.
 */
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "model/LanguageIndex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using testing_support::ScopedEnv;
using testing_support::ScopedTempHome;

namespace
{
/** A temporary settings file and a language folder holding the files a case asks for. */
class LanguageChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.getFile().createDirectory();
        folder = root.getFile().getChildFile ("File");
        folder.createDirectory();
    }

    void TearDown() override
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }

    std::unique_ptr<juce::PropertiesFile> openSettings()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // With a three-second save delay, a value reaches disk only through an explicit save. A
        // second opener therefore sees only what chooseLanguage saved itself.
        options.millisecondsBeforeSaving = 3000;
        return std::make_unique<juce::PropertiesFile> (root.getFile().getChildFile ("test.settings"), options);
    }

    void writeLanguageFile (const juce::String& name, const juce::String& cancelText)
    {
        // Each file maps only "Cancel", so a later translate call shows which file was loaded.
        folder.getChildFile (name).replaceWithText ("language: [Test]\ncountries: [xx]\n\"Cancel\" = \"" + cancelText + "\"\n");
    }

    // The suffix names the temporary path. SetUp turns that path into a directory holding the
    // settings file and the "File" folder.
    juce::TemporaryFile root { juce::String ("_lang") };
    juce::File folder;
};

std::function<int()> systemSays (const char* code)
{
    // The literal's pointer is captured. Every caller passes a literal or a field of a case array
    // that outlives the call.
    return [code] { return languageIndexForSystemLanguage (code); };
}
} // namespace

TEST (LanguageIndexHelpers, BothDirectionsAndTheSystemLanguage)
{
    // Indices 3 and -1 are outside the known three and fall back to English, both for the code and
    // for the file name.
    const std::tuple<int, const char*, const char*> indices[] = {
        { 0, "cn", "SimplifiedChinese.lng" }, { 1, "en", "English.lng" }, { 2, "ja", "Japanese.lng" },
        { 3, "en", "English.lng" }, { -1, "en", "English.lng" } };
    for (auto& [index, code, file] : indices)
    {
        EXPECT_EQ (languageCode (index), juce::String (code)) << index;
        EXPECT_EQ (languageFileName (index), juce::String (file)) << index;
    }

    // Codes match exactly. Upper-case "CN", an unknown code and the empty string all give 1.
    const std::pair<const char*, int> codes[] = { { "cn", 0 }, { "ja", 2 }, { "en", 1 }, { "fr", 1 }, { "", 1 }, { "CN", 1 } };
    for (auto& [code, index] : codes)
        EXPECT_EQ (languageIndexForCode (code), index) << code;

    // Only a lower-case "zh" or "ja" prefix counts, with or without a region, so "zh-TW" still
    // gives 0. "ZH", a lone "z" and the empty string fall to English.
    const std::pair<const char*, int> system[] = {
        { "zh", 0 }, { "zh-TW", 0 }, { "zh-CN", 0 }, { "ja", 2 }, { "ja-JP", 2 }, { "en", 1 },
        { "fr", 1 }, { "de-DE", 1 }, { "ZH", 1 }, { "z", 1 }, { "", 1 } };
    for (auto& [text, index] : system)
        EXPECT_EQ (languageIndexForSystemLanguage (text), index) << text;
}

TEST_F (LanguageChoiceTest, ChoiceTable)
{
    struct Case
    {
        const char* language;   // stored "Language", null when absent
        const char* license;    // stored "License", null when absent
        const char* system;     // the user's interface language
        int chosen;
        const char* stored;
    };
    // Rows stored with License "1.3.1" keep their stored code. Rows with "1.2.0", no License or an
    // empty one take the system language. The last column is the code the settings must hold
    // afterwards.
    const Case cases[] = {
        { nullptr, nullptr,  "zh", 0, "cn" },   // first start follows the system
        { nullptr, nullptr,  "ja", 2, "ja" },
        { nullptr, nullptr,  "en", 1, "en" },
        { nullptr, nullptr,  "fr", 1, "en" },
        { nullptr, "1.3.1",  "ja", 2, "ja" },
        { "ja",    "1.3.1",  "zh", 2, "ja" },   // stored choice of this version wins
        { "cn",    "1.3.1",  "fr", 0, "cn" },
        { "en",    "1.3.1",  "ja", 1, "en" },
        { "fr",    "1.3.1",  "zh", 1, "en" },   // unknown code reads as English
        { "ja",    "1.2.0",  "zh", 0, "cn" },   // an older version: the system decides
        { "ja",    "1.2.0",  "fr", 1, "en" },
        { "ja",    nullptr,  "zh", 0, "cn" },
        { "ja",    "",       "en", 1, "en" },
    };

    // Each of the three files exists with its own name as the Cancel text, so no row falls back
    // for a missing file.
    for (auto* name : { "SimplifiedChinese.lng", "English.lng", "Japanese.lng" })
        writeLanguageFile (name, name);

    for (const auto& c : cases)
    {
        // Failure messages read like "ja/1.3.1/zh", with "-" marking an absent key.
        const auto where = juce::String (c.language ? c.language : "-") + "/" + (c.license ? c.license : "-") + "/" + c.system;
        // Every row starts from an empty settings file. The inner block destroys its writer before
        // chooseLanguage opens a new reader.
        root.getFile().getChildFile ("test.settings").deleteFile();
        {
            auto settings = openSettings();
            if (c.language != nullptr) settings->setValue (kKeyLanguage, juce::String (c.language));
            if (c.license != nullptr)  settings->setValue (kKeyLicense, juce::String (c.license));
            settings->saveIfNeeded();
        }

        auto settings = openSettings();
        const auto choice = chooseLanguage (*settings, systemSays (c.system), folder);
        EXPECT_EQ (choice.chosenLanguageIndex, c.chosen) << where;
        // With every file present, the chosen index and the one in effect agree.
        EXPECT_EQ (choice.languageIndex, c.chosen) << where;
        EXPECT_EQ (choice.file, folder.getChildFile (languageFileName (c.chosen))) << where;

        // Stored at once: a fresh reader sees it, and "License" is never written here.
        auto reread = openSettings();
        EXPECT_EQ (reread->getValue (kKeyLanguage), juce::String (c.stored)) << where;
        // The default rule leaves License as it was: present only if the row stored it, and with
        // the same text.
        EXPECT_EQ (reread->containsKey (kKeyLicense), c.license != nullptr) << where;
        EXPECT_EQ (reread->getValue (kKeyLicense), juce::String (c.license ? c.license : "")) << where;
    }
}

// Under recordWhenMissing, the absence of License makes the stored "cn" count for nothing. The
// system's "ja" decides, and kAppVersion is written as the License.
TEST_F (LanguageChoiceTest, LookRecordsTheVersionWhenLicenseIsMissing)
{
    for (auto* name : { "English.lng", "Japanese.lng" })
        writeLanguageFile (name, name);

    auto settings = openSettings();
    settings->setValue (kKeyLanguage, "cn");
    const auto choice = chooseLanguage (*settings, systemSays ("ja"), folder, LicenseRule::recordWhenMissing);

    EXPECT_EQ (choice.languageIndex, 2);   // the system decided this time
    auto reread = openSettings();
    EXPECT_EQ (reread->getValue (kKeyLicense), kAppVersion);
    EXPECT_EQ (reread->getValue (kKeyLanguage), "ja");
}

TEST_F (LanguageChoiceTest, FileThatDoesNotLoadFallsBackToEnglish)
{
    writeLanguageFile ("English.lng", "english-cancel");
    // A directory under the Chinese name must not pass as a loadable file, which the "zh" row
    // checks.
    folder.getChildFile ("SimplifiedChinese.lng").createDirectory();   // a folder is no file

    struct Case { const char* name; const char* system; std::optional<juce::MemoryBlock> japanese; };
    const char garbage[] = { '\x00', '\x7f', '\xff', 'Z', '\x01', '=', '"' };
    // Both truncated texts end partway through, before a full translation entry.
    const char* cut = "language: [Japanese]\ncountries: [ja]\n\"Can";
    const char* cutBeforeTranslation = "language: [Japanese]\n\"Cancel\" = ";
    const Case cases[] = {
        { "missing", "ja", std::nullopt },
        { "a folder", "zh", std::nullopt },
        { "garbage", "ja", juce::MemoryBlock (garbage, sizeof (garbage)) },
        { "empty", "ja", juce::MemoryBlock() },
        { "cut after its head", "ja", juce::MemoryBlock (cut, std::strlen (cut)) },
        { "cut before a translation", "ja", juce::MemoryBlock (cutBeforeTranslation, std::strlen (cutBeforeTranslation)) },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto japanese = folder.getChildFile ("Japanese.lng");
        // Deleting first means the std::nullopt row sees no Japanese file at all.
        japanese.deleteFile();
        if (c.japanese)
            japanese.replaceWithData (c.japanese->getData(), c.japanese->getSize());

        auto settings = openSettings();
        const auto choice = chooseLanguage (*settings, systemSays (c.system), folder);
        // The choice keeps the system's index, while the index in effect, the file and the stored
        // code all become English.
        EXPECT_EQ (choice.chosenLanguageIndex, languageIndexForSystemLanguage (c.system));
        EXPECT_EQ (choice.languageIndex, 1);
        EXPECT_EQ (choice.file, folder.getChildFile ("English.lng"));
        EXPECT_EQ (openSettings()->getValue (kKeyLanguage), "en");

        installTranslations (choice.file);
        EXPECT_EQ (juce::translate ("Cancel"), "english-cancel");
        EXPECT_EQ (juce::translate ("CANCEL"), "english-cancel");   // keys ignore case
    }
}

// A real table is installed first, so the empty result can be seen to replace it rather than leave
// it in place.
TEST_F (LanguageChoiceTest, NoEnglishFileEitherGivesAnEmptyTable)
{
    writeLanguageFile ("English.lng", "replaced");
    installTranslations (folder.getChildFile ("English.lng"));
    ASSERT_EQ (juce::translate ("Cancel"), "replaced");

    folder.getChildFile ("English.lng").deleteFile();
    auto settings = openSettings();
    const auto choice = chooseLanguage (*settings, systemSays ("ja"), folder);
    // With no English file either, the index still reads English and the file points to a path
    // that does not exist.
    EXPECT_EQ (choice.chosenLanguageIndex, 2);
    EXPECT_EQ (choice.languageIndex, 1);
    EXPECT_FALSE (choice.file.exists());
    EXPECT_EQ (openSettings()->getValue (kKeyLanguage), "en");

    installTranslations (choice.file);   // replaces the earlier table
    // Installing a missing file still sets a mapping table, but one with no entries, so translate
    // returns the key itself.
    ASSERT_NE (juce::LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (juce::translate ("Cancel"), "Cancel");
    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings()->getMappings().size(), 0);
}

TEST (LanguageChoiceAtStartUp, ReadsTheInterfaceLanguageAndTheResourceFolder)
{
    struct Case { const char* lang; const char* cancel; const char* stored; const char* description; };
    const Case cases[] = {
        { "ja_JP.UTF-8", "キャンセル", "ja", "description.xml" },
        { "zh_CN.UTF-8", "取消",       "cn", "description.xml" },
        { "de_DE.UTF-8", "Cancel",     "en", "description_en.xml" },
    };

    for (const auto& c : cases)
    {
        ScopedTempHome home;
        // LC_ALL and LC_MESSAGES are cleared so that LANG alone sets the interface language. The
        // fresh home means no earlier settings take part.
        ScopedEnv lcAll ("LC_ALL", {}), lcMessages ("LC_MESSAGES", {}), lang ("LANG", c.lang);

        const auto choice = applyLanguageChoice();
        EXPECT_EQ (choice.languageIndex, languageIndexForCode (c.stored)) << c.lang;
        EXPECT_EQ (juce::translate ("Cancel"), juce::CharPointer_UTF8 (c.cancel)) << c.lang;
        // The resource folder's translations also map "description.xml". English gets its own
        // description file, while Japanese and Chinese keep the key.
        EXPECT_EQ (juce::translate ("description.xml"), c.description) << c.lang;

        auto props = openSettingsFile();
        EXPECT_EQ (props->getUserSettings()->getValue (kKeyLanguage), c.stored) << c.lang;
    }
    // Without a fixture teardown, this test clears the global mappings itself.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
