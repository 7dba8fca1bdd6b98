#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Pieces the footswitch and external pages share: the footswitch function names and menu
    lists, the picture buttons and the one-record edit of a global setting. */
namespace footswitch_functions
{
/** The translated name of every footswitch function code (0 to 23). */
void fillNames (juce::HashMap<int, juce::String>& names);

/** The name of a code, empty when the map has none. */
juce::String nameOf (const juce::HashMap<int, juce::String>& names, int code);

/** The Tap menu's codes in menu order (20 codes). */
const juce::Array<int>& tapFunctions();

/** The Hold menu's codes in menu order: the Tap list without CTRL 1 to 3 (17 codes). */
const juce::Array<int>& holdFunctions();

/** A function menu over the codes: id code + 1, the code's name, the item whose id equals
    `tickedId` ticked. */
void addFunctionItems (juce::PopupMenu& menu, const juce::Array<int>& codes,
                       const juce::HashMap<int, juce::String>& names, int tickedId);

/** Gives a page's picture button the pair "ButtonImage/<name>_nor.png" and "_click.png" of the
    translated name: the normal picture at opacity 0.8, full while hovered, the clicked one
    while pressed, no overlay colours, scaled keeping its proportions; with
    `takePictureSize` the button takes the normal picture's size at once. */
void setPictureButtonImages (juce::ImageButton& button, const juce::String& translatedName, bool takePictureSize);

/** Builds a SystemParamRecord {selector, value} and hands it to the patch manager to store
    and send. */
void sendSystemParam (int selector, int value);
} // namespace footswitch_functions
