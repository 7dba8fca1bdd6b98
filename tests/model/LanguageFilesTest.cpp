/*
 * Checks the shipped .lng language files with a strict line parser defined here and with the
 * framework's LocalisedStrings loader, and compares the two. The parser records the header lines,
 * the entries with escapes kept, and any line it cannot read. The tests use it to require
 * well-formed files, no key twice in any case, and the same key set in every language. Further
 * tests translate sample keys with quotes, line breaks and padding, and check that per-language
 * picture names resolve to images listed as embedded in pictures.txt.
 */
#include "controls/ResLoader.h"
#include "model/LanguageIndex.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::File sourceLanguageFolder()
{
    return juce::File (KORVALIN_SOURCE_DIR).getChildFile ("resources/Resource/Korvalin II/File");
}

/** One language file read line by line, strictly: header lines, blank lines, "//" comments
    and entries of the form "key" = "value" with \" for a quote inside a text. */
struct LanguageFile
{
    juce::String languageLine, countriesLine;
    juce::StringArray keys;               // in file order, as written (escapes kept)
    juce::StringPairArray entries;        // escaped key -> escaped value
    juce::StringArray badLines;

    // Lines are trimmed first, so indentation and trailing spaces never make a line bad. A
    // repeated key is added to keys a second time, which is what the duplicate check relies on.
    explicit LanguageFile (const juce::File& file)
    {
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        for (auto& raw : lines)
        {
            const auto line = raw.trim();
            if (line.isEmpty() || line.startsWith ("//"))
                continue;
            if (line.startsWith ("language:")) { languageLine = line; continue; }
            if (line.startsWith ("countries:")) { countriesLine = line; continue; }

            juce::String key, value;
            if (! parseEntry (line, key, value))
            {
                badLines.add (line);
                continue;
            }
            keys.add (key);
            entries.set (key, value);
        }
    }

    // Reads a quoted text starting at pos (a quote); returns the position after the closing quote.
    static int readQuoted (const juce::String& line, int pos, juce::String& text)
    {
        // A backslash skips the next character, so \" does not end the text, and the text is
        // returned with its escapes kept. -1 means no opening quote or no closing one; for "a\"b"
        // the text is a\"b and the result is the index after the last quote.
        if (line[pos] != '"')
            return -1;
        for (int i = pos + 1; i < line.length(); ++i)
        {
            if (line[i] == '\\' && i + 1 < line.length()) { ++i; continue; }
            if (line[i] == '"')
            {
                text = line.substring (pos + 1, i);
                return i + 1;
            }
        }
        return -1;
    }

    // For "a" = "b": the key reads as a at position 3, the rest after the equals sign is "b", and
    // end 3 equals its length, so the line is accepted. Text after the closing quote, or an empty
    // key or value, makes it a bad line.
    static bool parseEntry (const juce::String& line, juce::String& key, juce::String& value)
    {
        int pos = readQuoted (line, 0, key);
        if (pos < 0)
            return false;
        const auto rest = line.substring (pos).trimStart();
        if (! rest.startsWithChar ('='))
            return false;
        const auto valuePart = rest.substring (1).trimStart();
        const int end = readQuoted (valuePart, 0, value);
        return end == valuePart.length() && key.isNotEmpty() && value.isNotEmpty();
    }
};

const char* const languageFiles[] = { "English.lng", "SimplifiedChinese.lng", "Japanese.lng" };
} // namespace

TEST (LanguageFiles, WellFormedWithoutDuplicatesAndReadableByTheFramework)
{
    const std::map<juce::String, std::pair<const char*, const char*>> headers = {
        { "English.lng", { "language: [English]", "countries: [en]" } },
        { "SimplifiedChinese.lng", { "language: [SimplifiedChinese]", "countries: [cn]" } },
        { "Japanese.lng", { "language: [Japanese]", "countries: [ja]" } } };

    for (auto* name : languageFiles)
    {
        const auto file = sourceLanguageFolder().getChildFile (name);
        ASSERT_TRUE (file.existsAsFile()) << name;
        const LanguageFile parsed (file);

        EXPECT_EQ (parsed.languageLine, headers.at (name).first) << name;
        EXPECT_EQ (parsed.countriesLine, headers.at (name).second) << name;
        EXPECT_TRUE (parsed.badLines.isEmpty()) << name << ": " << parsed.badLines.joinIntoString ("\n");

        // Keys are matched without regard to case, so a key twice in any case is a fault.
        juce::StringArray lower;
        for (auto& key : parsed.keys)
        {
            EXPECT_FALSE (lower.contains (key.toLowerCase())) << name << ": duplicate " << key;
            lower.add (key.toLowerCase());
        }

        // The framework reads exactly as many entries, so no escaping went wrong.
        const juce::LocalisedStrings strings (file, true);
        EXPECT_EQ (strings.getMappings().size(), parsed.keys.size()) << name;
    }
}

TEST (LanguageFiles, EveryEnglishKeyIsTranslatedInTheOtherFiles)
{
    const LanguageFile english (sourceLanguageFolder().getChildFile ("English.lng"));
    // More than 200 keys shows the file was really read; an empty parse would let the loops below
    // pass with nothing checked.
    ASSERT_GT (english.keys.size(), 200);

    for (auto* name : { "SimplifiedChinese.lng", "Japanese.lng" })
    {
        const LanguageFile other (sourceLanguageFolder().getChildFile (name));
        // Both directions are checked, so the key sets must be equal, not just one inside the
        // other.
        for (auto& key : english.keys)
            EXPECT_TRUE (other.entries.containsKey (key)) << name << " lacks " << key;
        for (auto& key : other.keys)
            EXPECT_TRUE (english.entries.containsKey (key)) << name << " has a key English lacks: " << key;
    }
}

TEST (LanguageFiles, TextsWithQuotesAndLineBreaksSurviveLoading)
{
    const juce::LocalisedStrings english (sourceLanguageFolder().getChildFile ("English.lng"), true);
    const juce::LocalisedStrings chinese (sourceLanguageFolder().getChildFile ("SimplifiedChinese.lng"), true);

    // The key holds quotes, which the file must write as \" for the text to load whole.
    const juce::String key ("Please select a patch file (with a \".prst\" suffix).");
    EXPECT_EQ (english.translate (key), key);
    EXPECT_TRUE (chinese.translate (key).contains ("\".prst\""));

    EXPECT_EQ (english.translate ("Update Firmware will delete user preset, are you contine?"),
               "CAUTION: USER PRESETS MAY BE LOST OR CHANGED AFTER FIRMWARE UPDATING. \nPLEASE BACKUP YOUR USER PRESETS FIRST.");
    EXPECT_EQ (english.translate ("DIN Only"), "TRS Only");
    // The key's padding must survive loading, giving a translation 41 characters long.
    EXPECT_EQ (english.translate ("  CTRL/EXP  Settings                     ").length(), 41);
    EXPECT_EQ (chinese.translate ("Preset Name "), juce::CharPointer_UTF8 ("音色名称 "));
    // DescriptionModel chooses its file through this entry, so only English maps it to another
    // name.
    EXPECT_EQ (english.translate ("description.xml"), "description_en.xml");
    EXPECT_EQ (chinese.translate ("description.xml"), "description.xml");
}

namespace
{
/** The compiled-in pictures that exist once per language, by neutral file name. */
const char* const languagePictures[] = {
    "default_bg_connected.png", "default_bg_disconnected.png", "default_img_tips.png",
    "default_btn_update.png", "home_btn_import_ir.png", "home_btn_import_nam.png",
    "home_btn_tools_save.png", "preset_bg_exp.png", "preset_bg_knob.png", "settings_bg_1.png",
    "settings_bg_2.png", "settings_bg_about.png", "settings_bg_about_content.png",
    "settings_bg_exp2_1.png", "settings_bg_exp2_2.png", "settings_bg_exp2_3.png",
    "settings_bg_fs.png", "settings_bg_global_eq.png", "settings_bg_midi.png", "settings_bg_update.png" };

// Splits each line of pictures.txt on spaces and tabs and keeps the second token of each line
// whose first token is "embedded".
juce::StringArray embeddedPictureList()
{
    juce::StringArray lines, names;
    lines.addLines (juce::File (KORVALIN_SOURCE_DIR).getChildFile ("resources/pictures/pictures.txt").loadFileAsString());
    for (auto& line : lines)
    {
        juce::StringArray parts;
        parts.addTokens (line, " \t", {});
        parts.removeEmptyStrings();
        if (parts.size() >= 2 && parts[0] == "embedded")
            names.add (parts[1]);
    }
    return names;
}
} // namespace

TEST (LanguageFiles, PictureNamesResolveToCompiledInPictures)
{
    const std::pair<const char*, const char*> prefixes[] = {
        { "English.lng", "en_" }, { "SimplifiedChinese.lng", "cn_" }, { "Japanese.lng", "jp_" } };
    const auto embedded = embeddedPictureList();
    // Counts the pictures actually loaded, so the test fails when none of the translated names is
    // compiled in.
    int decoded = 0;

    for (auto& [file, prefix] : prefixes)
    {
        const juce::LocalisedStrings strings (sourceLanguageFolder().getChildFile (file), true);

        auto check = [&] (const juce::String& neutral, const juce::String& expected)
        {
            const auto translated = strings.translate (neutral);
            EXPECT_EQ (translated, expected) << file;
            // Pictures already in the compiled-in list must load under the translated name.
            if (embedded.contains (translated))
            {
                // getImage has to decode the picture under the translated name, not only find it
                // in the list.
                EXPECT_TRUE (ResLoader::getInstance()->getImage (translated).isValid()) << translated;
                ++decoded;
            }
        };

        for (auto* neutral : languagePictures)
            check (neutral, prefix + juce::String (neutral));
        // The release-note page exists in English only, so every language shows that one.
        check ("settings_bg_release.png", "en_settings_bg_release.png");
    }

    // Every language picture in the compiled-in list is reachable from its language file.
    for (auto& name : embedded)
    {
        for (auto& [file, prefix] : prefixes)
        {
            // Each compiled-in name is checked only against the language whose prefix it carries.
            if (! name.startsWith (prefix))
                continue;
            const juce::LocalisedStrings strings (sourceLanguageFolder().getChildFile (file), true);
            // Removing the prefix gives the neutral name: en_preset_bg_knob.png gives
            // preset_bg_knob.png, which must translate back to the full name.
            const auto neutral = name.fromFirstOccurrenceOf (prefix, false, false);
            EXPECT_TRUE (strings.translate (neutral) == name) << name;
        }
    }
    EXPECT_GE (decoded, 1);
}
