// The footswitch page in a window of its own, against the virtual unit: the mode sent at each
// opening, what each menu and the reset send, the refills, and the unit's modes that have no
// mode button.
#include "views/settings/FSSettings.h"

#include "app/DefaultLookAndFeel.h"
#include "controls/ResLoader.h"
#include "model/LanguageIndex.h"
#include "views/settings/SettingsPageRig.h"

#include <cstring>

using namespace settings_page_test;
using Sent = std::vector<std::string>;

namespace
{
// Opens FSSettings in a window against the virtual unit; open writes the footswitch mode into the
// unit and builds the page without pushing, so each test pushes when it wants the refill.
class FootswitchPageTest : public SettingsPageRig
{
protected:
    void closePage() override
    {
        // The window holds a reference to the page, so it goes first.
        window.reset();
        page.reset();
    }

    /** The unit in the footswitch mode; the editor reads its state and the page opens. */
    void open (int mode, float s = 1.0f)
    {
        closePage();
        // The mode is a 16-bit word at 48, the word read back after the mode buttons are clicked.
        onUnit ([&] (vr::UnitRecords& u) { vr::put16 (u.systemSettings.data() + 48, (uint16_t) mode); });
        readUnit();
        // The scale is set before the page is built, and the page size scales 460 by 425 with it.
        ConstVar::getInstance()->setUiScale (s);
        page = std::make_unique<FSSettings>();
        page->setSize ((int) (460 * s), (int) (425 * s));
        window = std::make_unique<PageWindow> ("Footswitch", *page);
    }

    juce::StringArray functionTexts()
    {
        juce::StringArray texts;
        for (int i = 0; i < 8; ++i)
            texts.add (page->getFunctionButton (i).getButtonText());
        return texts;
    }

    /** Every button of the page. */
    std::vector<juce::Button*> allButtons()
    {
        // The bank, display and reset buttons, then the eight function buttons.
        std::vector<juce::Button*> all { &page->getBankSelButton(), &page->getDisplayModeButton(), &page->getResetButton() };
        for (int i = 0; i < 8; ++i)
            all.push_back (&page->getFunctionButton (i));
        return all;
    }

    std::unique_ptr<FSSettings> page;
    std::unique_ptr<PageWindow> window;
};

/** The unit's Stomp Mode settings of the fixture: Initial, Effect Chain, Patch D on
    Footswitch B Hold and an unnamed code on B+C; the rest as the unit starts. */
void stompFixture (vr::UnitRecords& u)
{
    // Mode 1's record: byte 2 as 1 shows Initial, byte 3 as 1 Effect Chain, byte 23 as 16 Patch D
    // on function button 4, and 0x30 at 41 on button 7 has no name; the choice test's case table
    // ties each byte to its button.
    auto& fs = u.footswitches[1];
    fs[2] = 1;
    fs[3] = 1;
    fs[23] = 16;
    fs[41] = 0x30;
}
} // namespace

TEST_F (FootswitchPageTest, OpeningSendsTheUnitsModeOnceAndShowsThatModesRecord)
{
    onUnit (stompFixture);
    open (1);
    // The mode goes out once as 24 with the unit's value; the push that follows sends nothing
    // more.
    EXPECT_EQ (sent(), (Sent { "1008 24 1" }));
    EXPECT_EQ (page->getBankSelButton().getButtonText(), "Initial");
    EXPECT_EQ (page->getDisplayModeButton().getButtonText(), "Effect Chain");
    // Button 7 is blank because 0x30 names nothing.
    EXPECT_EQ (functionTexts(), juce::StringArray ({ "CTRL 1", "CTRL 3", "Looper", "CTRL 2", "Patch D", "Drum", "MIDI", "" }));

    push();
    EXPECT_TRUE (sent().empty());
    EXPECT_TRUE (page->getModeButton (1).getToggleState());
    EXPECT_FALSE (page->getModeButton (0).getToggleState());
    EXPECT_EQ (page->getFunctionButton (4).getButtonText(), "Patch D");

    // Another mode's record changes nothing on the page.
    auto other = manager->footswitches[0];
    // A copy of mode 0's record, handed to the page that shows mode 1.
    other.settings[3] = 5;
    page->footswitchChanged (&other, false);
    EXPECT_EQ (page->getFunctionButton (4).getButtonText(), "Patch D");

    // Values outside the lists show no text.
    auto odd = manager->footswitches[1];
    // Bank 2 and display 0xFF are outside their lists.
    odd.bankSelectMode = 2;
    odd.displayMode = 0xFF;
    page->footswitchChanged (&odd, true);
    EXPECT_EQ (page->getBankSelButton().getButtonText(), "");
    EXPECT_EQ (page->getDisplayModeButton().getButtonText(), "");

    // Reopening in mode 0 sends its mode again and shows mode 0's record.
    open (0);
    EXPECT_EQ (sent(), (Sent { "1008 24 0" }));
    EXPECT_EQ (page->getBankSelButton().getButtonText(), "Wait");
    EXPECT_EQ (page->getFunctionButton (4).getButtonText(), "CTRL 4");
}

TEST_F (FootswitchPageTest, EachChoiceSendsItsRecordAndTheUnitKeepsIt)
{
    struct Case
    {
        int mode;
        const char* button;   // "bank", "display", "reset" or a function button number
        const char* choice;
        Sent expected;
        int unitByte;         // payload byte of the mode's footswitch record afterwards
        int unitValue;
        const char* shownAfterRefill;
    };
    const Case cases[] = {
        { 1, "4", "Looper", { "100F 1 3 5" }, 23, 5, "Looper" },
        { 0, "7", "None", { "100F 0 21 0" }, 41, 0, "None" },
        { 1, "6", "FS Mode", { "100F 1 20 23" }, 40, 23, "FS Mode" },
        { 1, "bank", "Initial", { "1008 36 1" }, 2, 1, "Initial" },
        { 0, "display", "Effect Chain", { "1008 41 1" }, 3, 1, "Effect Chain" },
        { 0, "reset", "OK", { "1008 40 0" }, 20, 1, nullptr },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        // Byte 20 of mode 0 is seeded with 9 so the reset case can see it come back as 1.
        onUnit ([] (vr::UnitRecords& u) { u.footswitches[0][20] = 9; });
        open (c.mode);
        // Drains the mode message the opening sent.
        sent();
        const juce::String which (c.button);
        juce::Button* button = which == "bank" ? &page->getBankSelButton()
                             : which == "display" ? static_cast<juce::Button*> (&page->getDisplayModeButton())
                             : which == "reset" ? static_cast<juce::Button*> (&page->getResetButton())
                             : &page->getFunctionButton (which.getIntValue());
        const auto before = button->getButtonText();
        pick (c.choice);
        // Answers the reset's confirmation with yes; the other cases raise no alert.
        alertAnswer = 1;
        // changed counts refill requests; each choice makes exactly one.
        manager->changed = 0;
        click (*button);
        EXPECT_EQ (sent(), c.expected);
        EXPECT_EQ (manager->changed, 1);
        {
            // The unit's records are read under their own lock.
            const std::lock_guard<std::mutex> l (records.getLock());
            EXPECT_EQ (records.footswitches[(size_t) c.mode][(size_t) c.unitByte], c.unitValue);
        }
        if (c.shownAfterRefill == nullptr)
        {
            EXPECT_EQ (alerts, juce::StringArray ({ "Reset footswitch settings." }));
            continue;
        }
        EXPECT_EQ (button->getButtonText(), before);   // the page's copy waits for the refill
        push();
        EXPECT_EQ (button->getButtonText(), c.shownAfterRefill);
    }
}

TEST_F (FootswitchPageTest, MenusOfferTheirListsAndDismissingSendsNothing)
{
    onUnit (stompFixture);
    open (1);
    sent();
    // Every menu is dismissed, and further down the reset's alert is declined.
    pick ({});
    for (int b : { 0, 4, 5, 6, 7 })
        click (page->getFunctionButton (b));
    click (page->getBankSelButton());
    alertAnswer = 0;
    click (page->getResetButton());
    EXPECT_TRUE (sent().empty());
    // Dismissed menus and the declined reset leave one refill request.
    EXPECT_EQ (manager->changed, 1);
    EXPECT_EQ (alerts, juce::StringArray ({ "Reset footswitch settings." }));

    // Five function menus and the bank menu; the declined reset shows an alert, not a menu.
    ASSERT_EQ (menus.size(), 6u);
    const juce::Array<int> tapIds { 18, 10, 11, 12, 13, 14, 15, 16, 6, 7, 19, 20, 21, 24, 8, 2, 3, 4, 9, 1 };
    EXPECT_EQ (menus[0].ids, tapIds);
    EXPECT_EQ (menus[0].texts[0], "Bank");
    EXPECT_EQ (menus[0].texts[19], "None");
    EXPECT_EQ (menus[0].tickedId, 2);   // CTRL 1
    // Button 4's list drops ids 2, 3 and 4, the three CTRL entries, and Patch D is not in it to
    // tick.
    EXPECT_EQ (menus[1].ids, juce::Array<int> ({ 18, 10, 11, 12, 13, 14, 15, 16, 6, 7, 19, 20, 21, 24, 8, 9, 1 }));
    for (auto* ctrl : { "CTRL 1", "CTRL 2", "CTRL 3" })
        EXPECT_FALSE (menus[1].texts.contains (ctrl));
    EXPECT_EQ (menus[1].tickedId, 0);   // Patch D is named but not offered
    EXPECT_EQ (menus[2].tickedId, 7);   // Drum
    EXPECT_EQ (menus[3].ids, tapIds);
    EXPECT_EQ (menus[4].tickedId, 0);   // an unnamed code ticks nothing
    EXPECT_EQ (menus[5].texts, juce::StringArray ({ "Wait", "Initial" }));
    // Bank items are the value plus one: byte 2 holds 1, Initial, ticked as 2.
    EXPECT_EQ (menus[5].tickedId, 2);
}

TEST_F (FootswitchPageTest, ModeButtonsSendEvenUnchangedAndRefillFromTheNewMode)
{
    onUnit (stompFixture);
    open (0);
    sent();
    // Clicking the mode already shown still sends it.
    click (page->getModeButton (0));
    click (page->getModeButton (1));
    EXPECT_EQ (sent(), (Sent { "1008 24 0", "1008 24 1" }));
    EXPECT_EQ (page->getMode(), 1);
    // The page's mode and function texts switch to mode 1's record at once; the highlight waits
    // for the push.
    EXPECT_EQ (page->getFunctionButton (4).getButtonText(), "Patch D");
    EXPECT_FALSE (page->getModeButton (1).getToggleState());   // the highlight follows the unit
    push();
    EXPECT_TRUE (page->getModeButton (1).getToggleState());
    onUnit ([] (vr::UnitRecords& u) { EXPECT_EQ (vr::get16 (u.systemSettings.data() + 48), 1); });

    // A mode changed on the unit refills the page.
    unitChanges (24, 0);
    EXPECT_EQ (page->getMode(), 0);
    EXPECT_TRUE (page->getModeButton (0).getToggleState());
    // A bank setting reported by the unit refills the bank text.
    unitChanges (35, 1);
    EXPECT_EQ (page->getBankSelButton().getButtonText(), "Initial");
    EXPECT_TRUE (sent().empty());
}

TEST_F (FootswitchPageTest, AModeChangedOnTheUnitShowsThatModesRecordAtOnce)
{
    struct Case
    {
        int from, to;
        juce::String bankSel, display, footswitchBHold;
    };
    const Case cases[] = {
        { 0, 1, "Initial", "Effect Chain", "Patch D" },
        { 1, 0, "Wait", "Footswitch", "CTRL 4" },
        { 0, 2, "Wait", "Footswitch", "Looper" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.from) + " to " + std::to_string (c.to));
        onUnit (stompFixture);
        // Mode 2's record gets Looper on button 4.
        onUnit ([] (vr::UnitRecords& u) { u.footswitches[2][23] = 5; });
        open (c.from);
        push();
        sent();

        // One push brings the new mode after the footswitch records it filtered by the old one.
        unitChanges (24, c.to);
        EXPECT_EQ (page->getMode(), c.to);
        for (int m = 0; m < 2; ++m)
            EXPECT_EQ (page->getModeButton (m).getToggleState(), m == c.to);
        EXPECT_EQ (page->getBankSelButton().getButtonText(), c.bankSel);
        EXPECT_EQ (page->getDisplayModeButton().getButtonText(), c.display);
        EXPECT_EQ (page->getFunctionButton (4).getButtonText(), c.footswitchBHold);
        EXPECT_TRUE (sent().empty());

        // The next choice edits the record the page shows.
        pick ("Drum");
        click (page->getFunctionButton (4));
        // The choice goes into the new mode's record: Drum is 6 at index 3, so moving to mode 2
        // sends "100F 2 3 6".
        EXPECT_EQ (sent(), (Sent { "100F " + std::to_string (c.to) + " 3 6" }));
    }
}

TEST_F (FootswitchPageTest, UnitModesTwoAndFiveSendNoOtherSettingAndWriteNoFourthRecord)
{
    // Mode 2 has a footswitch record but no Bank Sel. or Display selector of its own.
    open (2);
    // Unlike modes 0 and 1, opening in mode 2 sends no mode message.
    push();
    EXPECT_TRUE (sent().empty());
    EXPECT_FALSE (page->getModeButton (0).getToggleState() || page->getModeButton (1).getToggleState());
    EXPECT_FALSE (page->getBankSelButton().isEnabled());
    EXPECT_FALSE (page->getDisplayModeButton().isEnabled());
    pick ("Initial");
    // buttonClicked is called directly, so the disabled state is not what stops the menus.
    page->buttonClicked (&page->getBankSelButton());
    pick ("Effect Chain");
    page->buttonClicked (&page->getDisplayModeButton());
    EXPECT_TRUE (menus.empty());
    pick ("Looper");
    click (page->getFunctionButton (0));
    alertAnswer = 1;
    click (page->getResetButton());
    // The function choice and the reset still reach mode 2's record.
    EXPECT_EQ (sent(), (Sent { "100F 2 0 5", "1008 40 2" }));

    // Mode 5 has neither.
    open (5);
    push();
    // Mode 0's and mode 2's records, compared byte for byte once every button has been tried.
    const auto before = manager->footswitches[0], before2 = manager->footswitches[2];
    menus.clear();
    alerts.clear();
    pick ("Looper");
    for (auto* b : allButtons())
    {
        EXPECT_FALSE (b->isEnabled());
        // Called directly, past the disabled state, so the page itself must do nothing.
        page->buttonClicked (b);
    }
    EXPECT_TRUE (menus.empty());
    EXPECT_TRUE (alerts.isEmpty());
    EXPECT_TRUE (sent().empty());
    EXPECT_EQ (std::memcmp (&before, &manager->footswitches[0], sizeof (before)), 0);
    EXPECT_EQ (std::memcmp (&before2, &manager->footswitches[2], sizeof (before2)), 0);
    EXPECT_EQ (manager->changed, 1);   // every click asks for a refill
}

TEST_F (FootswitchPageTest, LayoutAtScaleOne)
{
    open (0);
    EXPECT_EQ (page->getModeButton (1).getBounds(), juce::Rectangle<int> (114, 5, 94, 34));
    EXPECT_EQ (page->getBankSelButton().getBounds(), juce::Rectangle<int> (130, 66, 88, 24));
    // Two rows of three and a row of two.
    const int xs[] = { 60, 203, 346, 60, 203, 346, 63, 278 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (page->getFunctionButton (i).getX(), xs[i]) << i;
    EXPECT_EQ (page->getFunctionButton (7).getBounds(), juce::Rectangle<int> (278, 248, 150, 24));
    EXPECT_EQ (page->getResetButton().getBounds(), juce::Rectangle<int> (360, 340, 64, 28));
}

TEST_F (FootswitchPageTest, RendersForReview)
{
    const auto folder = juce::File (getResourcePath()).getChildFile ("File");
    DefaultLookAndFeel fonts;
    juce::LookAndFeel::setDefaultLookAndFeel (&fonts);
    onUnit (stompFixture);
    for (const char* language : { "English", "SimplifiedChinese", "Japanese" })
    {
        installTranslations (folder.getChildFile (juce::String (language) + ".lng"));
        open (1);
        push();
        EXPECT_TRUE (page->getResetButton().getNormalImage().isValid());
        EXPECT_TRUE (ResLoader::getInstance()->getImage (juce::translate ("settings_bg_fs.png")).isValid());
        EXPECT_TRUE (testing_support::renderToPng (*page, "footswitch-" + juce::String (language).toLowerCase()).existsAsFile());
    }
    closePage();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
