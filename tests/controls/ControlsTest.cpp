/*
 * Checks the knob, slider, list, switch and text-field controls, each built from an XML element,
 * by calling their mouse and wheel handlers directly with made-up events and reading back values,
 * texts, layout and pictures. Each fixture test runs under a scratch home, so the interface scale
 * is 1, and pictures asked for during a paint are caught through the picture-request observer. Two
 * notification routes are told apart: bar listeners added with addSliderListener and the
 * framework's Slider::Listener; some framework calls are only checked after the message loop has
 * been run by the harness helpers.
 */
#include "controls/ControlPictures.h"
#include "controls/ZRCombox.h"
#include "controls/ZRKnob.h"
#include "controls/ZRSlider.h"
#include "controls/ZRSwitch.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "ControlTestSupport.h"

#include <gtest/gtest.h>

using namespace control_tests;
using testing_support::ScopedTempHome;

namespace
{
// The parsed element is destroyed when this returns, so each test goes on to use the knob without
// it.
std::unique_ptr<ZRKnob> makeKnob (const juce::String& attributes)
{
    auto e = element ("<Knob " + attributes + "/>");
    return std::make_unique<ZRKnob> (*e);
}

// Adds its id to a shared log on each bar notification, so the log shows both how many calls were
// made and in what order.
struct Recorder : ZRSliderListener
{
    Recorder (juce::Array<int>& log, int id) : log (log), id (id) {}
    void sliderBarValueChanged (ZRBaseSlider*) override { log.add (id); }
    juce::Array<int>& log;
    int id;
};

struct ControlsFixture : ::testing::Test
{
    ScopedTempHome home;   // no settings file: interface scale 1
    // Clearing the observer here keeps one that a failed test left behind from reaching the next
    // test.
    void TearDown() override { setPictureRequestObserver ({}); }
};

// The observer's lambda holds names by reference, so it is removed before names goes out of scope;
// jmax keeps the image at least 1 × 1 when the component has no size yet.
juce::StringArray picturesPaintedBy (juce::Component& c)
{
    juce::StringArray names;
    setPictureRequestObserver ([&] (const juce::String& n) { names.add (n); });
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    setPictureRequestObserver ({});
    return names;
}
} // namespace

// The property is read the way atoi reads text: leading spaces are skipped, digits are taken up to
// the first non-digit (" 12abc" gives 12), text not starting with a number gives 0, and so does a
// missing property.
TEST (ParamId, ReadsThePropertyLikeAtoi)
{
    const std::pair<juce::var, int> cases[] = {
        { juce::var (7), 7 }, { juce::var (" 12abc"), 12 }, { juce::var ("-3"), -3 }, { juce::var ("x9"), 0 },
        { juce::var (""), 0 } };
    for (auto& [value, expected] : cases)
    {
        juce::Component c;
        c.getProperties().set (PARAM_ID, value);
        EXPECT_EQ (getParamId (&c), expected) << value.toString();
    }
    juce::Component bare;
    EXPECT_EQ (getParamId (&bare), 0);
}

// The base slider's layout leaves a child with empty bounds, its paint leaves every pixel
// transparent, and displayToValue returns its input unchanged.
TEST_F (ControlsFixture, BaseSliderDrawsAndLaysOutNothing)
{
    ZRBaseSlider slider;
    juce::Component child;
    slider.addAndMakeVisible (child);
    slider.setBounds (0, 0, 120, 30);
    EXPECT_TRUE (child.getBounds().isEmpty());
    const auto image = slider.createComponentSnapshot (slider.getLocalBounds(), false);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    EXPECT_EQ (slider.displayToValue (3.5f), 3.5f);
}

// a is added twice and null once, yet only two listeners are kept; a press calls them newest
// first, so the log reads 2 then 1.
TEST_F (ControlsFixture, SliderListenersLastRegisteredFirstAndOnce)
{
    auto knob = makeKnob ("Dmin=\"0\" Dmax=\"100\"");
    knob->setBounds (0, 0, 300, 40);
    juce::Array<int> log;
    Recorder a (log, 1), b (log, 2);
    knob->addSliderListener (&a);
    knob->addSliderListener (&b);
    knob->addSliderListener (&a);
    knob->addSliderListener (nullptr);
    EXPECT_EQ (knob->getNumSliderListeners(), 2);
    knob->mouseDown (mouseAt (*knob, 100, 20));
    EXPECT_EQ (log, juce::Array<int> ({ 2, 1 }));
}

// With Min/Max the raw range maps onto the shown range: 55 in 0..100 onto 0..10 shows 5.5, and 60
// in 0..240 onto -12..12 is -12 + 60/240 × 24 = -6.0. MinISOff shows OFF at Dmin, or at Dmax with
// valueType 2; MinISOff 2 shows both ends as numbers; MinISMute shows Mute at the minimum unless
// MinISOff is also set. valueType 1 and 5 show note lengths such as 1/4 and 1/8T.
TEST_F (ControlsFixture, KnobValueTexts)
{
    struct Row { const char* attributes; double x; const char* text; };
    const Row rows[] = {
        { "Min=\"0\" Max=\"10\" Dmin=\"0\" Dmax=\"100\"", 55, "5.5" },
        { "Dmin=\"0\" Dmax=\"1\" step=\"0.01\"", 0.25, "0.25" },
        { "Dmin=\"0\" Dmax=\"10\" step=\"0.5\"", 2.5, "2.5" },
        { "Dmin=\"0\" Dmax=\"100\" step=\"1\"", 42, "42" },
        { "Dmin=\"0\" Dmax=\"1000\" Suffix=\"Hz\"", 120, "120Hz" },
        { "Dmin=\"0\" Dmax=\"10\" step=\"0.1\" Suffix=\"dB\"", 3, "3.0dB" },
        { "Min=\"-12\" Max=\"12\" Dmin=\"0\" Dmax=\"240\"", 60, "-6.0" },
        { "MinISOff=\"1\" Dmin=\"19\" Dmax=\"800\"", 19, "OFF" },
        { "MinISOff=\"1\" Dmin=\"19\" Dmax=\"800\"", 20, "20" },
        { "MinISOff=\"1\" valueType=\"2\" Dmin=\"1000\" Dmax=\"20001\" Suffix=\"Hz\"", 1000, "1000Hz" },
        { "MinISOff=\"1\" valueType=\"2\" Dmin=\"1000\" Dmax=\"20001\" Suffix=\"Hz\"", 20001, "OFF" },
        { "MinISOff=\"2\" valueType=\"2\" Dmin=\"1000\" Dmax=\"20001\"", 20001, "20001" },
        { "MinISOff=\"2\" valueType=\"2\" Dmin=\"1000\" Dmax=\"20001\"", 1000, "1000" },
        { "MinISMute=\"1\" Dmin=\"0\" Dmax=\"100\"", 0, "Mute" },
        { "MinISMute=\"1\" MinISOff=\"1\" Dmin=\"0\" Dmax=\"100\"", 0, "OFF" },
        { "MinISMute=\"1\" Dmin=\"0\" Dmax=\"100\"", 1, "1" },
        { "valueType=\"3\" Dmin=\"0.1\" Dmax=\"10\" step=\"0.1\" Suffix=\"s\"", 2.46, "2.5s" },
        { "valueType=\"1\" Dmin=\"0\" Dmax=\"10\"", 0, "1/1" },
        { "valueType=\"1\" Dmin=\"0\" Dmax=\"10\"", 3, "1/2T" },
        { "valueType=\"1\" Dmin=\"0\" Dmax=\"10\"", 4, "1/4" },
        { "valueType=\"1\" Dmin=\"0\" Dmax=\"10\"", 9, "1/8T" },
        { "valueType=\"1\" Dmin=\"0\" Dmax=\"10\"", 10, "1/16" },
        { "valueType=\"5\" Dmin=\"20\" Dmax=\"2000\"", 20, "1/1" },
        { "valueType=\"5\" Dmin=\"20\" Dmax=\"2000\"", 2000, "1/16" },
    };
    for (auto& r : rows)
        EXPECT_EQ (makeKnob (r.attributes)->getTextFromValue (r.x), r.text) << r.attributes << " at " << r.x;
}

TEST_F (ControlsFixture, KnobMappings)
{
    auto tenths = makeKnob ("Min=\"0\" Max=\"10\" Dmin=\"0\" Dmax=\"100\"");
    EXPECT_DOUBLE_EQ (tenths->getValueFromText ("5.5"), 55.0);
    EXPECT_FLOAT_EQ (tenths->toDisplayValue (55.4f), 5.5f);

    auto gain = makeKnob ("Min=\"-12\" Max=\"12\" Dmin=\"0\" Dmax=\"240\"");
    EXPECT_FLOAT_EQ (gain->valueToDisplay (120.0f), 0.0f);
    EXPECT_FLOAT_EQ (gain->displayToValue (0.0f), 120.0f);
    EXPECT_FLOAT_EQ (gain->displayToValue (0.05f), 121.0f) << "half a step rounds away from zero";
    EXPECT_FLOAT_EQ (gain->snapToStep (-2.5f), -3.0f);

    // When Min equals Max the shown range has no width, and displayToValue gives Dmin.
    auto flat = makeKnob ("Min=\"3\" Max=\"3\" Dmin=\"10\" Dmax=\"20\"");
    EXPECT_FLOAT_EQ (flat->displayToValue (3.0f), 10.0f);
    auto noStep = makeKnob ("Dmin=\"0\" Dmax=\"1\" step=\"0\"");
    EXPECT_FLOAT_EQ (noStep->snapToStep (0.123f), 0.123f);

    // Places by step: 1 and above give 0, zero or negative give 4, 0.1, 0.5 and 0.25 give 1, 0.01
    // gives 2, and a tiny step stops at 8.
    const std::pair<double, int> places[] = { { 0.0, 4 }, { -1.0, 4 }, { 1.0, 0 }, { 5.0, 0 }, { 0.1, 1 },
                                              { 0.5, 1 }, { 0.01, 2 }, { 0.25, 1 }, { 1e-12, 8 } };
    for (auto& [e, n] : places)
        EXPECT_EQ (ZRKnob::getDecimalPlaces (e), n) << e;
}

// MinISOff 1.9 is read as 1, the default becomes the double-click value, and the interval is 1
// when no step is given.
TEST_F (ControlsFixture, KnobConstruction)
{
    auto knob = makeKnob ("Name=\"Time\" ID=\"4\" idx=\"2\" default=\"400\" Dmin=\"20\" Dmax=\"2000\" "
                          "bind=\"1\" MinPos=\"3\" MaxPos=\"2\" Suffix=\"ms\" MinISOff=\"1.9\"");
    EXPECT_EQ (getParamId (knob.get()), 4);
    EXPECT_EQ (knob->idx, 2);
    EXPECT_EQ (knob->bind, 1);
    EXPECT_EQ (knob->MinPos, 2.0);
    EXPECT_EQ (knob->MinISOff, 1);
    EXPECT_EQ (knob->getMin(), 20.0);
    EXPECT_EQ (knob->getMax(), 2000.0);
    EXPECT_EQ (knob->getMinimum(), 20.0);
    EXPECT_EQ (knob->getInterval(), 1.0);
    EXPECT_EQ (knob->getTextValueSuffix(), "ms");
    EXPECT_EQ (knob->getDoubleClickReturnValue(), 400.0);
    EXPECT_TRUE (knob->isScrollWheelEnabled());

    // The bar takes 165 of 300 pixels and 45 of 100; the text box sits to the right, 45 × 20.
    knob->setBounds (0, 0, 300, 40);
    EXPECT_EQ (knob->getBarWidth(), 165);
    EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (knob->getTextBoxWidth(), 45);
    EXPECT_EQ (knob->getTextBoxHeight(), 20);
    knob->setBounds (0, 0, 100, 40);
    EXPECT_EQ (knob->getBarWidth(), 45);

    // DLY sets the text and highlight colours; an unknown module name leaves the colour as it was
    // but is still stored as a property.
    knob->setModuleName ("DLY");
    EXPECT_EQ (knob->findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xff8d21f6u);
    EXPECT_EQ (knob->findColour (juce::Slider::textBoxHighlightColourId).getARGB(), 0xff8d21f6u);
    knob->setModuleName ("Nowhere");
    EXPECT_EQ (knob->findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xff8d21f6u);
    EXPECT_EQ (knob->getProperties()[moduleName].toString(), "Nowhere");
}

TEST_F (ControlsFixture, KnobPressAndDragOnTheBar)
{
    auto knob = makeKnob ("Dmin=\"0\" Dmax=\"100\" default=\"50\"");
    knob->setBounds (0, 0, 300, 40);   // bar from x 80, 165 wide, band y 10 to 30
    juce::Array<int> log;
    Recorder listener (log, 1);
    knob->addSliderListener (&listener);

    // Value = (x − 80) / 165 × 100, so x 162 gives 82/165 × 100 ≈ 49.7 and shows 50; x 10 clamps
    // to 0 and is still heard, while y 5, 31 or 35 lies outside the band and changes nothing.
    struct Press { float x, y; double value; bool heard; };
    const Press presses[] = {
        { 80, 20, 0, true }, { 245, 20, 100, true }, { 162, 20, 50, true }, { 10, 20, 0, true },
        { 200, 5, 0, false }, { 200, 31, 0, false }, { 400, 10, 100, true }, { 200, 35, 100, false } };
    for (auto& p : presses)
    {
        log.clear();
        knob->mouseDown (mouseAt (*knob, p.x, p.y));
        EXPECT_EQ (knob->getValue(), p.value) << p.x << "," << p.y;
        EXPECT_EQ (log.size(), p.heard ? 1 : 0) << p.x << "," << p.y;
        knob->mouseUp (mouseAt (*knob, p.x, p.y));
    }

    // A drag clamps to the nearer end wherever the pointer goes, and a drag after mouseUp does
    // nothing.
    knob->mouseDown (mouseAt (*knob, 160, 20));
    knob->mouseDrag (mouseAt (*knob, 500, 60));
    EXPECT_EQ (knob->getValue(), 100.0) << "a drag off the bar keeps the nearest end";
    knob->mouseDrag (mouseAt (*knob, -40, 20));
    EXPECT_EQ (knob->getValue(), 0.0);
    knob->mouseUp (mouseAt (*knob, -40, 20));
    knob->mouseDrag (mouseAt (*knob, 200, 20));
    EXPECT_EQ (knob->getValue(), 0.0) << "no drag after the release";
}

// A bar press reaches only bar listeners; the wheel and a double click reach only the framework
// listener, and do so at once; setValue with dontSendNotification reaches neither.
TEST_F (ControlsFixture, TwoRoutesOfNotification)
{
    juce::Array<int> log;
    Recorder bar (log, 1);
    SliderCounter framework;

    auto knob = makeKnob ("Dmin=\"0\" Dmax=\"100\" default=\"30\"");
    knob->setBounds (0, 0, 300, 40);
    knob->addSliderListener (&bar);
    knob->addListener (&framework);

    knob->mouseDown (mouseAt (*knob, 200, 20));
    testing_support::runFor (30);
    EXPECT_EQ (log.size(), 1);
    EXPECT_EQ (framework.calls, 0) << "a bar press is not a framework notification";

    log.clear();
    const auto before = knob->getValue();
    knob->mouseWheelMove (wheelEventAt (*knob, 200, 20), wheel (0.5f));
    EXPECT_GT (knob->getValue(), before);
    EXPECT_EQ (framework.calls, 1);
    EXPECT_TRUE (log.isEmpty());

    framework.calls = 0;
    knob->mouseDoubleClick (mouseAt (*knob, 200, 20));
    EXPECT_EQ (knob->getValue(), 30.0);
    EXPECT_EQ (framework.calls, 1);
    EXPECT_TRUE (log.isEmpty());

    framework.calls = 0;
    knob->setValue (12, juce::dontSendNotification);
    testing_support::runFor (30);
    EXPECT_EQ (framework.calls, 0);

    // A list choice is heard at once by the bar route and later by the framework's.
    auto e = element ("<Combox Name=\"Mode\"><I Name=\"A\"/><I Name=\"B\"/><I Name=\"C\"/></Combox>");
    ZRCombox combo (*e);
    SliderCounter comboFramework;
    combo.addSliderListener (&bar);
    combo.addListener (&comboFramework);
    ZRCombox::popupItemChosen (3, &combo);
    EXPECT_EQ (log.size(), 1);
    EXPECT_EQ (comboFramework.calls, 0);
    EXPECT_TRUE (testing_support::runUntil ([&] { return comboFramework.calls == 1; }));

    // A ZRSlider press only reaches the framework route, after the event.
    auto s = element ("<Slider Dmin=\"0\" Dmax=\"100\"/>");
    ZRSlider slider (*s);
    slider.setBounds (0, 0, 111, 20);
    SliderCounter sliderFramework;
    slider.addSliderListener (&bar);
    slider.addListener (&sliderFramework);
    log.clear();
    slider.mouseDown (mouseAt (slider, 50, 10));
    EXPECT_EQ (sliderFramework.calls, 0);
    EXPECT_TRUE (testing_support::runUntil ([&] { return sliderFramework.calls == 1; }));
    EXPECT_TRUE (log.isEmpty());
}

// The watchdog limits each case to 10 s, and the timer check shows the message thread still runs
// after the text is taken; only "55" changes the value and brings a single framework call.
TEST_F (ControlsFixture, TypedTextThatIsNoNumberLeavesTheKnob)
{
    auto knob = makeKnob ("Dmin=\"0\" Dmax=\"100\" default=\"30\"");
    knob->setBounds (0, 0, 300, 40);
    SliderCounter framework;
    knob->addListener (&framework);
    juce::Label* box = nullptr;
    for (auto* child : knob->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);

    for (const char* text : { "nan", "NaN", "inf", "-inf" })
    {
        SCOPED_TRACE (text);
        const testing_support::HangWatchdog watchdog (juce::String ("typed ") + text, 10000);
        knob->setValue (30, juce::dontSendNotification);
        box->setText (text, juce::sendNotificationSync);
        EXPECT_TRUE (testing_support::messageThreadServesATimer());
        EXPECT_EQ (knob->getValue(), 30.0);
        EXPECT_EQ (framework.calls, 0);
    }
    box->setText ("55", juce::sendNotificationSync);
    EXPECT_EQ (knob->getValue(), 55.0);
    EXPECT_EQ (framework.calls, 1);
}

// A small notch still moves one whole step, 50 to 51 or 49, and a notch up at the maximum of 100
// stays there.
TEST_F (ControlsFixture, KnobWheelStepsStayInRange)
{
    auto knob = makeKnob ("Dmin=\"0\" Dmax=\"100\"");
    knob->setBounds (0, 0, 300, 40);
    knob->setValue (50, juce::dontSendNotification);
    knob->mouseWheelMove (wheelEventAt (*knob, 200, 20), wheel (0.1f));
    EXPECT_GE (knob->getValue(), 51.0) << "a notch moves at least one step";
    knob->setValue (50, juce::dontSendNotification);
    knob->mouseWheelMove (wheelEventAt (*knob, 200, 20), wheel (-0.1f));
    EXPECT_LE (knob->getValue(), 49.0);
    knob->setValue (100, juce::dontSendNotification);
    knob->mouseWheelMove (wheelEventAt (*knob, 200, 20), wheel (1.0f));
    EXPECT_EQ (knob->getValue(), 100.0);
}

// Without a module name the cab picture is drawn; once FX1 is set, its own picture (named exactly
// as listed) replaces it.
TEST_F (ControlsFixture, KnobPaintsTheModulePictures)
{
    auto knob = makeKnob ("Name=\"Gain\" Dmin=\"0\" Dmax=\"100\"");
    knob->setBounds (0, 0, 300, 40);
    auto names = picturesPaintedBy (*knob);
    EXPECT_TRUE (names.contains ("home_slider_bg_ctrl.png")) << names.joinIntoString (",");
    EXPECT_TRUE (names.contains ("home_slider_cab.png"));
    EXPECT_TRUE (names.contains ("home_slider_ctrl.png"));
    knob->setModuleName ("FX1");
    names = picturesPaintedBy (*knob);
    EXPECT_TRUE (names.contains ("home_slider_fx1_png")) << names.joinIntoString (",");
    EXPECT_FALSE (names.contains ("home_slider_cab.png"));
}

TEST_F (ControlsFixture, SliderFollowsThePointer)
{
    auto e = element ("<Slider Name=\"Volume\" Dmin=\"0\" Dmax=\"100\" Suffix=\"%\" ID=\"3\" idx=\"1\" default=\"80\"/>");
    ZRSlider slider (*e);
    EXPECT_EQ (slider.getValue(), 5.0) << "starts at 5";
    EXPECT_EQ (getParamId (&slider), 3);
    EXPECT_EQ (slider.defaultValue, 80.0);
    // At a width of 111 the value follows x one to one from 0 to 100, and x 150 clamps to 100.
    slider.setBounds (0, 0, 111, 20);
    const std::pair<float, double> presses[] = { { 0, 0 }, { 50, 50 }, { 100, 100 }, { 150, 100 } };
    for (auto& [x, value] : presses)
    {
        slider.mouseDown (mouseAt (slider, x, 10));
        EXPECT_EQ (slider.getValue(), value) << x;
    }
    EXPECT_EQ (slider.getTextFromValue (3), "3") << "no suffix";

    // A range ending below 5 starts at its top, 3.
    auto small = element ("<Slider Dmin=\"0\" Dmax=\"3\"/>");
    EXPECT_EQ (ZRSlider (*small).getValue(), 3.0);

    auto kept = element ("<Slider Dmin=\"0\" Dmax=\"10\" Min=\"1\" Max=\"9\"/>");
    ZRSlider keptSlider (*kept);
    EXPECT_EQ (keptSlider.getMin(), 1.0);
    EXPECT_EQ (keptSlider.getMax(), 9.0);

    // A range from -12 to 12 is shifted to 0..24; the fill spans 0 to 100 pixels of the 111.
    auto eq = element ("<Slider Dmin=\"-12\" Dmax=\"12\" Min=\"-12\" Max=\"12\"/>");
    ZRSlider band (*eq);
    EXPECT_EQ (band.getMin(), 0.0);
    EXPECT_EQ (band.getMax(), 24.0);
    band.setBounds (0, 0, 111, 20);
    band.setValue (-12, juce::dontSendNotification);
    EXPECT_EQ (band.getFillWidth(), 0);
    band.setValue (12, juce::dontSendNotification);
    EXPECT_EQ (band.getFillWidth(), 100);

    // The fill leaves out the fraction, so 7.9 fills the same width as 7.
    auto fine = element ("<Slider Dmin=\"0\" Dmax=\"10\" Step=\"0.1\"/>");
    ZRSlider fineSlider (*fine);
    fineSlider.setBounds (0, 0, 111, 20);
    fineSlider.setValue (7.9, juce::dontSendNotification);
    const auto at79 = fineSlider.getFillWidth();
    fineSlider.setValue (7.0, juce::dontSendNotification);
    EXPECT_EQ (at79, fineSlider.getFillWidth()) << "7.9 paints like 7";

    const auto names = picturesPaintedBy (slider);
    EXPECT_TRUE (names.contains ("Background/bg_sliders.png")) << names.joinIntoString (",");
    EXPECT_TRUE (names.contains ("Background/sliders_progress.png"));
    EXPECT_TRUE (names.contains ("ButtonImage/volume_slider.png"));
}

// The list starts on item 0 ("A") while the default of 2 is stored on its own; the box lies at x
// 80 to 160 and y 10 to 34.
TEST_F (ControlsFixture, ListChoicesAndWheel)
{
    auto e = element ("<Combox Name=\"Mode\" ID=\"6\" idx=\"2\" default=\"2\">"
                      "<I Name=\"A\"/><I Name=\"B\"/><I Name=\"C\"/></Combox>");
    ZRCombox combo (*e);
    combo.setBounds (0, 0, 300, 40);
    EXPECT_EQ (combo.getCurrentItemName(), "A");
    EXPECT_EQ (combo.defaultValue, 2.0);
    EXPECT_EQ (getParamId (&combo), 6);
    EXPECT_EQ (combo.getBoxBounds(), juce::Rectangle<int> (80, 10, 80, 24));

    // Menu ids are one above the index, so id 3 picks index 2; id 0 means the menu was dismissed
    // and keeps the value, and a null list is ignored.
    ZRCombox::popupItemChosen (3, &combo);
    EXPECT_EQ (combo.getValue(), 2.0);
    EXPECT_EQ (combo.getCurrentItemName(), "C");
    ZRCombox::popupItemChosen (0, &combo);
    EXPECT_EQ (combo.getValue(), 2.0) << "dismissed";
    ZRCombox::popupItemChosen (1, nullptr);

    // A positive notch moves toward index 0 and a negative one toward the last index, both
    // stopping at the ends; x 40 and 170 fall outside the box and change nothing.
    struct Turn { double from; float x, delta; double to; };
    const Turn turns[] = { { 0, 100, 1.0f, 0 }, { 2, 100, -1.0f, 2 }, { 1, 100, -1.0f, 2 }, { 1, 100, 1.0f, 0 },
                           { 1, 40, -1.0f, 1 }, { 1, 170, -1.0f, 1 } };
    for (auto& t : turns)
    {
        combo.setValue (t.from, juce::dontSendNotification);
        combo.mouseWheelMove (wheelEventAt (combo, t.x, 20), wheel (t.delta));
        EXPECT_EQ (combo.getValue(), t.to) << t.from << " at " << t.x << " by " << t.delta;
    }
    EXPECT_EQ (combo.getTextFromValue (2), "2");
}

TEST_F (ControlsFixture, ListOpensItsMenuOnlyFromTheBox)
{
    // Records each menu's items (id, text, a star when ticked) and its options instead of opening
    // a real menu.
    struct MenuSpy : ZRCombox
    {
        using ZRCombox::ZRCombox;
        void showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& o) override
        {
            ++shown;
            texts.clear();
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                texts.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text
                           + (it.getItem().isTicked ? "*" : ""));
            options = o;
        }
        int shown = 0;
        juce::StringArray texts;
        juce::PopupMenu::Options options;
    };
    auto e = element ("<Combox Name=\"Mode\"><I Name=\"A\"/><I Name=\"B\"/></Combox>");
    MenuSpy combo (*e);
    combo.setBounds (0, 0, 300, 40);
    combo.setValue (1, juce::dontSendNotification);
    // x 160 lies just past the box's right edge and y 5 lies above it, so neither press opens the
    // menu; (159, 33) is inside.
    combo.mouseDown (mouseAt (combo, 160, 20));
    combo.mouseDown (mouseAt (combo, 100, 5));
    EXPECT_EQ (combo.shown, 0);
    combo.mouseDown (mouseAt (combo, 159, 33));
    ASSERT_EQ (combo.shown, 1);
    EXPECT_EQ (combo.texts, juce::StringArray ({ "1:A", "2:B" })) << "nothing ticked";
    EXPECT_EQ (combo.options.getTargetComponent(), &combo);
    EXPECT_EQ (combo.options.getTargetScreenArea(), combo.localAreaToGlobal (combo.getBoxBounds()));
    // The menu is as wide as the box, 80, with one column and items 40 high.
    EXPECT_EQ (combo.options.getMinimumWidth(), 80);
    EXPECT_EQ (combo.options.getMaximumNumColumns(), 1);
    EXPECT_EQ (combo.options.getStandardItemHeight(), 40);
}

TEST_F (ControlsFixture, DisabledListDimsItsChevron)
{
    auto e = element ("<Combox Name=\"Mode\"><I Name=\"A\"/></Combox>");
    ZRCombox combo (*e);
    combo.setBounds (0, 0, 300, 40);   // chevron apex at (147, 24.5)
    const auto enabled = combo.createComponentSnapshot (combo.getLocalBounds(), false).getPixelAt (147, 24);
    combo.setEnabled (false);
    const auto disabled = combo.createComponentSnapshot (combo.getLocalBounds(), false).getPixelAt (147, 24);
    // The pixel near the chevron's apex must lose more than 0.2 of brightness when the list is
    // disabled.
    EXPECT_GT (enabled.getBrightness(), disabled.getBrightness() + 0.2f);
}

TEST_F (ControlsFixture, SwitchPicturesAndPlace)
{
    auto e = element ("<Switch Name=\"Trail\" SubType=\"Power\" ID=\"5\" idx=\"3\" default=\"1\"/>");
    ZRSwitch sw (*e);
    EXPECT_TRUE (sw.getToggleState());
    EXPECT_EQ (getParamId (&sw), 5);
    EXPECT_EQ (sw.subType, "Power");
    EXPECT_EQ (sw.defaultValue, 1.0);

    struct Row { const char* module; bool on; const char* picture; };
    // Off shows the off picture for any module; on shows the module's picture, or the cab picture
    // when there is no module name.
    const Row rows[] = { { "", true, "home_btn_module_cab.png" }, { "DLY", true, "home_btn_module_dly_png" },
                         { "DLY", false, "home_btn_module_off.png" }, { "", false, "home_btn_module_off.png" } };
    for (auto& r : rows)
    {
        sw.getProperties().set (moduleName, r.module);
        sw.setToggleState (r.on, juce::dontSendNotification);
        EXPECT_EQ (sw.getPictureName(), r.picture) << r.module << r.on;
    }
    sw.setBounds (0, 0, 200, 40);
    EXPECT_TRUE (picturesPaintedBy (sw).contains ("home_btn_module_off.png"));
    // At a height of 40 the 76 × 28 picture is centred, 6 + 28 + 6; at a height of 20 it shrinks
    // to 20 and sits at y 0.
    EXPECT_EQ (sw.getImageBounds(), juce::Rectangle<int> (76, 6, 76, 28));
    sw.setBounds (0, 0, 200, 20);
    EXPECT_EQ (sw.getImageBounds(), juce::Rectangle<int> (76, 0, 76, 20));

    // Built from two picture names, the switch starts off and fills its whole bounds.
    ZRSwitch plain ("settings_btn_switch_on.png", "settings_btn_switch_off.png");
    EXPECT_FALSE (plain.getToggleState());
    plain.setBounds (0, 0, 50, 24);
    EXPECT_EQ (plain.getImageBounds(), juce::Rectangle<int> (0, 0, 50, 24));
    plain.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (plain.getPictureName(), "settings_btn_switch_on.png");
}

TEST_F (ControlsFixture, TextFieldPlacesItself)
{
    auto e = element ("<TextEditor Name=\"Tempo\" CenterX=\"100\" CenterY=\"50\" SizeW=\"61\" SizeH=\"21\" "
                      "Dmin=\"40\" Dmax=\"250\" default=\"120\" ID=\"9\"/>");
    ZRTextEditor field (*e);
    // Placed from its centre: 100 − 61/2 (integer, 30) = 70, and 50 − 21/2 = 40; with no step
    // given the step is 1.
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (70, 40, 61, 21));
    EXPECT_EQ (field.Max, 250.0);
    EXPECT_EQ (field.Min, 40.0);
    EXPECT_EQ (field.step, 1.0);
    EXPECT_EQ (getParamId (&field), 9);
}

TEST_F (ControlsFixture, LoopLabelsAreTranslatedAndSmallerInJapanese)
{
    auto* catalogue = DataManager::getInstance();
    ASSERT_TRUE (catalogue->getLoadResult().ok) << "the singleton reads the resource folder's file";
    EXPECT_GT (catalogue->getAlgorithms ("FX1").size(), 0);
    // The catalogue is a shared singleton, so its two language indexes are saved here and restored
    // at the end of the test.
    const auto savedChosen = catalogue->chosenLanguageIndex, savedIndex = catalogue->languageIndex;
    catalogue->chosenLanguageIndex = catalogue->languageIndex = 1;

    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("\"Mix_special\" = \"Dry/Wet\"", false));
    auto labelOf = [] (const juce::String& name)
    {
        auto knob = makeKnob ("Name=\"" + name + "\" Dmin=\"0\" Dmax=\"100\"");
        knob->setBounds (0, 0, 300, 40);
        // The snapshot covers only the first 78 pixels, where the name label is drawn.
        return knob->createComponentSnapshot ({ 0, 0, 78, 40 }, false);
    };
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    const auto special = labelOf ("Mix_special");
    EXPECT_TRUE (same (special, labelOf ("Dry/Wet"))) << "drawn as its translation";
    EXPECT_FALSE (same (special, labelOf ("Mix_special x")));

    const auto plainLabel = labelOf ("Dry/Wet");
    // Index 2 turns Japanese on, which shrinks the label of the translated name but leaves other
    // labels at their size.
    catalogue->chosenLanguageIndex = 2;
    EXPECT_TRUE (DataManager::isJapaneseInUse());
    EXPECT_FALSE (same (special, labelOf ("Mix_special"))) << "smaller in Japanese";
    EXPECT_TRUE (same (plainLabel, labelOf ("Dry/Wet"))) << "other labels keep their size";

    juce::LocalisedStrings::setCurrentMappings (nullptr);
    catalogue->chosenLanguageIndex = savedChosen;
    catalogue->languageIndex = savedIndex;
}
