#include "views/main/PanelTestSupport.h"

#include "views/main/ZRCTRLView.h"
#include "views/main/ZREXPSettingView.h"
#include "views/main/ZRExpWindowContent.h"
#include "views/main/ZRQuickKnobView.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace panel_test;
using app_test::AppRig;
using app_test::RigOptions;

namespace
{
/** The fixture the pictures show: a synced delay time, the delay's Low Cut and High Cut on
    EXP 1-A, a CTRL mask and knob targets with a tick in the first submenu. */
void setRenderFixture()
{
    auto& patch = editBuffer();
    patch.modules[9].algorithmCode = digitalDelayCode;
    patch.modules[9].values[1] = 1.0f;
    patch.modules[8].algorithmCode = ringModulatorCode;
    patch.modules[0].algorithmCode = cleanBoostCode;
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
    const struct { int target, param; } knobs[] = { { 0, 1 }, { 8, 3 }, { QUICK_KNOB_TEMPO, 255 } };
    for (int k = 0; k < 3; ++k)
    {
        patch.quickKnobs[k].knob = (uint8_t) k;
        patch.quickKnobs[k].target = (uint8_t) knobs[k].target;
        patch.quickKnobs[k].paramIndex = (uint16_t) knobs[k].param;
    }
    patch.ctrls[0].index = 0;
    patch.ctrls[0].moduleMask = 0x204;
    for (int m = 0; m < 12; ++m)
        patch.modules[m].enabled = m % 3 != 1 ? 1 : 0;
}

/** The popup menu windows on the desktop, oldest first. */
juce::Array<juce::Component*> menuWindows()
{
    juce::Array<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing()
                                                && juce::String (typeid (*c).name()).contains ("MenuWindow"))
            windows.add (c);
    return windows;
}

/** The dialog and the menu windows opened over it, composed as they stand on the screen. */
juce::File renderMenus (juce::Component& dialog, const juce::Array<juce::Component*>& menus, const juce::String& name)
{
    auto area = dialog.getScreenBounds();
    for (auto* m : menus)
        area = area.getUnion (m->getScreenBounds());
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (dialog.createComponentSnapshot (dialog.getLocalBounds()), dialog.getScreenX() - area.getX(),
                       dialog.getScreenY() - area.getY());
        for (auto* m : menus)
            g.drawImageAt (m->createComponentSnapshot (m->getLocalBounds()), m->getScreenX() - area.getX(),
                           m->getScreenY() - area.getY());
    }
    auto file = testing_support::outputFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}
} // namespace

TEST (PanelRenders, WindowsTabsAndTheKnobMenuForReview)
{
    for (const juce::String language : { "en", "ja" })
    {
        SCOPED_TRACE (language);
        RigOptions options;
        options.language = language;
        AppRig rig (options);
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        setRenderFixture();
        pushEditBuffer (rig);

        const struct { juce::Button* button; const char* name; } windows[] = {
            { &view->getKnobButton(), "knob" }, { &view->getCtrlButton(), "ctrl" }, { &view->getExpButton(), "exp" } };
        for (auto& w : windows)
        {
            view->buttonClicked (w.button);
            rig.waitFor ([] { return false; }, 700);   // a push for the panels that wait for one
            auto* dialog = topDialog();
            ASSERT_NE (dialog, nullptr);
            EXPECT_TRUE (testing_support::renderToPng (*dialog, "panel_window_" + juce::String (w.name) + "_" + language).existsAsFile());

            if (juce::String (w.name) == "knob")
            {
                auto* panel = dynamic_cast<ZRQuickKnobView*> (dialog->getContentComponent());
                ASSERT_NE (panel, nullptr);
                juce::PopupMenu captured;
                {
                    ScopedMenuAnswer answer ([&] (const PopupMenuRequest& r) { captured = r.menu; return 0; });
                    panel->buttonClicked (&panel->getKnobButton (0));
                }
                captured.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&panel->getKnobButton (0))
                                                                  .withMaximumNumColumns (1).withStandardItemHeight (20));
                // Two levels down by the keys. A menu closes while another program on the display
                // has the focus, so the picture shows what could be opened; it is for review only.
                int levels = 1;
                rig.waitFor ([] { return menuWindows().size() >= 1; }, 3000);
                for (auto key : { juce::KeyPress::downKey, juce::KeyPress::rightKey, juce::KeyPress::rightKey })
                {
                    if (auto* newest = menuWindows().getLast())
                        newest->keyPressed (juce::KeyPress (key));
                    levels += key == juce::KeyPress::rightKey ? 1 : 0;
                    rig.waitFor ([levels] { return menuWindows().size() >= levels; }, 3000);
                }
                EXPECT_TRUE (renderMenus (*dialog, menuWindows(), "panel_knob_menu_" + language).existsAsFile());
                juce::PopupMenu::dismissAllActiveMenus();
                testing_support::runFor (100);
            }
            view->closeChildWindows();
        }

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
            testing_support::runFor (50);
            EXPECT_TRUE (testing_support::renderToPng (*dialog, "panel_tabs_" + juce::String (tab) + "_" + language).existsAsFile());
        }
        delete dialog.getComponent();
    }
}
