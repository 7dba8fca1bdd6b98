// The patch menu of the patch list: what a right click offers, asks and runs.
#include "views/chain/ZRValueTrees.h"

#include "controls/MenuChoice.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"

namespace
{
// Selects the patch by sending one SystemParamRecord with selector 0 and the index cast to 16
// bits. Unlike ZRValueTrees::selectPatch, it leaves needsRebuild alone.
void selectOnUnit (int patch)
{
    SystemParamRecord r;
    r.selector = 0;
    r.value = (uint16_t) patch;
    PresetManager::getInstance()->setSystemParam (&r, 1);
}

// Copies the selection in the set's iteration order, because presetMenuAction takes a juce::Array.
juce::Array<int> toArray (const PatchSelection& patches)
{
    juce::Array<int> out;
    for (int p : patches)
        out.add (p);
    return out;
}
} // namespace

// position is a row index into the tree's shownPatches, so patchAt gives -1 for any click outside
// the shown rows.
void ZRValueTrees::showPresetMenu (int position)
{
    // A click below the last shown row names no patch.
    const int b = patchAt (position);
    if (b < 0)
        return;

    auto* manager = PresetManager::getInstance();
    // collectSelection also pushes the rows' selected marks to PresetManager::setSelection, so
    // each call here refreshes the manager's copy.
    const auto s = collectSelection();
    const int c = manager->getEditBuffer()->header.patchIndex;

    // While the edit buffer holds unsaved changes, no menu opens; only the unsaved-changes
    // question is asked. Answer 1 reloads patch c when it was clicked and then selects b. Answer 2
    // runs action 7 on c (the action saveCurrentAndWait sends) before selecting b. Answer 0 runs
    // action 8.
    if (manager->editBufferModified != 0)
    {
        switch (askAboutUnsavedChanges())
        {
            case 1:
                if (b == c)
                    manager->loadPatch (c);
                selectOnUnit (b);
                break;
            case 2:
                manager->presetMenuAction ({ c }, 7);
                selectOnUnit (b);
                break;
            case 0:
                manager->presetMenuAction ({ c }, 8);
                break;
            default:
                break;
        }
        return;
    }

    PatchSelection target;
    // A right click on an unselected row selects that patch on the unit and makes it the only
    // target. A click inside the selection targets the whole selection.
    if (s.count (b) == 0)
    {
        selectOnUnit (b);
        target = { b };
    }
    else
    {
        target = collectSelection();
    }
    // single and currentSelected are read again from the rows' selected marks as they stand now.
    const bool single = collectSelection().size() == 1;
    const bool currentSelected = collectSelection().count (c) > 0;

    static const char* const texts[] = { "Import", "Export", "Rename", "Edit Style", "Copy to", "Paste", "Delete" };
    // The entries follow texts, so Rename, Copy to and Paste need exactly one selected row. Edit
    // Style also needs the current patch among the selected rows.
    const bool enabled[] = { true, true, single, single && currentSelected, single, canPaste && single, true };
    NoBordsLookAndFeel look;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    for (int k = 0; k < 7; ++k)
        menu.addItem (k + 1, juce::translate (texts[k]), enabled[k]);

    const auto options = juce::PopupMenu::Options()
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight ((int) (20 * ConstVar::getInstance()->getUiScale()))
                             .withMousePosition();
    // Item ids start at 1, so a result of 0 runs nothing. Id k runs op k - 1; for example, Delete
    // (id 7) runs op 6.
    const int id = showPopupMenuModal (menu, options);
    if (id > 0)
        performMenuAction (target, id - 1);
}

// op follows the menu order: 0 Import, 1 Export, 2 Rename, 3 Edit Style, 4 Copy to, 5 Paste, 6
// Delete. needsRebuild is set before each action so the next rebuildTree does not take its early
// return.
void ZRValueTrees::performMenuAction (const PatchSelection& t, int op)
{
    auto* manager = PresetManager::getInstance();
    const int c = manager->getEditBuffer()->header.patchIndex;

    switch (op)
    {
        case 5:
        {
            // The confirmation names the first patch of the target in set order, or patch 0 when
            // the target is empty.
            const int f = t.empty() ? 0 : *t.begin();
            auto* stored = manager->getPatch (f);
            const auto message = juce::translate ("Are you sure to cover ") + formatPatchLabel (f) + " "
                               + (stored != nullptr ? readPatchName (stored->header) : juce::String());
            if (showAlertTwoButtons (juce::translate ("Paste Preset"), message, juce::translate ("Cancel"),
                                     juce::translate ("OK")) != 1)
                return;
            // After pasting, the manager's current patch is loaded again and changed is raised, so
            // the edit buffer shows the pasted data.
            needsRebuild = true;
            manager->presetMenuAction (toArray (t), 5);
            manager->loadPatch (manager->getCurrentPatch());
            manager->changed = 1;
            return;
        }
        case 6:
            if (showAlertTwoButtons (juce::translate ("Delete Preset"), juce::translate ("Are you sure to delete "),
                                     juce::translate ("Cancel"), juce::translate ("OK")) != 1)
                return;
            needsRebuild = true;
            manager->presetMenuAction (toArray (t), 6);
            return;
        case 0:
        case 1:
            // Import and export first settle unsaved edits. Answer 1 selects c and runs the action
            // on the target. Answer 2 runs action 7 on c and then runs the action on { c } instead
            // of the target. Answer 0 runs action 8 with no patches.
            if (manager->editBufferModified != 0)
            {
                switch (askAboutUnsavedChanges())
                {
                    case 1:
                        needsRebuild = true;
                        selectOnUnit (c);
                        manager->presetMenuAction (toArray (t), op);
                        return;
                    case 2:
                        manager->presetMenuAction ({ c }, 7);
                        needsRebuild = true;
                        manager->presetMenuAction ({ c }, op);
                        return;
                    case 0:
                        manager->presetMenuAction ({}, 8);
                        return;
                    default:
                        return;
                }
            }
            needsRebuild = true;
            manager->presetMenuAction (toArray (t), op);
            return;
        // Rename, Edit Style and Copy to run at once, with no confirmation.
        case 2:
        case 3:
        case 4:
            needsRebuild = true;
            manager->presetMenuAction (toArray (t), op);
            return;
        default:
            return;
    }
}
