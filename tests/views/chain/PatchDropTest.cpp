// Reordering by dropped rows (against the virtual unit's own patch order) and the checks of
// dropped patch files.
#include "views/chain/PatchDragDrop.h"
#include "views/chain/PatchListRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace patch_list_test;
using Log = std::vector<std::string>;

namespace
{
/** What a drop should give: the selected patches, in their old order, in front of the first
    unselected patch at or after location T (at the end when there is none). */
std::vector<int> predictedOrder (std::vector<int> order, const std::vector<int>& selected, int T)
{
    // Example: order 0 to 6, selected {2, 3} and T = 5 give moved 2, 3 and rest 0, 1, 4, 5, 6. The
    // anchor is 5, so the result is 0, 1, 4, 2, 3, 5, 6.
    std::vector<int> moved, rest;
    int anchor = -1;
    for (int i = 0; i < (int) order.size(); ++i)
    {
        const bool isSelected = std::find (selected.begin(), selected.end(), i) != selected.end();
        (isSelected ? moved : rest).push_back (order[(size_t) i]);
        if (! isSelected && i >= T && anchor < 0)
            anchor = order[(size_t) i];
    }
    // When no unselected patch lies at or after T, the selection is appended at the end.
    auto at = anchor < 0 ? rest.end() : std::find (rest.begin(), rest.end(), anchor);
    rest.insert (at, moved.begin(), moved.end());
    return rest;
}

/** The move rule of the patch list: towards the start a patch lands at `to`, towards the
    end at `to` - 1. */
void applyMove (std::vector<int>& order, int from, int to)
{
    // Example: order 0 to 4, moved from 1 to 4, lands at 3 and gives 0, 2, 3, 1, 4, so the patch
    // ends up in front of the one that stood at `to`.
    const int landing = to > from ? to - 1 : to;
    const int patch = order[(size_t) from];
    order.erase (order.begin() + from);
    order.insert (order.begin() + landing, patch);
}

juce::DragAndDropTarget::SourceDetails rowDrag()
{
    // "Drag Demo" is the description that selected rows give; the rows refuse a drag with any
    // other description.
    return { juce::var ("Drag Demo"), nullptr, {} };
}

/** Writes a patch file of the given body with its big-endian byte-sum tail. */
juce::File presetFile (const juce::File& folder, const juce::String& name, int bodyBytes, bool flip = false)
{
    juce::MemoryBlock data;
    // The random source is seeded with the body size, so files of equal size get equal bodies.
    juce::Random random (bodyBytes);
    uint32_t sum = 0;
    for (int i = 0; i < bodyBytes; ++i)
    {
        const auto b = (uint8_t) random.nextInt (256);
        data.append (&b, 1);
        sum += b;
    }
    // The tail is the byte sum modulo 2^32, most significant byte first.
    const uint8_t tail[] = { uint8_t (sum >> 24), uint8_t (sum >> 16), uint8_t (sum >> 8), uint8_t (sum) };
    data.append (tail, 4);
    if (flip)
        static_cast<uint8_t*> (data.getData())[bodyBytes / 2] ^= 0x10;
    auto file = folder.getChildFile (name);
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

// Records the file names of each import call, one entry per call.
struct DroppedFiles : UpdateUIListener
{
    std::vector<juce::StringArray> imports;
    void importPresetFiles (const PatchSelection&, const juce::Array<juce::File>& files) override
    {
        juce::StringArray names;
        for (auto& f : files)
            names.add (f.getFileName());
        imports.push_back (names);
    }
};
} // namespace

TEST (PatchDrop, PlannedMovesGroupTheSelectionInFrontOfTheDropPoint)
{
    // Every selection and drop point of a seven-patch list.
    constexpr int n = 7;
    // All 127 non-empty selections are tried with each of the 8 drop points from 0 to 7.
    for (int mask = 1; mask < (1 << n); ++mask)
    {
        std::vector<int> selected;
        for (int i = 0; i < n; ++i)
            if (mask & (1 << i))
                selected.push_back (i);
        for (int T = 0; T <= n; ++T)
        {
            std::vector<int> order (n);
            std::iota (order.begin(), order.end(), 0);
            const auto expected = predictedOrder (order, selected, T);
            for (const auto& m : planPatchMoves (selected, T))
            {
                // to may equal n, which stands for a place after the last patch.
                ASSERT_TRUE (m.from >= 0 && m.from < n && m.to >= 0 && m.to <= n) << mask << " " << T;
                // The planned moves are applied in their order, each with the list's landing rule.
                applyMove (order, m.from, m.to);
            }
            ASSERT_EQ (order, expected) << "selection mask " << mask << ", T " << T;
        }
    }
}

TEST (PatchDrop, RowDropsReorderTheUnitLikeTheEditor)
{
    struct Case
    {
        const char* name;
        std::vector<int> styled;    // given style 3, which is then the filter
        std::vector<int> selected;
        // For example, -8 is insertion position 7 and 4 is the middle of row 4.
        int dropRow;                // >= 0: onto the middle of this row; else -(insertion position + 1)
        Log moves;                  // empty: not checked beyond the order
        // T is where the drop lands in the unit's full order of 198 patches. Dropping onto a row
        // lands after it (row 4 gives 5), and in the filtered list row 1, which is patch 8, gives
        // 9.
        int T;
    };
    // "contiguous, after": move 3 to 7 gives 0, 1, 2, 4, 5, 6, 3, 7, then move 2 to 6 gives 0, 1,
    // 4, 5, 6, 2, 3, 7. That is predictedOrder with T = 7.
    const std::vector<Case> cases = {
        { "contiguous, after",        {}, { 2, 3 },    -8, { "move 3 7", "move 2 6" }, 7 },
        { "contiguous, before",       {}, { 10, 11 },  -4, { "move 10 3", "move 11 4" }, 3 },
        { "onto a row",               {}, { 8 },        4, { "move 8 5" }, 5 },
        { "onto itself",              {}, { 6 },       -7, {}, 6 },
        { "gapped, inside",           {}, { 2, 5, 9 }, -7, {}, 6 },
        { "gapped, before itself",    {}, { 3, 7 },    -1, {}, 0 },
        { "adjacent, at its start",   {}, { 1, 2 },    -2, {}, 1 },
        { "adjacent, inside",         {}, { 2, 3 },    -3, {}, 2 },
        { "to the end",               {}, { 0, 1 },  -199, { "move 1 198", "move 0 197" }, 198 },
        { "filtered, before first",   { 4, 8, 12, 20 }, { 12, 20 }, -1, { "move 12 4", "move 20 5" }, 4 },
        { "filtered, after last",     { 4, 8, 12, 20 }, { 4 },       -5, { "move 4 21" }, 21 },
        { "filtered, onto a row",     { 4, 8, 12, 20 }, { 4, 20 },    1, {}, 9 },
    };
    for (auto& c : cases)
    {
        PatchListRig rig;
        for (int p : c.styled)
            rig.setStyle (p, 3);
        if (! c.styled.empty())
            rig.view->setStyleFilter (2 + 3);
        // The log is read once so the setup's entries are not checked.
        rig.unitLog();

        rig.manager->setSelection ({ c.selected.begin(), c.selected.end() });
        auto& tree = rig.view->tree;
        if (c.dropRow >= 0)
            tree.rootItem->getSubItem (c.dropRow)->itemDropped (rowDrag(), 0);
        else
            tree.rootItem->itemDropped (rowDrag(), -c.dropRow - 1);

        std::vector<int> order (198);
        std::iota (order.begin(), order.end(), 0);
        const auto expected = predictedOrder (order, c.selected, c.T);
        juce::StringArray expectedNames;
        for (int p : expected)
            expectedNames.add (startName (p));

        // The log must end with the moves, then "commit", then "select".
        auto log = rig.unitLog();
        ASSERT_GE (log.size(), 2u) << c.name;
        const auto select = log.back();
        log.pop_back();
        EXPECT_EQ (log.back(), "commit") << c.name;
        log.pop_back();
        for (auto& line : log)
            EXPECT_EQ (line.rfind ("move ", 0), 0u) << c.name << ": " << line;
        // Moves are compared only where a case lists them, and for "onto itself", where none may
        // be sent.
        if (! c.moves.empty() || juce::String (c.name) == "onto itself")
        {
            EXPECT_EQ (log, c.moves) << c.name;
        }

        EXPECT_EQ (rig.unitNames(), expectedNames) << c.name;
        EXPECT_EQ (rig.editorNames(), expectedNames) << c.name;
        // The current patch is followed through the moves and selected again.
        const int current = expectedNames.indexOf ("P005");
        EXPECT_EQ (select, "select " + std::to_string (current)) << c.name;
        EXPECT_EQ (rig.manager->getCurrentPatch(), current) << c.name;
        EXPECT_EQ (readPatchName (rig.manager->getEditBuffer()->header), "P005") << c.name;
        // Exactly one order commit happens even when the drop needs no moves.
        EXPECT_EQ (rig.records.orderCommits, 1) << c.name;
    }
}

TEST (PatchDrop, OnlySelectedRowsDrag)
{
    PatchListRig rig;
    auto* current = rig.view->tree.rootItem->getSubItem (5);
    auto* other = rig.view->tree.rootItem->getSubItem (6);
    // Row 5 gives the drag description and row 6 gives an empty one, yet row 6 still accepts a row
    // drag.
    EXPECT_EQ (current->getDragSourceDescription().toString(), "Drag Demo");
    EXPECT_EQ (other->getDragSourceDescription().toString(), "");
    EXPECT_TRUE (other->isInterestedInDragSource (rowDrag()));
    EXPECT_FALSE (other->isInterestedInDragSource ({ juce::var ("something else"), nullptr, {} }));

    // A drop with nothing selected sends nothing to the unit.
    rig.manager->setSelection ({});
    rig.view->tree.rootItem->itemDropped (rowDrag(), 3);
    EXPECT_EQ (rig.unitLog(), Log {});
}

TEST (PatchDrop, FileDrops)
{
    testing_support::ScopedTempHome home;
    const auto folder = home.home();
    const auto good1 = presetFile (folder, "good1.prst", 1255);
    const auto good2 = presetFile (folder, "good2.prst", 1299);
    const auto flipped = presetFile (folder, "flipped.prst", 1255, true);
    const auto huge = presetFile (folder, "huge.prst", 70000);
    const auto short3 = folder.getChildFile ("short.prst");
    short3.replaceWithData ("abc", 3);
    const auto zeros = folder.getChildFile ("zeros.prst");
    const uint8_t fourZeros[4] = {};
    zeros.replaceWithData (fourZeros, 4);
    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("x");
    const auto upper = presetFile (folder, "upper.PRST", 1255);

    // Each file is its body plus the 4-byte tail: 1255 + 4 = 1259.
    EXPECT_EQ (good1.getSize(), 1259);
    EXPECT_EQ (good2.getSize(), 1303);
    // Four zero bytes pass, because their empty body sums to 0, which matches a zero tail.
    EXPECT_TRUE (checkPresetFileSum (zeros.getFullPathName()));
    EXPECT_FALSE (checkPresetFileSum (folder.getChildFile ("missing.prst").getFullPathName()));
    // A body of 65532 bytes, 65536 bytes in all, still passes, while huge's 70004 bytes are
    // refused.
    EXPECT_TRUE (checkPresetFileSum (presetFile (folder, "bound.prst", 65532).getFullPathName()));

    struct Case
    {
        const char* name;
        juce::StringArray paths;
        bool interested;
        juce::StringArray imported;   // empty: nothing imported
        bool refused;
    };
    const auto p = [] (const juce::File& f) { return f.getFullPathName(); };
    // A text file among good ones is skipped. One bad file refuses the whole drop with a single
    // alert, even alongside good1. The upper-case extension counts as no patch file.
    const std::vector<Case> cases = {
        { "two good files",        { p (good1), p (text), p (good2) }, true, { "good1.prst", "good2.prst" }, false },
        { "four zero bytes",       { p (zeros) },                      true, { "zeros.prst" },               false },
        { "one flipped byte",      { p (good1), p (flipped) },         true, {},                             true },
        { "three bytes",           { p (short3) },                     true, {},                             true },
        { "above the bound",       { p (huge) },                       true, {},                             true },
        { "no patch file",         { p (text), p (upper) },            false, {},                            false },
    };
    for (auto& c : cases)
    {
        PatchListRig rig;
        DroppedFiles dropped;
        rig.manager->addUpdateUIListener (&dropped);
        auto* row = rig.view->tree.rootItem->getSubItem (3);
        EXPECT_EQ (row->isInterestedInFileDrag (c.paths), c.interested) << c.name;
        if (c.interested)
            row->filesDropped (c.paths, 0);
        rig.manager->removeUpdateUIListener (&dropped);

        const std::vector<juce::StringArray> expected = c.imported.isEmpty() ? std::vector<juce::StringArray> {}
                                                                              : std::vector<juce::StringArray> { c.imported };
        EXPECT_EQ (dropped.imports, expected) << c.name;
        // This is asserted first, so alerts[0] is only read when exactly one alert is expected.
        ASSERT_EQ (rig.alerts.size(), c.refused ? 1u : 0u) << c.name;
        if (c.refused)
        {
            EXPECT_EQ (rig.alerts[0].title, "Import Preset");
            EXPECT_EQ (rig.alerts[0].message, "The patches you selected include error file");
        }
    }
}

TEST (PatchDrop, UnsavedEditsAskBeforeAnythingIsSent)
{
    // Patches 2 and 3 dropped between the rows of 6 and 7 while patch 5 holds unsaved edits
    // named "Edited"; the moves leave the old 5 at location 3 and the old 6 at 4.
    const Log moves { "move 3 7", "move 2 6", "commit" };
    const auto with = [] (Log first, const Log& rest, const std::string& last)
    {
        first.insert (first.end(), rest.begin(), rest.end());
        first.push_back (last);
        return first;
    };
    struct Case
    {
        const char* name;
        bool clickedBefore;   // an earlier click to patch 6 answered "Change Patch" with the toggle ticked
        // The index of the button chosen: 0 Cancel, 1 Change Patch, 2 Save And Change Patch.
        int answer;
        bool toggle;
        int alerts;
        Log unit;
        juce::String currentName;   // of the current patch afterwards, at the unit and in the editor
        // waited: whether the drop takes at least 300 ms on the rig's clock.
        bool waited;
    };
    // With the toggle remembered from the earlier click, the drop asks no more, so its only alert
    // is the click's. The drop then proceeds, and the old patch 6 is selected at location 4.
    const std::vector<Case> cases = {
        { "cancel",                       false, 0, false, 1, {},                                       {},       false },
        { "cancel with the toggle",       false, 0, true,  1, {},                                       {},       false },
        { "change patch",                 false, 1, false, 1, with ({}, moves, "select 3"),             "P005",   false },
        { "save and change patch",        false, 2, false, 1, with ({ "save 5" }, moves, "select 3"),   "Edited", true },
        { "remembered from a click",      true,  0, false, 1, with ({}, moves, "select 4"),             "P006",   false },
    };
    for (auto& c : cases)
    {
        PatchListRig rig;
        auto& m = *rig.manager;
        if (c.clickedBefore)
        {
            m.editBufferModified = 1;
            rig.alertAnswers = { 1 };
            rig.tickToggle = true;
            rig.clickRow (6, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
            ASSERT_EQ (m.getCurrentPatch(), 6) << c.name;
            rig.tickToggle = false;
        }
        rig.unitLog();
        // The edit buffer is renamed and marked modified, so the drop has unsaved edits to ask
        // about.
        writePatchName (m.getEditBuffer()->header, "Edited");
        m.editBufferModified = 1;
        rig.alertAnswers = { c.answer };
        rig.tickToggle = c.toggle;
        const int currentBefore = m.getCurrentPatch();
        const auto unitBefore = rig.unitNames();

        m.setSelection ({ 2, 3 });
        // The rig clock measures how long the drop waited, which only saving should make long.
        const auto before = rig.rig.clock.nowMs();
        rig.view->tree.rootItem->itemDropped (rowDrag(), 7);
        const auto waited = rig.rig.clock.nowMs() - before;

        ASSERT_EQ ((int) rig.alerts.size(), c.alerts) << c.name;
        EXPECT_EQ (rig.alerts.back().title, "Save Preset") << c.name;
        EXPECT_EQ (rig.alerts.back().buttons, juce::StringArray ("Cancel", "Change Patch", "Save And Change Patch")) << c.name;
        EXPECT_EQ (rig.unitLog(), c.unit) << c.name;
        EXPECT_EQ (waited >= 300, c.waited) << c.name;
        if (c.unit.empty())
        {
            // Nothing moved, the edits and the dragged rows' selection stay.
            EXPECT_EQ (rig.unitNames(), unitBefore) << c.name;
            EXPECT_EQ (m.getCurrentPatch(), currentBefore) << c.name;
            EXPECT_EQ (m.editBufferModified, 1) << c.name;
            EXPECT_EQ (readPatchName (m.getEditBuffer()->header), "Edited") << c.name;
            EXPECT_EQ (m.getSelection(), (PatchSelection { 2, 3 })) << c.name;
            for (int row = 0; row < 8; ++row)
            {
                // Each row's node carries a "selected" property, which must still mark the dragged
                // rows 2 and 3.
                auto* item = dynamic_cast<ZRValueTreeItem*> (rig.view->tree.rootItem->getSubItem (row));
                EXPECT_EQ ((int) item->getNode()["selected"], row == 2 || row == 3 ? 1 : 0) << c.name << " row " << row;
            }
            continue;
        }
        // The unit's late confirmation of the save names the saved patch where it stands now.
        ASSERT_TRUE (rig.rig.settle()) << c.name;
        EXPECT_EQ (rig.editorNames(), rig.unitNames()) << c.name;
        const int current = m.getCurrentPatch();
        EXPECT_EQ (rig.unitNames()[current], c.currentName) << c.name;
        EXPECT_EQ (rig.editorNames()[current], c.currentName) << c.name;
        EXPECT_EQ (readPatchName (m.getEditBuffer()->header), c.currentName) << c.name;
        // Either saving or discarding leaves the edit buffer unmodified.
        EXPECT_EQ (m.editBufferModified, 0) << c.name;
    }
}
