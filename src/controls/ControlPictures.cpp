/*
 * Loads pictures by name from ResLoader, the built-in named resources or the resource folder,
 * reporting each requested name to one optional observer before loading. It also holds a
 * stretched-draw helper and a number formatter.
 */
#include "controls/ControlPictures.h"

#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"

#include <cstdio>

namespace
{
std::function<void (const juce::String&)>& observer()
{
    // One observer for the whole process; setting a new one replaces it, and an empty function
    // turns reporting off.
    static std::function<void (const juce::String&)> callback;
    return callback;
}

void notify (const juce::String& name)
{
    if (auto& callback = observer())
        callback (name);
}
} // namespace

void setPictureRequestObserver (std::function<void (const juce::String&)> callback)
{
    observer() = std::move (callback);
}

juce::Image loadCompiledPicture (const juce::String& fileName)
{
    notify (fileName);
    return ResLoader::getInstance()->getImage (fileName);
}

juce::Image loadCompiledResource (const juce::String& resourceName)
{
    notify (resourceName);
    int size = 0;
    const char* data = getNamedResource (resourceName.toRawUTF8(), size);
    // A missing resource, or one of 4 bytes or fewer, gives an invalid image without a decode
    // attempt.
    if (data == nullptr || size <= 4)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

juce::Image loadFolderPicture (const juce::String& subFolder, const juce::String& fileName)
{
    notify (subFolder + fileName);
    const juce::File file (getResourcePath() + subFolder + fileName);
    // A missing file gives an invalid image; existing files are cached by ImageCache.
    if (! file.existsAsFile())
        return {};
    return juce::ImageCache::getFromFile (file);
}

void drawPictureStretched (juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h)
{
    if (! image.isValid() || w <= 0 || h <= 0)
        return;
    g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
}

juce::String formatNumber (double value, int decimals)
{
    // With decimals, a fixed number of places; otherwise %g, e.g. 2.50 gives "2.5" and 10000000
    // gives "1e+07".
    if (decimals > 0)
        return juce::String (value, decimals);
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%g", value);
    return juce::String (buffer);
}
