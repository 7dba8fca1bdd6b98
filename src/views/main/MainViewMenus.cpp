// The main view's menu: settings windows, help pages, release notes and the language choice.
#include "views/main/MainView.h"

#include "controls/Launch.h"
#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/LanguageIndex.h"
#include "model/MainCommand.h"
#include "model/PresetManager.h"
#include "views/settings/SettingsWindow.h"

namespace
{
// Ids 1 to 6 are a settings page plus one, and mainMenuCallback opens page itemId - 1. externalId
// 13 therefore gives page 12, which openSettingsWindow maps to the external page.
enum MenuId
{
    globalSettingsId = 1, globalEqId = 2, midiId = 3, footswitchId = 4, firmwareId = 5, aboutId = 6,
    manualId = 7, feedbackId = 8, historyId = 9, englishId = 10, chineseId = 11, japaneseId = 12,
    externalId = 13
};

// A settings page's title key and its design size in unscaled pixels.
struct PageWindow
{
    const char* title;
    int width, height;
};

// The array is indexed by settings page number, so its order must match the pages: entry 6 is the
// external page that page 12 maps to.
const PageWindow pageWindows[] = { { "Global Settings", 460, 490 }, { "Global EQ", 495, 470 }, { "MIDI", 460, 200 },
                                   { "Footswitch", 460, 425 },      { "Firmware Update", 450, 353 },
                                   { "About", 470, 350 },           { "External Settings", 450, 140 } };

// The alert comes first. The index is then stored in the data manager and, as a language code, in
// the user settings, and the message asks for a restart to apply it.
void chooseLanguage (int languageIndex)
{
    showAlertOneButton (juce::translate ("Modify display language"),
                        juce::translate ("Please restart this app to change language."), juce::translate ("OK"));
    DataManager::getInstance()->languageIndex = languageIndex;
    auto settings = openSettingsFile();
    settings->getUserSettings()->setValue (kKeyLanguage, languageCode (languageIndex));
    settings->saveIfNeeded();
}
} // namespace

void MainView::showMainMenu()
{
    juce::PopupMenu help;
    help.addItem (manualId, juce::translate ("Read Manual"));
    help.addItem (feedbackId, juce::translate ("Feedback"));

    // The current language's item is shown ticked.
    const int current = DataManager::getInstance()->languageIndex;
    juce::PopupMenu language;
    language.addItem (englishId, juce::translate ("English"), true, current == LANGUAGE_ENGLISH);
    language.addItem (chineseId, juce::translate ("Chinese"), true, current == LANGUAGE_CHINESE);
    language.addItem (japaneseId, juce::translate ("Japanese"), true, current == LANGUAGE_JAPANESE);

    juce::PopupMenu menu;
    menu.addItem (globalSettingsId, juce::translate ("Global Settings"));
    menu.addItem (globalEqId, juce::translate ("Global EQ"));
    menu.addItem (midiId, juce::translate ("MIDI"));
    menu.addItem (footswitchId, juce::translate ("Footswitch"));
    menu.addItem (externalId, juce::translate ("External Settings"));
    menu.addItem (firmwareId, juce::translate ("Firmware Update"));
    menu.addSubMenu (juce::translate ("Help"), help);
    menu.addItem (aboutId, juce::translate ("About Vellorin"));
    menu.addItem (historyId, juce::translate ("Software History"));
    menu.addSubMenu (juce::translate ("Language"), language);
    menu.setLookAndFeel (&menuLook);

    auto& button = *menuButton;
    // The menu is at least as wide as the button, has one column, and uses the button's height for
    // each item.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&button)
                             .withMinimumWidth (button.getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (button.getHeight());
    // Through the SafePointer, a result that arrives after the view is deleted does nothing.
    juce::Component::SafePointer<MainView> self (this);
    showPopupMenuAsync (menu, options, [self] (int id) { mainMenuCallback (id, self); });
}

void MainView::mainMenuCallback (int itemId, juce::Component::SafePointer<MainView> view)
{
    auto* target = view.getComponent();
    // A dismissed menu gives 0, so nothing happens.
    if (target == nullptr || itemId <= 0)
        return;

    switch (itemId)
    {
        case manualId:
            openWebPage (readWebPageSetting (kKeyManualPage, kDefaultManualPage));
            break;
        case feedbackId:
            openWebPage (readWebPageSetting (kKeyFeedbackPage, kDefaultFeedbackPage));
            break;
        case historyId:
        {
            // The file name passes through translate, so each language can name its own notes
            // file. A missing file opens nothing.
            const juce::File notes (getResourcePath() + "File/"
                                    + juce::translate ("Korvalin II Software Release Note.rtf"));
            if (notes.existsAsFile())
                openDocument (notes);
            break;
        }
        case englishId:  chooseLanguage (LANGUAGE_ENGLISH); break;
        case chineseId:  chooseLanguage (LANGUAGE_CHINESE); break;
        case japaneseId: chooseLanguage (LANGUAGE_JAPANESE); break;
        // The settings ids land here. For example, globalEqId 2 opens page 1, and externalId 13
        // opens page 12.
        default:
            target->openSettingsWindow (itemId - 1);
            break;
    }
}

void MainView::openSettingsWindow (int page)
{
    const float s = ConstVar::getInstance()->getUiScale();
    if (page == 12)
        page = SettingView::externalPage;

    // An unknown page gets an empty title and a fallback size of 343 by 315.
    const bool known = juce::isPositiveAndBelow (page, SettingView::numPages);
    const auto title = known ? juce::translate (pageWindows[page].title) : juce::String();
    auto* window = new SettingsWindow (title, juce::Colour (0xff282b2f), this, page);
    addChildWindow (window);

    const int width = known ? pageWindows[page].width : 343;
    const int height = known ? pageWindows[page].height : 315;
    // The height adds 30 design pixels for the title bar. At a scale of 1, Global EQ is 495 by
    // 500.
    window->centreWithSize ((int) (s * (float) width), (int) (s * (float) height + s * 30.0f));
    window->setResizable (false, false);
    window->setUsingNativeTitleBar (false);
    window->setTitleBarTextCentred (false);
    window->setTitleBarHeight ((int) (30.0f * s));
    window->setVisible (true);
    window->enterModalState (true);
}

void MainView::handleCommandMessage (int commandId)
{
    // Other command ids are ignored. getInstanceWithoutCreating creates no manager just for this,
    // and a null result skips the jump.
    if (commandId != CMD_ENTER_FIRMWARE_UPDATE)
        return;
    // Every sender, last to first, sends the software jump, then every one closes the ports.
    if (auto* presets = PresetManager::getInstanceWithoutCreating())
        presets->jumpToUpdateMode();
}
