#pragma once

#include <juce_core/juce_core.h>

/** What the main view offers the windows it opens. The import dialog reaches its owner only
    through this, so the owner can be any view that holds the child windows. */
class MainViewServices
{
public:
    virtual ~MainViewServices() = default;

    /** Opens the dialog that picks target locations for the files, with the initial choice. */
    virtual void openImportPresetWindow (const juce::Array<int>& locations,
                                         const juce::StringArray& files) = 0;

    /** Imports the i-th file into the i-th location; first closes every child window,
        the import dialog included. */
    virtual void importPresetsToSlots (const juce::Array<juce::uint16>& locations,
                                       const juce::StringArray& files, bool toTop) = 0;

    /** Deletes every child window the main view keeps. */
    virtual void closeChildWindows() = 0;
};
