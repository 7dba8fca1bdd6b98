// The global EQ curve: each band's response against an independent double-precision
// evaluation, the mapping of the summed curve and the handles onto the view at two scales,
// and what the handles report.
#include "views/settings/ZREQCoordinatesView.h"

#include "controls/ControlTestSupport.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using control_tests::mouseAt;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** The cookbook biquad evaluated directly on the unit circle, in doubles. */
double referenceLevel (int kind, double gain, double f0, double q, double f)
{
    // The sample rate is fixed at 44.1 kHz, and A is 10^(gain/40); a gain of 20 dB gives A =
    // 10^0.5 ≈ 3.162.
    const double fs = 44100.0, w0 = 2.0 * pi * f0 / fs, A = std::pow (10.0, gain / 40.0);
    const double alpha = std::sin (w0) / (2.0 * q), c = std::cos (w0);
    double b[3], a[3];
    // Low cut uses high-pass coefficients and high cut uses low-pass ones. Every other kind takes
    // the peaking form, including the shelves, whose results the response test never compares.
    if (kind == LowCut)
    {
        b[0] = (1 + c) / 2; b[1] = -(1 + c); b[2] = (1 + c) / 2;
        a[0] = 1 + alpha; a[1] = -2 * c; a[2] = 1 - alpha;
    }
    else if (kind == HighCut)
    {
        b[0] = (1 - c) / 2; b[1] = 1 - c; b[2] = (1 - c) / 2;
        a[0] = 1 + alpha; a[1] = -2 * c; a[2] = 1 - alpha;
    }
    else
    {
        b[0] = 1 + alpha * A; b[1] = -2 * c; b[2] = 1 - alpha * A;
        a[0] = 1 + alpha / A; a[1] = -2 * c; a[2] = 1 - alpha / A;
    }
    // z1 is e^(−jω) at grid frequency f, and h is the ratio of the two quadratics in z1, so the
    // level is 20·log10|h| in dB.
    const auto z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const auto h = (b[0] + b[1] * z1 + b[2] * z1 * z1) / (a[0] + a[1] * z1 + a[2] * z1 * z1);
    return 20.0 * std::log10 (std::abs (h));
}

/** Bands that add nothing: both cuts off, peaks flat, shelves flat. */
std::vector<EqBand> quietBands()
{
    // Each entry is kind, gain, frequency, Q and the on flag. Both cuts sit at 19 and 20001 Hz,
    // where the response test expects exactly 0 dB, and every gain is 0.
    return { { LowCut, 0, 19, 0.7f, true },      { LowShelf, 0, 20, 0.7f, true },
             { Band1, 0, 100, 0.7f, true },      { Band2, 0, 500, 0.7f, true },
             { Band3, 0, 1600, 0.7f, true },     { Band4, 0, 5000, 0.7f, true },
             { HighShelf, 0, 20000, 0.7f, true }, { HighCut, 0, 20001, 0.7f, true } };
}

// Exact float comparison is used, so it finds only frequencies that lie on the grid, such as 1000
// (index 305) or 300 (index 130). Any other value gives −1.
int gridIndexOf (float frequency)
{
    for (int k = 0; k < kEqGridPoints; ++k)
        if (ZREQCoordinatesView::gridFrequency (k) == frequency)
            return k;
    return -1;
}

/** Notes what a handle reports. */
struct HandleLog : ZRBallGeneratorImageListener
{
    std::vector<std::string> lines;
    void ballMoved (float x, float y, int band) override
    {
        // The position and wheel direction are truncated to int, so a line reads like "moved 150 0
        // 7".
        lines.push_back ("moved " + std::to_string ((int) x) + " " + std::to_string ((int) y) + " " + std::to_string (band));
    }
    void ballWheel (float direction, int band) override
    {
        lines.push_back ("wheel " + std::to_string ((int) direction) + " " + std::to_string (band));
    }
    void ballEntered (int band) override { lines.push_back ("entered " + std::to_string (band)); }
    void ballExited (int band) override { lines.push_back ("exited " + std::to_string (band)); }
};

struct EqCurveTest : ::testing::Test
{
    void SetUp() override { manager = model_tests::freshPresetManager(); }
    void TearDown() override { PresetManager::deleteInstance(); }

    /** A view of the given bands, laid out at the scale. */
    std::unique_ptr<ZREQCoordinatesView> makeView (const std::vector<EqBand>& bands, float s)
    {
        // The scale is global and is set before construction, so the view lays itself out at it.
        // The view is 460×200 at scale 1 and 690×300 at 1.5.
        ConstVar::getInstance()->setUiScale (s);
        auto view = std::make_unique<ZREQCoordinatesView> (bands.data());
        view->setBounds (0, 0, (int) (460 * s), (int) (200 * s));
        return view;
    }

    testing_support::ScopedTempHome home;
    PresetManager* manager = nullptr;
};
} // namespace

TEST (EqCurveResponse, GridRunsFrom20HzTo20kHzInFourSteps)
{
    struct Case { int k; float f; };
    // The grid steps by 1 Hz from 20 to 99, by 4 Hz from 100 to 1400, by 50 Hz to 10000 and by 100
    // Hz to 20000. For example, index 404 is 100 + 4·324 = 1396, and index 677 is 10000 + 100·100
    // = 20000.
    for (auto c : { Case { 0, 20 }, { 79, 99 }, { 80, 100 }, { 404, 1396 }, { 405, 1400 },
                    { 576, 9950 }, { 577, 10000 }, { 677, 20000 } })
        EXPECT_EQ (ZREQCoordinatesView::gridFrequency (c.k), c.f) << c.k;
    for (int k = 1; k < kEqGridPoints; ++k)
        ASSERT_GT (ZREQCoordinatesView::gridFrequency (k), ZREQCoordinatesView::gridFrequency (k - 1)) << k;

    // Each grid point takes a pair of entries: the even entry holds x = log10(f/20) and the odd
    // entry holds the level. The −1 fill exposes any slot that is left unwritten. At index 677, x
    // is log10(20000/20) = 3.
    std::vector<float> out (2 * kEqGridPoints, -1.0f);
    ZREQCoordinatesView::computeBandResponse (Band1, 6, 1000, 0.7f, out.data());
    EXPECT_NEAR (out[0], 0.0f, 1e-6f);
    EXPECT_NEAR (out[2 * 677], 3.0f, 1e-6f);
    for (int k = 0; k < kEqGridPoints; ++k)
        ASSERT_NEAR (out[(size_t) (2 * k)], std::log10 (ZREQCoordinatesView::gridFrequency (k) / 20.0), 2e-6) << k;
}

TEST (EqCurveResponse, MatchesDoublePrecisionBiquadsAcrossKindsFrequenciesQsAndGains)
{
    const int kinds[] = { LowCut, LowShelf, Band1, Band4, HighShelf, HighCut };
    const float frequencies[] = { 19, 20, 100, 1000, 8000, 20000, 20001 };
    const float qs[] = { 0.1f, 0.7f, 10 };
    const float gains[] = { -20, 0, 12, 20 };
    std::vector<float> out (2 * kEqGridPoints);
    int checked = 0, deep = 0;
    for (int kind : kinds)
        for (float f0 : frequencies)
            for (float q : qs)
                for (float gain : gains)
                {
                    ZREQCoordinatesView::computeBandResponse ((EqBandKind) kind, gain, f0, q, out.data());
                    // Shelves, and cuts placed at 19 or 20001 Hz, must give exactly 0 dB at every
                    // point, so these cases never consult the reference.
                    const bool flat = kind == LowShelf || kind == HighShelf || f0 == 19 || f0 == 20001;
                    for (int k = 0; k < kEqGridPoints; ++k)
                    {
                        const float level = out[(size_t) (2 * k + 1)];
                        const auto where = "kind " + std::to_string (kind) + " f0 " + std::to_string (f0) + " q "
                                         + std::to_string (q) + " gain " + std::to_string (gain) + " at "
                                         + std::to_string (ZREQCoordinatesView::gridFrequency (k));
                        if (flat)
                        {
                            ASSERT_EQ (level, 0.0f) << where;
                            continue;
                        }
                        const double expected = referenceLevel (kind, gain, f0, q, ZREQCoordinatesView::gridFrequency (k));
                        // Below −60 dB the 0.05 dB tolerance is dropped, and the output only has
                        // to be below −60 too. This covers the deep stopbands of the cuts.
                        if (expected > -60.0)
                        {
                            ASSERT_NEAR (level, expected, 0.05) << where;
                            ++checked;
                        }
                        else
                        {
                            ASSERT_LT (level, -60.0f) << where << " expected " << expected;
                            ++deep;
                        }
                    }
                }
    // These minimum counts show that both the close-match branch and the deep branch really ran.
    EXPECT_GT (checked, 100000);
    EXPECT_GT (deep, 1000);
}

TEST_F (EqCurveTest, PeaksDipsAndSumsMapOntoTheViewAtBothScales)
{
    for (float s : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (s);
        const int k1000 = gridIndexOf (1000);
        // The x axis maps three decades across 436·s pixels after a 12·s margin. At s = 1 that
        // gives log10(50)/3 ≈ 0.5663, times 436 ≈ 246.9, plus 12 ≈ 258.9.
        const float x1000 = std::log10 (1000.0f / 20.0f) / 3.0f * (436.0f * s) + 12.0f * s;

        auto bands = quietBands();
        bands[Band3].gain = 20;
        bands[Band3].frequency = 1000;
        auto view = makeView (bands, s);
        view->computeCurve();
        int top = 0;
        for (int k = 0; k < kEqGridPoints; ++k)
            if (view->getCurvePoint (k).y < view->getCurvePoint (top).y)
                top = k;
        EXPECT_EQ (top, k1000);
        // The y axis puts 0 dB at 100·s and uses 4·s pixels per dB, so +20 dB lands at 20·s and
        // −20 dB at 180·s.
        EXPECT_NEAR (view->getCurvePoint (top).y, 20.0f * s, 0.01f);
        EXPECT_NEAR (view->getCurvePoint (top).x, x1000, 0.01f);
        EXPECT_NEAR (view->getCurvePoint (0).y, 100.0f * s, 1.0f);   // far from the peak: near 0 dB

        // The handle's centre sits on the peak (bounds are whole pixels).
        auto& handle = view->getHandle (Band3);
        // The handle's centre is converted into view coordinates. The 1.5 pixel tolerance allows
        // for its whole-pixel bounds.
        const auto centre = view->getLocalPoint (&handle, handle.getLocalBounds().getCentre()).toFloat();
        EXPECT_NEAR (centre.x, x1000, 1.5f);
        EXPECT_NEAR (centre.y, 20.0f * s, 1.5f);

        // Painted where computed (at 300 Hz, clear of the handles).
        const auto image = view->createComponentSnapshot (view->getLocalBounds());
        const auto at300 = view->getCurvePoint (gridIndexOf (300)).roundToInt();
        bool gold = false;
        for (int dy = -1; dy <= 1; ++dy)
        {
            const auto pixel = image.getPixelAt (at300.x, at300.y + dy);
            // Any of the three pixels around the computed 300 Hz point passes if it is mostly
            // opaque, strongly red and low in blue. This checks that the curve is drawn where
            // getCurvePoint says.
            gold = gold || (pixel.getAlpha() > 0x40 && pixel.getRed() > 0xc0 && pixel.getBlue() < 0x40);
        }
        EXPECT_TRUE (gold);

        view->getBands()[Band3].gain = -20;
        view->computeCurve();
        EXPECT_NEAR (view->getCurvePoint (k1000).y, 180.0f * s, 0.01f);

        // Two bands: +40 dB, above the view's top and not limited.
        view->getBands()[Band3].gain = 20;
        view->getBands()[Band1].gain = 20;
        view->getBands()[Band1].frequency = 1000;
        view->computeCurve();
        // Two +20 dB peaks at 1000 Hz sum to +40 dB, so the point is at 100·s − 160·s = −60·s. It
        // lies above the view's top and is not clamped.
        EXPECT_NEAR (view->getCurvePoint (k1000).y, -60.0f * s, 0.02f);
    }
}

TEST_F (EqCurveTest, OffBandsAndShelvesAddNothingWhileHandlesStay)
{
    auto bands = quietBands();
    // Band2 is switched off but keeps +20 dB at 1000 Hz. Both shelves get +20 dB with Q 2, yet
    // every curve point must stay at the 0 dB line, y = 100.
    bands[Band2] = { Band2, 20, 1000, 0.7f, false };
    for (int shelf : { LowShelf, HighShelf })
        bands[(size_t) shelf] = { (uint8_t) shelf, 20, 1000, 2.0f, true };
    bands[LowCut].frequency = 19;
    bands[HighCut].frequency = 20001;
    auto view = makeView (bands, 1.0f);
    view->computeCurve();
    for (int k = 0; k < kEqGridPoints; ++k)
        ASSERT_FLOAT_EQ (view->getCurvePoint (k).y, 100.0f) << k;

    auto& off = view->getHandle (Band2);
    EXPECT_TRUE (off.isVisible());
    EXPECT_EQ (off.getParentComponent(), &view->getPeakLayer());
    // The off handle is still placed by its gain, so +20 dB puts it at the top of the peak layer.
    EXPECT_EQ (off.getY(), 0);   // +20 dB: the top of the peak layer
    // Shelf handles are not added to any parent.
    EXPECT_EQ (view->getHandle (LowShelf).getParentComponent(), nullptr);
    EXPECT_EQ (view->getHandle (HighShelf).getParentComponent(), nullptr);
    // The off cuts sit at the axis' ends.
    EXPECT_EQ (view->getHandle (LowCut).getX(), 0);
    // A cut at 20001 Hz puts its handle at 436, the axis width at scale 1, and a cut at 19 Hz puts
    // it at 0.
    EXPECT_EQ (view->getHandle (HighCut).getX(), 436);
    EXPECT_EQ (view->getHandle (LowCut).getParentComponent(), &view->getCutLayer());
}

TEST_F (EqCurveTest, ValuesFarOutOrNoNumberKeepHandlesAndCurveInsideTheLimits)
{
    auto bands = quietBands();
    // Huge, infinite, NaN and negative values must still leave every handle inside its parent's
    // bounds and every curve y finite.
    bands[Band1].gain = 1e10f;
    bands[Band2].gain = -1e10f;
    bands[Band3].frequency = std::numeric_limits<float>::quiet_NaN();
    bands[Band3].gain = std::numeric_limits<float>::infinity();
    bands[Band4].frequency = 1e30f;
    bands[Band4].gain = 300;   // finite but far beyond the view: the sum overflows
    bands[HighCut].frequency = -5;
    auto view = makeView (bands, 1.0f);
    for (int b : { Band1, Band2, Band3, Band4, HighCut })
    {
        auto& handle = view->getHandle (b);
        EXPECT_TRUE (handle.getParentComponent()->getLocalBounds().contains (handle.getBounds())) << b;
    }
    view->computeCurve();
    for (int k = 0; k < kEqGridPoints; ++k)
        ASSERT_TRUE (std::isfinite (view->getCurvePoint (k).y)) << k;
    EXPECT_TRUE (view->createComponentSnapshot (view->getLocalBounds()).isValid());
}

TEST_F (EqCurveTest, HandlesReportMovesWheelStepsAndTheFlags)
{
    auto view = makeView (quietBands(), 1.0f);
    HandleLog log;
    view->addBallListener (&log);
    // The listener is added twice, yet each event appears once in the log, as the later
    // expectations show.
    view->addBallListener (&log);   // once only

    auto& cut = view->getHandle (HighCut);
    cut.setTopLeftPosition (200, 0);
    // A press and release without a drag sets busy during the press, clears it on release and sets
    // changed to 1, while reporting nothing.
    const auto down = mouseAt (cut, 12, 12);
    cut.mouseDown (down);
    EXPECT_EQ (manager->busy, 1);
    cut.mouseUp (mouseAt (cut, 12, 12, false));
    EXPECT_EQ (log.lines, std::vector<std::string>());   // no move, no report
    EXPECT_EQ (manager->busy, 0);
    EXPECT_EQ (manager->changed, 1);

    // Dragged up and to the left: a cut handle stays on its line.
    cut.mouseDown (mouseAt (cut, 12, 12));
    // The drag moves by (−50, −42) from the press point, so x goes from 200 to 150 while a cut
    // handle's y stays 0. The next drag is relative to the new position: 150 + 1000 is clamped to
    // 436, which reads back as 20000 Hz. Band 7 is HighCut's index.
    cut.mouseDrag (mouseAt (cut, -38, -30));
    EXPECT_EQ (cut.getPosition(), juce::Point<int> (150, 0));
    cut.mouseDrag (mouseAt (cut, 12 + 1000, 60));   // relative to the handle where it is now
    EXPECT_EQ (cut.getPosition(), juce::Point<int> (436, 0));
    cut.mouseUp (mouseAt (cut, 12, 12, false));
    EXPECT_EQ (log.lines, (std::vector<std::string> { "moved 150 0 7", "moved 436 0 7" }));
    EXPECT_NEAR (view->getBands()[HighCut].frequency, 20000.0f, 0.01f);
    log.lines.clear();

    // A disabled view moves nothing.
    auto& peak = view->getHandle (Band1);
    const auto before = peak.getPosition();
    view->setEnabled (false);
    peak.mouseDown (mouseAt (peak, 12, 12));
    peak.mouseDrag (mouseAt (peak, 40, 40));
    peak.mouseUp (mouseAt (peak, 40, 40, false));
    view->setEnabled (true);
    EXPECT_EQ (peak.getPosition(), before);
    EXPECT_TRUE (log.lines.empty());

    // Wheel: up, down, purely sideways; Q stays within 0.1 to 10.
    struct Case { float q, deltaX, deltaY; const char* line; float after; };
    // A deltaY of +0.2 raises Q by 0.1 (0.7 → 0.8) and stops at 10, and a negative deltaY at 0.1
    // stays there. Both still report a wheel line for band 2, which is Band1's index. A purely
    // sideways delta reports nothing and leaves Q as it was.
    for (auto c : { Case { 0.7f, 0, 0.2f, "wheel 1 2", 0.8f }, { 10, 0, 0.2f, "wheel 1 2", 10 },
                    { 0.1f, 0, -0.2f, "wheel -1 2", 0.1f }, { 0.7f, 0.3f, 0, nullptr, 0.7f } })
    {
        view->getBands()[Band1].q = c.q;
        auto details = control_tests::wheel (c.deltaY);
        details.deltaX = c.deltaX;
        peak.mouseWheelMove (control_tests::wheelEventAt (peak, 12, 12), details);
        EXPECT_EQ (log.lines, c.line ? std::vector<std::string> { c.line } : std::vector<std::string>()) << c.q;
        EXPECT_NEAR (view->getBands()[Band1].q, c.after, 1e-5f) << c.q;
        log.lines.clear();
    }

    peak.mouseEnter (mouseAt (peak, 1, 1, false));
    peak.mouseExit (mouseAt (peak, 1, 1, false));
    EXPECT_EQ (log.lines, (std::vector<std::string> { "entered 2", "exited 2" }));
    // Each handle sets a cursor of its own, and the peak and cut handles share the same one.
    EXPECT_NE (peak.getMouseCursor(), juce::MouseCursor());   // a hand of its own, not the parent's arrow
    EXPECT_EQ (peak.getMouseCursor(), view->getHandle (HighCut).getMouseCursor());
}
