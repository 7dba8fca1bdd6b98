#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The name rule of the user IR and clone names: at most 16 characters of codes 32 to 127. */
namespace irname
{
constexpr int maxLength = 16;

/** The text before its first character outside 32..127; `illegal` tells whether one was found. */
juce::String cutAtIllegal (const juce::String& text, bool& illegal);

/** Shows the illegal-characters warning (title only, "OK"). */
void warnIllegal();

/** Shows the empty-name warning (title only, "OK"). */
void warnEmpty();

/** While typing: the text cut before its first illegal character (after the warning) and to 16
    characters. Returns the text to put back, equal to `text` when nothing was cut. */
juce::String applyWhileTyping (const juce::String& text);

/** Applies the typing rule to a name field, putting the kept text back without notification. */
void applyWhileTyping (juce::Label& field);

/** Gives an image button the close pictures: normal, under the mouse and pressed. */
void setCloseButtonImages (juce::ImageButton& button);

/** On OK: the text cut to 16 characters, then before its first illegal character (after the
    warning). `putBack` is set when the cut text must go back into the field. An empty result
    means the name is refused (the empty-name warning has been shown). */
juce::String applyOnConfirm (const juce::String& text, bool& putBack);

/** Applies the confirm rule to a name field, putting a cut text back without notification;
    returns the accepted name, empty when it is refused. */
juce::String applyOnConfirm (juce::Label& field);
} // namespace irname
