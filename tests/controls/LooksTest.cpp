/*
 * Tests the custom looks by drawing their knob boxes, popup items, combo faces, sliders and
 * tooltips into blank images and checking sampled pixels, fonts and bounds. Some tests also record
 * the picture names a look asks for, through setPictureRequestObserver. The UI scale lives in the
 * ConstVar singleton, so tests that set it to 2.0 would change font heights in later tests.
 * TearDown therefore resets the scale to 1.0 and removes any observer a test left installed.
 */
#include "controls/ControlPictures.h"
#include "controls/FileChooseLookAndFeel.h"
#include "controls/KnobLookAndFeel.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/VolumnLookAndFeel.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"

#include <gtest/gtest.h>

using testing_support::ScopedTempHome;

namespace
{
struct LooksFixture : ::testing::Test
{
    // A member, so its scope spans each whole test of this fixture.
    ScopedTempHome home;
    void TearDown() override
    {
        // An observer left behind may still capture a local of a test that has returned, so it is
        // dropped here.
        setPictureRequestObserver ({});
        ConstVar::getInstance()->setUiScale (1.0f);
    }
};

juce::Image blank (int w, int h)
{
    // The final true clears the image to transparent, so any pixel with non-zero alpha is ink from
    // the look.
    return juce::Image (juce::Image::ARGB, w, h, true);
}

/** Draws one popup item of a look into a fresh picture. */
juce::Image menuItem (juce::LookAndFeel& look, bool active, bool highlighted, bool ticked)
{
    auto image = blank (200, 30);
    juce::Graphics g (image);
    // The item is drawn with no text, shortcut, icon or submenu, so only its background and tick
    // can leave ink.
    look.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, active, highlighted, ticked, false, "", "", nullptr, nullptr);
    return image;
}

// Scans the area row by row and stops at the first pixel with any alpha. An empty area yields
// false.
bool anyInk (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}

juce::StringArray picturesOfLinearSlider (VolumnLookAndFeel& look, juce::Slider& slider,
                                          juce::Slider::SliderStyle style, juce::Image& image)
{
    juce::StringArray names;
    // The lambda holds a reference to the local list, so it is removed again before the list goes
    // out of scope.
    setPictureRequestObserver ([&] (const juce::String& n) { names.add (n); });
    juce::Graphics g (image);
    // The thumb position comes from the slider's own bounds and value, and the track spans the
    // whole image width.
    const auto pos = (float) slider.getPositionOfValue (slider.getValue());
    look.drawLinearSlider (g, 0, 0, image.getWidth(), image.getHeight(), pos, 0.0f, (float) image.getWidth(), style, slider);
    setPictureRequestObserver ({});
    return names;
}
} // namespace

TEST_F (LooksFixture, KnobValueBox)
{
    KnobLookAndFeel look;
    juce::Slider slider;
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId).getAlpha(), 0);
    EXPECT_EQ (box->findColour (juce::Label::outlineWhenEditingColourId).getAlpha(), 0);
    EXPECT_EQ (box->findColour (juce::Label::textColourId).getARGB(), 0xfff2f2f2u);

    ConstVar::getInstance()->setUiScale (2.0f);
    // This font height is expected at scale 2.0; TearDown puts the scale back.
    EXPECT_FLOAT_EQ (look.getLabelFont (*box).getHeight(), 26.0f);

    // An empty value shows only the dark field.
    box->setText ("", juce::dontSendNotification);
    box->setSize (40, 20);
    auto image = blank (40, 20);
    {
        juce::Graphics g (image);
        look.drawLabel (g, *box);
    }
    // The centre must be the opaque field colour, and the top-left pixel must be partly
    // see-through where the corner is rounded.
    EXPECT_EQ (image.getPixelAt (20, 10).getARGB(), 0xff2d3138u);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() < 255, true) << "rounded corner";
}

TEST_F (LooksFixture, PopupItemsOfBothLooks)
{
    NoBordsLookAndFeel dark;
    FileChooseLookAndFeel grey;
    // corner is the expected colour of pixel (0,0). A value of 0 means fully transparent, so only
    // an item that is both active and highlighted gets a background.
    struct Row { juce::LookAndFeel* look; bool active, highlighted; juce::uint32 corner; };
    const Row rows[] = {
        { &dark, true, true, 0xff444547 }, { &dark, false, true, 0 }, { &dark, true, false, 0 },
        { &grey, true, true, 0xff4b66ed }, { &grey, false, true, 0 } };
    for (auto& r : rows)
        EXPECT_EQ (menuItem (*r.look, r.active, r.highlighted, false).getPixelAt (0, 0).getARGB(), r.corner)
            << (r.look == &dark ? "dark " : "grey ") << r.active << r.highlighted;

    // Both looks draw the tick of a ticked item in their icon column, and nothing there else.
    for (auto* look : { (juce::LookAndFeel*) &dark, (juce::LookAndFeel*) &grey })
    {
        EXPECT_TRUE (anyInk (menuItem (*look, true, false, true), { 0, 0, 40, 30 }));
        EXPECT_FALSE (anyInk (menuItem (*look, true, false, false), { 0, 0, 40, 30 }));
    }
}

TEST_F (LooksFixture, FontsAndPlacesAtScale)
{
    NoBordsLookAndFeel dark;
    FileChooseLookAndFeel grey;
    ConstVar::getInstance()->setUiScale (2.0f);
    juce::Label label;
    // The label's own 40-point font does not carry through: both looks return 30 at this scale.
    label.setFont (juce::Font (40.0f));
    juce::ComboBox box;
    EXPECT_FLOAT_EQ (dark.getPopupMenuFont().getHeight(), 32.0f);
    EXPECT_FLOAT_EQ (dark.getLabelFont (label).getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (dark.getComboBoxFont (box).getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (grey.getLabelFont (label).getHeight(), 30.0f);
    EXPECT_EQ (dark.getDefaultMenuBarHeight(), 200);

    box.setSize (100, 30);
    dark.positionComboBoxText (box, label);
    // In a 100x30 box the dark look insets the text by 1 pixel and gives it 70 pixels of width.
    // The grey look puts it at (2,2) with 50 pixels of width.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 70, 28));
    grey.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (2, 2, 50, 30));

    // Back to scale 1.0, so the filename layout below is checked in unscaled pixels.
    ConstVar::getInstance()->setUiScale (1.0f);
    // The flags are: filename not editable, not a directory, not for saving. The wildcard is "*".
    juce::FilenameComponent picker ("f", {}, false, false, false, "*", {}, "");
    picker.setSize (200, 30);
    juce::ComboBox fileBox;
    juce::TextButton browse;
    grey.layoutFilenameComponent (picker, &fileBox, &browse);
    // Grey: a 24x24 button flush right (200 - 24 = 176), and the box ends at 166, 10 pixels short
    // of it.
    EXPECT_EQ (browse.getBounds(), juce::Rectangle<int> (176, 0, 24, 24));
    EXPECT_EQ (fileBox.getRight(), 166);
    dark.layoutFilenameComponent (picker, &fileBox, &browse);
    // Dark: a square button as tall as the picker (30), with the box filling the remaining 170
    // pixels.
    EXPECT_EQ (browse.getBounds(), juce::Rectangle<int> (170, 0, 30, 30));
    EXPECT_EQ (fileBox.getBounds(), juce::Rectangle<int> (0, 0, 170, 30));
}

TEST_F (LooksFixture, ComboFaceAndChevron)
{
    NoBordsLookAndFeel dark;
    juce::ComboBox box;
    box.setSize (100, 24);
    for (bool enabled : { true, false })
    {
        box.setEnabled (enabled);
        juce::StringArray names;
        setPictureRequestObserver ([&] (const juce::String& n) { names.add (n); });
        auto image = blank (100, 24);
        juce::Graphics g (image);
        // The combo face is drawn with the button up and an empty button area.
        dark.drawComboBox (g, 100, 24, false, 0, 0, 0, 0, box);
        // The face colour in the middle is the same whether enabled or not. Only the chevron
        // picture depends on the enabled state.
        EXPECT_EQ (image.getPixelAt (50, 12).getARGB(), 0xff444547u) << enabled;
        EXPECT_EQ (names.contains ("btn_drop_down_png"), enabled);
    }
}

TEST_F (LooksFixture, LinearSliderPictures)
{
    VolumnLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0, 100);
    slider.setSize (200, 20);
    slider.setValue (50);
    auto image = blank (200, 20);
    auto names = picturesOfLinearSlider (look, slider, juce::Slider::LinearHorizontal, image);
    // The names must come in this exact order; a different order fails the test.
    EXPECT_EQ (names, juce::StringArray ({ "settings_slider_bg_1.png", "settings_slider_2.png", "home_slider_volbpm.png" }));

    // Tagging the slider with a module name switches it to that module's pictures.
    slider.getProperties().set (moduleName, "EQ");
    names = picturesOfLinearSlider (look, slider, juce::Slider::LinearHorizontal, image);
    EXPECT_EQ (names, juce::StringArray ({ "home_slider_bg_ctrl.png", "home_slider_ctrl.png", "home_slider_eq_png" }));

    // The same slider drawn with a rotary style requests no pictures.
    names = picturesOfLinearSlider (look, slider, juce::Slider::Rotary, image);
    EXPECT_TRUE (names.isEmpty());

    // The vertical form: a blue fill from the bottom up to the value.
    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    vertical.setRange (0, 100);
    vertical.setValue (50);
    auto tall = blank (20, 100);
    names = picturesOfLinearSlider (look, vertical, juce::Slider::LinearVertical, tall);
    EXPECT_EQ (names, juce::StringArray ({ "bg_sliders_vertical.png", "volumn_Sliders_nor.png" }));
    // The fill runs up from the bottom to the value, so at value 50 of 100 a pixel low in the
    // image (y = 80) is blue and one high up (y = 20) is empty.
    EXPECT_EQ (tall.getPixelAt (10, 80).getARGB(), 0xff4b66edu);
    EXPECT_EQ (tall.getPixelAt (10, 20).getAlpha(), 0);

    std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));
    EXPECT_EQ (box->findColour (juce::Label::textColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId).getAlpha(), 0);
}

TEST_F (LooksFixture, TooltipBesideTheMouse)
{
    TooltipWindowLookAndFeel look;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    // The tip near the upper left is placed right of and below the mouse, 24 pixels across and 6
    // down.
    const auto upperLeft = look.getTooltipBounds ("Tip", { 100, 100 }, parent);
    EXPECT_EQ (upperLeft.getPosition(), juce::Point<int> (124, 106));
    // Near the lower right it flips to the left of and above the mouse, with gaps of 12 and 6.
    const auto lowerRight = look.getTooltipBounds ("Tip", { 900, 700 }, parent);
    EXPECT_EQ (lowerRight.getRight(), 900 - 12);
    EXPECT_EQ (lowerRight.getBottom(), 700 - 6);
    // A long tip at the far corner, or a short one at the top edge, must still fit wholly inside
    // the parent.
    const auto corner = look.getTooltipBounds ("A much longer tip that needs room", { 999, 799 }, parent);
    EXPECT_TRUE (parent.contains (corner));
    const auto edge = look.getTooltipBounds ("Tip", { 499, 2 }, parent);
    EXPECT_TRUE (parent.contains (edge));
}
