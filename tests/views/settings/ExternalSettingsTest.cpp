// The external pedal and switch page in a window of its own, against the virtual unit: the
// pictures and buttons of each mode on the default device variant and on another one, and
// what each menu sends.
#include "views/settings/ExternalSettings.h"

#include "app/DefaultLookAndFeel.h"
#include "controls/ResLoader.h"
#include "model/LanguageIndex.h"
#include "model/PresetModel.h"
#include "views/main/ZREXPSettingView.h"
#include "views/settings/SettingsPageRig.h"

using namespace settings_page_test;
using Sent = std::vector<std::string>;

namespace
{
// Opens ExternalSettings in a window against the virtual unit; open writes the jack's mode and
// footswitch words into the unit before each page is built, and unitWord reads them back after a
// choice.
class ExternalPageTest : public SettingsPageRig
{
protected:
    void closePage() override
    {
        // The window was built around a reference to the page, so it goes first.
        window.reset();
        page.reset();
    }

    /** The unit's jack in the mode with the tap functions; the editor reads its state, the
        page opens 510 pixels wide and takes the first push. */
    void open (int mode, int fs1 = 8, int fs2 = 5, int variant = 2)
    {
        // Each open starts from a fresh page built from the state written here.
        closePage();
        // The variant is set before the page is built; the default 2 gives the plain page of the
        // first test, while 1 brings the set button and the three alt buttons.
        ZRMIDIDeviceManager::getInstance()->setDeviceVariant (variant);
        onUnit ([&] (vr::UnitRecords& u)
        {
            // mode, fs1 and fs2 go in as 16-bit words at 44, 62 and 66, the offsets unitWord reads
            // after a menu choice.
            vr::put16 (u.systemSettings.data() + 44, (uint16_t) mode);
            vr::put16 (u.systemSettings.data() + 62, (uint16_t) fs1);
            vr::put16 (u.systemSettings.data() + 66, (uint16_t) fs2);
            // Bytes 50 and 52 are the ones alt buttons 1 and 2 rewrite in the other-variant test;
            // 0xFF there makes button 1's menu tick nothing.
            u.systemSettings[50] = 0xFF;
            u.systemSettings[52] = 7;
        });
        readUnit();
        page = std::make_unique<ExternalSettings>();
        page->setSize (510, 159);
        window = std::make_unique<PageWindow> ("External Settings", *page);
        // The page shows the unit's state only once a push reaches it.
        push();
    }

    int unitWord (int offset)
    {
        int v = 0;
        // Read under onUnit like every other access to the unit's records.
        onUnit ([&] (vr::UnitRecords& u) { v = vr::get16 (u.systemSettings.data() + offset); });
        return v;
    }

    std::unique_ptr<ExternalSettings> page;
    std::unique_ptr<PageWindow> window;
};
} // namespace

TEST_F (ExternalPageTest, DefaultVariantShowsEachModesPictureAndButtons)
{
    // Mode 7 is outside the three modes: it falls back to the first picture, an empty mode text
    // and no tap buttons.
    struct Case { int mode; const char* picture; const char* text; bool fs1, fs2; };
    const Case cases[] = {
        { 0, "settings_bg_exp2_1.png", "EXP", false, false },
        { 1, "settings_bg_exp2_2.png", "Single FS", true, false },
        { 2, "settings_bg_exp2_3.png", "Dual FS", true, true },
        { 7, "settings_bg_exp2_1.png", "", false, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        open (c.mode);
        EXPECT_EQ (page->getPictureName(), c.picture);
        EXPECT_EQ (page->getModeButton().getButtonText(), c.text);
        EXPECT_TRUE (page->getModeButton().isVisible());
        EXPECT_EQ (page->getFs1TapButton().isVisible(), c.fs1);
        EXPECT_EQ (page->getFs2TapButton().isVisible(), c.fs2);
        EXPECT_FALSE (page->getSetButton().isVisible());
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE (page->getAltButton (i).isVisible());
        EXPECT_EQ (page->getFs1TapButton().getButtonText(), "TAP");
        EXPECT_EQ (page->getFs2TapButton().getButtonText(), "Looper");
        EXPECT_EQ (page->getModeButton().getBounds(), juce::Rectangle<int> (150, 48, 100, 25));
        EXPECT_EQ (page->getFs1TapButton().getBounds(), juce::Rectangle<int> (150, 88, 100, 25));
        EXPECT_EQ (page->getFs2TapButton().getBounds(), juce::Rectangle<int> (380, 88, 100, 25));
        // Opening and refilling send nothing.
        EXPECT_TRUE (sent().empty());
    }
}

TEST_F (ExternalPageTest, ChoicesSendTheirSelectorsAndShowAtOnce)
{
    // fs1 of 4 is not offered in the menu but still shows a name.
    open (1, 4);
    EXPECT_EQ (page->getFs1TapButton().getButtonText(), "CTRL 4");

    // pick sets the answer the next menu will return.
    pick ("Dual FS");
    click (page->getModeButton());
    EXPECT_EQ (sent(), (Sent { "1008 12 2" }));
    EXPECT_EQ (page->getModeButton().getButtonText(), "Dual FS");
    // The mode text changes at once, but which tap buttons show waits for the unit's settings.
    EXPECT_FALSE (page->getFs2TapButton().isVisible());   // until the unit's settings come back
    EXPECT_EQ (menus.back().texts, juce::StringArray ({ "EXP", "Single FS", "Dual FS" }));
    // The tick shows the mode the page held when the menu opened, 1 as item 2.
    EXPECT_EQ (menus.back().tickedId, 2);
    push();
    EXPECT_TRUE (page->getFs2TapButton().isVisible());
    EXPECT_EQ (page->getPictureName(), "settings_bg_exp2_3.png");
    EXPECT_EQ (unitWord (44), 2);

    pick ("None");
    click (page->getFs1TapButton());
    EXPECT_EQ (menus.back().tickedId, 0);   // CTRL 4 is named but not offered
    EXPECT_EQ (sent(), (Sent { "1008 31 0" }));
    EXPECT_EQ (page->getFs1TapButton().getButtonText(), "None");
    EXPECT_EQ (unitWord (62), 0);

    pick ("Bank");
    click (page->getFs2TapButton());
    // Sent values are the item id less one: Bank is 18 and goes out as 17, the word 5 ticks Looper
    // at 6, and None at 1 sent 0 above; ids 5, 17, 22 and 23 are not offered.
    EXPECT_EQ (menus.back().ids, juce::Array<int> ({ 18, 10, 11, 12, 13, 14, 15, 16, 6, 7, 19, 20, 21, 24, 8, 2, 3, 4, 9, 1 }));
    EXPECT_EQ (menus.back().texts[0], "Bank");
    EXPECT_EQ (menus.back().texts[19], "None");
    EXPECT_EQ (menus.back().tickedId, 6);   // Looper
    EXPECT_EQ (sent(), (Sent { "1008 33 17" }));
    EXPECT_EQ (unitWord (66), 17);

    // A dismissed menu sends nothing and leaves the text as it was.
    pick ({});
    click (page->getModeButton());
    click (page->getFs2TapButton());
    EXPECT_TRUE (sent().empty());
    EXPECT_EQ (page->getFs2TapButton().getButtonText(), "Bank");
}

TEST_F (ExternalPageTest, TheUnitsOwnChangesRefillThePage)
{
    // fs1 of 99 has no name, so the button is blank.
    open (0, 99);
    EXPECT_EQ (page->getFs1TapButton().getButtonText(), "");   // no such function
    // unitChanges plays a setting reported by the unit; mode 1 refills the single-switch picture
    // and shows the fs1 button.
    unitChanges (12, 1);
    EXPECT_EQ (page->getPictureName(), "settings_bg_exp2_2.png");
    EXPECT_TRUE (page->getFs1TapButton().isVisible());
    // 31 is the selector the fs1 menu sends, so 7 refills the text as Tuner.
    unitChanges (31, 7);
    EXPECT_EQ (page->getFs1TapButton().getButtonText(), "Tuner");
    EXPECT_TRUE (sent().empty());
}

TEST_F (ExternalPageTest, OtherVariantsShowTheirOwnPicturesSetButtonAndSecondSet)
{
    // The resource-folder pictures are named by the language file.
    installTranslations (juce::File (getResourcePath()).getChildFile ("File/English.lng"));
    struct Case { int mode; const char* picture; bool fs1, fs2, set; };
    const Case cases[] = {
        { 0, "rw_settings_bg_exp 2_1.png", false, false, true },
        { 1, "rw_settings_bg_exp 2_2.png", true, false, false },
        { 2, "rw_settings_bg_exp 2_3.png", true, true, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // Variant 1 with the same fs1 and fs2 as the default.
        open (c.mode, 8, 5, 1);
        const juce::File picture (page->getPictureName());
        // The picture is a full path into RW/Settings, its file name the translated en_ name.
        EXPECT_EQ (picture.getFileName(), juce::String ("en_") + c.picture);
        EXPECT_EQ (picture.getParentDirectory().getFullPathName(),
                   juce::File (getResourcePath() + "RW/Settings").getFullPathName());
        EXPECT_TRUE (juce::ImageCache::getFromFile (picture).isValid());
        EXPECT_EQ (page->getFs1TapButton().isVisible(), c.fs1);
        EXPECT_EQ (page->getFs2TapButton().isVisible(), c.fs2);
        EXPECT_EQ (page->getSetButton().isVisible(), c.set);
        EXPECT_EQ (page->getSetButton().getPosition(), juce::Point<int>());
        EXPECT_GT (page->getSetButton().getWidth(), 0);
        for (int i = 0; i < 3; ++i)
        {
            // In every mode all three alt buttons show inside the page, with no text yet.
            EXPECT_TRUE (page->getAltButton (i).isVisible());
            EXPECT_TRUE (page->getBounds().contains (page->getAltButton (i).getBounds()));
            EXPECT_EQ (page->getAltButton (i).getButtonText(), "");
        }
    }

    pick ("Looper");
    click (page->getAltButton (0));   // no action
    EXPECT_TRUE (menus.empty());
    click (page->getAltButton (1));
    EXPECT_EQ (menus.back().tickedId, 0);   // 0xFF read as -1
    click (page->getAltButton (2));
    EXPECT_EQ (menus.back().tickedId, 8);   // Tuner
    // Looper goes out as 5, its id less one, to 26 for alt button 1 and 28 for alt button 2, and
    // the unit then holds 5 in both bytes 50 and 52.
    EXPECT_EQ (sent(), (Sent { "1008 26 5", "1008 28 5" }));
    EXPECT_EQ (page->getAltButton (1).getButtonText(), "Looper");
    onUnit ([] (vr::UnitRecords& u)
    {
        EXPECT_EQ (u.systemSettings[50], 5);
        EXPECT_EQ (u.systemSettings[52], 5);
    });
}

TEST_F (ExternalPageTest, SetButtonOpensTheCtrlExpDialogTitledWithThePatchAndTheDialogGoesWithThePage)
{
    installTranslations (juce::File (getResourcePath()).getChildFile ("File/English.lng"));
    open (0, 8, 5, 1);
    // The dialog title is built from the edit buffer, so showPatch writes its index and name there
    // and pushes.
    auto* patch = manager->getEditBuffer();
    auto showPatch = [&] (int index, const char* name)
    {
        patch->header.patchIndex = (uint16_t) index;
        writeTextField (patch->header.name, 16, name);
        push();
    };
    showPatch (0, "Clean");

    juce::String title, retitled;
    int tab = -1, titleBar = 0;
    juce::Rectangle<int> size;
    // The click on the set button runs a modal loop and returns only when the dialog closes, so
    // the checks are queued beforehand and run inside that loop while the dialog is open.
    juce::MessageManager::callAsync ([&]
    {
        const auto open = page->getOpenDialogs();
        ASSERT_EQ (open.size(), 1);
        auto* window = open[0];
        EXPECT_TRUE (window->isCurrentlyModal());
        title = window->getName();
        size = window->getLocalBounds();
        titleBar = window->getTitleBarHeight();
        if (auto* view = dynamic_cast<ZREXPSettingView*> (window->getContentComponent()))
            tab = view->getCurrentTab();
        // A patch change while the dialog is open retitles it: index 0 named Clean reads 01-A,
        // index 4 named Lead reads 02-B.
        showPatch (4, "Lead");
        retitled = window->getName();
        // Closing ends the modal loop and lets buttonClicked return.
        window->closeButtonPressed();
    });
    page->buttonClicked (&page->getSetButton());   // returns when the dialog is closed
    EXPECT_EQ (title, "  CTRL/EXP  Settings                     01-A  Clean");
    EXPECT_EQ (retitled, "  CTRL/EXP  Settings                     02-B  Lead");
    EXPECT_EQ (tab, 1);
    EXPECT_EQ (size, juce::Rectangle<int> (800, 416));
    EXPECT_EQ (titleBar, 60);
    EXPECT_TRUE (page->getOpenDialogs().isEmpty());

    // A dialog still open when the page goes is deleted with it.
    juce::Component::SafePointer<juce::Component> left;
    bool wasOpen = false;
    // This queued call deletes the page while its dialog is still open.
    juce::MessageManager::callAsync ([&]
    {
        left = page->getOpenDialogs().getFirst();
        wasOpen = left != nullptr;
        closePage();
    });
    // page is reset inside this call, so the pointer is taken first.
    auto* doomed = page.get();
    doomed->buttonClicked (&doomed->getSetButton());
    EXPECT_EQ (page, nullptr);
    EXPECT_TRUE (wasOpen);
    EXPECT_EQ (left.getComponent(), nullptr);
    // No modal component is left behind.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (ExternalPageTest, RendersForReview)
{
    const auto folder = juce::File (getResourcePath()).getChildFile ("File");
    DefaultLookAndFeel fonts;
    // The pages render with this look and feel's fonts; the default is cleared at the end because
    // fonts is local.
    juce::LookAndFeel::setDefaultLookAndFeel (&fonts);
    for (const char* language : { "English", "SimplifiedChinese", "Japanese" })
    {
        installTranslations (folder.getChildFile (juce::String (language) + ".lng"));
        const auto name = "external-" + juce::String (language).toLowerCase();
        for (int mode = 0; mode < 3; ++mode)
        {
            open (mode);
            // Each render is taken at 450 by 140, set after open sized the page.
            page->setSize (450, 140);
            EXPECT_TRUE (ResLoader::getInstance()->getImage (page->getPictureName()).isValid());
            EXPECT_TRUE (testing_support::renderToPng (*page, name + "-mode" + juce::String (mode)).existsAsFile());
            // The same mode on variant 1, whose set button must have a picture.
            open (mode, 8, 5, 1);
            page->setSize (450, 140);
            EXPECT_TRUE (page->getSetButton().getNormalImage().isValid());
            EXPECT_TRUE (testing_support::renderToPng (*page, name + "-other-mode" + juce::String (mode)).existsAsFile());
        }
    }
    closePage();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
