/*
 * Translates between language indices, settings codes, .lng file names and system language text,
 * and makes the start-up language choice. chooseLanguage takes an index from the stored settings
 * or the system, checks that its file yields translations, falls back to English, and writes the
 * loaded code back. File reading goes through loadLanguageFile, which first drops entry lines the
 * framework's reader would run past.
 */
#include "LanguageIndex.h"

#include "ConstVar.h"
#include "../controls/ViewHelpers.h"
#include "../platform/Platform.h"

#include <memory>


juce::String languageFileName (int index)
{
    switch (index)
    {
        case LANGUAGE_CHINESE:  return "SimplifiedChinese.lng";
        case LANGUAGE_JAPANESE: return "Japanese.lng";
        default:                return "English.lng";
    }
}

juce::String languageCode (int index)
{
    switch (index)
    {
        case LANGUAGE_CHINESE:  return kLanguageChinese;
        case LANGUAGE_JAPANESE: return kLanguageJapanese;
        default:                return kLanguageEnglish;
    }
}

int languageIndexForCode (const juce::String& code)
{
    if (code == kLanguageChinese)
        return LANGUAGE_CHINESE;
    if (code == kLanguageJapanese)
        return LANGUAGE_JAPANESE;
    return LANGUAGE_ENGLISH;
}

int languageIndexForSystemLanguage (const juce::String& systemLanguage)
{
    if (systemLanguage.startsWith ("zh"))
        return LANGUAGE_CHINESE;
    if (systemLanguage.startsWith ("ja"))
        return LANGUAGE_JAPANESE;
    return LANGUAGE_ENGLISH;
}

int systemLanguageIndex()
{
    return languageIndexForSystemLanguage (platform::getUserLanguageCode());
}

int detectSystemLanguage()
{
    return systemLanguageIndex();
}

namespace
{
/** Where the framework's reader finds the quote that ends a text starting at startPos: the
    first '"' not preceded by a backslash, else the line's length. */
int findCloseQuote (const juce::String& line, int startPos)
{
    juce::juce_wchar lastChar = 0;
    // startPos advances with the pointer, so it ends as the closing quote's index or, at the
    // terminating zero, the line's length; for "ab" = "x" searched from 1 it returns 3.
    for (auto t = line.getCharPointer() + startPos;; ++startPos)
    {
        const auto c = t.getAndAdvance();
        if (c == 0 || (c == '"' && lastChar != '\\'))
            return startPos;
        lastChar = c;
    }
}

/** A language file's text without the entry lines that would lead the framework's reader past
    their end (a line cut before its translation's opening quote). */
juce::String readableLanguageText (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    juce::StringArray kept;
    for (const auto& l : lines)
    {
        const auto line = l.trim();
        if (line.startsWithChar ('"'))
        {
            const int closeQuote = findCloseQuote (line, 1);
            // The first search finds the key's closing quote and the second the translation's
            // opening quote; if either reaches the line's end the line is dropped, so "Save" =
            // goes, while lines not starting with a quote stay.
            if (closeQuote >= line.length() || findCloseQuote (line, closeQuote + 1) >= line.length())
                continue;
        }
        kept.add (l);
    }
    return kept.joinIntoString ("\n");
}

std::unique_ptr<juce::LocalisedStrings> loadLanguageFile (const juce::File& file)
{
    return std::make_unique<juce::LocalisedStrings> (readableLanguageText (file), true);
}
} // namespace

bool languageFileLoads (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (! platform::pathExists (path) || platform::isFolder (path))
        return false;
    // A file that parses to no mappings counts as not loading, the same as a missing path or a
    // folder.
    return loadLanguageFile (file)->getMappings().size() > 0;
}

LanguageChoice chooseLanguage (juce::PropertiesFile& settings,
                               const std::function<int()>& systemLanguage,
                               const juce::File& fileFolder,
                               LicenseRule licenseRule)
{
    const auto askSystem = [&systemLanguage]
    {
        return systemLanguage != nullptr ? systemLanguage() : LANGUAGE_ENGLISH;
    };

    int index = LANGUAGE_ENGLISH;
    const auto stored = settings.getValue (kKeyLanguage);

    if (stored.isEmpty())
    {
        index = askSystem();
    }
    else
    {
        const auto license = settings.getValue (kKeyLicense);

        // The comparison below still uses the value read before this write.
        if (license.isEmpty() && licenseRule == LicenseRule::recordWhenMissing)
        {
            settings.setValue (kKeyLicense, kAppVersion);
            settings.saveIfNeeded();
        }

        // A stored code counts only while License equals kAppVersion; otherwise the system
        // language is used, so a stored "ja" with any other License gives the system's index.
        index = license == kAppVersion ? languageIndexForCode (stored) : askSystem();
    }

    LanguageChoice choice;
    choice.chosenLanguageIndex = index;
    choice.languageIndex = index;
    choice.file = fileFolder.getChildFile (languageFileName (index));

    // chosenLanguageIndex keeps the choice while languageIndex and file fall back, so a Japanese
    // choice with an unreadable file leaves 2 and 1.
    if (! languageFileLoads (choice.file))
    {
        choice.languageIndex = LANGUAGE_ENGLISH;
        choice.file = fileFolder.getChildFile (languageFileName (LANGUAGE_ENGLISH));
    }

    // The code saved is the loaded language's, so after that fallback the settings hold the
    // English code.
    settings.setValue (kKeyLanguage, languageCode (choice.languageIndex));
    settings.saveIfNeeded();
    return choice;
}

void installTranslations (const juce::File& languageFile)
{
    // A missing file reads as empty text, which gives an empty table.
    juce::LocalisedStrings::setCurrentMappings (loadLanguageFile (languageFile).release());
}

LanguageChoice applyLanguageChoice (LicenseRule licenseRule)
{
    const auto props = openSettingsFile();
    const auto folder = juce::File (getResourcePath()).getChildFile ("File");
    LanguageChoice choice;

    // Without user settings nothing is chosen or saved: both indices stay English and the English
    // file is installed.
    if (auto* settings = props->getUserSettings())
        choice = chooseLanguage (*settings, systemLanguageIndex, folder, licenseRule);
    else
        choice.file = folder.getChildFile (languageFileName (LANGUAGE_ENGLISH));

    installTranslations (choice.file);
    return choice;
}
