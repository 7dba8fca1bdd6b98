// Drops on the patch list: selected rows reorder the patches, ".prst" files are imported.
#include "views/chain/PatchDragDrop.h"
#include "views/chain/ZRValueTrees.h"

#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetFile.h"
#include "model/PresetManager.h"

namespace
{
// A selected row puts this text in its drag description; drop targets accept only drags carrying
// it.
const juce::String kDragDescription ("Drag Demo");
const juce::Identifier kName ("name"), kSelected ("selected");

bool isPresetFile (const juce::String& path)
{
    return path.endsWith (".prst");
}
} // namespace

// Plans single moves that gather the sorted patch numbers into one block at target T; each move
// applies to the order the earlier ones left.
std::vector<PatchMove> planPatchMoves (const std::vector<int>& sortedPatches, int T)
{
    std::vector<PatchMove> moves;
    std::vector<int> s (sortedPatches);
    const int n = (int) s.size();
    const int lo = n > 0 ? s.front() : 0;
    const int hi = n > 0 ? s.back() : 0;
    const auto move = [&] (int from, int to) { moves.push_back ({ from, to }); };

    // The case depends on where T lies against the lowest and highest selected patch; each case
    // logs its own trace line.
    if (T < lo)
    {
        ZRValueTrees::trace (juce::CharPointer_UTF8 ("\xe5\x85\xa8\xe9\x83\xa8\xe5\xbe\x80\xe5\x89\x8d\xe6\x8f\x92\n"));
        // From the front, patch k goes to T+k; patches above the target are not shifted by earlier
        // moves, so {5,7} with T=2 gives 5→2 then 7→3.
        for (int k = 0; k < n; ++k)
            if (s[(size_t) k] != T + k)
                move (s[(size_t) k], T + k);
    }
    else if (hi < T)
    {
        ZRValueTrees::trace (juce::CharPointer_UTF8 ("\xe5\x85\xa8\xe9\x83\xa8\xe5\xbe\x80\xe5\x90\x8e\xe6\x8f\x92\n"));
        int t = T;
        // From the back, the last goes to T, the one before to T-1: {1,3} with T=8 gives 3→8 then
        // 1→7.
        for (int k = n - 1; k >= 0; --k, --t)
            if (s[(size_t) k] != t)
                move (s[(size_t) k], t);
    }
    else
    {
        ZRValueTrees::trace (juce::CharPointer_UTF8 ("\xe5\xbe\x80\xe4\xb8\xad\xe9\x97\xb4\xe6\x8f\x92\\n"));
        // Positions stay a plain array: two entries may meet on one value for a while, and
        // each still names its own patch.
        int t = T;
        // Walks backwards with a running target t; after a move downwards, earlier entries at or
        // above t are raised by one to follow the shift.
        for (int i = n - 1; i >= 0; --i)
        {
            const int from = s[(size_t) i];
            if (from != t)
            {
                move (from, t);
                if (from > t)
                    for (int j = i - 1; j >= 0 && s[(size_t) j] >= t; --j)
                        s[(size_t) j] += 1;
            }
            if (s[(size_t) i] < t)
                --t;
        }
    }
    return moves;
}

bool checkPresetFileSum (const juce::String& path)
{
    juce::MemoryBlock data;
    // False when the file cannot be read or its bytes fail presetFileSumMatches.
    if (! readPresetFileBytes (juce::File (path), data))
        return false;
    return presetFileSumMatches (static_cast<const uint8_t*> (data.getData()), data.getSize());
}

// ZRValueTreeItem: drag source and drop target ------------------------------------------------

juce::var ZRValueTreeItem::getDragSourceDescription()
{
    // Only a row whose selected property is 1 can start a drag.
    return (int) node[kSelected] == 1 ? kDragDescription : juce::String();
}

bool ZRValueTreeItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.toString() == kDragDescription;
}

bool ZRValueTreeItem::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (auto& f : files)
        if (isPresetFile (f))
            return true;
    return false;
}

void ZRValueTreeItem::itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex)
{
    ZRValueTrees::trace ("itemDropped------\n");
    // Walks from the root item to its tree view and the enclosing ZRValueTrees; any missing link
    // means nothing is dropped.
    auto* root = rootItemProvider ? rootItemProvider() : nullptr;
    auto* view = root != nullptr ? root->getOwnerView() : nullptr;
    auto* container = view != nullptr ? view->findParentComponentOfClass<ZRValueTrees>() : nullptr;
    if (container == nullptr)
        return;
    const auto rows = container->syncSelectedRows();
    // insertIndex 0 means a drop onto this item, so its own row number becomes the position.
    dropSelectedRows (view, rows, insertIndex == 0 ? rowNumber : insertIndex);
}

void ZRValueTreeItem::dropSelectedRows (juce::TreeView*, const juce::Array<juce::ValueTree>& rows, int position)
{
    if (rows.isEmpty() || ! onRowsDropped)
        return;
    PatchSelection patches;
    for (auto& row : rows)
        if (auto* columns = row[kName].getArray())
            patches.insert (ZRValueTrees::parsePatchLabel ((*columns)[0].toString()));
    onRowsDropped (patches, position);
}

void ZRValueTreeItem::filesDropped (const juce::StringArray& files, int insertIndex)
{
    // Here rowNumber 0 takes insertIndex, the reverse of itemDropped.
    const int position = rowNumber == 0 ? insertIndex : rowNumber;
    juce::StringArray kept;
    for (auto& f : files)
        if (isPresetFile (f))
            kept.add (f);

    for (auto& f : kept)
    {
        // One file failing its checksum rejects the whole drop with an alert, and nothing is
        // imported.
        if (! checkPresetFileSum (f))
        {
            showAlertOneButton (juce::translate ("Import Preset"),
                                juce::translate ("The patches you selected include error file"),
                                juce::translate ("OK"));
            return;
        }
    }
    // Files not ending in ".prst" were left out of kept and are ignored.
    if (onFilesDropped)
        onFilesDropped (kept, position);
}

// ZRValueTrees: reordering --------------------------------------------------------------------

void ZRValueTrees::movePresets (const PatchSelection& patches, int q)
{
    auto* manager = PresetManager::getInstance();
    // The moves end in reloading the current patch from its stored copy.
    if (manager->editBufferModified != 0)
    {
        // Answer 0 cancels, 2 saves the current patch and waits first, and any other answer goes
        // on without saving.
        const int answer = askAboutUnsavedChanges();
        if (answer == 0)
            return;   // the list stays as it was, the dragged rows selected
        if (answer == 2)
            saveCurrentAndWait (manager->getEditBuffer()->header.patchIndex);
    }

    int T = 0;
    // A drop below row q-1 targets the patch after that row's patch: shown patches {0,4,9} and q=3
    // give T=10; q=0 takes the first shown patch, and a row out of range gives T=1.
    if (q > 0)
        T = (juce::isPositiveAndBelow (q - 1, shownPatches.size()) ? shownPatches.getUnchecked (q - 1) : 0) + 1;
    else
        T = shownPatches.isEmpty() ? 0 : shownPatches.getFirst();
    T = juce::jmax (0, T);

    for (const auto& m : planPatchMoves (std::vector<int> (patches.begin(), patches.end()), T))
        manager->movePatch (m.from, m.to, 1);

    // After the moves the order is committed, the current patch is sent as system parameter
    // selector 0 and reloaded from storage.
    manager->commitPatchOrder (1);
    const int current = manager->getCurrentPatch();
    SystemParamRecord r;
    r.selector = 0;
    r.value = (uint16_t) current;
    manager->setSystemParam (&r, 1);
    manager->loadPatch (current);
}
