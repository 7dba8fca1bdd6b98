#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A compiled-in picture by file name (through ResLoader); invalid when absent. */
juce::Image loadCompiledPicture (const juce::String& fileName);

/** A compiled-in picture by its resource name ("home_slider_fx1_png"); invalid when absent. */
juce::Image loadCompiledResource (const juce::String& resourceName);

/** A picture file of a resource-folder sub-folder ("Background/"), through the image cache. */
juce::Image loadFolderPicture (const juce::String& subFolder, const juce::String& fileName);

/** Draws the whole picture stretched into the rectangle; nothing for an invalid picture or
    an empty rectangle. */
void drawPictureStretched (juce::Graphics& g, const juce::Image& image, int x, int y, int w, int h);

/** A number with the given decimals in fixed notation; with 0 decimals six significant
    digits with trailing zeros dropped (120, 2.5, 0.333333). */
juce::String formatNumber (double value, int decimals);

/** Hears every picture name the controls ask for (a compiled-in file or resource name, or
    "<sub-folder><file>" for a resource-folder picture); empty to stop. */
void setPictureRequestObserver (std::function<void (const juce::String&)> observer);
