/*
 * Lets the user pick a firmware file and keeps that file's path in the user settings, so the next
 * page starts from it. The update button checks the path, runs the compatibility check and asks
 * twice for confirmation. Only then does it record the file as pending and call the owner's
 * callback. The check is one function-local static that every page shares; until
 * setFirmwareFileCheck installs a check, every file is refused.
 */
#include "views/settings/UpdateFirmwareContent.h"

#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "platform/Platform.h"

namespace
{
UpdateFirmwareContent::FirmwareFileCheck& firmwareFileCheck()
{
    static UpdateFirmwareContent::FirmwareFileCheck check;
    return check;
}

float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

bool existsAt (const juce::File& f)
{
    // A default File has an empty path, so it counts as missing without asking the platform.
    return f.getFullPathName().isNotEmpty() && platform::pathExists (f.getFullPathName());
}

void showWrongPath()
{
    showAlertOneButton (juce::translate ("Wrong file path"), {}, juce::translate ("OK"));
}

/** The field's file; none while its text is empty (the field would name the working folder). */
juce::File fieldFile (const juce::FilenameComponent& field)
{
    return field.getCurrentFileText().trim().isEmpty() ? juce::File() : field.getCurrentFile();
}

bool confirmed (const juce::String& title)
{
    // Only a result of 1 lets the update go on; any other result stops it.
    return showAlertTwoButtons (juce::translate (title), juce::translate ("Are you sure to continue?"),
                                juce::translate ("Cancel"), juce::translate ("Continue")) == 1;
}
} // namespace

void UpdateFirmwareContent::setFirmwareFileCheck (FirmwareFileCheck check)
{
    firmwareFileCheck() = std::move (check);
}

UpdateFirmwareContent::UpdateFirmwareContent()
    : fileField ("File", juce::File(), true, false, false, "*.bin", {},
                 juce::translate ("Choose a .bin file to open it"))
{
    updateButton = std::make_unique<juce::ImageButton>();
    const auto picture = ResLoader::getInstance()->getTranslatedImage ("default_btn_update.png");
    updateButton->setImages (false, true, true, picture, 1.0f, {}, picture, 0.9f, {}, picture, 0.8f, {});
    updateButton->setSize (picture.getWidth(), picture.getHeight());
    addAndMakeVisible (*updateButton);
    updateButton->addListener (this);

    // The field starts at the path stored under the firmware key, and that same path is also
    // written as the current directory.
    const auto start = storedPathOrDocuments (kKeyFirmwareDir);
    const juce::File location (start);

    addAndMakeVisible (fileField);
    fileField.addListener (this);
    fileField.setRecentlyUsedFilenames ({ location.getFullPathName() });
    {
        auto settings = openSettingsFile();
        settings->getUserSettings()->setValue (kKeyCurrentDir, start);
        settings->saveIfNeeded();
    }
    // The destructor sets this back to null before the members are destroyed.
    fileField.setLookAndFeel (&fileLook);
}

UpdateFirmwareContent::~UpdateFirmwareContent()
{
    fileField.removeListener (this);
    updateButton.reset();
    fileField.setLookAndFeel (nullptr);
}

void UpdateFirmwareContent::filenameComponentChanged (juce::FilenameComponent*)
{
    // A valid pick becomes the field's only recent entry and is stored under the firmware key,
    // which the constructor reads next time. Any other pick only shows an alert.
    const auto f = fieldFile (fileField);
    if (existsAt (f))
    {
        fileField.setRecentlyUsedFilenames ({ f.getFullPathName() });
        auto settings = openSettingsFile();
        settings->getUserSettings()->setValue (kKeyFirmwareDir, f.getFullPathName());
        settings->saveIfNeeded();
    }
    else
    {
        showWrongPath();
    }
}

void UpdateFirmwareContent::buttonClicked (juce::Button* button)
{
    if (button == nullptr || button != updateButton.get())
        return;

    const auto f = fieldFile (fileField);
    // A folder passes existsAt, so it has to be refused here on its own.
    if (! existsAt (f) || platform::isFolder (f.getFullPathName()))
    {
        showWrongPath();
        return;
    }
    auto& check = firmwareFileCheck();
    // An empty check counts as a refusal, so no update can start without setFirmwareFileCheck.
    if (! check || ! check (f))
    {
        showAlertOneButton (juce::translate ("The firmware file is not compatible with your device."), {},
                            juce::translate ("OK"));
        return;
    }
    // Two confirmations come in a row, and cancelling either one stops the update before anything
    // is recorded.
    if (! confirmed ("Update Firmware will delete user preset, are you contine?"))
        return;
    if (! confirmed ("It will delete user preset, are you contine?"))
        return;

    // The page only records the pending file. The callback, if one is set, asks the owner to start
    // the update.
    PresetManager::getInstance()->setPendingFirmwareFile (f.getFullPathName(), 1);
    if (onFirmwareUpdate)
        onFirmwareUpdate();
}

void UpdateFirmwareContent::paint (juce::Graphics& g)
{
    const float s = uiScale();
    const auto picture = ResLoader::getInstance()->getTranslatedImage ("settings_bg_update.png");
    // Without the image, only the dark box behind the field is drawn. The picture is inset 5 s
    // from the left and top and 5 s from the right, truncated to whole pixels; for example, at s =
    // 1.5 and a width of 460 it starts at x = 7 with a width of 445.
    if (picture.isValid())
        g.drawImage (picture, juce::Rectangle<float> ((float) (int) (5 * s), (float) (int) (5 * s),
                                                      (float) (int) ((float) getWidth() - 10 * s),
                                                      (float) (int) ((float) getHeight() - 5 * s)));
    g.setColour (juce::Colour (0xff181818));
    g.fillRoundedRectangle (fileField.getBounds().toFloat(), 4.0f);
}

void UpdateFirmwareContent::resized()
{
    const float s = uiScale();
    const float w = (float) getWidth();
    // At s = 1 and a width of 460, the field sits at (30, 60) with a size of 406x28. The button
    // sits at (370, 95) with a size of 80x20, which is 10 px from the right edge.
    fileField.setBounds ((int) (30 * s), (int) (60 * s), (int) (w - 54 * s), (int) (28 * s));
    updateButton->setBounds ((int) (w - 80 * s - 10 * s), (int) (95 * s), (int) (80 * s), (int) (20 * s));
}
