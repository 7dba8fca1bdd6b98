/*
 * Picks the folder the file chooser opens in: the path saved under a settings key if it is
 * absolute and exists, otherwise the documents folder.
 */
#include "views/settings/CustomFilenameComponent.h"

#include "model/ConstVar.h"
#include "platform/Platform.h"

juce::String storedPathOrDocuments (const juce::String& key)
{
    const auto documents = platform::getDocumentsFolder().getFullPathName();
    juce::String stored;
    {
        // The settings file is opened in its own block so it is released before the path checks
        // run.
        auto settings = openSettingsFile();
        stored = settings->getUserSettings()->getValue (key, {});
    }
    // A relative or empty text names no location of its own.
    if (stored.isEmpty() || ! juce::File::isAbsolutePath (stored))
        return documents;
    const juce::File location (stored);
    if (location.getFullPathName().isEmpty() || ! platform::pathExists (location.getFullPathName()))
        return documents;
    return stored;
}

juce::File CustomFilenameComponent::getLocationToBrowse()
{
    return juce::File (storedPathOrDocuments (kKeyCurrentDir));
}
