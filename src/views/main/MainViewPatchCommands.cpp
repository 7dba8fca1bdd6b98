// The main view's patch commands: save, rename, style, copy, paste and moves, with the name
// and style dialogs.
#include "views/main/MainView.h"

#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "model/Records.h"
#include "views/main/PatchDialogWindows.h"

#include <cstring>

namespace
{
// Background colour shared by the name dialog and the style dialog opened from this file.
const juce::Colour dialogBackground (0xff282b2f);

/** A location from the name dialog's decimal text; -1 when it names none. */
int locationFromText (const juce::String& text)
{
    // getIntValue reads the text as a decimal number, and only 0 to kNumPatches - 1 is kept; for
    // example, "12" gives 12, while a negative number or one at or above kNumPatches gives -1,
    // which both confirm handlers treat as no target.
    const int location = text.getIntValue();
    return juce::isPositiveAndBelow (location, kNumPatches) ? location : -1;
}
} // namespace

void MainView::savePreset (PresetControllerView*)
{
    // Both save and rename of the current patch fill the dialog from the edit buffer; the title,
    // confirm text and mode are all that differ between this and renamePreset.
    openInputNameWindow (juce::translate ("Save Patch"), juce::translate ("Confirm to save"), InputNameContent::saveMode,
                         PresetManager::getInstance()->getEditBuffer());
}

void MainView::renamePreset (PresetControllerView*)
{
    openInputNameWindow (juce::translate ("Rename"), juce::translate ("OK"), InputNameContent::renameMode,
                         PresetManager::getInstance()->getEditBuffer());
}

void MainView::renamePatchRequested (int location, juce::String)
{
    // Unlike renamePreset, this fills the dialog from the stored patch at the location rather than
    // from the edit buffer.
    openInputNameWindow (juce::translate ("Rename"), juce::translate ("Rename Save"), InputNameContent::renameMode,
                         PresetManager::getInstance()->getPatch (location));
}

void MainView::openInputNameWindow (const juce::String& title, const juce::String& confirmText, int mode, PresetModel* patch)
{
    const float s = ConstVar::getInstance()->getUiScale();
    // The view goes in both as listener and as owner, so the dialog's cancel and confirm come back
    // to nameInputCancelled, renameConfirmed or saveNameConfirmed here.
    auto* window = new InputNameWindow (title, confirmText, mode, this, patch, dialogBackground, this);
    // Height is 200 design units times the scale, for example 300 pixels at scale 1.5.
    showChildWindowModally (window, inputNameWindowWidth (s), (int) (200.0f * s));
}

void MainView::editStyleRequested (int, juce::String)
{
    const auto title = juce::translate ("Edit Style");
    auto* window = new EditStyleWindow (title, dialogBackground, this);
    window->getContent().listeners.addIfNotAlreadyThere (this);
    // The editor's choices go to the edit buffer (the list offers it for the current patch
    // only), so it shows the edit buffer's style, not the stored one.
    window->getContent().setPreset (PresetManager::getInstance()->getEditBuffer());
    // Here the design size and the scale are passed separately rather than multiplied first.
    showChildWindowModally (window, 400.0f, 200.0f, ConstVar::getInstance()->getUiScale());
}

void MainView::nameInputCancelled()
{
    closeChildWindows();
}

void MainView::renameConfirmed (const juce::String& name, const juce::String& locationText)
{
    // The windows close before the location is checked, so an unusable location text still
    // dismisses the dialog, only without a rename.
    closeChildWindows();
    const int location = locationFromText (locationText);
    if (location < 0)
        return;
    PatchNameRecord record;
    record.index = (uint16_t) location;
    record.unused = 0;
    // unused is set to 0 so every field of the record sent has a defined value.
    writeName16 (record, name);
    PresetManager::getInstance()->setPatchName (&record, 1);
}

void MainView::saveNameConfirmed (const juce::String& name, const juce::String& locationText)
{
    closeChildWindows();
    auto* presets = PresetManager::getInstance();
    auto* editBuffer = presets->getEditBuffer();
    const int location = locationFromText (locationText);
    if (editBuffer == nullptr || location < 0)
        return;

    SavePatchRecord record;
    record.index = (uint16_t) location;
    record.unused = 0;
    writeName16 (record, name);

    // The new name goes into the edit buffer's header before it is stored, so the stored copy and
    // the save record carry the same name.
    std::memcpy (editBuffer->header.name, record.name, sizeof (record.name));
    // The patch the edit buffer came from loses its selected mark, because the current patch moves
    // to the saved location at the end.
    if (auto* old = presets->getPatch (editBuffer->header.patchIndex))
        old->setSelectedMark (0);
    presets->storeEditBuffer (editBuffer, location);
    presets->markPresetListChanged();
    presets->sendSavePatch (record);
    presets->changed = 1;

    // Making the saved location the current patch is the last step; with an invalid location or no
    // edit buffer, none of the save runs.
    SystemParamRecord select;
    select.selector = SYS_CURRENT_PATCH;
    select.value = (uint16_t) location;
    presets->setSystemParam (&select, 1);
}

void MainView::copyPreset (PresetControllerView*)
{
    auto* presets = PresetManager::getInstance();
    presets->presetMenuAction ({ presets->getCurrentPatch() }, 4);
}

void MainView::pastePreset (PresetControllerView*)
{
    auto* presets = PresetManager::getInstance();
    const int location = presets->getCurrentPatch();
    auto* stored = presets->getPatch (location);
    // With no stored patch at the location the name is empty, so the question shows only the
    // label.
    const auto name = stored != nullptr ? readPatchName (stored->header) : juce::String();
    const auto question = juce::translate ("Are you sure to cover ") + formatPatchLabel (location) + " " + name;
    if (showAlertTwoButtons (juce::translate ("Paste Preset"), question, juce::translate ("Cancel"), juce::translate ("OK")) != 1)
        return;
    presets->presetMenuAction ({ location }, 5);
    // The current location is loaded again after the paste, and the manager is marked changed.
    presets->loadPatch (location);
    presets->changed = 1;
}

void MainView::moveSelection (int mode)
{
    auto* presets = PresetManager::getInstance();
    // mode is 0 to 3, as passed by the four move commands below; after the move and the commit,
    // the current patch is sent again because its position may have changed.
    presets->moveSelectedPatches (mode, 1);
    presets->commitPatchOrder (1);
    SystemParamRecord select;
    select.selector = SYS_CURRENT_PATCH;
    select.value = (uint16_t) presets->getCurrentPatch();
    presets->setSystemParam (&select, 1);
}

void MainView::movePresetToTop()
{
    moveSelection (0);
}

void MainView::movePresetToBottom()
{
    moveSelection (1);
}

void MainView::movePresetUp()
{
    moveSelection (2);
    // Only the one-step moves start a 500 ms progress on the selection timer.
    showProgress (selectTimerId, 0, 500);
}

void MainView::movePresetDown()
{
    moveSelection (3);
    showProgress (selectTimerId, 0, 500);
}
