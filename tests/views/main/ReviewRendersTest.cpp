// Review renders of the main view's menus and of the settings windows in each language: the
// real popup menus over the editor's window, every settings page inside the settings window
// that the main menu opens, and the firmware update buttons, Japanese at two scales.
#include "views/main/MainViewTestSupport.h"

#include "app/ConnectionViews.h"
#include "harness/MenuRenders.h"
#include "model/DataManager.h"
#include "model/LanguageIndex.h"
#include "views/settings/SettingsWindow.h"
#include "views/settings/UpdateFirmwareContent.h"

#include <gtest/gtest.h>

using app_test::AppRig;
using main_view_test::showMainView;

namespace
{
SettingsWindow* topSettingsWindow()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (auto* window = dynamic_cast<SettingsWindow*> (modal->getModalComponent (i)))
            return window;
    return nullptr;
}

/** Where an image button draws its picture: fitted into its bounds, proportions kept. */
juce::Rectangle<float> drawnPicture (juce::ImageButton& button)
{
    const auto picture = button.getNormalImage();
    return juce::RectanglePlacement (juce::RectanglePlacement::centred)
        .appliedTo (picture.getBounds().toFloat(), button.getLocalBounds().toFloat());
}

/** The update button's picture fills the button's height, so its label is as tall as the
    button allows, in every language. */
void expectUpdatePictureFills (juce::ImageButton& button, const juce::String& what)
{
    ASSERT_TRUE (button.getNormalImage().isValid()) << what;
    const auto drawn = drawnPicture (button);
    EXPECT_GE (drawn.getHeight(), (float) button.getHeight() - 1.0f) << what << " " << drawn.toString();
}

/** The place of the top-level item with a picture (the one that holds the current choice),
    counted from 1; 1 when none has one. */
int placeOfItemWithIcon (const juce::PopupMenu& menu)
{
    int place = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        ++place;
        if (it.getItem().image != nullptr)
            return place;
    }
    return 1;
}
} // namespace

TEST (ReviewRenders, MenusSettingsWindowsAndUpdateButtons)
{
    struct Case { const char* language; float scale; };
    for (auto c : { Case { "en", 1.0f }, Case { "cn", 1.0f }, Case { "ja", 1.0f }, Case { "ja", 1.5f } })
    {
        const auto suffix = juce::String (c.language) + "-" + juce::String (c.scale, 1);
        SCOPED_TRACE (suffix.toStdString());
        AppRig rig (main_view_test::rigOptions (c.scale, c.language));
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        auto& window = rig.getWindow();
        DataManager::getInstance()->languageIndex = languageIndexForCode (c.language);   // the catalogue outlives the rigs

        // The main menu with its Language submenu (the tenth item) open.
        auto caught = testing_support::catchMenu ([view] { view->showMainMenu(); });
        ASSERT_TRUE (caught.has_value());
        EXPECT_TRUE (testing_support::showMenuForReview (*caught, { 10 }));
        EXPECT_EQ (testing_support::shownMenuWindows().size(), 2);
        EXPECT_TRUE (testing_support::renderWithMenus (window, "review-main-menu-" + suffix).existsAsFile());
        testing_support::closeMenus();

        // The drum pattern menu with the category of the current pattern open.
        auto& drum = view->getDrumView();
        caught = testing_support::catchMenu ([&drum] { drum.buttonClicked (&drum.getPatternButton()); });
        ASSERT_TRUE (caught.has_value());
        EXPECT_TRUE (testing_support::showMenuForReview (*caught, { placeOfItemWithIcon (caught->menu) }));
        EXPECT_EQ (testing_support::shownMenuWindows().size(), 2);
        EXPECT_TRUE (testing_support::renderWithMenus (window, "review-drum-patterns-" + suffix).existsAsFile());
        testing_support::closeMenus();

        // Every settings page in the window the main menu opens for it.
        for (int page = 0; page < SettingView::numPages; ++page)
        {
            view->openSettingsWindow (page);
            rig.waitFor ([] { return false; }, 400);   // the page's reads from the unit
            auto* settings = topSettingsWindow();
            ASSERT_NE (settings, nullptr) << page;
            EXPECT_EQ (settings->getSettingView().getPageIndex(), page);
            EXPECT_TRUE (settings->getSettingView().getPage (page)->isVisible());
            if (page == SettingView::firmwarePage)
            {
                auto* firmware = dynamic_cast<UpdateFirmwareContent*> (settings->getSettingView().getPage (page));
                ASSERT_NE (firmware, nullptr);
                expectUpdatePictureFills (firmware->getUpdateButton(), "update page");
            }
            EXPECT_TRUE (testing_support::renderToPng (*settings, "review-settings-" + juce::String (page) + "-" + suffix)
                             .existsAsFile());
            view->closeChildWindows();
            testing_support::runFor (50);
        }

        // The connected screen's update button.
        ConnectedView connected;
        connected.setSize (rig.main().getWidth(), rig.main().getHeight());
        connected.updateButton.setVisible (true);
        expectUpdatePictureFills (connected.updateButton, "connected screen");
        EXPECT_TRUE (testing_support::renderToPng (connected, "review-connected-update-" + suffix).existsAsFile());
    }
    DataManager::getInstance()->languageIndex = LANGUAGE_ENGLISH;
}
