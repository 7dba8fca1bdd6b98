// The patch menu: what it offers for which selection, and what its operations do at the unit.
#include "views/chain/PatchListRig.h"

#include <gtest/gtest.h>

using namespace patch_list_test;
using Log = std::vector<std::string>;

namespace
{
// Left click with Ctrl adds a row to the selection, while a right click opens the patch menu.
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

// The expected enabled flags in the cases below follow this item order.
const juce::StringArray menuTexts { "Import", "Export", "Rename", "Edit Style", "Copy to", "Paste", "Delete" };

/** Notes what the patch manager hands to the views. */
struct Requests : UpdateUIListener
{
    juce::StringArray seen;
    // Joins the indices with commas, so a selection of 5, 8 and 9 becomes "5,8,9".
    static juce::String list (const PatchSelection& s)
    {
        juce::StringArray parts;
        for (int i : s)
            parts.add (juce::String (i));
        return parts.joinIntoString (",");
    }
    void importRequested (const PatchSelection& s) override { seen.add ("import " + list (s)); }
    void exportRequested (const PatchSelection& s) override { seen.add ("export " + list (s)); }
    void renamePatchRequested (int i, juce::String n) override { seen.add ("rename " + juce::String (i) + " " + n); }
    void editStyleRequested (int i, juce::String n) override { seen.add ("style " + juce::String (i) + " " + n); }
};

// Polls for up to 10 seconds, pumping the link and then running the message loop for 5 ms each
// turn. It checks once more after the deadline, so a condition that turns true on the last turn
// still passes.
bool waitFor (PatchListRig& rig, const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        rig.rig.pumpAll();
        if (condition())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return condition();
}
} // namespace

TEST (PatchMenu, EnablingFollowsTheSelection)
{
    struct Case
    {
        const char* name;
        std::function<void (PatchListRig&)> select;
        int rightClickRow;
        bool paste;
        std::vector<bool> enabled;
        Log unit;
    };
    // The rig starts on patch 5. Paste needs pasteAvailable, and Edit Style is enabled only on the
    // current row. With patches 5, 8 and 9 selected, Rename, Edit Style, Copy to and Paste turn
    // off. With no selection, opening the menu on 8 also sends "select 8" to the unit.
    const std::vector<Case> cases = {
        { "the current patch",      [] (PatchListRig&) {}, 5, false, { 1, 1, 1, 1, 1, 0, 1 }, {} },
        { "with paste reported",    [] (PatchListRig&) {}, 5, true,  { 1, 1, 1, 1, 1, 1, 1 }, {} },
        { "another patch",          [] (PatchListRig&) {}, 8, true,  { 1, 1, 1, 0, 1, 1, 1 }, {} },
        { "three rows",             [] (PatchListRig& r) { r.clickRow (8, ctrl); r.clickRow (9, ctrl); }, 9, true,
                                    { 1, 1, 0, 0, 0, 0, 1 }, {} },
        { "none",                   [] (PatchListRig& r) { r.view->tree.treeView.clearSelectedItems(); }, -8, true,
                                    { 1, 1, 0, 0, 0, 0, 1 }, { "select 8" } },
    };
    for (auto& c : cases)
    {
        PatchListRig rig;
        rig.view->tree.pasteAvailable (c.paste);
        c.select (rig);
        // Drains the traffic from the selection clicks, so the log check covers only what the menu
        // caused.
        rig.unitLog();
        if (c.rightClickRow >= 0)
            rig.clickRow (c.rightClickRow, right);
        else
            rig.view->tree.showPresetMenu (-c.rightClickRow);   // no row selected at all
        ASSERT_EQ (rig.menus.size(), 1u) << c.name;
        EXPECT_EQ (rig.menus[0].texts, menuTexts) << c.name;
        EXPECT_EQ (rig.menus[0].enabled, c.enabled) << c.name;
        EXPECT_EQ (rig.unitLog(), c.unit) << c.name;
    }
}

TEST (PatchMenu, OperationsReachTheRightPatches)
{
    struct Case
    {
        const char* pick;
        bool three;
        juce::StringArray requests;
    };
    // With three rows selected, patch 5 is included because the current row starts selected. A
    // single right-click on 8 acts on 8 alone.
    const std::vector<Case> cases = {
        { "Import",     true,  { "import 5,8,9" } },
        { "Export",     true,  { "export 5,8,9" } },
        { "Rename",     false, { "rename 8 P008" } },
        { "Edit Style", false, {} },   // disabled: the single row is not the current patch
        { "Copy to",    false, {} },
    };
    for (auto& c : cases)
    {
        PatchListRig rig;
        Requests requests;
        rig.manager->addUpdateUIListener (&requests);
        if (c.three)
        {
            rig.clickRow (8, ctrl);
            rig.clickRow (9, ctrl);
        }
        rig.menuPicks = { c.pick };
        rig.clickRow (8, right);
        EXPECT_EQ (requests.seen, c.requests) << c.pick;
        EXPECT_TRUE (rig.alerts.empty()) << c.pick;
        // "Copy to" sends no request; it leaves patch 8 on the clipboard instead.
        if (juce::String (c.pick) == "Copy to")
        {
            ASSERT_NE (rig.manager->getClipboard(), nullptr);
            EXPECT_EQ (readPatchName (rig.manager->getClipboard()->header), "P008");
        }
        rig.manager->removeUpdateUIListener (&requests);
    }
}

TEST (PatchMenu, PasteUploadsTheClipboardAfterAsking)
{
    for (int answer : { 0, 1 })
    {
        PatchListRig rig;
        rig.manager->presetMenuAction ({ 9 }, 4);   // copy patch 9
        rig.view->tree.pasteAvailable (true);
        rig.alertAnswers = { answer };
        rig.menuPicks = { "Paste" };
        rig.clickRow (12, right);

        ASSERT_EQ (rig.alerts.size(), 1u);
        EXPECT_EQ (rig.alerts[0].title, "Paste Preset");
        EXPECT_EQ (rig.alerts[0].message, "Are you sure to cover 05-A P012");
        EXPECT_EQ (rig.alerts[0].buttons, juce::StringArray ("Cancel", "OK"));
        // Answer 1 waits until location 12 holds the copy of patch 9, and answer 0 waits for the
        // unit to go idle. In both cases the source at location 9 keeps its name.
        if (answer == 1)
            EXPECT_TRUE (waitFor (rig, [&] { return rig.unitNames()[12] == "P009"; }));
        else
            EXPECT_TRUE (waitFor (rig, [&] { return rig.rig.unit.isIdle(); }));
        EXPECT_EQ (rig.unitNames()[12], answer == 1 ? "P009" : "P012") << answer;
        EXPECT_EQ (rig.unitNames()[9], "P009");
    }
}

TEST (PatchMenu, DeleteClearsTheSelectedPatchesAfterAsking)
{
    for (int answer : { 0, 1 })
    {
        PatchListRig rig;
        // Ctrl-clicks on 3 and 7 add to the current patch 5, so three patches are selected.
        rig.clickRow (3, ctrl);
        rig.clickRow (7, ctrl);
        rig.alertAnswers = { answer };
        rig.menuPicks = { "Delete" };
        rig.clickRow (7, right);

        ASSERT_EQ (rig.alerts.size(), 1u);
        EXPECT_EQ (rig.alerts[0].title, "Delete Preset");
        EXPECT_EQ (rig.alerts[0].message, "Are you sure to delete ");
        // A cancelled delete must leave the unit with no records sent at all.
        if (answer == 0)
        {
            EXPECT_TRUE (waitFor (rig, [&] { return rig.rig.unit.isIdle(); }));
            EXPECT_EQ (rig.unitLog(), Log {});
            continue;
        }
        // Deleted locations take the unit's default names, such as "Unit 003", while neighbours 4
        // and 6 keep their start names.
        EXPECT_TRUE (waitFor (rig, [&]
        {
            const auto names = rig.unitNames();
            return names[3] == "Unit 003" && names[5] == "Unit 005" && names[7] == "Unit 007";
        }));
        const auto names = rig.unitNames();
        EXPECT_EQ (names[4], "P004");
        EXPECT_EQ (names[6], "P006");
    }
}
