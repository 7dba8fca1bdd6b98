/*
 * Shows popup menus either through an installed responder or for real. With a responder, the async
 * path still delivers the answer through MessageManager::callAsync, so callers get the same later
 * callback on the message thread as with a real menu. findMenuItemId lets tests pick an item by
 * its text.
 */
#include "controls/MenuChoice.h"

namespace
{
PopupMenuResponder& popupMenuResponder()
{
    static PopupMenuResponder responder;
    return responder;
}
} // namespace

void setPopupMenuResponder (PopupMenuResponder responder)
{
    popupMenuResponder() = std::move (responder);
}

void showPopupMenuAsync (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                         std::function<void (int)> callback)
{
    if (auto& responder = popupMenuResponder())
    {
        const int result = responder ({ menu, options });
        // Posting the answer instead of calling back directly keeps the callback from running
        // inside the caller's own stack.
        juce::MessageManager::callAsync ([callback = std::move (callback), result]
        {
            if (callback)
                callback (result);
        });
        return;
    }
    // showMenuAsync is a non-const member, so the const menu is copied first.
    juce::PopupMenu shown (menu);
    shown.showMenuAsync (options, [callback = std::move (callback)] (int result)
    {
        if (callback)
            callback (result);
    });
}

int showPopupMenuModal (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    if (auto& responder = popupMenuResponder())
        return responder ({ menu, options });
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::PopupMenu shown (menu);
    return shown.showMenu (options);
#else
    // Builds without modal loops assert in debug and report a dismissed menu (0).
    jassertfalse;
    return 0;
#endif
}

int findMenuItemId (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // Submenu entries, disabled items, and separators or headers with id 0 are skipped; the
        // iterator's true argument also walks into submenus, and the first match wins.
        if (item.subMenu == nullptr && item.isEnabled && item.itemID != 0 && item.text == text)
            return item.itemID;
    }
    return 0;
}
