#pragma once

// Popup menus as they stand on the screen: their windows, their rows, and what a row shows in
// its icon column.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace testing_support
{
/** The popup menu windows showing on the desktop, oldest first. */
inline juce::Array<juce::Component*> shownMenuWindows()
{
    juce::Array<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
            found.add (c);
    return found;
}

/** The rows of a shown menu window, top first; each row's accessible title is its text. */
inline juce::Array<juce::Component*> menuRows (juce::Component& window)
{
    juce::Array<juce::Component*> rows;
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* handler = child->getAccessibilityHandler();
                handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                rows.add (child);
            collect (*child);
        }
    };
    collect (window);
    return rows;
}

/** The row of a shown menu window whose text is the text, or null. */
inline juce::Component* menuRow (juce::Component& window, const juce::String& text)
{
    for (auto* row : menuRows (window))
        if (row->getAccessibilityHandler()->getTitle() == text)
            return row;
    return nullptr;
}

/** True when the row shows something bright in its icon column, left of its text: the tick
    of a ticked item or an item's icon. */
inline bool rowShowsTick (juce::Component& window, juce::Component& row)
{
    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    const auto area = window.getLocalArea (&row, row.getLocalBounds()).getIntersection (image.getBounds());
    const int column = 1 + juce::jmin (5, area.getWidth() / 20) + juce::roundToInt ((float) (area.getHeight() - 2) / 1.3f);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getX() + column; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                return true;
    return false;
}
} // namespace testing_support
