// The per-patch panels' pictures against their controls: every caption and frame of the
// picture generator's layout, placed where the panel draws its picture, stands beside or
// around its control, in the one-panel windows and in the tabbed dialog alike.
#include "views/main/PanelTestSupport.h"

#include "../tools/picgen/PanelLayout.h"
#include "controls/ResLoader.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/ConstVar.h"
#include "model/ModelTestSupport.h"
#include "views/main/ZRCTRLView.h"
#include "views/main/ZREXPSettingView.h"
#include "views/main/ZRExpWindowContent.h"
#include "views/main/ZRFXLOOPView.h"
#include "views/main/ZRQuickKnobView.h"

#include <gtest/gtest.h>

using namespace panel_test;
using app_test::AppRig;

namespace
{
using panel_layout::Box;
using panel_layout::Frame;

/** A box of the layout where the panel shows it: the picture's design frame laid over the
    bounds the panel draws the picture in. */
juce::Rectangle<float> placed (const Frame& frame, const juce::Image& picture, juce::Rectangle<int> drawn, const Box& b)
{
    // frame.box gives the design frame in picture pixels for this picture's size, and each layout
    // box is moved and scaled from that frame onto the drawn rectangle. For example, a frame at
    // (0, 0) of 1260 by 300 drawn at (10, 20, 630, 150) gives kx = ky = 0.5, so a box at (100, 40,
    // 200, 20) lands at (60, 40, 100, 10).
    const auto f = frame.box ((float) picture.getWidth(), (float) picture.getHeight());
    const float kx = (float) drawn.getWidth() / f.w, ky = (float) drawn.getHeight() / f.h;
    return { (float) drawn.getX() + (b.x - f.x) * kx, (float) drawn.getY() + (b.y - f.y) * ky, b.w * kx, b.h * ky };
}

juce::String describe (juce::Rectangle<float> r)
{
    return r.toString();
}

/** The caption stands just before the control, on its row. */
void expectBeside (juce::Rectangle<float> caption, juce::Component& control, float s, const juce::String& what)
{
    const auto c = control.getBounds().toFloat();
    SCOPED_TRACE ((what + ": caption " + describe (caption) + ", control " + describe (c)).toStdString());
    // The caption may overlap the control's left edge by at most one pixel, which allows for
    // rounding between float layout boxes and integer bounds.
    EXPECT_LE (caption.getRight(), c.getX() + 1.0f);
    // The gap between caption and control is at most 24 pixels at scale 1 and grows with the
    // scale, for example to 36 at 1.5.
    EXPECT_LE (c.getX() - caption.getRight(), 24.0f * s);
    // Vertical centres must agree within 2 * s + 1 pixels, so within 3 at scale 1 and 4 at scale
    // 1.5.
    EXPECT_NEAR (caption.getCentreY(), c.getCentreY(), 2.0f * s + 1.0f);
}

/** The frame holds the whole control. */
void expectHolds (juce::Rectangle<float> frame, juce::Component& control, const juce::String& what)
{
    const auto c = control.getBounds().toFloat();
    // The frame is widened by one pixel on each side, so a control that touches the frame's edge
    // after rounding still counts as held.
    EXPECT_TRUE (frame.expanded (1.0f).contains (c)) << what << ": frame " << describe (frame) << ", control " << describe (c);
}

void expectPictureInside (juce::Component& panel, juce::Rectangle<int> drawn)
{
    EXPECT_FALSE (drawn.isEmpty());
    // The picture rectangle must be non-empty and lie wholly inside the panel; otherwise every
    // placed box would be measured against a picture the panel partly does not show.
    EXPECT_TRUE (panel.getLocalBounds().contains (drawn)) << drawn.toString() << " in " << panel.getLocalBounds().toString();
}

void checkKnobPanel (ZRQuickKnobView& panel, float s)
{
    // The picture name goes through translate, so the frame is scaled from the size of the picture
    // actually used for the current language.
    const auto picture = ResLoader::getInstance()->getImage (juce::translate ("preset_bg_knob.png"));
    const auto drawn = panel.getPictureBounds();
    expectPictureInside (panel, drawn);
    for (int i = 0; i < 3; ++i)
        expectBeside (placed (panel_layout::knobFrame, picture, drawn, panel_layout::knobCaption (i)),
                      panel.getKnobButton (i), s, "Knob " + juce::String (i + 1));
}

void checkExpPanel (ZRExpWindowContent& panel, float s)
{
    using namespace panel_layout;
    const auto picture = ResLoader::getInstance()->getImage (juce::translate ("preset_bg_exp.png"));
    const auto drawn = panel.getPictureBounds();
    expectPictureInside (panel, drawn);
    const auto at = [&] (const Box& b) { return placed (expFrame, picture, drawn, b); };
    for (int c = 0; c < 3; ++c)
    {
        // These are the five controls of a column, top to bottom, so index r here matches
        // expRowCaption (r).
        juce::Component* rows[] = { &panel.getModuleList (c), &panel.getEffectList (c), &panel.getParamList (c),
                                    &panel.getMinEditor (c), &panel.getMaxEditor (c) };
        for (int r = 0; r < 5; ++r)
        {
            const auto what = "column " + juce::String (c + 1) + " row " + juce::String (r);
            expectHolds (at (expColumn (c)), *rows[r], what);
            // Row captions are checked only against the first column, the one they stand beside;
            // the other columns are checked only for lying inside their column box.
            if (c == 0)
                expectBeside (at (expRowCaption (r)), *rows[r], s, what);
        }
    }
    // All three page buttons must fit inside the same page inset box.
    for (int page = 0; page < 3; ++page)
        expectHolds (at (expPageInset), panel.getPageButton (page), "page " + juce::String (page));
}

void checkCtrlPanel (ZRCTRLView& panel)
{
    using namespace panel_layout;
    // Whether the CTRL 4 tab is shown decides both the expected picture and the frame and column
    // boxes used to place the layout.
    const bool withCtrl4 = panel.getTab (3).isVisible();
    EXPECT_EQ (panel.getPictureName(), withCtrl4 ? "preset_bg_ctrl4.png" : "preset_bg_ctrl.png");
    const auto picture = ResLoader::getInstance()->getImage (panel.getPictureName());
    const auto drawn = panel.getPictureBounds();
    expectPictureInside (panel, drawn);
    const auto& frame = withCtrl4 ? ctrlFrameWithCtrl4 : ctrlFrame;
    for (int t = 0; t < 4; ++t)
        if (panel.getTab (t).isVisible())
            expectHolds (placed (frame, picture, drawn, withCtrl4 ? ctrlTabColumnWithCtrl4 : ctrlTabColumn),
                         panel.getTab (t), "CTRL " + juce::String (t + 1));
    // Only tiles that are visible are checked; a hidden tile has no place in the picture to match.
    for (int m = 0; m < 12; ++m)
        if (panel.getTile (m).isVisible())
            expectHolds (placed (frame, picture, drawn, ctrlTileInset), panel.getTile (m), "tile " + juce::String (m));
}

void checkFxLoopPanel (ZRFXLOOPView& panel, float s)
{
    // The FX loop picture is read from the background folder by its translated name, not through
    // ResLoader.
    const auto picture = juce::ImageCache::getFromFile (
        juce::File (getResourcePath() + "Background/" + juce::translate ("bg_fxloop.png")));
    const auto drawn = panel.getPictureBounds();
    expectPictureInside (panel, drawn);
    juce::Component* controls[] = { &panel.getSendSlider(), &panel.getReturnSlider(), &panel.getModeButton() };
    for (int i = 0; i < 3; ++i)
        expectBeside (placed (panel_layout::fxLoopFrame, picture, drawn, panel_layout::fxLoopCaption[i]), *controls[i], s,
                      "FX loop caption " + juce::String (i));
}

/** The CTRL window's panel for the device variant, opened from the main view. */
ZRCTRLView* openCtrlWindow (MainView& view, int variant)
{
    // The device variant is changed only while the panel is built and is then restored, so the
    // variant seen by later code is unchanged.
    auto* devices = ZRMIDIDeviceManager::getInstance();
    const int before = devices->getDeviceVariant();
    devices->setDeviceVariant (variant);
    auto* panel = openPanel<ZRCTRLView> (view, view.getCtrlButton());
    devices->setDeviceVariant (before);
    return panel;
}
} // namespace

TEST (PanelPictures, CaptionsAndFramesStandBesideTheirControlsInBothForms)
{
    for (float s : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (s);
        AppRig rig (main_view_test::rigOptions (s));
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        // The rig's scale must have reached the shared UI scale before positions are compared
        // against tolerances that depend on s.
        ASSERT_FLOAT_EQ (ConstVar::getInstance()->getUiScale(), s);

        {
            SCOPED_TRACE ("one-panel windows");
            auto* knob = openPanel<ZRQuickKnobView> (*view, view->getKnobButton());
            ASSERT_NE (knob, nullptr);
            checkKnobPanel (*knob, s);
            // Each one-panel window is closed before the next is opened.
            view->closeChildWindows();
            auto* exp = openPanel<ZRExpWindowContent> (*view, view->getExpButton());
            ASSERT_NE (exp, nullptr);
            checkExpPanel (*exp, s);
            view->closeChildWindows();
            for (int variant : { 1, 2 })
            {
                auto* ctrl = openCtrlWindow (*view, variant);
                ASSERT_NE (ctrl, nullptr);
                EXPECT_EQ (ctrl->getTab (3).isVisible(), variant != 2);
                checkCtrlPanel (*ctrl);
                view->closeChildWindows();
            }
        }

        SCOPED_TRACE ("tabbed dialog");
        for (int variant : { 1, 2 })
        {
            auto* devices = ZRMIDIDeviceManager::getInstance();
            const int before = devices->getDeviceVariant();
            devices->setDeviceVariant (variant);
            // The settings view is built under the chosen variant, and the previous variant is
            // restored straight afterwards, as in openCtrlWindow.
            auto* settings = new ZREXPSettingView();
            devices->setDeviceVariant (before);
            std::unique_ptr<DialogSettingWindow> dialog (new DialogSettingWindow ("CTRL/EXP", juce::Colour (0xff202123), settings));
            dialog->setUsingNativeTitleBar (false);
            dialog->setTitleBarHeight ((int) (30 * s));
            dialog->centreWithSize ((int) (800 * s), (int) (446 * s));
            dialog->setVisible (true);
            // Every tab is shown once before any of the four views is checked.
            for (int tab = 0; tab < ZREXPSettingView::numTabs; ++tab)
                settings->showTab (tab);
            checkCtrlPanel (settings->getCtrlView());
            checkExpPanel (settings->getExpView(), s);
            checkKnobPanel (settings->getKnobView(), s);
            checkFxLoopPanel (settings->getFxLoopView(), s);
        }
    }
}

TEST (PanelPictures, TheCtrlWindowHoldsEveryShownTab)
{
    for (float s : { 1.0f, 1.5f })
    {
        AppRig rig (main_view_test::rigOptions (s));
        auto* view = showMainView (rig);
        ASSERT_NE (view, nullptr);
        for (int variant : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (s) + " variant " + juce::String (variant));
            auto* panel = openCtrlWindow (*view, variant);
            ASSERT_NE (panel, nullptr);
            auto* window = topDialog();
            ASSERT_NE (window, nullptr);
            // The CTRL window is 500 * s wide. Its height is 200 * s for variant 2, which hides
            // CTRL 4, and 250 * s otherwise; at s = 1.5 that gives 750 by 300 or 750 by 375.
            EXPECT_EQ (window->getWidth(), (int) (500 * s));
            EXPECT_EQ (window->getHeight(), (int) ((variant == 2 ? 200 : 250) * s));
            for (int t = 0; t < 4; ++t)
            {
                auto& tab = panel->getTab (t);
                if (! tab.isVisible())
                    continue;
                EXPECT_TRUE (panel->getLocalBounds().contains (tab.getBounds())) << t << " " << tab.getBounds().toString();
                // Nothing covers the tab: a click in its middle reaches it.
                const auto centre = window->getLocalPoint (&tab, tab.getLocalBounds().getCentre());
                // getComponentAt returns the deepest child under the point, so getting anything
                // other than the tab means another component lies over its centre.
                EXPECT_EQ (window->getComponentAt (centre), &tab) << t;
            }
            if (variant != 2)
            {
                auto& ctrl4 = panel->getTab (3);
                // The click is followed by a short run of the message loop before the selection
                // and toggle state are read, so the click has been handled by then.
                ctrl4.triggerClick();
                testing_support::runFor (20);
                EXPECT_EQ (panel->getSelectedCtrl(), 3);
                EXPECT_TRUE (ctrl4.getToggleState());
            }
            view->closeChildWindows();
        }
    }
}

TEST (PanelPictures, TheEffectsLoopPictureSpeaksTheLanguageAndItsValueBoxesScale)
{
    // Each language file maps the generic picture name to that language's own picture file.
    const auto folder = juce::File (KORVALIN_SOURCE_DIR).getChildFile ("resources/Resource/Korvalin II/File");
    const std::pair<const char*, const char*> languages[] = {
        { "English.lng", "bg_fxloop.png" }, { "SimplifiedChinese.lng", "cn_bg_fxloop.png" }, { "Japanese.lng", "jp_bg_fxloop.png" } };
    juce::Array<juce::Image> pictures;
    for (auto& [file, expected] : languages)
    {
        const juce::LocalisedStrings strings (folder.getChildFile (file), true);
        EXPECT_EQ (strings.translate ("bg_fxloop.png"), expected) << file;
        const auto picture = juce::ImageFileFormat::loadFrom (juce::File (getResourcePath() + "Background/" + expected));
        ASSERT_TRUE (picture.isValid()) << expected;
        // All three language pictures share one size, so the same FX loop frame places captions
        // correctly in each.
        EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 1260, 300)) << expected;
        pictures.add (picture);
    }
    // Each language's captions: the three pictures differ where the captions stand.
    const auto captionsDiffer = [] (const juce::Image& a, const juce::Image& b)
    {
        // This counts the pixels that differ in the leftmost 300 columns over the full height.
        // More than 200 of them means the captions there are not the same picture.
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < 300; ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return differing;
    };
    EXPECT_GT (captionsDiffer (pictures[0], pictures[1]), 200);
    EXPECT_GT (captionsDiffer (pictures[0], pictures[2]), 200);
    EXPECT_GT (captionsDiffer (pictures[1], pictures[2]), 200);

    // The panels below are built outside any rig, so a fresh preset manager is set up first and
    // deleted at the end.
    model_tests::freshPresetManager();
    for (float s : { 0.8f, 1.0f, 1.5f })
    {
        // The global scale is set before the panel is constructed. Text boxes are expected at
        // (int) (30 * s) by (int) (16 * s), for example 24 by 12 at 0.8, since 12.8 truncates to
        // 12.
        ConstVar::getInstance()->setUiScale (s);
        ZRFXLOOPView panel;
        panel.setSize ((int) (640 * s), (int) (386 * s));
        for (auto* slider : { &panel.getSendSlider(), &panel.getReturnSlider() })
        {
            EXPECT_EQ (slider->getTextBoxWidth(), (int) (30 * s)) << s;
            EXPECT_EQ (slider->getTextBoxHeight(), (int) (16 * s)) << s;
            EXPECT_TRUE (slider->isTextBoxEditable());
        }
    }
    // The scale is reset to 1 and the preset manager is deleted, so later tests start from the
    // default state.
    ConstVar::getInstance()->setUiScale (1.0f);
    PresetManager::deleteInstance();
}
