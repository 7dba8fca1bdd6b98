/*
 * Tests ZRSliderL and ZRLinearSliderLookAndFeel. ZRSliderL can show OFF at one end of its range,
 * resets on a ctrl-left click, and can run inverted. The look-and-feel lays out and draws linear
 * sliders and their value boxes. configureGlobalEqSlider is checked for how a slider's position on
 * the global EQ page sets its band, value box width and OFF mode.
 */
#include "controls/ZRSliderL.h"
#include "controls/ControlTestSupport.h"
#include "harness/Harness.h"

#include <gtest/gtest.h>

using namespace testing_support;
using namespace control_tests;

namespace
{
// One row of the OFF-text table: the mode, the slider's limits, a value and the text that value
// must show.
struct OffTextCase
{
    int offMode;
    float minValue, maxValue;
    double value;
    const char* expected;
};

class ZRSliderLOffText : public ::testing::TestWithParam<OffTextCase> {};

/** Counts the releases its children hand up. */
struct ReleaseCounter : juce::Component
{
    void mouseUp (const juce::MouseEvent& e) override
    {
        ++releases;
        // Records the event's component, so the test can check that the release arrived relative
        // to this parent.
        lastEventComponent = e.eventComponent;
    }
    int releases = 0;
    juce::Component* lastEventComponent = nullptr;
};
} // namespace

TEST_P (ZRSliderLOffText, TextFromValue)
{
    const auto& c = GetParam();
    ZRSliderL slider;
    // The OFF check reads minValue and maxValue; no juce range is set here.
    slider.offMode = c.offMode;
    slider.minValue = c.minValue;
    slider.maxValue = c.maxValue;
    // Mode 1 shows OFF at or below minValue, mode 2 shows it at maxValue, and mode 0 never does.
    // Other values print their digits as given, such as -11.9999 or -3.5.
    EXPECT_EQ (slider.getTextFromValue (c.value), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, ZRSliderLOffText, ::testing::Values (
    OffTextCase{ 1, -12, 12, -12,          "OFF" },
    OffTextCase{ 1, -12, 12, -12.00002,    "OFF" },
    OffTextCase{ 1, -12, 12, -11.9999,     "-11.9999" },
    OffTextCase{ 1, -12, 12, 12,           "12" },
    OffTextCase{ 0, -12, 12, -12,          "-12" },
    OffTextCase{ 2, 20, 20000, 20000,      "OFF" },
    OffTextCase{ 2, 20, 20000, 20,         "20" },
    OffTextCase{ 0, 0, 10, -3.5,           "-3.5" },
    OffTextCase{ 1, 0.1f, 10, 0.1f,        "OFF" }   // float limits compared in doubles
));
// clang-format on

TEST (ZRSliderLTest, CtrlClickResetsWithTheResetValueAndTheParentGetsTheRelease)
{
    // Only ctrl with the left button resets. The right button with ctrl, or ctrl with no button,
    // does not.
    struct Case { juce::ModifierKeys mods; bool resets; };
    const Case cases[] = {
        { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), true },
        { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), false },
        { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier), false },
        { juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), false },
    };

    for (const auto& c : cases)
    {
        // Traces the raw modifier flags, so a failure names its row.
        SCOPED_TRACE (c.mods.getRawFlags());
        ReleaseCounter parent;
        ZRSliderL slider;
        parent.addAndMakeVisible (slider);
        slider.setBounds (10, 10, 100, 40);
        slider.setRange (-12, 12, 0.5);
        // A ctrl-left release hands this value and the slider to onReset.
        slider.resetValue = 3.0f;

        int resets = 0;
        ZRSliderL* who = nullptr;
        float given = 0.0f;
        slider.onReset = [&] (ZRSliderL* s, float v) { ++resets; who = s; given = v; };

        // mouseUp is called directly with an event built against the slider.
        slider.mouseUp (makeMouseEvent (slider, c.mods));
        EXPECT_EQ (parent.releases, 1);
        // Every release is passed on to the parent, whether or not it resets, as an event relative
        // to the parent.
        EXPECT_EQ (parent.lastEventComponent, &parent);
        EXPECT_EQ (resets, c.resets ? 1 : 0);
        if (c.resets)
        {
            EXPECT_EQ (who, &slider);
            EXPECT_FLOAT_EQ (given, 3.0f);
        }
    }
}

TEST (ZRSliderLTest, CtrlClickWithoutParentOrCallbackIsSafe)
{
    const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    ZRSliderL alone;
    alone.setBounds (0, 0, 100, 40);
    // Must simply return when there is neither a parent to hand the release to nor a reset
    // callback.
    alone.mouseUp (makeMouseEvent (alone, ctrlLeft));   // neither parent nor onReset

    int resets = 0;
    alone.onReset = [&] (ZRSliderL*, float) { ++resets; };
    alone.mouseUp (makeMouseEvent (alone, ctrlLeft));
    EXPECT_EQ (resets, 1);
}

TEST (ZRSliderLTest, TypedTextAndInversion)
{
    ZRSliderL slider;
    slider.minValue = 0.0f;
    slider.maxValue = 10.0f;
    slider.setRange (0, 10, 0.5);
    // Text is read from its leading number, so a "dB" suffix is ignored; "OFF" reads as 0 here.
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("3.5dB"), 3.5);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("OFF"), 0.0);
    slider.setValue (2.0, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (slider.getRealValue(), 2.0);

    // When inverted, values are mirrored in 0..10: typed 3 reads as 10 − 3 = 7, and the stored 2
    // reports as 10 − 2 = 8.
    slider.inverted = true;
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("3"), 7.0);
    EXPECT_DOUBLE_EQ (slider.getRealValue(), 8.0);
}

class ZRLinearSliderLookTest : public ::testing::Test
{
protected:
    ScopedTempHome home;
};

TEST_F (ZRLinearSliderLookTest, LayoutOfTheValueBox)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition position;
        juce::Rectangle<int> box, area;
    };
    // The V4 thumb radius of a 100 x 40 horizontal slider is 12.
    const Case cases[] = {
        { juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow, { 0, 25, 35, 15 }, { 0, 2, 100, 21 } },
        { juce::Slider::LinearHorizontal, juce::Slider::TextBoxAbove, { 0, 0, 35, 15 }, { 0, 17, 100, 21 } },
        { juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft, { 0, 12, 35, 15 }, { 47, 0, 41, 40 } },
        { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight, { 60, 12, 35, 15 }, { 12, 0, 41, 40 } },
        { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox, {}, { 0, 2, 100, 36 } },
        { juce::Slider::LinearBar, juce::Slider::TextBoxBelow, { 0, 0, 100, 40 }, { 1, 1, 98, 38 } },
        { juce::Slider::LinearVertical, juce::Slider::TextBoxBelow, { 0, 25, 35, 15 }, { 0, 0, 100, 25 } },
    };

    ZRLinearSliderLookAndFeel look;
    for (const auto& c : cases)
    {
        // Style times ten plus position tells the rows apart in the trace.
        SCOPED_TRACE ((int) c.style * 10 + (int) c.position);
        juce::Slider slider;
        slider.setSliderStyle (c.style);
        slider.setTextBoxStyle (c.position, false, 30, 15);
        slider.setBounds (0, 0, 100, 40);
        // Although a width of 30 was asked, the box comes out 35 wide. With the box below, it sits
        // at 40 − 15 = 25 and the area is inset by 2 top and bottom, so it is 21 high. With the
        // box on the left, the box is centred at y 12 and the area starts at 35 + 12 = 47 and is
        // 100 − 47 − 12 = 41 wide. A bar gets the whole box and an area inset by 1.
        const auto layout = look.getSliderLayout (slider);
        EXPECT_EQ (layout.textBoxBounds, c.box);
        EXPECT_EQ (layout.sliderBounds, c.area);
    }
}

TEST_F (ZRLinearSliderLookTest, TrackAndFillFromTheLeftEdgeOnlyForHorizontalSliders)
{
    ZRLinearSliderLookAndFeel look;
    juce::Slider slider;
    const auto face = juce::Colour (0xff444547);

    auto draw = [&] (juce::Slider::SliderStyle style, float position)
    {
        juce::Image image (juce::Image::ARGB, 100, 20, true);
        juce::Graphics g (image);
        // Drawn at x 10 with positions running from 0 to 100; the fill is measured from the
        // image's left edge.
        look.drawLinearSlider (g, 10, 0, 100, 20, position, 0, 100, style, slider);
        return image;
    };

    auto fillWidth = [&] (const juce::Image& image)
    {
        int width = 0;
        // Counts fill pixels along the middle row, stopping at the first pixel whose red channel
        // is 0xa0 or lower.
        while (width < image.getWidth() && image.getPixelAt (width, 10).getRed() > 0xa0)
            ++width;
        return width;
    };

    const auto low = draw (juce::Slider::LinearHorizontal, 3.0f);
    EXPECT_EQ (fillWidth (low), 6);                      // never narrower than 6
    // Beyond the fill, the track shows the face colour.
    EXPECT_EQ (low.getPixelAt (50, 10), face);

    const auto half = draw (juce::Slider::LinearHorizontal, 50.0f);
    EXPECT_EQ (fillWidth (half), 50);
    EXPECT_EQ (half.getPixelAt (80, 10), face);
    EXPECT_TRUE (half.getPixelAt (50, 2).isTransparent());   // 6 pixels high, centred

    const auto vertical = draw (juce::Slider::LinearVertical, 50.0f);
    // This look draws no track for a vertical style, so the image stays transparent.
    EXPECT_TRUE (vertical.getPixelAt (20, 10).isTransparent());
}

TEST_F (ZRLinearSliderLookTest, ValueBoxStyle)
{
    ZRLinearSliderLookAndFeel look;
    juce::Slider slider;
    // The caller owns the returned label.
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xffebbc19));
    EXPECT_TRUE (box->findColour (juce::Label::outlineColourId).isTransparent());
    EXPECT_TRUE (box->findColour (juce::Label::outlineWhenEditingColourId).isTransparent());
    EXPECT_TRUE (box->findColour (juce::Label::backgroundColourId).isTransparent());
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (look.getLabelFont (*box).getHeight(), 13.0f);
}

TEST_F (ZRLinearSliderLookTest, GlobalEqPageSetUp)
{
    // From the rows: the band is position / 3, and the value box is 30, 23 or 48 wide for position
    // % 3 of 0, 1 and 2. Only positions 0 and 21 get an OFF mode, 1 and 2 respectively.
    struct Case { int position; int offMode; int band; int boxWidth; };
    const Case cases[] = {
        { 0, 1, 0, 30 }, { 1, 0, 0, 23 }, { 2, 0, 0, 48 },
        { 3, 0, 1, 30 }, { 21, 2, 7, 30 }, { 22, 0, 7, 23 }, { 23, 0, 7, 48 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        ZRLinearSliderLookAndFeel look;
        ZRSliderL slider;
        // The four values become minValue, maxValue, the interval and resetValue, as the checks
        // below show.
        configureGlobalEqSlider (slider, look, c.position, { 20.0, 500.0, 1.0, 100.0 });
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_EQ (slider.getTextBoxWidth(), c.boxWidth);
        EXPECT_EQ (slider.getTextBoxHeight(), 15);
        EXPECT_EQ (slider.offMode, c.offMode);
        EXPECT_EQ (slider.sliderIndex, c.position);
        EXPECT_EQ (slider.bandIndex, c.band);
        EXPECT_FLOAT_EQ (slider.minValue, 20.0f);
        EXPECT_FLOAT_EQ (slider.maxValue, 500.0f);
        EXPECT_FLOAT_EQ (slider.resetValue, 100.0f);
        EXPECT_DOUBLE_EQ (slider.getInterval(), 1.0);
        EXPECT_EQ (&slider.getLookAndFeel(), &look);
        // The look was installed on the slider, so it is removed before the look and the slider go
        // out of scope.
        slider.setLookAndFeel (nullptr);
    }
}
