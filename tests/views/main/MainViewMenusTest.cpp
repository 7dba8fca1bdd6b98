// The main menu in the whole editor with the virtual unit: the settings window on each page,
// the help pages and release note, the language choice and a firmware update started from the
// settings window.
#include "views/main/MainViewTestSupport.h"

#include "app/FirmwareTestFiles.h"
#include "controls/Launch.h"
#include "controls/MenuChoice.h"
#include "harness/ShownMenus.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/LanguageIndex.h"
#include "virtual_unit/UnitUpdateSoftware.h"
#include "views/settings/SettingsWindow.h"
#include "views/settings/UpdateFirmwareContent.h"

#include <gtest/gtest.h>

using app_test::AppRig;
using app_test::RigOptions;
using main_view_test::showMainView;

namespace
{
/** Answers the main menu with the item of a text and keeps the menu's items, submenus
    included, as "id text" with a trailing "*" when ticked. */
struct MainMenuAnswer
{
    // The responder runs each time a menu is built and replaces the recorded items, so items holds
    // the last menu shown; it looks the choice up by its translated text.
    MainMenuAnswer()
    {
        setPopupMenuResponder ([this] (const PopupMenuRequest& r)
        {
            items.clear();
            for (juce::PopupMenu::MenuItemIterator it (r.menu, true); it.next();)
            {
                const auto& item = it.getItem();
                // Submenu headers come through with id 0, as in "0 Help".
                items.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? "*" : ""));
            }
            // An empty choice answers 0, the dismissed case.
            return choice.isEmpty() ? 0 : findMenuItemId (r.menu, juce::translate (choice));
        });
    }
    ~MainMenuAnswer() { setPopupMenuResponder ({}); }

    juce::String choice;
    juce::StringArray items;
};

/** Chooses a main-menu entry as the user would and lets the result arrive. */
void choose (MainView& view, MainMenuAnswer& menu, const juce::String& entry)
{
    menu.choice = entry;
    // The view's own click handler builds the menu, so the responder above answers it.
    view.buttonClicked (&view.getMenuButton());
    testing_support::runFor (50);
}

SettingsWindow* modalSettingsWindow()
{
    // The settings window runs modally, so it is found as the current modal component; any other
    // modal component gives null.
    return dynamic_cast<SettingsWindow*> (juce::Component::getCurrentlyModalComponent());
}

// An entry's menu text, expected window title, page index and unscaled body size; the 30-pixel
// title bar comes on top of the height.
struct Opened
{
    const char* entry;
    const char* title;
    int page, width, height;
};

// The About entry opens a window titled "About" on page 5; External Settings sits on page 6
// although it is listed before Firmware Update.
const Opened settingsEntries[] = {
    { "Global Settings", "Global Settings", 0, 460, 490 }, { "Global EQ", "Global EQ", 1, 495, 470 },
    { "MIDI", "MIDI", 2, 460, 200 },                       { "Footswitch", "Footswitch", 3, 460, 425 },
    { "External Settings", "External Settings", 6, 450, 140 }, { "Firmware Update", "Firmware Update", 4, 450, 353 },
    { "About Vellorin", "About", 5, 470, 350 },
};

TEST (SettingsMenu, EachEntryOpensItsPageWithItsTitleAndSizeAndFreshPages)
{
    // Each scale gets a new rig, so the UI scale checked is the one that rig set.
    for (float scale : { 1.0f, 1.1f })
    {
        SCOPED_TRACE (scale);
        RigOptions options;
        options.scale = scale;
        AppRig rig (options);
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        const float s = ConstVar::getInstance()->getUiScale();
        ASSERT_NEAR (s, scale, 0.01f);
        MainMenuAnswer menu;

        for (auto& e : settingsEntries)
        {
            SCOPED_TRACE (e.entry);
            juce::Component::SafePointer<juce::Component> earlierPage;
            // Each entry opens twice, to show that a second opening builds new pages.
            for (int opening = 0; opening < 2; ++opening)
            {
                choose (*view, menu, e.entry);
                auto* window = modalSettingsWindow();
                ASSERT_NE (window, nullptr);
                EXPECT_EQ (window->getName(), juce::translate (e.title));
                EXPECT_EQ (window->getWidth(), (int) (s * (float) e.width));
                // At scale 1.1 for Global Settings: width (int) (1.1 × 460) = 506, height (int)
                // (1.1 × 490 + 1.1 × 30) = 572.
                EXPECT_EQ (window->getHeight(), (int) (s * (float) e.height + s * 30.0f));
                EXPECT_EQ (window->getTitleBarHeight(), (int) (30.0f * s));
                EXPECT_FALSE (window->isResizable());
                auto& frame = window->getSettingView();
                EXPECT_EQ (frame.getPageIndex(), e.page);
                for (int i = 0; i < SettingView::numPages; ++i)
                    EXPECT_EQ (frame.getPage (i)->isVisible(), i == e.page) << i;
                EXPECT_EQ (frame.getPage (e.page)->getBounds(), frame.getLocalBounds());
                // The SafePointer to the first opening's page reads null here only if that page
                // was deleted with its window.
                EXPECT_EQ (earlierPage, nullptr);   // the earlier opening's pages are gone
                earlierPage = frame.getPage (e.page);

                juce::Component::SafePointer<juce::Component> alive (window);
                window->closeButtonPressed();
                // closeButtonPressed deletes the window at once and leaves no modal component
                // behind.
                EXPECT_EQ (alive, nullptr);
                EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
            }
        }
        // The menu list is checked only on the first pass, at scale 1.0.
        if (scale == 1.1f)
            break;

        // The menu: its ids in order, the submenus' entries and the language in use ticked.
        EXPECT_EQ (menu.items.joinIntoString ("|"),
                   "1 Global Settings|2 Global EQ|3 MIDI|4 Footswitch|13 External Settings|5 Firmware Update|"
                   "0 Help|7 Read Manual|8 Feedback|6 About Vellorin|9 Software History|"
                   "0 Language|10 English*|11 Chinese|12 Japanese");
    }
}

TEST (SettingsMenu, PageNumbersOutsideTheTableAndPage12)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);

    // Page 12 opens External Settings on page 6 at 450 by 170, the table's body height 140 plus
    // the 30-pixel title bar.
    view->openSettingsWindow (12);
    auto* window = modalSettingsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "External Settings");
    EXPECT_EQ (window->getBounds().getWidth(), 450);
    EXPECT_EQ (window->getBounds().getHeight(), 170);
    EXPECT_EQ (window->getSettingView().getPageIndex(), 6);
    window->closeButtonPressed();

    // Page 9 opens a window of 343 by 345 with none of its pages visible.
    view->openSettingsWindow (9);
    window = modalSettingsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getBounds().getWidth(), 343);
    EXPECT_EQ (window->getBounds().getHeight(), 345);
    for (int i = 0; i < SettingView::numPages; ++i)
        EXPECT_FALSE (window->getSettingView().getPage (i)->isVisible());
    window->closeButtonPressed();
}

TEST (SettingsMenu, TheUnitLostClosesTheWindowAndLateOrEmptyResultsDoNothing)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    MainMenuAnswer menu;

    choose (*view, menu, {});   // dismissed
    EXPECT_EQ (view->getNumChildWindows(), 0);
    EXPECT_EQ (modalSettingsWindow(), nullptr);

    // Pages register for refills while the window is open and leave with it.
    const int listenersBefore = PresetManager::getInstance()->getNumUpdateUIListeners();
    choose (*view, menu, "MIDI");
    juce::Component::SafePointer<juce::Component> window (modalSettingsWindow());
    ASSERT_NE (window, nullptr);
    EXPECT_GT (PresetManager::getInstance()->getNumUpdateUIListeners(), listenersBefore);

    // Unplugging the ports loses the unit; the window must close and its pages must unregister.
    rig.ports.unplug();
    ASSERT_TRUE (rig.waitFor ([&] { return window == nullptr; }));
    EXPECT_EQ (PresetManager::getInstance()->getNumUpdateUIListeners(), listenersBefore);

    // A result that arrives for a view that is gone carries a null SafePointer and must open
    // nothing, even for id 3, MIDI.
    MainView::mainMenuCallback (3, juce::Component::SafePointer<MainView>());
    testing_support::runFor (50);
    EXPECT_EQ (modalSettingsWindow(), nullptr);
}

TEST (LanguageMenu, EachEntryShowsTheNoticeAndStoresTheCodeForTheNextStart)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    MainMenuAnswer menu;
    const auto folder = juce::File (getResourcePath()).getChildFile ("File");

    struct Case { const char* entry; const char* code; int index; const char* tickedBefore; };
    // The cases run in order, and each expects the language chosen by the case before it to be the
    // ticked one; the last repeats English, so choosing the language in use still stores it and
    // shows the notice.
    const Case cases[] = { { "Chinese", "cn", LANGUAGE_CHINESE, "10 English*" },
                           { "Japanese", "ja", LANGUAGE_JAPANESE, "11 Chinese*" },
                           { "English", "en", LANGUAGE_ENGLISH, "12 Japanese*" },
                           { "English", "en", LANGUAGE_ENGLISH, "10 English*" } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        rig.alerts.clear();
        {
            auto settings = openSettingsFile();
            // The stored language is set to "none" first, so the value checked afterwards can only
            // come from this choice.
            settings->getUserSettings()->setValue (kKeyLanguage, "none");
        }
        choose (*view, menu, c.entry);
        EXPECT_TRUE (menu.items.contains (c.tickedBefore)) << menu.items.joinIntoString ("|");
        ASSERT_EQ (rig.alerts.size(), 1u);
        EXPECT_EQ (rig.alerts[0].title, "Modify display language");
        EXPECT_EQ (rig.alerts[0].message, "Please restart this app to change language.");
        EXPECT_EQ (rig.readSetting ("Language"), c.code);
        // The index changes at once, which is why the next menu ticks the new language.
        EXPECT_EQ (DataManager::getInstance()->languageIndex, c.index);

        // This run keeps its texts; the next start reads the stored choice.
        EXPECT_EQ (juce::translate ("DIN Only"), "TRS Only");
        auto settings = openSettingsFile();
        // Storing the language leaves other keys, such as License, in place.
        EXPECT_EQ (settings->getUserSettings()->getValue ("License"), "1.3.1");
        // chooseLanguage reads the stored code back, with English as the fallback, as the next
        // start would.
        const auto next = chooseLanguage (*settings->getUserSettings(), [] { return LANGUAGE_ENGLISH; }, folder);
        EXPECT_EQ (next.languageIndex, c.index);
    }
}

TEST (HelpMenu, PagesAndTheReleaseNoteReachTheLaunchers)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    MainMenuAnswer menu;
    juce::StringArray pages;
    juce::Array<juce::File> documents;
    // Both openers are replaced so addresses and files are captured instead of launched; they are
    // reset at the end.
    setWebPageOpener ([&] (const juce::String& address) { pages.add (address); return true; });
    setDocumentOpener ([&] (const juce::File& file) { documents.add (file); return true; });

    choose (*view, menu, "Read Manual");
    choose (*view, menu, "Feedback");
    EXPECT_EQ (pages.joinIntoString (" "), kDefaultManualPage + " " + kDefaultFeedbackPage);
    for (auto& address : pages)
        EXPECT_FALSE (address.containsIgnoreCase ("vellorin"));

    {
        auto settings = openSettingsFile();
        // A stored manual page overrides the default on the next choice, so the address is read
        // each time the entry is chosen.
        settings->getUserSettings()->setValue (kKeyManualPage, "https://docs.example.org/manual");
    }
    choose (*view, menu, "Read Manual");
    EXPECT_EQ (pages[2], "https://docs.example.org/manual");

    choose (*view, menu, "Software History");
    ASSERT_EQ (documents.size(), 1);
    // The release note is looked up under the resource path's File folder by its translated name.
    EXPECT_EQ (documents[0], juce::File (getResourcePath() + "File/" + juce::translate ("Korvalin II Software Release Note.rtf")));
    EXPECT_TRUE (documents[0].loadFileAsString().startsWith ("{\\rtf1"));

    // Without the file nothing is opened and nothing is said.
    const auto resources = getResourcePath();
    // Points the resource path at a temporary folder whose File directory is empty, so the note is
    // missing.
    juce::TemporaryFile emptyResources;
    emptyResources.getFile().getChildFile ("File").createDirectory();
    setResourcePath (emptyResources.getFile().getFullPathName() + "/");
    rig.alerts.clear();
    choose (*view, menu, "Software History");
    // An empty path restores the default, checked against the saved one below.
    setResourcePath ({});
    EXPECT_EQ (documents.size(), 1);
    EXPECT_TRUE (rig.alerts.empty());
    EXPECT_EQ (getResourcePath(), resources);

    setWebPageOpener ({});
    setDocumentOpener ({});
}

TEST (FirmwarePageFlow, UpdateFromTheSettingsWindowRunsWithThePendingFile)
{
    using namespace firmware_test;
    using virtual_unit::UnitUpdateSoftware;
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    // setExpectedImage lets the virtual unit's update software compare what is written against the
    // image.
    UnitUpdateSoftware software (rig.unit, 64);
    const auto image = makeImage ({ { 0, pattern (700, 1) }, { 1, pattern (90, 2) }, { 16, pattern (1500, 3) } });
    software.setExpectedImage (image);
    TempFirmwareFile file (image);
    MainMenuAnswer menu;

    // The second warning is answered "Cancel" first: nothing pending, nothing sent.
    int answerSecond = 0;
    // Every alert except the delete warning is answered 1; the warning gets answerSecond, and when
    // that is 1 the virtual unit's software state is set to 0 before the dialog sees the answer.
    setAlertResponder ([&] (const AlertRequest& r)
    {
        rig.alerts.push_back (r);
        if (r.title != juce::translate ("It will delete user preset, are you contine?"))
            return 1;
        if (answerSecond == 1)
            rig.unit.setSoftwareState (0);   // the unit restarts in its update software when told
        return answerSecond;
    });

    choose (*view, menu, "Firmware Update");
    auto* window = modalSettingsWindow();
    ASSERT_NE (window, nullptr);
    juce::Component::SafePointer<juce::Component> windowAlive (window);
    auto* page = dynamic_cast<UpdateFirmwareContent*> (window->getSettingView().getPage (SettingView::firmwarePage));
    ASSERT_NE (page, nullptr);
    // Choosing the file also stores its path under FirmwareDir.
    page->getFileField().setCurrentFile (juce::File (file.path()), false, juce::sendNotificationSync);
    EXPECT_EQ (rig.readSetting ("FirmwareDir"), file.path());

    // Counts as the jump only a 14-byte message in the editor's traffic that has the given bytes
    // at indices 9 to 12.
    const auto jumpSent = [&]
    {
        for (auto& m : rig.unit.editorTraffic())
            if (m.size() == 14 && m[9] == 0x12 && m[10] == 0x00 && m[11] == 0x20 && m[12] == 0x00)
                return true;
        return false;
    };
    main_view_test::clearReceived (rig);
    page->buttonClicked (&page->getUpdateButton());
    testing_support::runFor (100);
    // Two alerts come up: the first answered 1, the delete warning answered 0.
    EXPECT_EQ (rig.alerts.size(), 2u);
    EXPECT_EQ (PresetManager::getInstance()->pendingFirmwareFile, juce::String());
    EXPECT_FALSE (jumpSent());

    answerSecond = 1;
    page->buttonClicked (&page->getUpdateButton());
    // With the warning accepted, the pending path is set before the button call returns.
    EXPECT_EQ (rig.model().getPendingFirmwarePath(), file.path());

    // The software jump reaches the unit, the link closes, and the unit comes back in its
    // update software, where the update runs with the pending file.
    ASSERT_TRUE (rig.waitFor (jumpSent));
    // The update gets up to 20 s, and the reconnect afterwards up to 15 s.
    ASSERT_TRUE (rig.waitFor ([&] { return software.finished(); }, 20000));
    EXPECT_TRUE (software.partsMatchImage());
    EXPECT_TRUE (software.faults().empty());
    // The settings window is gone by the end of the update.
    EXPECT_EQ (windowAlive, nullptr);
    ASSERT_TRUE (rig.waitFor ([&] { return rig.connectedShown() && rig.main().getDeviceSoftwareState() == 1; }, 15000));
    EXPECT_EQ (rig.model().getPendingFirmwarePath(), juce::String());
}

/** Opens the real main menu on the desktop and its "Language" submenu as a screen reader
    would; returns the two menu windows. */
juce::Array<juce::Component*> openLanguageSubmenu (MainView& view)
{
    using testing_support::shownMenuWindows;
    view.showMainMenu();
    // Returns an empty array if the main menu window does not appear within 5 s.
    if (! testing_support::runUntil ([&] { return shownMenuWindows().size() == 1; }, 5000))
        return {};
    if (auto* languageRow = testing_support::menuRow (*shownMenuWindows()[0], juce::translate ("Language")))
        languageRow->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::showMenu);
    // This wait's result is not checked; callers check how many windows come back.
    testing_support::runUntil ([&] { return shownMenuWindows().size() == 2; }, 3000);
    return shownMenuWindows();
}

TEST (SettingsMenu, RendersTheMenuWithItsLanguageSubmenuForReview)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);

    const auto shown = openLanguageSubmenu (*view);
    EXPECT_EQ (shown.size(), 2);
    for (int i = 0; i < shown.size(); ++i)
        EXPECT_TRUE (testing_support::renderToPng (*shown[i], "main-menu-" + juce::String (i)).existsAsFile());
    // Menus are dismissed and the loop runs, so no menu window outlives the rig.
    juce::PopupMenu::dismissAllActiveMenus();
    testing_support::runFor (100);
}

TEST (SettingsMenu, LanguageSubmenuTicksTheCurrentLanguageOnly)
{
    const struct { const char* code; int index; const char* current; } cases[] = {
        { "en", LANGUAGE_ENGLISH, "English" }, { "cn", LANGUAGE_CHINESE, "Chinese" }, { "ja", LANGUAGE_JAPANESE, "Japanese" } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        RigOptions options;
        options.language = c.code;
        AppRig rig (options);
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        DataManager::getInstance()->languageIndex = c.index;   // the catalogue outlives the rigs

        const auto shown = openLanguageSubmenu (*view);
        ASSERT_EQ (shown.size(), 2);
        auto& submenu = *shown[1];
        EXPECT_TRUE (testing_support::renderToPng (submenu, "main-menu-language-" + juce::String (c.code)).existsAsFile());
        const auto rows = testing_support::menuRows (submenu);
        ASSERT_EQ (rows.size(), 3);
        for (auto* row : rows)
        {
            const auto text = row->getAccessibilityHandler()->getTitle();
            // A row shows a tick only when its title is the current language's translated name.
            EXPECT_EQ (testing_support::rowShowsTick (submenu, *row), text == juce::translate (c.current)) << text;
        }
        // The main menu's rows show neither tick nor icon.
        for (auto* row : testing_support::menuRows (*shown[0]))
            EXPECT_FALSE (testing_support::rowShowsTick (*shown[0], *row)) << row->getAccessibilityHandler()->getTitle();
        juce::PopupMenu::dismissAllActiveMenus();
        testing_support::runFor (100);
    }
    // Restores English so later tests start from the default index.
    DataManager::getInstance()->languageIndex = LANGUAGE_ENGLISH;
}
} // namespace
