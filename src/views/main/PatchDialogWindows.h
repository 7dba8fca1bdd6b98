#pragma once

#include "views/main/InputNameContent.h"
#include "views/main/PatchStyleEdit.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainView;
class PresetModel;

/** A dialog window on the desktop with a content member it shows without resizing to it: the
    close button deletes the window, Escape only hides it and ends its modal run. */
template <typename Content>
class PatchDialogWindow : public juce::DialogWindow
{
public:
    template <typename... Args>
    PatchDialogWindow (const juce::String& title, juce::Colour background, MainView* ownerView, Args&&... contentArgs)
        : juce::DialogWindow (title, background, true, true),
          content (std::forward<Args> (contentArgs)...),
          owner (ownerView)
    {
        setContentNonOwned (&content, false);
    }

    ~PatchDialogWindow() override { clearContentComponent(); }

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

    Content& getContent() { return content; }
    MainView* getOwner() const { return owner; }

protected:
    Content content;
    MainView* owner = nullptr;
};

/** The name dialog of save and rename, hosting an InputNameContent. */
class InputNameWindow : public PatchDialogWindow<InputNameContent>
{
public:
    /** Builds the content, hands it the listener and the patch and shows the patch's label and
        name in it. */
    InputNameWindow (const juce::String& title, const juce::String& confirmText, int mode,
                     RenameAndSaveListener* listener, PresetModel* patch, juce::Colour background, MainView* owner);
};

/** The "Edit Style" dialog, hosting a PatchStyleEdit. */
class EditStyleWindow : public PatchDialogWindow<PatchStyleEdit>
{
public:
    EditStyleWindow (const juce::String& title, juce::Colour background, MainView* owner);
};
