// Popup menu rows as wide as the text they draw: the real drum pattern and quick-knob menus,
// shown as the framework shows them, each row painted alone and read back.
#include "views/main/PanelTestSupport.h"

#include "harness/DrawnText.h"
#include "harness/MenuRenders.h"
#include "model/DataManager.h"
#include "model/LanguageIndex.h"
#include "views/main/DrumView.h"
#include "views/main/ZRQuickKnobView.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using app_test::AppRig;
using main_view_test::showMainView;

namespace
{
/** The texts of the menu's own items that open a submenu. */
std::set<juce::String> submenuTexts (const juce::PopupMenu& menu)
{
    std::set<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (it.getItem().subMenu != nullptr)
            texts.insert (it.getItem().text);
    return texts;
}

/** The menus shown when the items at the places (counted from 1) are opened one after the
    other: the menu itself, then each submenu. */
std::vector<const juce::PopupMenu*> openedLevels (const juce::PopupMenu& menu, std::initializer_list<int> places)
{
    std::vector<const juce::PopupMenu*> levels { &menu };
    for (int place : places)
    {
        int n = 0;
        const juce::PopupMenu* next = nullptr;
        for (juce::PopupMenu::MenuItemIterator it (*levels.back(), false); it.next() && next == nullptr;)
            if (++n == place)
                next = it.getItem().subMenu.get();
        if (next == nullptr)
            break;
        levels.push_back (next);
    }
    return levels;
}

/** Blank columns between the rightmost run of bright columns (the submenu arrow) and the next
    bright column to its left (the end of the text); -1 when either is missing. */
int gapBeforeArrow (const juce::Image& row)
{
    const auto inked = [&row] (int x)
    {
        for (int y = 0; y < row.getHeight(); ++y)
            if (const auto c = row.getPixelAt (x, y); c.getAlpha() > 128 && c.getPerceivedBrightness() > 0.5f)
                return true;
        return false;
    };
    int x = row.getWidth() - 1;
    while (x >= 0 && ! inked (x))
        --x;
    if (x < 0)
        return -1;
    while (x >= 0 && inked (x))
        --x;
    int gap = 0;
    while (x >= 0 && ! inked (x))
    {
        ++gap;
        --x;
    }
    return x < 0 ? -1 : gap;
}

/** Every row of every shown menu window draws its whole text once at full width, and a row
    with a submenu leaves at least 2 pixels between the text and the arrow. */
void expectRowsDrawTheirTextWhole (const std::vector<const juce::PopupMenu*>& levels, const juce::String& what)
{
    const auto windows = testing_support::shownMenuWindows();
    ASSERT_EQ ((size_t) windows.size(), levels.size()) << what;
    for (int w = 0; w < windows.size(); ++w)
    {
        const auto withSubmenu = submenuTexts (*levels[(size_t) w]);
        const auto rows = testing_support::menuRows (*windows[w]);
        EXPECT_FALSE (rows.isEmpty()) << what << " level " << w;
        for (auto* row : rows)
        {
            const auto text = row->getAccessibilityHandler()->getTitle();
            SCOPED_TRACE ((what + " level " + juce::String (w) + " \"" + text + "\" " + row->getBounds().toString())
                              .toStdString());
            const auto drawn = testing_support::readDrawnText (*row, { text });
            EXPECT_EQ (drawn.count (text), 1) << drawn.text;
            EXPECT_EQ (drawn.narrowestScale, 1.0f);
            if (withSubmenu.count (text) > 0)
            {
                EXPECT_GE (gapBeforeArrow (row->createComponentSnapshot (row->getLocalBounds())), 2);
            }
        }
    }
}
} // namespace

TEST (MenuRows, PatternAndKnobMenusAreAsWideAsTheirTextInJapanese)
{
    for (float scale : { 1.0f, 1.5f })
    {
        const auto suffix = "ja-" + juce::String (scale, 1);
        SCOPED_TRACE (suffix.toStdString());
        AppRig rig (main_view_test::rigOptions (scale, "ja"));
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        DataManager::getInstance()->languageIndex = languageIndexForCode ("ja");   // the catalogue outlives the rigs

        // The drum pattern menu, each category opened in turn.
        auto& drum = view->getDrumView();
        auto caught = testing_support::catchMenu ([&drum] { drum.buttonClicked (&drum.getPatternButton()); });
        ASSERT_TRUE (caught.has_value());
        const auto categories = caught->menu.getNumItems();
        ASSERT_GT (categories, 1);
        for (int c = 1; c <= categories; ++c)
        {
            ASSERT_TRUE (testing_support::showMenuForReview (*caught, { c }));
            expectRowsDrawTheirTextWhole (openedLevels (caught->menu, { c }), "patterns " + juce::String (c));
            if (c == categories)
                testing_support::renderWithMenus (rig.getWindow(), "menu-rows-patterns-" + suffix);
            testing_support::closeMenus();
        }

        // The quick-knob menu down to the parameters of the first module's first algorithm.
        auto* panel = panel_test::openPanel<ZRQuickKnobView> (*view, view->getKnobButton());
        ASSERT_NE (panel, nullptr);
        caught = testing_support::catchMenu ([panel] { panel->buttonClicked (&panel->getKnobButton (0)); });
        ASSERT_TRUE (caught.has_value());
        ASSERT_TRUE (testing_support::showMenuForReview (*caught, { 1, 1 }));
        expectRowsDrawTheirTextWhole (openedLevels (caught->menu, { 1, 1 }), "knob");
        testing_support::renderWithMenus (rig.getWindow(), "menu-rows-knob-" + suffix);
        testing_support::closeMenus();
        view->closeChildWindows();
    }
    DataManager::getInstance()->languageIndex = LANGUAGE_ENGLISH;
}
