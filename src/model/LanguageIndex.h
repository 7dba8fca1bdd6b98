#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** The interface language: 0 Simplified Chinese, 1 English (also every fallback), 2 Japanese. */
enum LanguageIndex
{
    LANGUAGE_CHINESE = 0,
    LANGUAGE_ENGLISH = 1,
    LANGUAGE_JAPANESE = 2
};

/** The language file of an index: "SimplifiedChinese.lng", "Japanese.lng", else "English.lng". */
juce::String languageFileName (int index);

/** The settings code of an index: "cn", "ja", else "en". */
juce::String languageCode (int index);

/** The index of a settings code: "cn" 0, "ja" 2, anything else 1. */
int languageIndexForCode (const juce::String& code);

/** The index of a system language text: 0 when it starts with "zh", 2 with "ja", else 1
    (case-sensitive, first two characters only). */
int languageIndexForSystemLanguage (const juce::String& systemLanguage);

/** The index of the user's interface language as the platform layer reports it. */
int systemLanguageIndex();

/** The same as systemLanguageIndex; the name the catalogue's language choice uses. */
int detectSystemLanguage();

/** What a language choice decided. */
struct LanguageChoice
{
    int chosenLanguageIndex = LANGUAGE_ENGLISH;  // from the settings or the system, before the file check
    int languageIndex = LANGUAGE_ENGLISH;        // the index whose file is loaded
    juce::File file;                             // the language file to load
};

/** How a choice treats a missing "License" while "Language" is set. */
enum class LicenseRule
{
    readOnly,           // the catalogue's choice: "License" is only read
    recordWhenMissing   // the look's choice: "License" gets the application version first
};

/** True when the file is a plain file that gives at least one translation. */
bool languageFileLoads (const juce::File& file);

/** Chooses the language from "Language" and "License" in the settings, or from the system
    language, checks that its file in fileFolder loads (falling back to English), and stores
    the code of the loaded language under "Language", saving the settings at once. */
LanguageChoice chooseLanguage (juce::PropertiesFile& settings,
                               const std::function<int()>& systemLanguage,
                               const juce::File& fileFolder,
                               LicenseRule licenseRule = LicenseRule::readOnly);

/** Loads a language file into a new translation table with case-insensitive keys and makes it
    the framework's current mappings, replacing any earlier ones. A missing or unreadable file
    installs an empty table. */
void installTranslations (const juce::File& languageFile);

/** The whole choice as made at start-up: opens the settings file, chooses with the user's
    interface language and the resource folder's "File/" folder, and installs the loaded file's
    translations. The catalogue runs it as its language step (readOnly) and copies both indices;
    the default look runs it with recordWhenMissing. Callers print their own trace. */
LanguageChoice applyLanguageChoice (LicenseRule licenseRule = LicenseRule::readOnly);
