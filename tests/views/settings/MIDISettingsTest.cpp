// The MIDI page against the virtual unit: channel codes and sources as they travel, the menus
// with their ids and ticks, refills that send nothing, and the layout.
#include "views/settings/MIDISettings.h"

#include "controls/ViewHelpers.h"
#include "harness/ShownMenus.h"
#include "model/LanguageIndex.h"
#include "views/settings/SettingsPageTestSupport.h"
#include "virtual_unit/UnitSettingChange.h"

using namespace settings_page_test;

namespace
{
struct MidiSettingsPage : SettingsPageTest
{
    MIDISettings& open()
    {
        // The window takes ownership of the page through show; the returned reference stays valid
        // while it is shown.
        auto built = std::make_unique<MIDISettings>();
        auto& p = *built;
        show (std::move (built), 460, 200);
        return p;
    }
};

TEST_F (MidiSettingsPage, ChoicesTravelAsTheirCodesAndTheUnitHoldsThem)
{
    auto& page = open();
    // Clock source 0 shows as "Internal" until the unit reports otherwise.
    manager->systemSettings.clockSource = 0;
    push();
    MenuAnswer menus;

    struct Case { const char* name; int button; const char* choice; Sent expected; int offset; };
    // OFF travels as 0xffff, Omni as 0 and a channel as its number; Mixed is clock source code 4
    // and USB Only is MIDI-in source code 1.
    const Case cases[] = {
        { "Output CH (USB) OFF", MIDISettings::outputChUsbButton, "OFF", param (18, 0xffff), 36 },
        { "Output CH (USB) Omni", MIDISettings::outputChUsbButton, "Omni", param (18, 0), 36 },
        { "Output CH (USB) 16", MIDISettings::outputChUsbButton, "16", param (18, 16), 36 },
        { "Output CH (TRS) 1", MIDISettings::outputChTrsButton, "1", param (17, 1), 34 },
        { "Input CH (TRS) 5", MIDISettings::inputChTrsButton, "5", param (15, 5), 30 },
        { "Input CH (USB) Omni", MIDISettings::inputChUsbButton, "Omni", param (16, 0), 32 },
        { "Clock Source Mixed", MIDISettings::clockSourceButton, "Mixed", param (19, 4), 38 },
        { "MIDI In Source USB Only", MIDISettings::midiInSourceButton, "USB Only", param (14, 1), 28 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        menus.choice = c.choice;
        clickNow (page.getListButton (c.button));
        EXPECT_EQ (sent(), std::vector<Sent> { c.expected });
        // Each setting lands at its own byte offset in the unit's system settings, e.g. output
        // channel USB at 36.
        EXPECT_EQ (unitSetting (c.offset), c.expected.second);
    }

    // Turning a clock-out switch on sends 1; the USB one is held at byte 42.
    clickNow (page.getClockOutUsbSwitch());
    EXPECT_EQ (sent(), std::vector<Sent> { param (21, 1) });
    EXPECT_EQ (unitSetting (42), 1);
    clickNow (page.getClockOutTrsSwitch());
    EXPECT_EQ (sent(), std::vector<Sent> { param (20, 1) });

    // The button waits for the unit's report before it shows the choice.
    EXPECT_EQ (page.getListButton (MIDISettings::clockSourceButton).getButtonText(), "Internal");
    manager->systemSettings.clockSource = 4;
    push();
    EXPECT_EQ (page.getListButton (MIDISettings::clockSourceButton).getButtonText(), "Mixed");
}

TEST_F (MidiSettingsPage, MenusTickTheUnitValueAndInputChannelsHaveNoOff)
{
    auto& page = open();
    auto& s = manager->systemSettings;
    s.clockSource = 3;
    s.midiInSource = 2;
    s.inputChTrs = 17;     // not a channel code
    s.inputChUsb = 0;
    // -1 shows as OFF and 16 as "16"; a clock-out TRS value of 2 leaves its switch off.
    s.outputChTrs = -1;
    s.outputChUsb = 16;
    s.clockOutTrs = 2;
    s.clockOutUsb = 1;
    push();
    EXPECT_TRUE (sent().empty());

    // Texts in button order: clock source, MIDI-in source, input TRS, input USB, output TRS,
    // output USB; the input TRS code 17 shows as empty text.
    const char* texts[] = { "External", "Mixed", "", "Omni", "OFF", "16" };
    for (int i = 0; i < MIDISettings::numListButtons; ++i)
        EXPECT_EQ (page.getListButton (i).getButtonText(), texts[i]) << i;
    EXPECT_FALSE (page.getClockOutTrsSwitch().getToggleState());
    EXPECT_TRUE (page.getClockOutUsbSwitch().getToggleState());

    MenuAnswer menus;   // every menu dismissed
    struct Case { int button; size_t items; int firstId; std::vector<int> ticked; };
    // Ids run from a code: clock and MIDI-in source codes plus 1 (3 ticks 4), channel codes plus
    // 2, so input menus begin at Omni, id 2, while output menus begin at OFF, -1 as id 1, and 16
    // ticks 18; input TRS 17 ticks nothing.
    const Case cases[] = {
        { MIDISettings::clockSourceButton, 5, 1, { 4 } },
        { MIDISettings::midiInSourceButton, 3, 1, { 3 } },
        { MIDISettings::inputChTrsButton, 17, 2, {} },
        { MIDISettings::inputChUsbButton, 17, 2, { 2 } },
        { MIDISettings::outputChTrsButton, 18, 1, { 1 } },
        { MIDISettings::outputChUsbButton, 18, 1, { 18 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        clickNow (page.getListButton (c.button));
        ASSERT_EQ (menus.items.size(), c.items);
        EXPECT_EQ (menus.items.front().id, c.firstId);
        EXPECT_EQ (menus.ticked(), c.ticked);
    }
    // All six menus were shown, and dismissing them sends nothing and changes no text.
    EXPECT_EQ (menus.shown, 6);
    EXPECT_TRUE (sent().empty());
    EXPECT_EQ (page.getListButton (MIDISettings::inputChTrsButton).getButtonText(), "");
}

TEST_F (MidiSettingsPage, ASettingChangedOnTheUnitRefillsThePage)
{
    auto& page = open();
    push();
    // Both settings change on the unit itself; after they settle the manager has changed set, and
    // one timer tick refills the page.
    vr::changeSettingOnUnit (rig.unit, records, SYS_OUTPUT_CH_TRS, 7);
    vr::changeSettingOnUnit (rig.unit, records, SYS_CLOCK_OUT_TRS, 1);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (manager->changed, 1);
    manager->timerCallback (PresetManager::pushTimerId);
    EXPECT_EQ (page.getListButton (MIDISettings::outputChTrsButton).getButtonText(), "7");
    EXPECT_TRUE (page.getClockOutTrsSwitch().getToggleState());
    EXPECT_TRUE (sent().empty());
}

TEST_F (MidiSettingsPage, EnglishShowsDinAsTrs)
{
    // With English texts the DIN source code 0 reads "TRS Only".
    installTranslations (juce::File (getResourcePath()).getChildFile ("File/English.lng"));
    auto& page = open();
    manager->systemSettings.midiInSource = 0;
    push();
    EXPECT_EQ (page.getListButton (MIDISettings::midiInSourceButton).getButtonText(), "TRS Only");
    MenuAnswer menus;
    menus.choice = "TRS Only";
    // The clock source menu offers a "TRS Only" item too, which sends code 1.
    clickNow (page.getListButton (MIDISettings::clockSourceButton));
    EXPECT_EQ (sent(), std::vector<Sent> { param (19, 1) });
}

TEST_F (MidiSettingsPage, LayoutFollowsTheInterfaceScale)
{
    ConstVar::getInstance()->setUiScale (1.5f);
    auto& page = open();
    page.setSize (690, 300);
    // At scale 1.5 the rows lie 51 pixels apart, the two columns start at 210 and 510, and each
    // button is 120 by 33; the switch sits on a fourth row at 219.
    const int rows[] = { 66, 117, 168 };
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_EQ (page.getListButton (2 * r).getBounds(), juce::Rectangle<int> (210, rows[r], 120, 33));
        EXPECT_EQ (page.getListButton (2 * r + 1).getBounds(), juce::Rectangle<int> (510, rows[r], 120, 33));
    }
    EXPECT_EQ (page.getClockOutTrsSwitch().getBounds(), juce::Rectangle<int> (210, 219, 90, 33));
}
} // namespace

namespace
{
TEST_F (MidiSettingsPage, RealClockSourceMenuTicksTheUnitsSourceOnly)
{
    auto& page = open();
    manager->systemSettings.clockSource = 3;
    push();

    // The page's own menu and options, shown as a real menu at its button.
    juce::PopupMenu menu;
    juce::PopupMenu::Options options;
    // The responder keeps the page's menu and options and returns 0, so the click chooses nothing;
    // it is cleared before the menu is shown for real.
    setPopupMenuResponder ([&] (const PopupMenuRequest& r)
    {
        menu = r.menu;
        options = r.options;
        return 0;
    });
    clickNow (page.getListButton (MIDISettings::clockSourceButton));
    setPopupMenuResponder ({});
    menu.showMenuAsync (options);
    // Up to 5000 ms is allowed for the single menu window to appear.
    ASSERT_TRUE (testing_support::runUntil ([] { return testing_support::shownMenuWindows().size() == 1; }, 5000));

    auto& window = *testing_support::shownMenuWindows()[0];
    EXPECT_TRUE (testing_support::renderToPng (window, "settings-midi-clock-source-menu").existsAsFile());
    const auto rows = testing_support::menuRows (window);
    // The menu has five rows, and only External, the unit's code 3, shows a tick.
    ASSERT_EQ (rows.size(), 5);
    for (auto* row : rows)
    {
        const auto text = row->getAccessibilityHandler()->getTitle();
        EXPECT_EQ (testing_support::rowShowsTick (window, *row), text == "External") << text;
    }
    juce::PopupMenu::dismissAllActiveMenus();
    // The wait lets the dismissal finish before checking that nothing was sent.
    testing_support::runFor (100);
    EXPECT_TRUE (sent().empty());
}
} // namespace
