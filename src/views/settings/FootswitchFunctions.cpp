/*
 * Holds the footswitch pieces both settings pages share: names keyed by function code, the Tap and
 * Hold code lists, function menus whose item ids are code + 1, picture-button setup, and the
 * one-record send of a global setting to the PresetManager.
 */
#include "views/settings/FootswitchFunctions.h"

#include "controls/ViewHelpers.h"
#include "model/PresetManager.h"
#include "model/Records.h"

namespace footswitch_functions
{
void fillNames (juce::HashMap<int, juce::String>& names)
{
    // A code is its index here, so code 7 is "Tuner" and code 23 "FS Mode".
    static const char* const keys[] = { "None", "CTRL 1", "CTRL 2", "CTRL 3", "CTRL 4", "Looper", "Drum", "Tuner",
                                        "TAP", "Bank+", "Bank-", "Patch+", "Patch-", "Patch A", "Patch B", "Patch C",
                                        "Patch D", "Bank", "Drum Patch +", "Drum Patch -", "EXP1 A/B", "MIDI",
                                        "Bypass", "FS Mode" };
    // Cleared first, so a second fill leaves exactly these 24 entries.
    names.clear();
    for (int code = 0; code < (int) std::size (keys); ++code)
        names.set (code, juce::translate (keys[code]));
}

juce::String nameOf (const juce::HashMap<int, juce::String>& names, int code)
{
    return names.contains (code) ? names[code] : juce::String();
}

const juce::Array<int>& tapFunctions()
{
    static const juce::Array<int> codes { 17, 9, 10, 11, 12, 13, 14, 15, 5, 6, 18, 19, 20, 23, 7, 1, 2, 3, 8, 0 };
    return codes;
}

const juce::Array<int>& holdFunctions()
{
    static const juce::Array<int> codes { 17, 9, 10, 11, 12, 13, 14, 15, 5, 6, 18, 19, 20, 23, 7, 8, 0 };
    return codes;
}

void addFunctionItems (juce::PopupMenu& menu, const juce::Array<int>& codes,
                       const juce::HashMap<int, juce::String>& names, int tickedId)
{
    // Id code + 1 gives None (code 0) id 1, which keeps 0 free for a menu closed without a choice.
    for (int code : codes)
        menu.addItem (code + 1, nameOf (names, code), true, code + 1 == tickedId);
}

void setPictureButtonImages (juce::ImageButton& button, const juce::String& translatedName, bool takePictureSize)
{
    const auto normal = loadButtonImageNormal (translatedName);
    button.setImages (takePictureSize, true, true,
                      normal, 0.8f, juce::Colours::transparentBlack,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      loadButtonImageClicked (translatedName), 1.0f, juce::Colours::transparentBlack);
}

void sendSystemParam (int selector, int value)
{
    SystemParamRecord r;
    // Selector and value are cut to unsigned 16 bits, so -1 would go out as 65535.
    r.selector = (uint16_t) selector;
    r.value = (uint16_t) value;
    PresetManager::getInstance()->setSystemParam (&r, 1);
}
} // namespace footswitch_functions
