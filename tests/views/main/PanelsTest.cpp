/*
 * Drives the per-patch panels through their public handlers and checks the records the virtual
 * unit receives and what the panels show afterwards. The panels covered are the quick-knob
 * assignment menu, the FX loop sliders and mode menu, the CTRL module mask tiles and tabs, and the
 * CTRL/EXP tab dialog and its title. Most steps follow one order: change the edit buffer or a
 * control, wait for records with awaitRecords, then push the edit buffer so the panel shows the
 * reported state. Popup menus are answered by a ScopedMenuAnswer responder, which also records
 * what each menu offered or ticked.
 */
#include "views/main/PanelTestSupport.h"

#include "link/ZRMIDIDeviceManager.h"
#include "model/ConstVar.h"
#include "views/main/ZRCTRLView.h"
#include "views/main/ZREXPSettingView.h"
#include "views/main/ZRFXLOOPView.h"
#include "views/main/ZRQuickKnobView.h"

#include <gtest/gtest.h>

using namespace panel_test;
using app_test::AppRig;
using app_test::RigOptions;

namespace
{
/** The menu's ticked entries, "+icon" marking those with a picture. */
juce::StringArray tickedEntries (const juce::PopupMenu& menu)
{
    // Walks every nested submenu. A ticked item adds its text, and an unticked item with a picture
    // adds its text plus "+icon"; any other item is left out. A target inside submenus therefore
    // shows as its path, for example "MOD+icon,Ring Modulator+icon,Mix".
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isTicked)
            ticked.add (item.text);
        else if (item.image != nullptr)
            ticked.add (item.text + "+icon");
    }
    return ticked;
}

juce::StringArray topLevelEntries (const juce::PopupMenu& menu)
{
    juce::StringArray entries;
    // The iterator is not recursive, so only the menu's own items are listed, not their submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        entries.add (it.getItem().text);
    return entries;
}

/** The tabbed view in its window, as the External settings page opens it. */
struct SettingsDialog
{
    // Opens the view the way the settings page does: the window holds the view as its content, and
    // the view is told its window so it can set the title. The destructor deletes through the
    // SafePointer, which is null if something else has already deleted the window.
    SettingsDialog()
    {
        view = new ZREXPSettingView();
        window = new DialogSettingWindow ("CTRL/EXP", juce::Colour (0xff202123), view);
        view->setOwnerWindow (window);
        window->centreWithSize (800, 446);
        window->setVisible (true);
    }
    ~SettingsDialog() { delete window.getComponent(); }

    ZREXPSettingView* view;
    juce::Component::SafePointer<DialogSettingWindow> window;
};

/** A mouse event on the slider's track at x. */
juce::MouseEvent mouseOn (juce::Slider& c, float x, bool pressed)
{
    // Puts the point at the vertical middle of the slider, so only x picks the position on the
    // track.
    return panel_test::mouseOn (c, { x, (float) c.getHeight() * 0.5f }, pressed);
}
} // namespace

TEST (QuickKnobPanel, MenuAssignsEveryTargetThroughItsOwnItems)
{
    // Must exist before the rig, so the rig loads the catalogue with the "Wide Fixture" algorithm
    // in it.
    FixtureCatalogue catalogue;
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    auto& patch = editBuffer();
    patch.modules[0].algorithmCode = FixtureCatalogue::wideCode;
    patch.modules[8].algorithmCode = ringModulatorCode;
    // Module 7 gets a code found in no list, so the expected top-level entries below have no EQ.
    patch.modules[7].algorithmCode = missingCode;   // EQ: not offered
    // Resetting knob 0 first means no field from an earlier test survives into the volume
    // assignment.
    patch.quickKnobs[0] = {};
    patch.quickKnobs[0].knob = 0;
    patch.quickKnobs[0].target = QUICK_KNOB_VOLUME;
    patch.quickKnobs[0].paramIndex = 255;
    patch.quickKnobs[1].knob = 1;
    patch.quickKnobs[1].target = 8;
    patch.quickKnobs[1].paramIndex = 3;

    auto* panel = openPanel<ZRQuickKnobView> (*view, view->getKnobButton());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getKnobButton (1).getButtonText(), "MOD-Ring Modulator-Mix");
    EXPECT_EQ (panel->getKnobButton (0).getButtonText(), "Patch Volume");

    struct Case { int knob; const char* choice; const char* ticked; const char* sent; const char* shown; };
    // Bytes 5 to 7 of each expected record are the knob, the target and the parameter index. For
    // example, P12 on knob 0 gives "00 00 0C": module 0, parameter 12. The last case dismisses the
    // menu, so it expects no record and unchanged text.
    const Case cases[] = {
        { 1, "Mix",         "MOD+icon,Ring Modulator+icon,Mix", "10 00 04 00 01 08 03 00", "MOD-Ring Modulator-Mix" },
        { 2, "Patch Tempo", nullptr,                            "10 00 04 00 02 0D FF 00", "Patch Tempo" },
        { 0, "P12",         "Patch Volume",                     "10 00 04 00 00 00 0C 00", "FX1-Wide Fixture-P12" },
        { 0, "P10",         "FX1+icon,Wide Fixture+icon,P12",                   "10 00 04 00 00 00 0A 00", "FX1-Wide Fixture-P10" },
        { 1, "",            nullptr,                            nullptr,                   "MOD-Ring Modulator-Mix" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choice);
        clearReceived (rig);
        juce::StringArray ticked, entries;
        ScopedMenuAnswer answer ([&] (const PopupMenuRequest& r)
        {
            ticked = tickedEntries (r.menu);
            entries = topLevelEntries (r.menu);
            // An empty choice returns 0, which dismisses the menu.
            return juce::String (c.choice).isEmpty() ? 0 : findMenuItemId (r.menu, c.choice);
        });
        panel->buttonClicked (&panel->getKnobButton (c.knob));
        // There are thirteen top-level entries. Module 7's missing code keeps EQ out, and the
        // three patch-wide entries close the list.
        EXPECT_EQ (entries, juce::StringArray ({ "FX1", "FX2", "AMP", "SND", "RTN", "NR", "CAB", "MOD", "DLY", "RVB",
                                                 "Patch Volume", "Patch Tempo", "OFF" }));
        if (c.ticked != nullptr)
        {
            EXPECT_EQ (ticked.joinIntoString (","), c.ticked);
        }
        // With no record expected, this waits for none and returns what arrived, which must then
        // be empty.
        const auto sent = awaitRecords (rig, REC_QUICK_KNOB, c.sent != nullptr ? 1 : 0);
        EXPECT_EQ (sent, c.sent != nullptr ? juce::StringArray (c.sent) : juce::StringArray());
        EXPECT_EQ (panel->getKnobButton (c.knob).getButtonText(), c.shown);
        // Pushing after each case makes the next menu tick the target just reported. Case four
        // sees P12 ticked because case three chose it.
        pushEditBuffer (rig);
    }
    view->closeChildWindows();
}

TEST (FxLoopPanel, SendsTheLoopSettingsAndHoldsReportsWhileDragging)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    auto& header = editBuffer().header;
    // These starting values are only seen by the panel once it loads them, which the wait below
    // checks.
    header.loopSend = 20;
    header.loopReturn = 40;
    header.loopMode = 0;
    SettingsDialog dialog;
    dialog.view->showTab (ZREXPSettingView::fxLoopTab);
    auto& panel = dialog.view->getFxLoopView();
    // The slider reaches 20 only after the panel has read the header, so the record checks start
    // from a known state.
    ASSERT_TRUE (rig.waitFor ([&] { return panel.getSendSlider().getValue() == 20.0; }, 3000));
    EXPECT_EQ (panel.getReturnSlider().getValue(), 40.0);
    clearReceived (rig);

    // The record's value byte is 0x37, which is 55.
    panel.getSendSlider().setValue (55.0);          // as typed into its value box
    // Setting return to its last reported value, 40, sends nothing, so exactly one record is
    // expected.
    panel.getReturnSlider().setValue (40.0);        // the value last reported
    EXPECT_EQ (awaitRecords (rig, REC_PATCH_SETTING, 1), juce::StringArray ("06 00 04 00 03 00 37 00"));

    pushEditBuffer (rig);
    ASSERT_EQ (panel.getSendSlider().getValue(), 55.0);
    // Pushing 20 back resets the slider so the drag starts at 20.
    header.loopSend = 20;
    pushEditBuffer (rig);
    clearReceived (rig);
    auto& slider = panel.getSendSlider();
    slider.mouseDown (mouseOn (slider, (float) slider.getPositionOfValue (20.0), true));
    juce::StringArray expected;
    for (int v = 21; v <= 30; ++v)
    {
        // Each step moves a fifth of a pixel past v's position and expects one record carrying v
        // in hex; for example, 25 gives "19". Waiting inside the loop keeps one record per step in
        // order.
        slider.mouseDrag (mouseOn (slider, (float) slider.getPositionOfValue (v) + 0.2f, true));
        expected.add ("06 00 04 00 03 00 " + juce::String::toHexString (v).paddedLeft ('0', 2).toUpperCase() + " 00");
        rig.waitFor ([&] { return receivedRecords (rig, REC_PATCH_SETTING).size() >= expected.size(); }, 3000);
    }
    EXPECT_EQ (receivedRecords (rig, REC_PATCH_SETTING), expected);
    header.loopMode = 1;                            // no push reaches the panel while dragging
    // 1200 ms gives a push time to arrive. The button still reading "Parallel" shows that reports
    // are held while the mouse is down.
    testing_support::runFor (1200);
    EXPECT_EQ (panel.getModeButton().getButtonText(), "Parallel");
    slider.mouseUp (mouseOn (slider, (float) slider.getPositionOfValue (30.0) + 0.2f, false));
    // Once the mouse is released, the held mode 1 reaches the button as "Series".
    ASSERT_TRUE (rig.waitFor ([&] { return panel.getModeButton().getButtonText() == "Series"; }, 3000));
    EXPECT_EQ (slider.getValue(), 30.0);

    // The mode menu: a choice shows at once; the menu ticks the mode last reported until the next push.
    header.loopMode = 0;
    pushEditBuffer (rig);
    clearReceived (rig);
    juce::StringArray ticked;
    juce::String choice = "Series";
    ScopedMenuAnswer answer ([&] (const PopupMenuRequest& r)
    {
        ticked = tickedEntries (r.menu);
        return choice.isEmpty() ? 0 : findMenuItemId (r.menu, choice);
    });
    auto* manager = PresetManager::getInstance();
    // With busy set, the patch manager sends no push, so the second menu sees only the local
    // choice.
    manager->busy = 1;                              // no push before the menu opens again
    panel.buttonClicked (&panel.getModeButton());
    // The button text changes as soon as the choice is made, before any report.
    EXPECT_EQ (panel.getModeButton().getButtonText(), "Series");
    choice = {};
    panel.buttonClicked (&panel.getModeButton());
    // The menu is dismissed, yet the tick stays on Parallel, the mode last reported, even though
    // the button reads Series.
    EXPECT_EQ (ticked, juce::StringArray ("Parallel"));
    manager->busy = 0;
    // Once busy is cleared the single record arrives, ending in 01 for Series.
    EXPECT_EQ (awaitRecords (rig, REC_PATCH_SETTING, 1), juce::StringArray ("06 00 04 00 05 00 01 00"));

    // A mode outside the two names: no text, and no tick.
    header.loopMode = 7;
    pushEditBuffer (rig);
    EXPECT_EQ (panel.getModeButton().getButtonText(), "");
    panel.buttonClicked (&panel.getModeButton());
    EXPECT_EQ (ticked, juce::StringArray());
}

TEST (CtrlPanel, TogglesSendTheSelectedCtrlsMask)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    auto& patch = editBuffer();
    // All four CTRLs are cleared, each keeping its own index, so only CTRL 1's mask below is
    // non-zero.
    for (int c = 0; c < 4; ++c)
    {
        patch.ctrls[c] = {};
        patch.ctrls[c].index = (uint8_t) c;
    }
    // Bits 0 and 7 set modules 0 and 7. Tile 0 is therefore selected when the panel opens.
    patch.ctrls[0].moduleMask = 0x081;   // CTRL 1: FX1 and EQ
    patch.modules[2].enabled = 1;
    patch.modules[9].enabled = 0;

    auto* devices = ZRMIDIDeviceManager::getInstance();
    const int variant = devices->getDeviceVariant();
    // The old variant is kept so it can be restored later. Variant 1 shows all four CTRL tabs.
    devices->setDeviceVariant (1);

    auto* panel = openPanel<ZRCTRLView> (*view, view->getCtrlButton());
    ASSERT_NE (panel, nullptr);
    // The tile pictures follow the enabled flags: module 2 is enabled and shows "on", module 9 is
    // disabled and shows "off". Waiting for the picture also waits for the panel to load.
    ASSERT_TRUE (rig.waitFor ([&] { return panel->getTile (2).getPictureName() == "home_module_icon_amp_on.png"; }, 3000));
    EXPECT_EQ (panel->getTile (9).getPictureName(), "home_module_icon_dly_off.png");
    EXPECT_TRUE (panel->getTile (0).selected);
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ (panel->getTile (m).isVisible(), m != 3 && m != 4) << m;
    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE (panel->getTab (t).isVisible()) << t;
    clearReceived (rig);

    // Right after the switch to CTRL 3, before any report: the clicks act on CTRL 3.
    panel->getTab (2).triggerClick();
    testing_support::runFor (20);
    ASSERT_EQ (panel->getSelectedCtrl(), 2);
    EXPECT_FALSE (panel->getTile (0).selected);
    // Each toggle sends CTRL index 2 and the whole mask, low byte first. Tile 2 gives 0x004, tile
    // 9 gives 0x204, tile 11 gives 0xA04, and tile 11 again gives 0x204. Each mask builds on the
    // previous toggle, not on a report.
    for (int m : { 2, 9, 11, 11 })
        panel->getTile (m).buttonClicked (&panel->getTile (m).getSelectMark());
    EXPECT_EQ (awaitRecords (rig, REC_CTRL_TARGET, 4),
               juce::StringArray ({ "0F 00 08 00 02 00 00 00 04 00 00 00", "0F 00 08 00 02 00 00 00 04 02 00 00",
                                    "0F 00 08 00 02 00 00 00 04 0A 00 00", "0F 00 08 00 02 00 00 00 04 02 00 00" }));
    // After the push, the tiles show the final mask 0x204.
    pushEditBuffer (rig);
    EXPECT_TRUE (panel->getTile (2).selected);
    EXPECT_TRUE (panel->getTile (9).selected);
    EXPECT_FALSE (panel->getTile (11).selected);
    view->closeChildWindows();

    // A unit of device variant 2 has no CTRL 4.
    devices->setDeviceVariant (2);
    // The variant only matters while the window is built, so it is restored straight after
    // opening.
    panel = openPanel<ZRCTRLView> (*view, view->getCtrlButton());
    devices->setDeviceVariant (variant);
    ASSERT_NE (panel, nullptr);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (panel->getTab (t).isVisible(), t < 3) << t;
    view->closeChildWindows();
}

TEST (PanelDialogs, TabsAndTitleFollowThePatch)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    SettingsDialog dialog;
    auto& tabs = *dialog.view;
    // Each tab adds two characters: "1" or "0" for whether its panel is visible, then "s" or "-"
    // for whether its tab is selected.
    const auto visiblePanels = [&]
    {
        juce::String shown;
        for (int i = 0; i < ZREXPSettingView::numTabs; ++i)
            shown << (tabs.getPanel (i).isVisible() ? "1" : "0") << (tabs.getTab (i).selected ? "s" : "-");
        return shown;
    };
    EXPECT_EQ (visiblePanels(), "1s0-0-0-");
    // Clicking the tab already shown leaves everything as it was.
    tabs.getTab (0).triggerClick();
    testing_support::runFor (30);
    EXPECT_EQ (visiblePanels(), "1s0-0-0-");
    tabs.getTab (3).triggerClick();
    testing_support::runFor (30);
    EXPECT_EQ (visiblePanels(), "0-0-0-1s");
    EXPECT_EQ (tabs.getCurrentTab(), 3);
    // showTab switches at once, with no message loop run needed.
    tabs.showTab (1);
    EXPECT_EQ (visiblePanels(), "0-1s0-0-");

    // Loose views: one whose window is no dialog of ours, one whose window is gone.
    ZREXPSettingView loose, orphan;
    // A window that is not a DialogSettingWindow. Its name must stay "plain" when the patch
    // changes.
    juce::DocumentWindow plain ("plain", juce::Colours::black, 0);
    loose.setOwnerWindow (&plain);
    {
        // This window is destroyed at the end of the block, so orphan's owner is gone before the
        // patch switch below.
        DialogSettingWindow gone ("gone", juce::Colours::black, nullptr);
        orphan.setOwnerWindow (&gone);
    }

    auto* stored = PresetManager::getInstance()->getPatch (7);
    ASSERT_NE (stored, nullptr);
    // The name field is zeroed before "Solo" is copied in, so no old bytes follow the four
    // letters.
    std::fill (std::begin (stored->header.name), std::end (stored->header.name), 0);
    std::memcpy (stored->header.name, "Solo", 4);
    // The unit reports the selection of patch 7. That report is what moves the dialog's title.
    virtual_unit::report (rig.unit, rig.records.selectPatch (7));
    // The title is the translated padded text, then the patch label and name; patch 7 has the
    // label "03-B".
    const auto title = juce::translate ("  CTRL/EXP  Settings                     ") + "03-B  Solo";
    ASSERT_TRUE (rig.waitFor ([&] { return dialog.window->getName() == title; }, 5000));
    EXPECT_EQ (plain.getName(), "plain");

    // The one-panel windows take the patch into their title once.
    auto* panel = openPanel<ZRQuickKnobView> (*view, view->getKnobButton());
    ASSERT_NE (panel, nullptr);
    // A one-panel window takes the patch into its title in parentheses when it opens.
    EXPECT_EQ (topDialog()->getName(), juce::translate (" Knob Settings ") + "(03-B  Solo)");
    view->closeChildWindows();
}

TEST (PanelDialogs, OnePanelWindowsAreScaledAndEscapeOnlyHidesThem)
{
    RigOptions options;
    // Every size below is scaled by 1.1, and the wait confirms that the rig applied the scale.
    options.scale = 1.1f;
    AppRig rig (options);
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    ASSERT_FLOAT_EQ (ConstVar::getInstance()->getUiScale(), 1.1f);

    struct Case { juce::Button* button; int width, height; };
    const Case cases[] = { { &view->getKnobButton(), 440, 198 }, { &view->getCtrlButton(), 550, 220 },
                           { &view->getExpButton(), 649, 324 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        view->buttonClicked (c.button);
        testing_support::runFor (50);
        juce::Component::SafePointer<DialogSettingWindow> window (topDialog());
        ASSERT_NE (window.getComponent(), nullptr);
        EXPECT_EQ (window->getWidth(), c.width);
        EXPECT_EQ (window->getHeight(), c.height);
        // 33 is 30 scaled by 1.1.
        EXPECT_EQ (window->getTitleBarHeight(), 33);
        EXPECT_EQ (view->getNumChildWindows(), 1);

        // Escape hides the window and ends its modal state, but the window stays alive until
        // closeChildWindows deletes it; the SafePointer checks both.
        static_cast<juce::Component*> (window.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_NE (window.getComponent(), nullptr);
        EXPECT_FALSE (window->isVisible());
        EXPECT_FALSE (window->isCurrentlyModal());
        view->closeChildWindows();
        EXPECT_EQ (window.getComponent(), nullptr);
    }

    // The close button deletes the window and its panel.
    auto* panel = openPanel<ZRCTRLView> (*view, view->getCtrlButton());
    ASSERT_NE (panel, nullptr);
    juce::Component::SafePointer<juce::Component> panelAlive (panel);
    // The close button deletes the window at once, and with it the panel it holds.
    topDialog()->closeButtonPressed();
    EXPECT_EQ (panelAlive.getComponent(), nullptr);
    EXPECT_EQ (topDialog(), nullptr);
}
