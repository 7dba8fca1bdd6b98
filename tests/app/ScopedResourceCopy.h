#pragma once

#include "controls/ViewHelpers.h"
#include "model/DataManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace app_test
{
/** A copy of the installed resource folder that a test may damage; the catalogue made from it
    goes with it. */
class ScopedResourceCopy
{
public:
    ScopedResourceCopy()
    {
        dropCatalogue();
        const juce::File installed (getResourcePath());
        root.getFile().createDirectory();
        folder = root.getFile().getChildFile ("Korvalin II");
        installed.copyDirectoryTo (folder);
        setResourcePath (folder.getFullPathName() + "/");
    }

    ~ScopedResourceCopy()
    {
        setResourcePath ({});
        dropCatalogue();
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile ("File").getChildFile (name); }

private:
    static void dropCatalogue()
    {
        delete DataManager::getInstanceWithoutCreating();
    }

    juce::TemporaryFile root { juce::String ("_resources") };
    juce::File folder;
};
} // namespace app_test
