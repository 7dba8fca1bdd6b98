#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The path stored under a settings key when something exists there, else the user's
    documents folder. */
juce::String storedPathOrDocuments (const juce::String& key);

/** The firmware page's file field: its chooser starts at the stored "CurrentDir", or in the
    documents folder when that is unset or gone. */
class CustomFilenameComponent : public juce::FilenameComponent
{
public:
    using juce::FilenameComponent::FilenameComponent;

    juce::File getLocationToBrowse() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomFilenameComponent)
};
