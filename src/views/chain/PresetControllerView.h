#pragma once

#include "model/UpdateUIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PresetControllerView;

/** Receives the clicks of the patch toolbar; each operation gets the toolbar clicked. */
class PresetControllerViewListener
{
public:
    virtual ~PresetControllerViewListener() = default;

    virtual void renamePreset (PresetControllerView*) = 0;
    virtual void savePreset (PresetControllerView*) = 0;
    virtual void importPreset (PresetControllerView*) = 0;
    virtual void exportPreset (PresetControllerView*) = 0;
    virtual void copyPreset (PresetControllerView*) = 0;
    virtual void pastePreset (PresetControllerView*) = 0;
};

/** The strip of image buttons above the patch list. Import, export, copy and paste sit in
    the strip; save and rename are built and wired here but placed by the main view. */
class PresetControllerView : public juce::Component,
                             public juce::Button::Listener,
                             public UpdateUIListener
{
public:
    PresetControllerView();
    ~PresetControllerView() override;

    /** Appends the listener (not owned) unless it is null or already listed. */
    void addListener (PresetControllerViewListener* listener);
    /** Removes the listener if listed. */
    void removeListener (PresetControllerViewListener* listener);

    /** Enables copy unless the edit buffer's patch is location 197. */
    void updateButtonStates();
    /** One selected patch enables copy and leaves paste; otherwise both are disabled. */
    void updateSelectionButtons (const PatchSelection& selection);

    /** Paste is enabled while the clipboard holds a patch and copy counts as enabled. */
    void pasteAvailable (bool available) override;

    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    juce::ImageButton saveButton, renameButton, importButton, exportButton, copyButton, pasteButton;

private:
    juce::Array<PresetControllerViewListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetControllerView)
};
