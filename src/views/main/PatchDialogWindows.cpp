/*
 * Defines how the patch dialog template closes and builds its two concrete dialogs. The close
 * button deletes the window through closeOwnDialogWindow, while Escape only hides it through
 * hideOwnDialogWindow. InputNameWindow also hands its content the listener and the target patch
 * and fills the label and name fields from that patch.
 */
#include "views/main/PatchDialogWindows.h"

#include "controls/OwnDialogWindow.h"
#include "model/ConstVar.h"
#include "model/PresetModel.h"

template <typename Content>
void PatchDialogWindow<Content>::closeButtonPressed()
{
    closeOwnDialogWindow (this);
}

template <typename Content>
bool PatchDialogWindow<Content>::escapeKeyPressed()
{
    return hideOwnDialogWindow (*this);
}

// Explicit instantiations are needed because these members are defined in this file rather than in
// the header; any other Content type needs a line here too.
template class PatchDialogWindow<InputNameContent>;
template class PatchDialogWindow<PatchStyleEdit>;

InputNameWindow::InputNameWindow (const juce::String& title, const juce::String& confirmText, int mode,
                                  RenameAndSaveListener* listener, PresetModel* patch, juce::Colour background,
                                  MainView* ownerView)
    : PatchDialogWindow (title, background, ownerView, title, confirmText, mode)
{
    // A null listener is skipped, and the same listener is never added twice.
    if (listener != nullptr)
        content.renameAndSaveListeners.addIfNotAlreadyThere (listener);
    content.targetPatch = patch;
    // With no patch, the label and name field keep whatever the content set up.
    if (patch != nullptr)
    {
        content.patchLabel.setText (formatPatchLabel (patch->header.patchIndex), juce::dontSendNotification);
        content.nameField.setText (readPatchName (patch->header), juce::dontSendNotification);
    }
}

EditStyleWindow::EditStyleWindow (const juce::String& title, juce::Colour background, MainView* ownerView)
    : PatchDialogWindow (title, background, ownerView, title)
{
}
