// The patch list view: previous and next through its shown patches, the style filter menu,
// and renders for review.
#include "views/chain/PatchListRig.h"

#include "app/DefaultLookAndFeel.h"
#include "model/ConstVar.h"

#include <gtest/gtest.h>

using namespace patch_list_test;
using Log = std::vector<std::string>;

namespace
{
/** Selects the reported patch on the unit and refreshes the list, as the main view does. */
struct SelectsOnUnit : PresetSelectListener
{
    PatchListRig* rig = nullptr;
    std::vector<int> reported;
    // Records each reported patch, then applies it as system parameter selector 0 with second
    // argument 1 and refreshes the view. This makes the unit's current patch follow the view's
    // choice.
    void presetSelected (int patch) override
    {
        reported.push_back (patch);
        SystemParamRecord r;
        r.selector = 0;
        r.value = (uint16_t) patch;
        rig->manager->setSystemParam (&r, 1);
        rig->view->setCurrentPreset (rig->manager->getEditBuffer());
    }
};

/** The dark panel the list sits on in the main view. */
struct Backdrop : juce::Component
{
    // Painted behind the view so the review pictures show the list on its usual dark panel.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff282b2f)); }
};

// Flushes pending traffic through unitLog before reading the current patch under the records'
// lock, so a selection just sent is counted.
int unitCurrent (PatchListRig& rig)
{
    rig.unitLog();
    const std::lock_guard<std::mutex> l (rig.records.getLock());
    return rig.records.currentPatch();
}
} // namespace

TEST (PatchListView, PreviousAndNextStepThroughTheShownPatches)
{
    struct Case
    {
        const char* name;
        int current;
        std::vector<int> styled;   // given style 3, which is then the filter
        bool next;
        int expected;              // the unit's current patch afterwards
        bool reported;
    };
    // With a filter, steps move to the nearest shown patch in that direction. From hidden patch
    // 10, next gives 12 and previous gives 8. At either end the unit stays put but a report still
    // comes. When the current patch is hidden beyond the shown range, as 20 is past 12, a step out
    // of range changes nothing and reports nothing. A step back into the range moves, so 20
    // previous gives 12.
    const std::vector<Case> cases = {
        { "next",                     13, {}, true,  14,  true },
        { "next at the end",         197, {}, true,  197, true },
        { "previous",                 13, {}, false, 12,  true },
        { "previous at the start",     0, {}, false, 0,   true },
        { "filtered next",             8, { 4, 8, 12 }, true,  12, true },
        { "filtered previous",         8, { 4, 8, 12 }, false, 4,  true },
        { "filtered next at the end", 12, { 4, 8, 12 }, true,  12, true },
        { "hidden, next",             10, { 4, 8, 12 }, true,  12, true },
        { "hidden, previous",         10, { 4, 8, 12 }, false, 8,  true },
        { "hidden after the last",    20, { 4, 8, 12 }, true,  20, false },
        { "hidden before the first",   2, { 4, 8, 12 }, false, 2,  false },
        { "hidden after, previous",   20, { 4, 8, 12 }, false, 12, true },
    };
    for (auto& c : cases)
    {
        PatchListRig rig (c.current);
        SelectsOnUnit listener;
        listener.rig = &rig;
        rig.view->addPresetSelectListener (&listener);
        rig.view->addPresetSelectListener (&listener);
        for (int p : c.styled)
            rig.setStyle (p, 3);
        if (! c.styled.empty())
            rig.view->setStyleFilter (2 + 3);
        // Refreshes after the styles and filter change so the shown patches are worked out before
        // stepping.
        rig.view->setCurrentPreset (rig.manager->getEditBuffer());
        // ASSERT, because a wrong start would make every later check in the case meaningless.
        ASSERT_EQ (unitCurrent (rig), c.current) << c.name;

        if (c.next)
            rig.view->selectNextPreset();
        else
            rig.view->selectPreviousPreset();
        EXPECT_EQ (unitCurrent (rig), c.expected) << c.name;
        // Each case expects either exactly one report naming the destination, or none.
        EXPECT_EQ (listener.reported, c.reported ? std::vector<int> { c.expected } : std::vector<int> {}) << c.name;
    }
}

TEST (PatchListView, StyleFilterMenu)
{
    PatchListRig rig;
    auto& names = ConstVar::getInstance()->styleNames;
    // Style 14 named Fusion goes only to patch 30, and style 1 only to patch 31, so each of those
    // filters shows one row. "All" and a dismissed menu show all 198.
    names.set (14, "Fusion");
    rig.setStyle (30, 14);
    rig.setStyle (31, 1);

    struct Case
    {
        const char* pick;
        int filter;
        juce::String button;
        int rows;
    };
    const std::vector<Case> cases = {
        { "02 Fusion", 14, "02 Fusion", 1 },
        { "Metal",     1,  "Metal",     1 },
        { "All",       -1, "Style",     198 },
        { "",          -2, "Style",     198 },   // dismissed
    };
    // The menu is opened before the pick applies, so its tick shows the previous round's choice. A
    // "Style" button means "All" was ticked.
    juce::String ticked = "All";
    for (auto& c : cases)
    {
        rig.menus.clear();
        rig.menuPicks = { c.pick };
        rig.view->buttonClicked (&rig.view->styleButton);
        ASSERT_EQ (rig.menus.size(), 1u);
        const auto& menu = rig.menus[0];
        // Style s sits at item s + 1. Styles from 12 on carry a two-digit prefix counting from 00,
        // so style 14 "Fusion" reads "02 Fusion" and an unnamed style 12 reads "00 ".
        ASSERT_EQ (menu.texts.size(), 21);
        EXPECT_EQ (menu.texts[0], "All");
        EXPECT_EQ (menu.texts[2], "Metal");
        EXPECT_EQ (menu.texts[13], "00 ");
        EXPECT_EQ (menu.texts[15], "02 Fusion");
        EXPECT_EQ (menu.texts[20], "07 ");
        EXPECT_EQ (menu.ticked[(size_t) menu.texts.indexOf (ticked)], true) << c.pick;
        // Exactly one item may carry a tick.
        EXPECT_EQ (std::count (menu.ticked.begin(), menu.ticked.end(), true), 1) << c.pick;

        EXPECT_EQ (rig.view->styleFilter, c.filter) << c.pick;
        EXPECT_EQ (rig.view->styleButton.getButtonText(), c.button) << c.pick;
        // The tree's row count and the view's shownPatches must agree for every pick.
        EXPECT_EQ (rig.rowLabels().size(), c.rows) << c.pick;
        EXPECT_EQ (rig.view->shownPatches.size(), c.rows) << c.pick;
        ticked = c.button == "Style" ? "All" : c.button;
    }

    // Styles outside the table count as its nearest end in the search by style name.
    rig.setStyle (40, 250);
    names.set (19, "Drone");
    rig.view->searchBar.editor.setText ("drone");
    rig.view->textEditorReturnKeyPressed (rig.view->searchBar.editor);
    EXPECT_EQ (rig.view->shownPatches, juce::Array<int> (40));

    // ... and in the filter, in the list and in the tree alike.
    rig.view->searchBar.editor.setText ({});
    // 2 + 19 selects style 19, which again catches patch 40. The button shows its prefixed name.
    rig.view->setStyleFilter (2 + 19);
    EXPECT_EQ (rig.view->shownPatches, juce::Array<int> (40));
    EXPECT_EQ (rig.view->tree.shownPatches, juce::Array<int> (40));
    EXPECT_EQ (rig.view->styleButton.getButtonText(), "07 Drone");
}

TEST (PatchListView, HeaderLayout)
{
    PatchListRig rig;
    auto& v = *rig.view;
    // Every figure follows from the rig's 260 by 700 bounds. Below the 37-high controller comes a
    // 10-pixel gap, then the 34-high search bar at 47 with 10-pixel side margins, another gap, and
    // the header row at 91. The tree takes the rest from 125, so 700 - 125 = 575.
    EXPECT_EQ (v.controller->getBounds(), juce::Rectangle<int> (0, 0, 260, 37));
    EXPECT_EQ (v.searchBar.getBounds(), juce::Rectangle<int> (10, 47, 240, 34));
    EXPECT_EQ (v.numberHeader.getBounds(), juce::Rectangle<int> (10, 91, 45, 34));
    EXPECT_EQ (v.nameHeader.getBounds(), juce::Rectangle<int> (55, 91, 100, 34));
    EXPECT_EQ (v.styleButton.getBounds(), juce::Rectangle<int> (188, 91, 60, 34));
    EXPECT_EQ (v.tree.getBounds(), juce::Rectangle<int> (0, 125, 260, 575));
    EXPECT_EQ (v.numberHeader.getText(), "NO.");
    EXPECT_EQ (v.styleButton.getButtonText(), "Style");
}

// Renders for review: an edited current row with a multi-selection, the open menus and a
// drag in progress, in English and Japanese at two scales.
TEST (PatchListView, RendersForReview)
{
    // Each language and scale pair gets its own rig, settings and look. The suffix, such as
    // "ja-1.2", names the pictures.
    for (const char* language : { "en", "ja" })
    {
        for (float scale : { 1.0f, 1.2f })
        {
            const auto suffix = juce::String (language) + "-" + juce::String (scale, 1);
            PatchListRig rig (13);
            {
                auto settings = openSettingsFile();
                // Language and licence are saved to the user settings before the view below is
                // built.
                settings->getUserSettings()->setValue (kKeyLanguage, language);
                settings->getUserSettings()->setValue (kKeyLicense, "1.3.1");
                settings->getUserSettings()->saveIfNeeded();
            }
            ConstVar::getInstance()->setUiScale (scale);
            DefaultLookAndFeel look;
            juce::LookAndFeel::setDefaultLookAndFeel (&look);
            juce::Typeface::clearTypefaceCache();
            {
                Backdrop backdrop;
                // A second view with no toolbar listener, sized to the scaled backdrop: 312 by
                // 1080 at scale 1.2.
                PresetView view (nullptr);
                backdrop.setSize ((int) (260 * scale), (int) (900 * scale));
                backdrop.addAndMakeVisible (view);
                view.setBounds (backdrop.getLocalBounds());
                // Marks the edit buffer modified and selects 13, 15 and 16 before the rebuild, so
                // the picture shows an edited current row inside a multi-selection.
                rig.manager->editBufferModified = 1;
                rig.manager->setSelection ({ 13, 15, 16 });
                rig.manager->listRebuildPending = 1;
                view.setCurrentPreset (rig.manager->getEditBuffer());
                // Lets the tree create its row components before scrolling and again before
                // rendering.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
                view.tree.treeView.scrollToKeepItemVisible (view.tree.rootItem->getSubItem (20));
                // The main view shows these two in its own tool area.
                view.controller->saveButton.setVisible (false);
                view.controller->renameButton.setVisible (false);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
                EXPECT_TRUE (testing_support::renderToPng (backdrop, "patch-list-" + suffix).existsAsFile());

                // The menus, drawn by their look into a picture of their own.
                const auto renderMenu = [&] (const PopupMenuRequest& r, const juce::String& name)
                {
                    // The sheet is count rows tall plus a 4-pixel margin above and below, which is
                    // why drawing starts at y = 4.
                    const int itemHeight = r.options.getStandardItemHeight();
                    int count = 0;
                    for (juce::PopupMenu::MenuItemIterator it (r.menu); it.next();)
                        ++count;
                    juce::Component sheet;
                    sheet.setSize ((int) (150 * scale), itemHeight * count + 8);
                    juce::Image image (juce::Image::ARGB, sheet.getWidth(), sheet.getHeight(), true);
                    juce::Graphics g (image);
                    NoBordsLookAndFeel menuLook;
                    menuLook.drawPopupMenuBackground (g, sheet.getWidth(), sheet.getHeight());
                    int y = 4;
                    for (juce::PopupMenu::MenuItemIterator it (r.menu); it.next(); y += itemHeight)
                    {
                        const auto& item = it.getItem();
                        // The "Rename" item is drawn highlighted so the picture shows a hovered
                        // item.
                        menuLook.drawPopupMenuItem (g, { 0, y, sheet.getWidth(), itemHeight }, false, item.isEnabled,
                                                    item.text == "Rename", item.isTicked, false, item.text, {},
                                                    nullptr, nullptr);
                    }
                    juce::PNGImageFormat png;
                    auto file = testing_support::outputFolder().getChildFile (name + ".png");
                    // FileOutputStream appends to an existing file, so the old picture is removed
                    // first.
                    file.deleteFile();
                    juce::FileOutputStream out (file);
                    EXPECT_TRUE (png.writeImageToStream (image, out));
                };
                // onMenu runs inside the responder. No pick is queued, so each menu is drawn and
                // then dismissed.
                rig.onMenu = [&] (const PopupMenuRequest& r) { renderMenu (r, "patch-list-style-menu-" + suffix); };
                view.buttonClicked (&view.styleButton);
                rig.manager->editBufferModified = 0;
                rig.onMenu = [&] (const PopupMenuRequest& r) { renderMenu (r, "patch-list-patch-menu-" + suffix); };
                view.tree.showPresetMenu (15);
                rig.onMenu = {};

                // A drag in progress: the insertion marker between two rows (the dismissed style
                // menu rebuilt the rows, which take their places on the next turn of the loop).
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
                auto* row = view.tree.rootItem->getSubItem (17);
                // The point is in tree coordinates, 20 pixels right of and 2 below row 17's
                // top-left corner, which places the marker between rows.
                const auto at = row->getItemPosition (true).getTopLeft().translated (20, 2);
                juce::DragAndDropTarget::SourceDetails details (juce::var ("Drag Demo"), &view.tree.treeView, at);
                view.tree.treeView.itemDragMove (details);
                EXPECT_TRUE (testing_support::renderToPng (backdrop, "patch-list-drag-" + suffix).existsAsFile());
                // Ends the drag so the marker is gone before the view is destroyed.
                view.tree.treeView.itemDragExit (details);

            }
            // Restores the default look, strings and scale so later tests don't inherit this
            // round's settings.
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            juce::Typeface::clearTypefaceCache();
            juce::LocalisedStrings::setCurrentMappings (nullptr);
            ConstVar::getInstance()->setUiScale (1.0f);
        }
    }
}
