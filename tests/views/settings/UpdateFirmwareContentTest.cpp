// The firmware update page: the file checks and warnings before the pending file is set and
// the callback runs, the stored folders, and the file chooser's start folder.
#include "views/settings/UpdateFirmwareContent.h"

#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "model/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::String readSetting (const juce::String& key)
{
    auto settings = openSettingsFile();
    return settings->getUserSettings()->getValue (key);
}

void writeSetting (const juce::String& key, const juce::String& value)
{
    auto settings = openSettingsFile();
    settings->getUserSettings()->setValue (key, value);
    settings->saveIfNeeded();
}

struct FirmwarePage : ::testing::Test
{
    void SetUp() override
    {
        ConstVar::getInstance()->setUiScale (1.0f);
        manager = model_tests::freshPresetManager();
        UpdateFirmwareContent::setFirmwareFileCheck ([this] (const juce::File& f)
        {
            checked.add (f.getFullPathName());
            return f.loadFileAsString().startsWith ("KTR-450");
        });
        setAlertResponder ([this] (const AlertRequest& r)
        {
            titles.add (r.title);
            const int answer = answers.isEmpty() ? 0 : answers.removeAndReturn (0);
            return answer;
        });
    }

    void TearDown() override
    {
        page.reset();
        setAlertResponder ({});
        UpdateFirmwareContent::setFirmwareFileCheck ({});
        PresetManager::deleteInstance();
    }

    UpdateFirmwareContent& open()
    {
        page = std::make_unique<UpdateFirmwareContent>();
        page->setSize (450, 353);
        page->onFirmwareUpdate = [this]
        {
            // The pending file is set before the callback runs.
            callbackSaw.add (manager->pendingFirmwareFile + "|" + juce::String (manager->firmwareUpdatePending));
        };
        return *page;
    }

    /** Puts a path in the field as typing it and pressing Return would. */
    void typePath (const juce::String& path)
    {
        page->getFileField().setCurrentFile (juce::File (path), false, juce::sendNotificationSync);
    }

    void clickUpdate() { page->buttonClicked (&page->getUpdateButton()); }

    testing_support::ScopedTempHome home;
    PresetManager* manager = nullptr;
    std::unique_ptr<UpdateFirmwareContent> page;
    juce::StringArray titles, checked, callbackSaw;
    juce::Array<int> answers;
};

const juce::String wrongPath ("Wrong file path");
const juce::String notCompatible ("The firmware file is not compatible with your device.");
const juce::String firstWarning ("Update Firmware will delete user preset, are you contine?");
const juce::String secondWarning ("It will delete user preset, are you contine?");

TEST_F (FirmwarePage, FilesThatCannotBeUsedStopBeforeTheWarnings)
{
    const auto folder = home.home().getChildFile ("fw");
    folder.createDirectory();
    const auto other = folder.getChildFile ("other.bin");
    other.replaceWithText ("KTR-500 image");

    open();
    clickUpdate();   // the field is still empty
    EXPECT_EQ (titles, juce::StringArray { wrongPath });

    struct Case { const char* name; juce::String path; juce::String title; };
    const Case cases[] = {
        { "folder", folder.getFullPathName(), wrongPath },
        { "missing file", folder.getChildFile ("gone.bin").getFullPathName(), wrongPath },
        { "other model", other.getFullPathName(), notCompatible },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        titles.clear();
        page->getFileField().setCurrentFile (juce::File (c.path), false, juce::dontSendNotification);
        clickUpdate();
        EXPECT_EQ (titles, juce::StringArray { c.title });
    }
    EXPECT_EQ (checked, juce::StringArray { other.getFullPathName() });
    EXPECT_EQ (manager->pendingFirmwareFile, juce::String());
    EXPECT_TRUE (callbackSaw.isEmpty());
}

TEST_F (FirmwarePage, BothWarningsMustBeAnsweredContinue)
{
    const auto file = home.home().getChildFile ("update.img");   // no ".bin": the contents decide
    file.replaceWithText ("KTR-450 image");
    open();
    page->getFileField().setCurrentFile (file, false, juce::dontSendNotification);

    for (auto answersGiven : { juce::Array<int> { 0 }, juce::Array<int> { 1, 0 } })
    {
        titles.clear();
        answers = answersGiven;
        clickUpdate();
        EXPECT_EQ (titles.size(), answersGiven.size());
        EXPECT_EQ (titles[0], firstWarning);
        EXPECT_EQ (manager->pendingFirmwareFile, juce::String());
        EXPECT_EQ (manager->firmwareUpdatePending, 0);
        EXPECT_TRUE (callbackSaw.isEmpty());
    }
    EXPECT_EQ (titles[1], secondWarning);

    answers = { 1, 1 };
    clickUpdate();
    EXPECT_EQ (callbackSaw, juce::StringArray { file.getFullPathName() + "|1" });
}

TEST_F (FirmwarePage, ChosenPathsAreStoredAndTheChooserStartsThere)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto folder = home.home().getChildFile ("firmware");
    folder.createDirectory();
    const auto file = folder.getChildFile ("unit.bin");
    file.replaceWithText ("KTR-450 image");

    // Nothing stored: both keys name the documents folder.
    open();
    EXPECT_EQ (readSetting ("CurrentDir"), documents.getFullPathName());
    EXPECT_EQ (page->getFileField().getLocationToBrowse(), documents);

    // A typed folder is accepted by the field, and refused by the Update button.
    typePath (folder.getFullPathName());
    EXPECT_EQ (readSetting ("FirmwareDir"), folder.getFullPathName());
    EXPECT_TRUE (titles.isEmpty());
    clickUpdate();
    EXPECT_EQ (titles, juce::StringArray { wrongPath });

    // A path that does not exist is refused and not stored.
    titles.clear();
    typePath (folder.getChildFile ("none.bin").getFullPathName());
    EXPECT_EQ (titles, juce::StringArray { wrongPath });
    EXPECT_EQ (readSetting ("FirmwareDir"), folder.getFullPathName());

    typePath (file.getFullPathName());
    EXPECT_EQ (readSetting ("FirmwareDir"), file.getFullPathName());

    // The next opening copies the last file to the chooser's start.
    open();
    EXPECT_EQ (readSetting ("CurrentDir"), file.getFullPathName());
    EXPECT_EQ (page->getFileField().getLocationToBrowse(), file);

    // A start that has gone falls back to the documents folder; so does one that was deleted
    // since the page opened.
    file.deleteFile();
    EXPECT_EQ (page->getFileField().getLocationToBrowse(), documents);
    writeSetting ("FirmwareDir", folder.getChildFile ("deleted").getFullPathName());
    open();
    EXPECT_EQ (readSetting ("CurrentDir"), documents.getFullPathName());
    writeSetting ("CurrentDir", "not a path");
    EXPECT_EQ (page->getFileField().getLocationToBrowse(), documents);
}

TEST_F (FirmwarePage, LayoutAtScaleOne)
{
    auto& p = open();
    EXPECT_EQ (p.getFileField().getBounds(), juce::Rectangle<int> (30, 60, 396, 28));
    EXPECT_EQ (p.getUpdateButton().getBounds(), juce::Rectangle<int> (360, 95, 80, 20));
}
} // namespace
