#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Looks a compiled-in resource up by its resource name (the resource tables' 31-hash);
    null and size 0 when not found. */
const char* getNamedResource (const char* resourceName, int& dataSizeInBytes);

/** Loads compiled-in pictures by file name. */
class ResLoader : private juce::DeletedAtShutdown
{
public:
    ~ResLoader() override;

    /** The singleton, created on first use. */
    static ResLoader* getInstance();

    /** Decodes the compiled-in picture of a file name; an invalid image when absent. */
    juce::Image getImage (const juce::String& fileName) const;

    /** The picture a language-dependent name translates to; the English picture ("en_" and
        the name) when the translation names no picture, as with an unusable language file. */
    juce::Image getTranslatedImage (const juce::String& neutralName) const;

    /** The resource name of a file name ("btn_drop down.png" -> "btn_drop_down_png"). */
    static juce::String toResourceName (const juce::String& fileName);

private:
    ResLoader() = default;
    static ResLoader* instance;
};
