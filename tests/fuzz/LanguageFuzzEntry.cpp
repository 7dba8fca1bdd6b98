// Fuzz entry for the language files (".lng"): the input is the whole file, checked and
// installed as the start-up language choice does, then asked for translations.
#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzSupport.h"

#include "model/LanguageIndex.h"

using fuzz_support::check;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const fuzz_support::ScratchFile scratch ("English.lng");
    scratch.file.replaceWithData (data, size);

    const bool loads = languageFileLoads (scratch.file);
    installTranslations (scratch.file);
    auto* mappings = juce::LocalisedStrings::getCurrentMappings();
    check (mappings != nullptr);
    check (loads == (mappings->getMappings().size() > 0));

    // Every key the file gives translates to its text, whatever the letter case asked.
    const auto& keys = mappings->getMappings().getAllKeys();
    for (int i = 0; i < juce::jmin (keys.size(), 64); ++i)
    {
        const auto& text = mappings->getMappings().getAllValues()[i];
        check (juce::translate (keys[i]) == text);
        check (juce::translate (keys[i].toUpperCase()) == text);
    }
    juce::translate ("OK");
    juce::translate ("description.xml");
    mappings->getLanguageName();
    mappings->getCountryCodes();
    return 0;
}
