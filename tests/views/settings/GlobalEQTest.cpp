// The global EQ page in a window of its own, against the virtual unit: what it shows after a
// refill and what every user gesture sends to the unit.
#include "views/settings/GlobalEQ.h"

#include "app/DefaultLookAndFeel.h"
#include "controls/ControlTestSupport.h"
#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/LanguageIndex.h"
#include "views/settings/SettingsPageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using control_tests::mouseAt;
namespace vr = virtual_unit;

namespace
{
/** One record the unit received: its type, the value index or selector, and the value. */
struct SentRecord
{
    // Records compare with exact float equality, so every expected value must match bit for bit,
    // and a NaN value never compares equal, even to itself.
    int type = 0, index = 0;
    float value = 0;
    bool operator== (const SentRecord& o) const { return type == o.type && index == o.index && value == o.value; }
};

// Lets gtest print a mismatched record, with the type in hex to match the 0x1005 and 0x1008
// constants; std::dec is restored so the index and value print in decimal.
std::ostream& operator<< (std::ostream& os, const SentRecord& r)
{
    return os << "{" << std::hex << r.type << std::dec << " " << r.index << " " << r.value << "}";
}

// Builds the record expected for one EQ value: type 0x1005, the value's index in the 31-value
// record, and the float.
SentRecord eqParam (int index, float value) { return { 0x1005, index, value }; }
// The EQ switch travels as a system parameter of type 0x1008 under the SYS_GLOBAL_EQ_ON selector;
// its whole-number value is held as a float so it fits SentRecord.
SentRecord eqSwitch (int value) { return { 0x1008, SYS_GLOBAL_EQ_ON, (float) value }; }

// Feed the unit's report values that are not numbers or are infinite.
constexpr float noNumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

struct GlobalEqPageTest : settings_page_test::SettingsPageTest
{
    /** Builds the page at the scale and shows it in its window. */
    void open (float s = 1.0f)
    {
        // The scale is set before the page is built, so the page lays itself out at that scale;
        // the window follows it, e.g. 1.5 gives 742 by 705.
        ConstVar::getInstance()->setUiScale (s);
        auto built = std::make_unique<GlobalEQ>();
        // The raw pointer stays valid because show takes ownership of the page and keeps it for
        // the test.
        eq = built.get();
        show (std::move (built), (int) (495 * s), (int) (470 * s));
    }

    /** Sends the queue out and returns the records that reached the unit. */
    std::vector<SentRecord> sent()
    {
        // Pumping first makes every queued message reach the unit before the log is read.
        rig.pumpAll();
        std::vector<SentRecord> out;
        for (auto& m : rig.unit.receivedMessages())
            for (size_t at = 0; at + 4 <= m.bytes.size();)
            {
                const auto* p = m.bytes.data() + at;
                const int type = vr::get16 (p), length = vr::get16 (p + 2);
                // EQ values carry their index at byte 4 and the float at byte 8; system parameters
                // carry the selector at byte 4 and a 16-bit value at byte 6; any other type is
                // kept by its type alone.
                if (type == 0x1005)
                    out.push_back ({ type, vr::get16 (p + 4), vr::getF32 (p + 8) });
                else if (type == 0x1008)
                    out.push_back ({ type, vr::get16 (p + 4), (float) vr::get16 (p + 6) });
                else
                    out.push_back ({ type, 0, 0 });
                // Steps over the header and the payload, e.g. a length of 8 moves the cursor on by
                // 12 bytes.
                at += 4 + (size_t) length;
            }
        // Clearing the log makes the next call return only records sent after this one.
        rig.unit.clearLogs();
        return out;
    }

    /** Writes values into the manager's record, which is packed: no references into it. */
    void setEq (std::initializer_list<std::pair<int, float>> values)
    {
        // Each pair is a value index into the 31-value record and the float to store there.
        for (auto& v : values)
            manager->globalEq.values[v.first] = v.second;
    }

    // Reads what the unit holds for a value: 4 bytes per float, so index 16 starts at byte 64.
    float unitEq (int index)
    {
        const std::lock_guard<std::mutex> l (records.getLock());
        return vr::getF32 (records.globalEq.data() + 4 * index);
    }

    /** The unit reports a whole EQ record, which the manager stores and pushes. */
    void unitReports (const float (&values)[31])
    {
        // 31 floats of 4 bytes each make the 124-byte payload.
        vr::Bytes payload (124);
        for (int i = 0; i < 31; ++i)
            vr::putF32 (payload.data() + 4 * i, values[i]);
        vr::Bytes message;
        vr::appendRecord (message, 0x1004, payload);
        vr::report (rig.unit, { message });
        // The report must settle before the push, so the manager has stored the record that the
        // push then shows.
        ASSERT_TRUE (rig.settle());
        push();
    }

    /** Drags a handle by (dx, dy) pixels in four steps; released unless hold is set. */
    void drag (ZRBallGeneratorImage& handle, float dx, float dy, bool hold = false)
    {
        // The grip lies inside the handle; its start is kept in global coordinates, so each step's
        // target is measured from a fixed origin while the handle moves.
        const juce::Point<float> grip (12, 12);
        const auto start = handle.localPointToGlobal (grip);
        handle.mouseDown (mouseAt (handle, grip.x, grip.y));
        juce::Point<float> local = grip;
        for (int i = 1; i <= 4; ++i)
        {
            // Each target is turned back into the handle's local coordinates because the handle
            // moves during the drag; the steps cover 1/4 to 4/4 of the move, e.g. dx 60 gives 15,
            // 30, 45 and 60.
            local = handle.getLocalPoint (nullptr, start + juce::Point<float> (dx, dy) * ((float) i / 4.0f));
            handle.mouseDrag (mouseAt (handle, local.x, local.y));
        }
        // With hold set the button stays down, so the test can check state mid-gesture and release
        // the handle itself.
        if (! hold)
            handle.mouseUp (mouseAt (handle, local.x, local.y, false));
    }

    // Keeps only the last record for each type and index, in first-seen order, e.g. freq 900, gain
    // 3, freq 950 becomes freq 950, gain 3; drags send their in-between values too.
    static std::vector<SentRecord> lastOf (const std::vector<SentRecord>& all)
    {
        std::vector<SentRecord> out;
        for (auto& r : all)
        {
            auto it = std::find_if (out.begin(), out.end(), [&] (auto& o) { return o.type == r.type && o.index == r.index; });
            if (it == out.end())
                out.push_back (r);
            else
                *it = r;
        }
        return out;
    }

    GlobalEQ* eq = nullptr;   // the shown page
};

// The text the control shows for its current value, e.g. "OFF" at either off end.
juce::String shownText (ZRSliderL& control)
{
    return control.getTextFromValue (control.getValue());
}
} // namespace

TEST_F (GlobalEqPageTest, RefillShowsTheRecordWithItsOffEndsAndSendsNothing)
{
    open();
    setEq ({ { 1, 19 }, { 2, 3 },   // low cut off, its Q not shown
             { 8, 250.4f }, { 9, 2.5f }, { 10, -6 },
             { 27, 0.5f }, { 28, 20001 }, { 29, 4 }, { 30, 70 } });
    manager->systemSettings.globalEqOn = 1;
    push();

    // The cut controls show "OFF" for 19 and 20001, the values just past the 20 and 20000 Hz that
    // drags stop at.
    EXPECT_EQ (shownText (eq->getBandControl (0)), "OFF");
    EXPECT_EQ (shownText (eq->getBandControl (21)), "OFF");
    // 250.4 Hz is shown as 250 because the frequency control steps to whole hertz.
    EXPECT_EQ (eq->getBandControl (6).getValue(), 250.0);
    // The controls come three per band, frequency then gain then Q, while the record holds a
    // band's Q (2.5) before its gain (-6).
    EXPECT_EQ (shownText (eq->getBandControl (7)), "-6");
    EXPECT_NEAR (eq->getBandControl (8).getValue(), 2.5, 1e-6);
    EXPECT_EQ (eq->getLevelSlider().getValue(), 70.0);
    EXPECT_TRUE (eq->getSwitch().getToggleState());
    const auto* bands = eq->getCurve().getBands();
    EXPECT_EQ (bands[Band1].frequency, 250.0f);   // stepped by its control
    EXPECT_EQ (bands[Band1].gain, -6.0f);
    // The cut ends are drawn with a Q of 0.7, whatever the record holds (3 and 4 here).
    EXPECT_FLOAT_EQ (bands[LowCut].q, 0.7f);
    EXPECT_FLOAT_EQ (bands[HighCut].q, 0.7f);
    // The high cut at its OFF value of 20001 is drawn as off.
    EXPECT_FALSE (bands[HighCut].on);
    EXPECT_TRUE (bands[Band1].on);
    // A refill only shows values; it never sends them back to the unit.
    EXPECT_TRUE (sent().empty());

    // The OFF ends are sent as the numbers they are.
    auto& lowCut = eq->getBandControl (0);
    // Both low cut values arrive in order, while the high cut's 15000 never reaches the unit.
    lowCut.setValue (30, juce::sendNotificationSync);
    lowCut.setValue (19, juce::sendNotificationSync);
    eq->getBandControl (21).setValue (15000, juce::sendNotificationSync);   // merged away by the next
    eq->getBandControl (21).setValue (20001, juce::sendNotificationSync);
    EXPECT_EQ (sent(), (std::vector<SentRecord> { eqParam (1, 30), eqParam (1, 19), eqParam (28, 20001) }));
    // The unit stores the OFF ends as the plain numbers 19 and 20001.
    EXPECT_EQ (unitEq (1), 19.0f);
    EXPECT_EQ (unitEq (28), 20001.0f);
    EXPECT_EQ (eq->getCurve().getBands()[LowCut].frequency, 19.0f);
}

TEST_F (GlobalEqPageTest, ResetGestureLevelAndSwitchSendTheirRecords)
{
    open();
    // The switch starts off, so the first click below turns it on.
    manager->systemSettings.globalEqOn = 0;
    push();
    ASSERT_FALSE (eq->getSwitch().getToggleState());

    // Control 12 is Band3's frequency, value index 16.
    auto& band4 = eq->getBandControl (12);
    // Moves the control without a notification, so nothing is sent for this step.
    band4.setValue (3000, juce::dontSendNotification);
    // A left-button release with Ctrl held is the reset gesture: it restores 1000 Hz and sends it;
    // the plain release that follows adds no record.
    band4.mouseUp (control_tests::makeMouseEvent (band4, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                                               | juce::ModifierKeys::ctrlModifier)));
    band4.mouseUp (control_tests::makeMouseEvent (band4, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (sent(), (std::vector<SentRecord> { eqParam (16, 1000) }));
    EXPECT_EQ (band4.getValue(), 1000.0);
    EXPECT_EQ (eq->getCurve().getBands()[Band3].frequency, 1000.0f);

    // The curve is computed before and after the Level change to show that Level does not shape
    // it; 42.4 is sent as the whole number 42.
    auto& curve = eq->getCurve();
    curve.computeCurve();
    const auto before = curve.getCurvePoint (300);
    eq->getLevelSlider().setValue (42.4, juce::sendNotificationSync);
    EXPECT_EQ (sent(), (std::vector<SentRecord> { eqParam (30, 42) }));
    curve.computeCurve();
    EXPECT_EQ (curve.getCurvePoint (300), before);

    // Two clicks: the first turns the switch on and sends 1, the second turns it off and sends 0;
    // runUntil waits because the state changes later, not during the click.
    for (int expected : { 1, 0 })
    {
        const bool was = eq->getSwitch().getToggleState();
        eq->getSwitch().triggerClick();
        ASSERT_TRUE (testing_support::runUntil ([&] { return eq->getSwitch().getToggleState() != was; }));
        EXPECT_EQ (sent(), (std::vector<SentRecord> { eqSwitch (expected) }));
        const std::lock_guard<std::mutex> l (records.getLock());
        // The unit stores the switch as a 16-bit value at byte 60 of its system settings.
        EXPECT_EQ (vr::get16 (records.systemSettings.data() + 60), expected);
    }

    manager->systemSettings.globalEqOn = 1;
    push();
    EXPECT_TRUE (eq->getSwitch().getToggleState());
    // Turning the switch on through a refill sends nothing.
    EXPECT_TRUE (sent().empty());
}

TEST_F (GlobalEqPageTest, HiddenPageIgnoresRefillsUntilShownAgain)
{
    open();
    push();
    eq->setVisible (false);
    // Value 12 is Band2's frequency (control 9) and value 30 is the Level.
    manager->globalEq.values[12] = 700;
    manager->globalEq.values[30] = 10;
    manager->systemSettings.globalEqOn = 1;
    push();
    // While the page is hidden, both the push and the direct notice for the Level leave the page
    // at its first values: 500 Hz and a Level of 50.
    eq->globalEqSettingChanged (&manager->globalEq, 30);
    EXPECT_EQ (eq->getBandControl (9).getValue(), 500.0);
    EXPECT_EQ (eq->getCurve().getBands()[Band2].frequency, 500.0f);
    EXPECT_EQ (eq->getLevelSlider().getValue(), 50.0);

    eq->setVisible (true);
    manager->globalEq.values[30] = 20;
    // Once the page is visible again, a direct notice moves only the Level; Band2 keeps 500 Hz
    // until the next push.
    eq->globalEqSettingChanged (&manager->globalEq, 12);   // only the Level is taken
    EXPECT_EQ (eq->getLevelSlider().getValue(), 50.0);
    eq->globalEqSettingChanged (&manager->globalEq, 30);
    EXPECT_EQ (eq->getLevelSlider().getValue(), 20.0);
    EXPECT_EQ (eq->getBandControl (9).getValue(), 500.0);
    // The push refills everything at once: 700 Hz on the control and the curve, a Level of 10 and
    // the switch on.
    manager->globalEq.values[30] = 10;
    push();
    EXPECT_EQ (eq->getBandControl (9).getValue(), 700.0);
    EXPECT_EQ (eq->getCurve().getBands()[Band2].frequency, 700.0f);
    EXPECT_EQ (eq->getLevelSlider().getValue(), 10.0);
    EXPECT_TRUE (eq->getSwitch().getToggleState());
    EXPECT_TRUE (sent().empty());
}

TEST_F (GlobalEqPageTest, ValuesFromTheUnitThatAreNoNumberShowTheDefaultsAndSendNothing)
{
    open();
    // The values are non-numbers or infinities in places: the low cut, Band1 and high cut
    // frequencies, Band2's and Band4's gains, Band3's Q and the Level.
    const float values[31] = { 1, noNumber, 0.7f,  1, 20, 0.7f, 0,  1, noNumber, 0.7f, 0,  1, 500, 0.7f, infinite,
                               1, 1600, noNumber, 0,  1, 5000, 0.7f, 1e10f,  1, 20000, 0.7f, 0,  1, -infinite, 0.7f, noNumber };
    unitReports (values);

    // The values that are not numbers fall back to defaults: the low cut to 19 (OFF), Band1 to 100
    // Hz, Band2's gain to 0, Band3's Q to 0.7, the high cut to 20001 and the Level to 50.
    EXPECT_EQ (eq->getBandControl (0).getValue(), 19.0);
    EXPECT_EQ (shownText (eq->getBandControl (0)), "OFF");
    EXPECT_EQ (eq->getBandControl (6).getValue(), 100.0);
    EXPECT_EQ (eq->getBandControl (10).getValue(), 0.0);
    EXPECT_NEAR (eq->getBandControl (14).getValue(), 0.7, 1e-6);
    EXPECT_EQ (eq->getBandControl (16).getValue(), 20.0);   // far out: limited by the control
    EXPECT_EQ (eq->getBandControl (21).getValue(), 20001.0);
    EXPECT_EQ (eq->getLevelSlider().getValue(), 50.0);

    auto& curve = eq->getCurve();
    const auto* bands = curve.getBands();
    EXPECT_EQ (bands[LowCut].frequency, 19.0f);
    EXPECT_EQ (bands[Band1].frequency, 100.0f);
    EXPECT_EQ (bands[Band2].gain, 0.0f);
    EXPECT_FLOAT_EQ (bands[Band3].q, 0.7f);
    // Every handle stays within its parent even when a value is infinite or far out of range.
    for (int b : { LowCut, Band1, Band2, Band3, Band4, HighCut })
    {
        auto& handle = curve.getHandle (b);
        EXPECT_TRUE (handle.getParentComponent()->getLocalBounds().contains (handle.getBounds())) << b;
    }
    EXPECT_EQ (curve.getHandle (Band4).getY(), 0);   // 1e10 dB: at the top of its layer
    curve.computeCurve();
    // The curve must be finite at every grid point, or drawing it would fail.
    for (int k = 0; k < kEqGridPoints; ++k)
        ASSERT_TRUE (std::isfinite (curve.getCurvePoint (k).y)) << k;
    // A valid snapshot shows the page paints without trouble with these values.
    EXPECT_TRUE (eq->createComponentSnapshot (eq->getLocalBounds()).isValid());
    EXPECT_TRUE (sent().empty());
}

TEST_F (GlobalEqPageTest, HandleDragsSendTheSteppedValuesOfTheirControls)
{
    struct Case { const char* name; int band; float dx, dy; float frequency; };   // frequency < 0: from the position
    for (auto c : { Case { "peak", Band1, 60, -37, -1 }, { "peak down", Band4, -45, 50, -1 },
                    { "low cut far left", LowCut, -1000, 0, 20 }, { "high cut far right", HighCut, 1000, 0, 20000 },
                    { "cut up and down", LowCut, 80, -60, -1 }, { "cut down", HighCut, -120, 70, -1 } })
    {
        SCOPED_TRACE (c.name);
        // Each case runs at two scales with the drag distances scaled too, so the expected values
        // come out the same in units of the control.
        for (float s : { 1.0f, 1.5f })
        {
            SCOPED_TRACE (s);
            open (s);
            push();
            auto& handle = eq->getCurve().getHandle (c.band);
            drag (handle, c.dx * s, c.dy * s);
            const auto x = (float) handle.getX(), y = (float) handle.getY();
            const bool cut = c.band == LowCut || c.band == HighCut;
            if (cut)
            {
                // Cut handles keep to the top row, y 0, even when dragged up or down.
                EXPECT_EQ (y, 0.0f);
            }

            // Position maps to frequency over three decades across 436*s pixels: x 0 gives 20 Hz
            // and x 436*s gives 20000; e.g. at scale 1, x 218 gives about 632.46.
            const float exact = 20.0f * std::pow (10.0f, 3.0f * x / (436.0f * s));
            // The controls snap half-way values upwards.
            const float frequency = c.frequency > 0 ? c.frequency : std::floor (exact + 0.5f);
            std::vector<SentRecord> expected { eqParam (eqFreqValueIndex[c.band], frequency) };
            if (! cut)
                expected.push_back (eqParam (eqGainValueIndex[c.band], std::floor (20.0f - y / (4.0f * s) + 0.5f)));
            const auto all = sent();
            // Only the last record of each value is compared, because each drag step sends too.
            EXPECT_EQ (lastOf (all), expected);
            for (auto& r : all)
                EXPECT_EQ (r.value, std::round (r.value)) << r;   // whole hertz and decibels only
            for (auto& r : expected)
                EXPECT_EQ (unitEq (r.index), r.value) << r;
            // The curve follows the handle exactly until the next refill.
            EXPECT_NEAR (eq->getCurve().getBands()[c.band].frequency, exact, exact * 1e-5f);
        }
    }
}

TEST_F (GlobalEqPageTest, WheelOverAHandleStepsTheQ)
{
    struct Case { int band; float q, deltaX, deltaY; float sentQ; };   // sentQ < 0: nothing sent
    // One wheel step up moves a Q of 0.7 to 0.8; 10 stays 10 and 0.1 stays 0.1 at the ends yet are
    // still sent; a sideways wheel sends nothing; the high cut's Q steps as well.
    for (auto c : { Case { Band1, 0.7f, 0, 0.25f, 0.8f }, { Band1, 10, 0, 0.25f, 10 }, { Band4, 0.1f, 0, -0.25f, 0.1f },
                    { Band2, 0.7f, 0.25f, 0, -1 }, { HighCut, 0.7f, 0, 0.25f, 0.8f } })
    {
        SCOPED_TRACE (c.band);
        SCOPED_TRACE (c.q);
        open();
        // The Q is pushed first, so the handle starts from it.
        manager->globalEq.values[eqQValueIndex[c.band]] = c.q;
        push();
        auto& handle = eq->getCurve().getHandle (c.band);
        auto details = control_tests::wheel (c.deltaY);
        details.deltaX = c.deltaX;
        handle.mouseWheelMove (control_tests::wheelEventAt (handle, 12, 12), details);
        const auto all = sent();
        if (c.sentQ < 0)
        {
            EXPECT_TRUE (all.empty());
            continue;
        }
        ASSERT_EQ (all.size(), 1u);
        EXPECT_EQ (all[0].index, eqQValueIndex[c.band]);
        EXPECT_FLOAT_EQ (all[0].value, c.sentQ);
        // 3*band+2 is the band's Q control.
        EXPECT_NEAR (eq->getBandControl (3 * c.band + 2).getValue(), c.sentQ, 1e-6);
        EXPECT_NEAR (eq->getCurve().getBands()[c.band].q, c.sentQ, 1e-5f);
    }
}

TEST_F (GlobalEqPageTest, AHeldHandleHoldsRefillsBackAndItsReleaseRequestsOne)
{
    open();
    push();
    auto& handle = eq->getCurve().getHandle (Band2);
    // Pressing a handle marks the manager busy; the push that follows leaves Band2 at 500 Hz.
    handle.mouseDown (mouseAt (handle, 12, 12));
    EXPECT_EQ (manager->busy, 1);
    manager->globalEq.values[12] = 3000;
    push();
    EXPECT_EQ (eq->getBandControl (9).getValue(), 500.0);

    // Releasing without a move clears busy and sets changed, so the next timer tick refills the
    // page with the held-back 3000 Hz.
    handle.mouseUp (mouseAt (handle, 12, 12, false));
    EXPECT_TRUE (sent().empty());   // no move, nothing sent
    EXPECT_EQ (manager->busy, 0);
    EXPECT_EQ (manager->changed, 1);
    manager->timerCallback (PresetManager::pushTimerId);
    EXPECT_EQ (eq->getBandControl (9).getValue(), 3000.0);
}

TEST_F (GlobalEqPageTest, AfterADragTheRefillShowsWhatTheUnitHolds)
{
    open();
    push();
    auto& handle = eq->getCurve().getHandle (Band3);
    // The handle is kept pressed so the curve's unrounded frequency can be read before the
    // release.
    drag (handle, -83, 29, true);
    EXPECT_EQ (manager->busy, 1);
    const float exact = eq->getCurve().getBands()[Band3].frequency;
    handle.mouseUp (mouseAt (handle, 12, 12, false));
    // The drag's own records are discarded; only the unit's later report matters here.
    sent();

    // The editor asks the unit for its settings; the request records are discarded, the answer
    // settles, and a timer tick refills the page.
    manager->requestGlobalSettings();
    sent();
    ASSERT_TRUE (rig.settle());
    manager->timerCallback (PresetManager::pushTimerId);

    const float frequency = unitEq (16), gain = unitEq (18);
    // The unit holds whole hertz, unlike the curve's exact value, and the refill shows the unit's
    // numbers in the controls, the curve and the manager's record alike.
    EXPECT_EQ (frequency, std::round (frequency));
    EXPECT_NE (frequency, exact);
    EXPECT_EQ (eq->getBandControl (12).getValue(), (double) frequency);
    EXPECT_EQ (eq->getBandControl (13).getValue(), (double) gain);
    EXPECT_EQ (eq->getCurve().getBands()[Band3].frequency, frequency);
    EXPECT_EQ (eq->getCurve().getBands()[Band3].gain, gain);
    const float stored = manager->globalEq.values[16];
    EXPECT_EQ (stored, frequency);
}

TEST_F (GlobalEqPageTest, RendersForReview)
{
    const auto folder = juce::File (getResourcePath()).getChildFile ("File");
    DefaultLookAndFeel fonts;   // the editor's own typefaces, for the Japanese texts
    juce::LookAndFeel::setDefaultLookAndFeel (&fonts);
    for (const char* language : { "English", "Japanese" })
        for (float s : { 1.0f, 1.5f })
        {
            // Translations are installed before the page is built, so it is built with that
            // language's texts.
            installTranslations (folder.getChildFile (juce::String (language) + ".lng"));
            open (s);
            const auto picture = ResLoader::getInstance()->getImage (juce::translate ("settings_bg_global_eq.png"));
            // The translated background image is 969 pixels wide and 818 high in English, 819 in
            // Japanese.
            EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (969, juce::String (language) == "Japanese" ? 819 : 818));
            initGlobalEqRecord (manager->globalEq);
            push();
            const auto name = "global-eq-" + juce::String (language).toLowerCase() + "-" + juce::String (s, 1);
            EXPECT_TRUE (testing_support::renderToPng (*eq, name + "-default").existsAsFile());

            // The second render shows the low cut at 200 Hz and Band3 at 1000 Hz, +20 dB.
            setEq ({ { 1, 200 }, { 16, 1000 }, { 18, 20 } });
            push();
            EXPECT_TRUE (testing_support::renderToPng (*eq, name + "-peak-lowcut").existsAsFile());
        }
    // The window and page go before the default look-and-feel is cleared and fonts leaves scope,
    // so no component is left using it.
    window.reset();
    page.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
