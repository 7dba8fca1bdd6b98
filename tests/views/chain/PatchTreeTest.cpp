// The patch tree: rows, filters, clicks, keys and the unsaved-changes question, against the
// virtual unit.
#include "views/chain/PatchListRig.h"

#include "model/ConstVar.h"

#include <gtest/gtest.h>

using namespace patch_list_test;
using Log = std::vector<std::string>;

namespace
{
// Inclusive at both ends; `from > to` gives an empty array.
juce::Array<int> range (int from, int to)
{
    juce::Array<int> out;
    for (int i = from; i <= to; ++i)
        out.add (i);
    return out;
}

// Copies the manager's selection into a vector in the selection's own iteration order.
std::vector<int> selectionOf (PresetManager& m)
{
    return { m.getSelection().begin(), m.getSelection().end() };
}

// Null if the row is missing or is not a ZRValueTreeItem; callers dereference it directly.
ZRValueTreeItem* rowItem (PatchListRig& rig, int row)
{
    return dynamic_cast<ZRValueTreeItem*> (rig.view->tree.rootItem->getSubItem (row));
}

// Each modifier set includes the left button, so ctrl, shift and alt clicks count as left clicks.
const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
} // namespace

// Three locations per bank. Index 13 is bank 13/3 + 1 = 5 with letter 13 % 3 = 1 → "05-B". Index
// 197 is bank 66 with letter C. Row 5 is the rig's current patch.
TEST (PatchTree, ShowsEveryLocationWithoutAFilter)
{
    PatchListRig rig;
    const auto labels = rig.rowLabels();
    ASSERT_EQ (labels.size(), 198);
    EXPECT_EQ (labels[0], "01-A");
    EXPECT_EQ (labels[13], "05-B");
    EXPECT_EQ (labels[197], "66-C");
    EXPECT_EQ (rig.view->tree.shownPatches, range (0, 197));
    EXPECT_EQ (rig.view->shownPatches, range (0, 197));
    for (int i : { 0, 13, 197 })
        EXPECT_EQ (ZRValueTrees::parsePatchLabel (labels[i]), i);
    EXPECT_EQ ((int) rowItem (rig, 5)->getNode()["isCurrent"], 1);
    EXPECT_EQ ((int) rowItem (rig, 6)->getNode()["isCurrent"], 0);
}

// The filter value is 2 plus a style number. No patch has style 7, so the tree is empty, and
// neither a change request nor the down key reaches the unit or moves current patch 5.
TEST (PatchTree, AStyleNoPatchHasShowsNothingAndChangesNothing)
{
    PatchListRig rig;
    rig.view->setStyleFilter (2 + 7);
    EXPECT_TRUE (rig.rowLabels().isEmpty());
    EXPECT_TRUE (rig.view->shownPatches.isEmpty());
    rig.view->tree.changePatch (3);
    rig.pressKey (juce::KeyPress::downKey);
    EXPECT_EQ (rig.unitLog(), Log {});
    EXPECT_EQ (rig.manager->getCurrentPatch(), 5);
}

// "met" matches a name, a label, a note and a style name. The tree shows only the name match,
// patch 10 → "04-B". The list's shown patches hold all four, and patch 50's out-of-range style
// matches nothing.
TEST (PatchTree, SearchMatchesNamesInTheTreeAndMoreInTheList)
{
    PatchListRig rig;
    auto& m = *rig.manager;
    std::memcpy (m.getPatch (10)->header.name, "Metal Lead\0", 11);
    std::memcpy (m.getPatch (20)->header.label, "COMET", 5);
    std::memcpy (m.getPatch (30)->header.note, "use a metronome", 15);
    rig.setStyle (40, 1);   // "Metal"
    rig.setStyle (50, 30);  // out of range: the last name of the table, no match
    ASSERT_EQ (ConstVar::getInstance()->styleNames[1], "Metal");

    rig.view->searchBar.editor.setText ("met");
    // Return applies the search text.
    rig.view->textEditorReturnKeyPressed (rig.view->searchBar.editor);
    EXPECT_EQ (rig.rowLabels(), juce::StringArray ("04-B"));
    EXPECT_EQ (rig.view->tree.shownPatches, juce::Array<int> (10));
    EXPECT_EQ (rig.view->shownPatches, juce::Array<int> (10, 20, 30, 40));

    // The tree clamps a style outside the table for its style column.
    rig.view->searchBar.editor.setText ({});
    // Losing focus with empty text lifts the filter again.
    rig.view->textEditorFocusLost (rig.view->searchBar.editor);
    EXPECT_EQ (rig.rowLabels().size(), 198);
    // The third entry of a row's "name" array is its style column; style 30 is clamped to index
    // 19, the table's last name.
    EXPECT_EQ ((*rowItem (rig, 50)->getNode()["name"].getArray())[2].toString(), ConstVar::getInstance()->styleNames[19]);
}

// Rig built with current patch 13. Only the current row gets the "* " prefix, and only while the
// edit buffer is marked modified.
TEST (PatchTree, TheEditedCurrentRowCarriesAnAsterisk)
{
    PatchListRig rig (13);
    EXPECT_EQ (rowItem (rig, 13)->shownLabel(), "05-B");
    rig.manager->editBufferModified = 1;
    EXPECT_EQ (rowItem (rig, 13)->shownLabel(), "* 05-B");
    EXPECT_EQ (rowItem (rig, 12)->shownLabel(), "05-A");
}

// Each case builds a rig at `current`. When `styled` is not empty it gives those patches style 3
// and filters on style 3, so the shown rows are patches 2, 4 and 9. It then compares the
// selection, the unit messages and the menus after `act`. Example: a shift click on 8 from 5
// selects 5 through 8 and sends nothing, while down from 4 in the filtered list selects and sends
// 5.
TEST (PatchTree, ClicksAndKeys)
{
    struct Case
    {
        const char* name;
        int current;
        std::vector<int> styled;     // patches given style 3, which is then the filter; empty: no filter
        std::function<void (PatchListRig&)> act;
        std::vector<int> selection;
        Log unit;
        int menus = 0;
    };
    const auto click = [] (int row, juce::ModifierKeys mods) { return [=] (PatchListRig& r) { r.clickRow (row, mods); }; };
    const auto key = [] (int code) { return [=] (PatchListRig& r) { r.pressKey (code); }; };
    const std::vector<Case> cases = {
        { "plain click",              5, {}, click (8, left),  { 8 },          { "select 8" } },
        { "plain click on current",   5, {}, click (5, left),  { 5 },          {} },
        { "ctrl click adds",          5, {}, click (8, ctrl),  { 5, 8 },       {} },
        { "shift click extends",      5, {}, click (8, shift), { 5, 6, 7, 8 }, {} },
        { "alt click on current",     5, {}, click (5, alt),   { 5 },          {} },
        { "alt click elsewhere",      5, {}, click (9, alt),   { 9 },          { "select 9" } },
        { "right button",             5, {}, click (8, right), { 8 },          {}, 1 },
        { "down",                     5, {}, key (juce::KeyPress::downKey), { 6 }, { "select 6" } },
        { "up",                       5, {}, key (juce::KeyPress::upKey),   { 4 }, { "select 4" } },
        { "up at the first",          0, {}, key (juce::KeyPress::upKey),   { 0 }, {} },
        { "down at the last",       197, {}, key (juce::KeyPress::downKey), { 197 }, {} },
        { "other key",                5, {}, key ('a'),                     { 5 }, {} },
        { "down onto a hidden patch", 4, { 2, 4, 9 }, key (juce::KeyPress::downKey), { 5 }, { "select 5" } },
        { "down at the last shown",   9, { 2, 4, 9 }, key (juce::KeyPress::downKey), { 9 }, {} },
        { "up at the first shown",    2, { 2, 4, 9 }, key (juce::KeyPress::upKey),   { 2 }, {} },
        { "click in a filtered list", 4, { 2, 4, 9 }, click (2, left), { 9 }, { "select 9" } },
    };
    for (auto& c : cases)
    {
        PatchListRig rig (c.current);
        for (int p : c.styled)
            rig.setStyle (p, 3);
        if (! c.styled.empty())
            rig.view->setStyleFilter (2 + 3);
        // Drains the log, so only messages caused by `act` are compared.
        rig.unitLog();
        c.act (rig);
        EXPECT_EQ (selectionOf (*rig.manager), c.selection) << c.name;
        EXPECT_EQ (rig.unitLog(), c.unit) << c.name;
        EXPECT_EQ ((int) rig.menus.size(), c.menus) << c.name;
        // The edit buffer is unmodified, so no unsaved-changes question may appear.
        EXPECT_TRUE (rig.alerts.empty()) << c.name;
    }
}

// Rows −1 and 198 lie outside 0..197. Clicks and menu requests there send nothing, open no menu
// and keep current patch 5.
TEST (PatchTree, PositionsOutsideTheRowsAreIgnored)
{
    PatchListRig rig;
    rig.view->setStyleFilter (2 + 3);   // no patch has style 3: no rows
    rig.view->setStyleFilter (1);
    auto& tree = rig.view->tree;
    tree.rootItem->onRowClicked (-1);
    tree.rootItem->onRowClicked (198);
    tree.showPresetMenu (-1);
    tree.showPresetMenu (198);
    EXPECT_EQ (rig.unitLog(), Log {});
    EXPECT_TRUE (rig.menus.empty());
    EXPECT_EQ (rig.manager->getCurrentPatch(), 5);
}

// Ctrl clicks on 8 and 11 add to current 5 and mark the tree for a rebuild. The refresh must keep
// all three selected, both in the manager and in the tree view, and clear the mark.
TEST (PatchTree, ARebuildKeepsAMultiSelection)
{
    PatchListRig rig;
    rig.clickRow (8, ctrl);
    rig.clickRow (11, ctrl);
    ASSERT_EQ (selectionOf (*rig.manager), (std::vector<int> { 5, 8, 11 }));
    ASSERT_TRUE (rig.view->tree.needsRebuild);

    rig.view->setCurrentPreset (rig.manager->getEditBuffer());   // the main view's refresh
    rig.manager->listRebuildPending = 1;
    rig.view->refreshPresetList();
    EXPECT_EQ (selectionOf (*rig.manager), (std::vector<int> { 5, 8, 11 }));
    EXPECT_EQ (rig.view->tree.treeView.getNumSelectedItems(), 3);
    EXPECT_FALSE (rig.view->tree.needsRebuild);
}

// The answer is an index into the buttons: 0 Cancel, 1 Change Patch, 2 Save And Change Patch. With
// the toggle ticked on 1 or 2, the next question is not asked and the remembered answer is used. A
// ticked Cancel is asked again.
TEST (PatchTree, UnsavedChangesQuestion)
{
    struct Case
    {
        int answer;
        bool toggle;
        Log unit;
        int current;
        bool askedAgain;
    };
    const std::vector<Case> cases = {
        { 0, false, {},                       5, true },
        { 1, false, { "select 6" },           6, true },
        { 2, false, { "save 5", "select 6" }, 6, true },
        { 0, true,  {},                       5, true },
        { 1, true,  { "select 6" },           6, false },
        { 2, true,  { "save 5", "select 6" }, 6, false },
    };
    for (auto& c : cases)
    {
        const auto name = std::to_string (c.answer) + (c.toggle ? " with toggle" : "");
        PatchListRig rig;
        rig.manager->editBufferModified = 1;
        rig.alertAnswers = { c.answer };
        rig.tickToggle = c.toggle;
        // The rig's clock is read before and after, to see how long the change waited.
        const auto before = rig.rig.clock.nowMs();
        rig.pressKey (juce::KeyPress::downKey);
        const auto waited = rig.rig.clock.nowMs() - before;

        ASSERT_EQ (rig.alerts.size(), 1u) << name;
        EXPECT_EQ (rig.alerts[0].title, "Save Preset");
        EXPECT_EQ (rig.alerts[0].message, "The current preset has changed,do you want to save?");
        EXPECT_EQ (rig.alerts[0].buttons, juce::StringArray ("Cancel", "Change Patch", "Save And Change Patch"));
        EXPECT_TRUE (rig.alerts[0].hadToggle);
        EXPECT_EQ (rig.unitLog(), c.unit) << name;
        EXPECT_EQ (rig.manager->getCurrentPatch(), c.current) << name;
        // Only the save answer makes the change wait 300 ms or more on the rig's clock.
        EXPECT_EQ (waited >= 300, c.answer == 2) << name;
        if (c.answer == 0)
        {
            EXPECT_EQ (selectionOf (*rig.manager), std::vector<int> { 5 }) << name;
        }

        // The next question, from the patch menu this time, shares the remembered answer.
        rig.manager->editBufferModified = 1;
        rig.alertAnswers = { 0 };
        rig.tickToggle = false;
        // Asking for patch 9's menu with a modified buffer raises the question again unless an
        // answer is remembered. The menu itself is never shown here.
        rig.view->tree.showPresetMenu (9);
        EXPECT_EQ (rig.alerts.size() == 2, c.askedAgain) << name;
        EXPECT_TRUE (rig.menus.empty()) << name;
        const auto after = rig.unitLog();
        if (! c.askedAgain)
        {
            // A remembered Change Patch only selects 9. A remembered save first saves current
            // patch 6 and then selects 9.
            EXPECT_EQ (after, (c.answer == 1 ? Log { "select 9" } : Log { "save 6", "select 9" })) << name;
        }
    }
}

// Cancel after a click, a right click or the down key must leave the selection on current patch 5.
// The last selection reported to listeners must also be {5}.
TEST (PatchTree, CancelLeavesTheSelectionOnTheCurrentPatch)
{
    // Records each selection the manager reports to its listeners.
    struct Reported : UpdateUIListener
    {
        std::vector<std::vector<int>> selections;
        void selectionChanged (const PatchSelection& s) override { selections.push_back ({ s.begin(), s.end() }); }
    };
    struct Case
    {
        const char* name;
        std::function<void (PatchListRig&)> ask;
    };
    const std::vector<Case> cases = {
        { "click on another row",       [] (PatchListRig& r) { r.clickRow (8, left); } },
        { "right click on another row", [] (PatchListRig& r) { r.clickRow (8, right); } },
        { "down key",                   [] (PatchListRig& r) { r.pressKey (juce::KeyPress::downKey); } },
    };
    for (auto& c : cases)
    {
        PatchListRig rig;
        Reported reported;
        rig.manager->addUpdateUIListener (&reported);
        rig.manager->editBufferModified = 1;
        rig.alertAnswers = { 0 };
        c.ask (rig);
        ASSERT_EQ (rig.alerts.size(), 1u) << c.name;
        EXPECT_EQ (selectionOf (*rig.manager), std::vector<int> { 5 }) << c.name;
        ASSERT_FALSE (reported.selections.empty()) << c.name;
        EXPECT_EQ (reported.selections.back(), std::vector<int> { 5 }) << c.name;
        EXPECT_EQ (rig.unitLog(), Log {}) << c.name;
        EXPECT_TRUE (rig.menus.empty()) << c.name;

        // The rows the list shows after its refresh match the set.
        rig.view->setCurrentPreset (rig.manager->getEditBuffer());
        rig.view->refreshPresetList();
        for (int row : { 4, 5, 6, 8 })
            EXPECT_EQ ((int) rowItem (rig, row)->getNode()["selected"], row == 5 ? 1 : 0) << c.name << " row " << row;

        // A drag of the current row moves the current patch, not the row clicked before.
        rig.alertAnswers = { 1 };
        // A drop at index 0 answered with Change Patch must move patch 5 to location 0, commit and
        // select 0, not act on row 8 clicked before.
        rig.view->tree.rootItem->itemDropped ({ juce::var ("Drag Demo"), nullptr, {} }, 0);
        EXPECT_EQ (rig.unitLog(), (Log { "move 5 0", "commit", "select 0" })) << c.name;
        // Removed before `reported` goes out of scope, so the manager keeps no pointer to it.
        rig.manager->removeUpdateUIListener (&reported);
    }
}
