#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A popup menu the editor is about to show. */
struct PopupMenuRequest
{
    const juce::PopupMenu& menu;
    const juce::PopupMenu::Options& options;
};

/** Answers popup menus instead of showing them (tests and headless runs): the chosen item's id,
    or 0 for a dismissed menu. */
using PopupMenuResponder = std::function<int (const PopupMenuRequest&)>;

/** Installs a responder for every following popup menu; an empty one shows them again. */
void setPopupMenuResponder (PopupMenuResponder responder);

/** Shows the menu without blocking and calls back on the message thread with the chosen id
    (0 when dismissed). With a responder installed the answer is posted the same way. */
void showPopupMenuAsync (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                         std::function<void (int)> callback);

/** Shows the menu modally and returns the chosen id (0 when dismissed). */
int showPopupMenuModal (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options);

/** The id of the first enabled item, searched through submenus, whose text is `text`; 0 when
    there is none. Lets tests and responders pick items by what the user reads. */
int findMenuItemId (const juce::PopupMenu& menu, const juce::String& text);
