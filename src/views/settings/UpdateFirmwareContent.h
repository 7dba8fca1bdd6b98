#pragma once

#include "controls/FileChooseLookAndFeel.h"
#include "views/settings/CustomFilenameComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The firmware update page: the user picks a ".bin" file; after the checks and two warnings
    the file becomes the pending firmware file and the page asks, through its callback, for
    the unit to be taken into its update software. The page sends nothing itself. */
class UpdateFirmwareContent : public juce::Component,
                              public juce::Button::Listener,
                              public juce::FilenameComponentListener
{
public:
    UpdateFirmwareContent();
    ~UpdateFirmwareContent() override;

    /** Tells whether a file is a firmware image for this unit. */
    using FirmwareFileCheck = std::function<bool (const juce::File&)>;
    /** Installs the check the application provides; without one every file is refused. */
    static void setFirmwareFileCheck (FirmwareFileCheck check);

    /** Set by the settings window: asks the owner to start the update. */
    std::function<void()> onFirmwareUpdate;

    void filenameComponentChanged (juce::FilenameComponent*) override;
    void buttonClicked (juce::Button*) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    CustomFilenameComponent& getFileField() { return fileField; }
    juce::ImageButton& getUpdateButton() { return *updateButton; }

private:
    FileChooseLookAndFeel fileLook;
    std::unique_ptr<juce::ImageButton> updateButton;
    CustomFilenameComponent fileField;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateFirmwareContent)
};
