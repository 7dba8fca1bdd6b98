#pragma once

// Review renders with real popup menus: the menu the editor was about to show is caught,
// shown as the framework shows it, its submenus opened by the keys, and the windows under
// and over each other composed into one picture as they stand on the screen.

#include "controls/MenuChoice.h"
#include "harness/Harness.h"
#include "harness/ShownMenus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace testing_support
{
/** A menu the editor asked to show, with the options it gave. */
struct CaughtMenu
{
    juce::PopupMenu menu;
    juce::PopupMenu::Options options;
};

/** Runs the opener with every menu answered as dismissed and returns the first menu shown. */
inline std::optional<CaughtMenu> catchMenu (const std::function<void()>& opener)
{
    std::optional<CaughtMenu> caught;
    setPopupMenuResponder ([&caught] (const PopupMenuRequest& r)
    {
        if (! caught)
            caught = CaughtMenu { r.menu, r.options };
        return 0;
    });
    opener();
    runFor (20);
    setPopupMenuResponder ({});
    return caught;
}

/** Shows the menu for real and opens one submenu per entry of downPresses: that many presses
    of the down key in the newest menu, then the right key. True when every level showed. */
inline bool showMenuForReview (const CaughtMenu& caught, std::initializer_list<int> downPresses)
{
    auto menu = caught.menu;
    menu.showMenuAsync (caught.options);
    if (! runUntil ([] { return shownMenuWindows().size() >= 1; }, 3000))
        return false;
    int levels = 1;
    for (int downs : downPresses)
    {
        auto* newest = shownMenuWindows().getLast();
        for (int i = 0; i < downs; ++i)
            newest->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        newest->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
        ++levels;
        if (! runUntil ([levels] { return shownMenuWindows().size() >= levels; }, 3000))
            return false;
    }
    return true;
}

/** Closes every menu shown. */
inline void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    runFor (100);
}

/** The component and the menu windows shown over it, composed as they stand on the screen,
    into outputFolder()/<name>.png. */
inline juce::File renderWithMenus (juce::Component& under, const juce::String& name)
{
    const auto menus = shownMenuWindows();
    auto area = under.getScreenBounds();
    for (auto* m : menus)
        area = area.getUnion (m->getScreenBounds());
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (under.createComponentSnapshot (under.getLocalBounds()), under.getScreenX() - area.getX(),
                       under.getScreenY() - area.getY());
        for (auto* m : menus)
            g.drawImageAt (m->createComponentSnapshot (m->getLocalBounds()), m->getScreenX() - area.getX(),
                           m->getScreenY() - area.getY());
    }
    auto file = outputFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}
} // namespace testing_support
