/*
 * Renders the main view's three per-patch windows, the quick-knob target menu opened two levels
 * deep, a CTRL window with its CTRL 4 tab shown, and every tab of a hand-built CTRL/EXP settings
 * dialog to PNG files, once for each of three UI languages. Each language gets its own rig, so no
 * window or language setting carries over from one pass to the next. The fixture is written into
 * the edit buffer and pushed to the views before any window opens, so every picture shows the same
 * patch.
 */
#include "views/main/PanelTestSupport.h"

#include "harness/MenuRenders.h"
#include "link/ZRMIDIDeviceManager.h"
#include "views/main/ZRCTRLView.h"
#include "views/main/ZREXPSettingView.h"
#include "views/main/ZRExpWindowContent.h"
#include "views/main/ZRQuickKnobView.h"

#include <gtest/gtest.h>

using namespace panel_test;
using app_test::AppRig;
using app_test::RigOptions;

namespace
{
/** The fixture the pictures show: a synced delay time, the delay's Low Cut and High Cut on
    EXP 1-A, a CTRL mask and knob targets with a tick in the first submenu. */
void setRenderFixture()
{
    // Writes straight into the edit buffer, so the views only see it after the caller's
    // pushEditBuffer.
    auto& patch = editBuffer();
    // Module 9 becomes the digital delay, and values[1] (Sync, the second listed parameter) is set
    // to 1 so that Time shows as a synced value.
    patch.modules[9].algorithmCode = digitalDelayCode;
    patch.modules[9].values[1] = 1.0f;
    patch.modules[8].algorithmCode = ringModulatorCode;
    patch.modules[0].algorithmCode = cleanBoostCode;
    // Slots 0 to 2 point at module 9's parameters 0, 4 and 5. In the delay's listed order these
    // are Time, Low Cut and High Cut, each with its two bounds; for example, High Cut runs from
    // 20001 to 2000.
    const struct { int module, param; float bound1, bound2; } entries[] = {
        { 9, 0, 7.0f, 2.0f }, { 9, 4, 400.0f, 19.0f }, { 9, 5, 20001.0f, 2000.0f } };
    for (int k = 0; k < 3; ++k)
    {
        auto& e = patch.expAssigns[k];
        e.slot = (uint8_t) k;
        e.module = (uint8_t) entries[k].module;
        e.paramIndex = (uint16_t) entries[k].param;
        e.bound1 = entries[k].bound1;
        e.bound2 = entries[k].bound2;
    }
    // Knob 0 targets module 0's parameter 1 (Bass of the clean boost). Knob 1 targets module 8's
    // parameter 3 (Mix of the ring modulator). Knob 2 targets tempo, with 255 as its parameter
    // index.
    const struct { int target, param; } knobs[] = { { 0, 1 }, { 8, 3 }, { QUICK_KNOB_TEMPO, 255 } };
    for (int k = 0; k < 3; ++k)
    {
        patch.quickKnobs[k].knob = (uint8_t) k;
        patch.quickKnobs[k].target = (uint8_t) knobs[k].target;
        patch.quickKnobs[k].paramIndex = (uint16_t) knobs[k].param;
    }
    patch.ctrls[0].index = 0;
    // Bits 2 and 9 are set, so CTRL 1 holds modules 2 and 9.
    patch.ctrls[0].moduleMask = 0x204;
    // Modules 1, 4, 7 and 10 are disabled and the rest enabled, so the pictures show both on and
    // off tiles.
    for (int m = 0; m < 12; ++m)
        patch.modules[m].enabled = m % 3 != 1 ? 1 : 0;
}
} // namespace

TEST (PanelRenders, WindowsTabsAndTheKnobMenuForReview)
{
    // SCOPED_TRACE names the language in any failure. Each pass builds a fresh rig with that
    // language.
    for (const juce::String language : { "en", "cn", "ja" })
    {
        SCOPED_TRACE (language);
        RigOptions options;
        options.language = language;
        AppRig rig (options);
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        // The fixture must be written after showMainView, and pushed afterwards, so the views read
        // it from the edit buffer.
        setRenderFixture();
        pushEditBuffer (rig);

        const struct { juce::Button* button; const char* name; } windows[] = {
            { &view->getKnobButton(), "knob" }, { &view->getCtrlButton(), "ctrl" }, { &view->getExpButton(), "exp" } };
        for (auto& w : windows)
        {
            view->buttonClicked (w.button);
            // The predicate is never true, so this just runs the message loop for 700 ms.
            rig.waitFor ([] { return false; }, 700);   // a push for the panels that wait for one
            auto* dialog = topDialog();
            ASSERT_NE (dialog, nullptr);
            EXPECT_TRUE (testing_support::renderToPng (*dialog, "panel_window_" + juce::String (w.name) + "_" + language).existsAsFile());

            if (juce::String (w.name) == "knob")
            {
                auto* panel = dynamic_cast<ZRQuickKnobView*> (dialog->getContentComponent());
                ASSERT_NE (panel, nullptr);
                // Two levels down: the first module and its algorithm.
                const auto caught = testing_support::catchMenu ([&] { panel->buttonClicked (&panel->getKnobButton (0)); });
                ASSERT_TRUE (caught.has_value());
                // The path {1, 0} opens the nested submenus as the comment above describes. The
                // picture is then taken with those menus on screen.
                EXPECT_TRUE (testing_support::showMenuForReview (*caught, { 1, 0 }));
                EXPECT_TRUE (testing_support::renderWithMenus (*dialog, "panel_knob_menu_" + language).existsAsFile());
                // The menus are closed before closeChildWindows, so none of them outlives its
                // dialog into the next window's picture.
                testing_support::closeMenus();
            }
            view->closeChildWindows();
        }

        // The CTRL window of a unit whose CTRL 4 tab is shown.
        auto* devices = ZRMIDIDeviceManager::getInstance();
        const int variant = devices->getDeviceVariant();
        // The variant is only set for the click that builds the window. It is restored at once so
        // the rest of the pass keeps the rig's variant.
        devices->setDeviceVariant (1);
        view->buttonClicked (&view->getCtrlButton());
        devices->setDeviceVariant (variant);
        rig.waitFor ([] { return false; }, 700);
        ASSERT_NE (topDialog(), nullptr);
        EXPECT_TRUE (testing_support::renderToPng (*topDialog(), "panel_window_ctrl4_" + language).existsAsFile());
        view->closeChildWindows();

        // Built by hand like SettingsDialog in the panel tests, but with the main view's look and
        // feel and a 30-pixel title bar. The SafePointer lets the final delete act only on a
        // window that is still alive.
        auto* settings = new ZREXPSettingView();
        juce::Component::SafePointer<DialogSettingWindow> dialog (
            new DialogSettingWindow ("CTRL/EXP", juce::Colour (0xff202123), settings));
        settings->setOwnerWindow (dialog);
        dialog->setUsingNativeTitleBar (false);
        dialog->setTitleBarHeight (30);
        dialog->setLookAndFeel (&view->getLookAndFeel());
        dialog->centreWithSize (800, 446);
        dialog->setVisible (true);
        rig.waitFor ([] { return false; }, 700);
        for (int tab = 0; tab < ZREXPSettingView::numTabs; ++tab)
        {
            settings->showTab (tab);
            // Gives the tab switch 50 ms of message loop to lay out and paint before the capture.
            testing_support::runFor (50);
            EXPECT_TRUE (testing_support::renderToPng (*dialog, "panel_tabs_" + juce::String (tab) + "_" + language).existsAsFile());
        }
        delete dialog.getComponent();
    }
}
