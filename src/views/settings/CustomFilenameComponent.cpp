#include "views/settings/CustomFilenameComponent.h"

#include "model/ConstVar.h"
#include "platform/Platform.h"

juce::File CustomFilenameComponent::getLocationToBrowse()
{
    const auto documents = platform::getDocumentsFolder();
    juce::String stored;
    {
        auto settings = openSettingsFile();
        stored = settings->getUserSettings()->getValue (kKeyCurrentDir, {});
    }
    if (stored.isEmpty())
        stored = documents.getFullPathName();
    // A relative or empty text makes no location of its own.
    if (! juce::File::isAbsolutePath (stored))
        return documents;
    const juce::File location (stored);
    if (location.getFullPathName().isEmpty() || ! platform::pathExists (location.getFullPathName()))
        return documents;
    return location;
}
