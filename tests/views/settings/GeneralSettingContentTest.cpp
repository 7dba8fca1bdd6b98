// The General settings page against the virtual unit: the record every control sends, the
// Global Tempo switch with its slider, refills that send nothing, and the layout.
#include "views/settings/GeneralSettingContent.h"

#include "views/settings/SettingsPageTestSupport.h"

using namespace settings_page_test;

namespace
{
// Builds GeneralSettingContent over frame; fixtureSettings writes values into the manager's copy
// of the unit state for the next push.
struct GeneralSettingsPage : SettingsPageTest
{
    GeneralSettingContent& open()
    {
        // p is taken before the move, as built is empty afterwards.
        auto built = std::make_unique<GeneralSettingContent> (frame);
        auto& p = *built;
        show (std::move (built), 510, 543);
        return p;
    }

    /** The unit's settings as a fixture the page is refilled from. */
    void fixtureSettings()
    {
        auto& s = manager->systemSettings;
        s.inputMode = 1;
        s.inputLevel = -7;
        s.noCabLeft = 1;
        s.noCabRight = 2;   // anything but 1 shows off
        s.recLevel = 25;    // outside the range: shown at its end
        s.recModeLeft = 1;
        s.recModeRight = 5; // outside the list: empty text
        s.auxToUsb = 1;
        s.monitorLevel = 3;
        s.autoCabMatch = 0;
        manager->tempo.tempo = 133;
        manager->tempo.tempoOn = 0;
    }

    // frame must outlive the page built on it, so it lives in the fixture.
    juce::Component frame;
};

TEST_F (GeneralSettingsPage, EveryControlSendsItsRecordAndTheUnitHoldsTheValue)
{
    auto& page = open();
    push();
    // Answers each menu with menus.choice and records which item it ticked.
    MenuAnswer menus;

    struct Case { const char* name; std::function<void()> act; Sent expected; int offset; };
    // offset is twice the selector plus 4, so selector 1 lands at 6 and 37 at 74; negative levels
    // go out as 16-bit two's complement, -3 as 0xfffd and -20 as 0xffec.
    const Case cases[] = {
        { "Input Mode Line", [&] { menus.choice = "Line"; clickNow (page.getInputModeButton()); }, param (2, 2), 8 },
        { "Rec Mode (Left) Effect", [&] { menus.choice = "Effect"; clickNow (page.getRecModeLeftButton()); }, param (6, 1), 16 },
        { "Rec Mode (Right) Effect", [&] { menus.choice = "Effect"; clickNow (page.getRecModeRightButton()); }, param (7, 1), 18 },
        { "Input Level -3", [&] { page.getInputLevelSlider().setValue (-3, juce::sendNotificationSync); }, param (1, 0xfffd), 6 },
        { "Rec Level -20", [&] { page.getRecLevelSlider().setValue (-20, juce::sendNotificationSync); }, param (5, 0xffec), 14 },
        { "Monitor Level 20", [&] { page.getMonitorLevelSlider().setValue (20, juce::sendNotificationSync); }, param (9, 20), 22 },
        { "No CAB Mode (L)", [&] { clickNow (page.getNoCabLeftSwitch()); }, param (3, 1), 10 },
        { "No CAB Mode (R)", [&] { clickNow (page.getNoCabRightSwitch()); }, param (4, 1), 12 },
        { "AUX to USB", [&] { clickNow (page.getAuxToUsbSwitch()); }, param (8, 1), 20 },
        { "Auto CAB Match", [&] { clickNow (page.getAutoCabMatchSwitch()); }, param (37, 1), 74 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.act();
        EXPECT_EQ (sent(), std::vector<Sent> { c.expected });
        // unitSetting reads the unit's word at offset, which must equal the value sent.
        EXPECT_EQ (unitSetting (c.offset), c.expected.second);
    }
    // A choice shows at once; the menu kept the unit's last reported value ticked.
    EXPECT_EQ (page.getInputModeButton().getButtonText(), "Line");
    menus.choice = "E.GT";
    clickNow (page.getInputModeButton());
    EXPECT_EQ (menus.ticked(), std::vector<int> { 1 });
    EXPECT_EQ (sent(), std::vector<Sent> { param (2, 1) });
    // The ticked item chosen again is sent again.
    menus.choice = "A.GT";
    clickNow (page.getInputModeButton());
    EXPECT_EQ (menus.ticked(), std::vector<int> { 1 });
    EXPECT_EQ (sent(), std::vector<Sent> { param (2, 0) });

    // Turning a switch off sends 0.
    clickNow (page.getAuxToUsbSwitch());
    EXPECT_EQ (sent(), std::vector<Sent> { param (8, 0) });
}

TEST_F (GeneralSettingsPage, GlobalTempoSendsTheSliderTempoAndShowsTheSliderWhileOn)
{
    auto& page = open();
    fixtureSettings();
    push();
    sent();
    EXPECT_FALSE (page.getTempoSlider().isVisible());
    EXPECT_EQ (page.getBackgroundName(), "settings_bg_1.png");

    // The slider was never moved: its refilled tempo goes with the on flag.
    clickNow (page.getGlobalTempoSwitch());
    EXPECT_EQ (sent(), std::vector<Sent> { tempoRecord (133, 1) });
    EXPECT_TRUE (page.getTempoSlider().isVisible());
    EXPECT_EQ (page.getBackgroundName(), "settings_bg_2.png");

    page.getTempoSlider().setValue (90, juce::sendNotificationSync);
    EXPECT_EQ (sent(), std::vector<Sent> { tempoRecord (90, 1) });
    {
        const std::lock_guard<std::mutex> l (records.getLock());
        // The unit keeps the tempo as a 16-bit word at the start of its record and the on flag at
        // byte 2.
        EXPECT_EQ (vr::get16 (records.tempo.data()), 90);
        EXPECT_EQ (records.tempo[2], 1);
    }

    clickNow (page.getGlobalTempoSwitch());
    EXPECT_EQ (sent(), std::vector<Sent> { tempoRecord (90, 0) });
    EXPECT_FALSE (page.getTempoSlider().isVisible());
    EXPECT_EQ (page.getBackgroundName(), "settings_bg_1.png");

    // While off the slider sends nothing.
    page.getTempoSlider().setValue (100, juce::sendNotificationSync);
    EXPECT_TRUE (sent().empty());
}

TEST_F (GeneralSettingsPage, RefillShowsTheUnitValuesAndSendsNothing)
{
    auto& page = open();
    fixtureSettings();
    manager->tempo.tempoOn = 1;
    push();
    EXPECT_EQ (page.getInputModeButton().getButtonText(), "E.GT");
    // inputLevel -7 is shown as is.
    EXPECT_EQ (page.getInputLevelSlider().getValue(), -7.0);
    EXPECT_TRUE (page.getNoCabLeftSwitch().getToggleState());
    EXPECT_FALSE (page.getNoCabRightSwitch().getToggleState());
    // recLevel 25 is past the slider's top and shows as 20.
    EXPECT_EQ (page.getRecLevelSlider().getValue(), 20.0);
    EXPECT_EQ (page.getRecModeLeftButton().getButtonText(), "Effect");
    EXPECT_EQ (page.getRecModeRightButton().getButtonText(), "");
    EXPECT_TRUE (page.getAuxToUsbSwitch().getToggleState());
    EXPECT_EQ (page.getMonitorLevelSlider().getValue(), 3.0);
    EXPECT_FALSE (page.getAutoCabMatchSwitch().getToggleState());
    EXPECT_TRUE (page.getGlobalTempoSwitch().getToggleState());
    EXPECT_TRUE (page.getTempoSlider().isVisible());
    EXPECT_EQ (page.getTempoSlider().getValue(), 133.0);
    EXPECT_TRUE (sent().empty());

    // A value outside the list ticks nothing; a dismissed menu sends nothing and keeps the text.
    MenuAnswer menus;
    clickNow (page.getRecModeRightButton());
    EXPECT_EQ (menus.shown, 1);
    EXPECT_TRUE (menus.ticked().empty());
    EXPECT_EQ (page.getRecModeRightButton().getButtonText(), "");
    EXPECT_TRUE (sent().empty());
}

TEST_F (GeneralSettingsPage, AHeldSliderHoldsRefillsBackUntilItsRelease)
{
    auto& page = open();
    push();
    // A held slider keeps its value through a push.
    page.sliderDragStarted (&page.getInputLevelSlider());
    manager->systemSettings.inputLevel = 9;
    push();
    EXPECT_NE (page.getInputLevelSlider().getValue(), 9.0);
    page.sliderDragEnded (&page.getInputLevelSlider());
    // Release leaves no busy state; the held value comes back with the next push timer tick,
    // driven here by calling the timer directly.
    EXPECT_EQ (manager->busy, 0);
    manager->timerCallback (PresetManager::pushTimerId);
    EXPECT_EQ (page.getInputLevelSlider().getValue(), 9.0);
}

TEST_F (GeneralSettingsPage, LayoutFollowsThePageWidth)
{
    auto& page = open();
    // The layout is taken from the page size, here at twice 510 by 543.
    page.setSize (1020, 1086);
    EXPECT_EQ (page.getInputModeButton().getBounds(), juce::Rectangle<int> (356, 100, 170, 50));
    page.setSize (510, 543);
    EXPECT_EQ (page.getInputLevelSlider().getBounds(), juce::Rectangle<int> (173, 91, 240, 16));
    EXPECT_EQ (page.getNoCabRightSwitch().getBounds(), juce::Rectangle<int> (398, 127, 60, 22));
    EXPECT_EQ (page.getRecModeRightButton().getBounds(), juce::Rectangle<int> (398, 243, 75, 25));
    EXPECT_EQ (page.getTempoSlider().getBounds(), juce::Rectangle<int> (173, 500, 240, 16));
}
} // namespace
