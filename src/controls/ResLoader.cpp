/*
 * Turns picture file names into compiled-in resource names, looks their bytes up and decodes them.
 * One lazily created instance serves every caller, and a translated name falls back to its English
 * picture.
 */
#include "controls/ResLoader.h"

#include <BinaryData.h>

ResLoader* ResLoader::instance = nullptr;

const char* getNamedResource (const char* resourceName, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;
    const char* data = BinaryData::getNamedResource (resourceName, dataSizeInBytes);
    if (data == nullptr)
        dataSizeInBytes = 0;
    return data;
}

ResLoader::~ResLoader()
{
    // Clears the static pointer only when this object is the singleton, so a later getInstance
    // builds a new instance instead of returning a deleted one.
    if (instance == this)
        instance = nullptr;
}

ResLoader* ResLoader::getInstance()
{
    if (instance == nullptr)
        instance = new ResLoader();
    return instance;
}

juce::String ResLoader::toResourceName (const juce::String& fileName)
{
    // Each replacement applies to every occurrence: "btn-a+b c.png" becomes "btnab c.png" after
    // the removals, then "btnab_c.png", then "btnab_c_png".
    auto name = fileName;
    if (name.contains ("-"))
        name = name.removeCharacters ("-");
    if (name.contains ("+"))
        name = name.removeCharacters ("+");
    if (name.contains (" "))
        name = name.replace (" ", "_");
    if (name.contains (".png"))
        name = name.replace (".png", "_png");
    else if (name.contains (".mp3"))
        name = name.replace (".mp3", "_mp3");
    return name;
}

juce::Image ResLoader::getImage (const juce::String& fileName) const
{
    int size = 0;
    const char* data = getNamedResource (toResourceName (fileName).toRawUTF8(), size);
    // A lookup that fails or yields four bytes or fewer counts as no picture and returns an
    // invalid image.
    if (data == nullptr || size <= 4)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

juce::Image ResLoader::getTranslatedImage (const juce::String& neutralName) const
{
    const auto image = getImage (juce::translate (neutralName));
    return image.isValid() ? image : getImage ("en_" + neutralName);
}
