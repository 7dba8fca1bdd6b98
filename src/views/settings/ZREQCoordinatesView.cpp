/*
 * Draws the global EQ's summed magnitude curve and places drag handles for the low cut, the four
 * peaking bands and the high cut. Each paint recomputes every band's biquad response on a fixed
 * 678-point frequency grid, then sums the levels of the enabled non-shelf bands and strokes the
 * result. resized places the handles from each band's frequency and gain. A drag reports the
 * handle's position to ballMoved, which turns it back into frequency and gain, and the wheel steps
 * q; both of these repaint. While a handle is held, the preset manager is marked busy, and it is
 * flagged changed on release.
 */
#include "views/settings/ZREQCoordinatesView.h"

#include "controls/ControlPictures.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"

#include <cmath>

namespace
{
// The array is indexed by band kind, so its order must follow EqBandKind.
const char* const handlePictures[kEqBands] = {
    "settings_eq_btn_lowcut_nor.png", "settings_eq_btn_lowshelf_nor.png", "settings_eq_btn_band1_nor.png",
    "settings_eq_btn_band2_nor.png", "settings_eq_btn_band3_nor.png", "settings_eq_btn_band4_nor.png",
    "settings_eq_btn_highshelf_nor.png", "settings_eq_btn_highcut_nor.png"
};

bool isCutBand (int band) { return band == LowCut || band == HighCut; }
bool isShelfBand (int band) { return band == LowShelf || band == HighShelf; }

/** The dragging-hand cursor, drawn here: the framework's own one is decoded from a GIF by a
    decoder that reads outside its table for that picture. */
juce::MouseCursor makeDraggingHandCursor()
{
    // The image is a 16x16 ARGB picture cleared to transparent, and the hot spot at (8, 8) is its
    // centre.
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    {
        juce::Graphics g (image);
        juce::Path hand;
        hand.addRoundedRectangle (3.5f, 6.5f, 10.0f, 8.0f, 3.0f);          // palm
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRectangle (3.5f + 2.5f * (float) i, 3.5f, 2.5f, 6.0f, 1.2f);   // bent fingers
        hand.addRoundedRectangle (1.5f, 7.5f, 3.0f, 4.5f, 1.4f);           // thumb
        g.setColour (juce::Colours::white);
        g.fillPath (hand);
        g.setColour (juce::Colours::black);
        g.strokePath (hand, juce::PathStrokeType (1.0f));
    }
    return juce::MouseCursor (image, 8, 8);
}

/** A position for the pixel grid: limited to lo..hi, and lo for a value that is not a number. */
float limitPosition (float v, float lo, float hi)
{
    // A NaN would pass through jlimit unchanged, because both of its comparisons are false.
    if (std::isnan (v))
        return lo;
    return juce::jlimit (lo, hi, v);
}
} // namespace

// ZRBallGeneratorImage ---------------------------------------------------------------------

ZRBallGeneratorImage::ZRBallGeneratorImage (int b) : band (b)
{
    setImagePlacement (juce::RectanglePlacement::centred);
}

ZRBallGeneratorImage::~ZRBallGeneratorImage() = default;

void ZRBallGeneratorImage::addListener (ZRBallGeneratorImageListener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void ZRBallGeneratorImage::removeListener (ZRBallGeneratorImageListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

template <typename Fn>
void ZRBallGeneratorImage::callListeners (Fn&& fn)
{
    // A listener may delete the handle or remove listeners while it is being called. The
    // SafePointer ends the loop once the handle is gone, and the index is pulled back into range
    // when the list shrinks.
    juce::Component::SafePointer<ZRBallGeneratorImage> self (this);
    for (int i = listeners.size(); --i >= 0;)
    {
        if (self == nullptr)
            return;
        if (i >= listeners.size())
            i = listeners.size() - 1;
        if (i < 0)
            return;
        fn (*listeners.getUnchecked (i));
    }
}

void ZRBallGeneratorImage::mouseDown (const juce::MouseEvent& e)
{
    // This stays set from the press to the release; mouseUp clears it and sets changed.
    PresetManager::getInstance()->busy = 1;
    dragStartScreen = e.getScreenPosition();
    dragStartPosition = getPosition();
}

void ZRBallGeneratorImage::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())   // false as well while any parent is disabled
        return;
    // The new place is the start position plus the mouse's screen offset since the press. For
    // example, a start of (100, 40) with the mouse moved 15 right and 5 up gives (115, 35).
    const auto target = dragStartPosition + (e.getScreenPosition() - dragStartScreen);
    constrainer.setBoundsForComponent (this, getBounds().withPosition (target), false, false, false, false);
    // Listeners receive the constrained position, not the raw target.
    const float x = (float) getX(), y = (float) getY();
    callListeners ([&] (ZRBallGeneratorImageListener& l) { l.ballMoved (x, y, band); });
}

void ZRBallGeneratorImage::mouseUp (const juce::MouseEvent&)
{
    auto* manager = PresetManager::getInstance();
    manager->busy = 0;
    manager->changed = 1;
}

void ZRBallGeneratorImage::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Only the sign matters: any upward delta is a +1 step, any downward delta is a -1 step, and a
    // delta of zero sends nothing.
    if (wheel.deltaY > 0.0f)
        callListeners ([&] (ZRBallGeneratorImageListener& l) { l.ballWheel (1.0f, band); });
    else if (wheel.deltaY < 0.0f)
        callListeners ([&] (ZRBallGeneratorImageListener& l) { l.ballWheel (-1.0f, band); });
}

void ZRBallGeneratorImage::mouseEnter (const juce::MouseEvent&)
{
    callListeners ([&] (ZRBallGeneratorImageListener& l) { l.ballEntered (band); });
}

void ZRBallGeneratorImage::mouseExit (const juce::MouseEvent&)
{
    callListeners ([&] (ZRBallGeneratorImageListener& l) { l.ballExited (band); });
}

void ZRBallGeneratorImage::resized()
{
    // Requiring the handle's full height and width to stay visible on every side keeps it wholly
    // inside its parent layer while it is dragged.
    constrainer.setMinimumOnscreenAmounts (getHeight(), getWidth(), getHeight(), getWidth());
}

// ZREQCoordinatesView ----------------------------------------------------------------------

ZREQCoordinatesView::ZREQCoordinatesView (const EqBand source[kEqBands])
    : scale (ConstVar::getInstance()->getUiScale()),
      responses ((size_t) (kEqBands * kEqGridPoints * 2), 0.0f),
      curve ((size_t) kEqGridPoints)
{
    setImagePlacement (juce::RectanglePlacement::centred);
    path.preallocateSpace (3 * kEqGridPoints + 8);

    for (int b = 0; b < kEqBands; ++b)
        bands[b] = source[b];

    // The layers take no clicks themselves but pass them on to their child handles.
    for (auto* layer : { &peakLayer, &cutLayer })
    {
        layer->setInterceptsMouseClicks (false, true);
        addAndMakeVisible (*layer);
    }

    const auto dragCursor = makeDraggingHandCursor();
    for (int b = 0; b < kEqBands; ++b)
    {
        auto* handle = new ZRBallGeneratorImage (b);
        handle->addListener (this);
        handle->setMouseCursor (dragCursor);
        handle->setImage (loadFolderPicture ("settings-eq/", handlePictures[b]));
        handles.add (handle);
        // Cut handles go on the thin cut layer and peaking handles on the tall peak layer. The two
        // shelf handles are created and listened to but are given no parent, so they never appear.
        if (isCutBand (b))
            cutLayer.addAndMakeVisible (handle);
        else if (! isShelfBand (b))
            peakLayer.addAndMakeVisible (handle);
    }
}

ZREQCoordinatesView::~ZREQCoordinatesView()
{
    // Deleting the handles here takes them out of their layers before the layers are destroyed.
    handles.clear();
}

void ZREQCoordinatesView::addBallListener (ZRBallGeneratorImageListener* listener)
{
    for (auto* handle : handles)
        handle->addListener (listener);
}

float ZREQCoordinatesView::gridFrequency (int k)
{
    // There are four linear segments: k = 80 gives 100, k = 405 gives 1400, k = 577 gives 10000
    // and k = 677 gives 20000.
    if (k < 80)
        return (float) (20 + k);
    if (k < 405)
        return (float) (100 + 4 * (k - 80));
    if (k < 577)
        return (float) (1400 + 50 * (k - 405));
    return (float) (10000 + 100 * (k - 577));
}

void ZREQCoordinatesView::computeBandResponse (EqBandKind kind, float gain, float frequency, float q, float* out)
{
    constexpr float fs = 44100.0f;
    // A is the amplitude factor of the gain; for example, +6 dB gives 10^0.15, which is about
    // 1.41. w0 is the band frequency as an angle at 44.1 kHz.
    const float A = std::pow (10.0f, gain / 40.0f);
    const float w0 = frequency * 6.283185f / fs;
    const float alpha = std::sin (w0) / (2.0f * q);
    // 1 - cos(w0) from the half-angle sine: taken from a float cosine it would lose most of
    // its digits for low frequencies, where the sums below depend on it alone.
    const float half = std::sin (w0 * 0.5f);
    const float oneMinusC = 2.0f * half * half, onePlusC = 2.0f - oneMinusC;

    // The cookbook high-pass, peaking and low-pass biquads enter the evaluation only through
    // these sums of their coefficients: b0 + b1 + b2, b0 - b1 + b2 and b0 - b2 (the same for a).
    // High-pass: b = (1 + c) / 2, -(1 + c), (1 + c) / 2; a = 1 + alpha, -2c, 1 - alpha.
    // Peaking:   b = 1 + alpha A, -2c, 1 - alpha A;      a = 1 + alpha / A, -2c, 1 - alpha / A.
    // Low-pass:  b = (1 - c) / 2, 1 - c, (1 - c) / 2;   a as the high-pass.
    float bSum = 0, bAlt = 0, bOdd = 0;
    // The a sums are the same for every kind: 2(1 - c), 2(1 + c) and 2 alpha. Only the peaking
    // band replaces the odd sum, with 2 alpha / A.
    const float aSum = 2.0f * oneMinusC, aAlt = 2.0f * onePlusC;
    float aOdd = 2.0f * alpha;
    // Either marker frequency gives a flat response for any kind, not only for the cut that uses
    // it to mean off.
    bool flat = frequency == 19.0f || frequency == 20001.0f;
    switch (kind)
    {
        // For the high-pass, b0 + b1 + b2 and b0 - b2 are both 0, which leaves only the
        // alternating sum.
        case LowCut:
            bAlt = 2.0f * onePlusC;
            break;
        case Band1: case Band2: case Band3: case Band4:
            bSum = 2.0f * oneMinusC;
            bAlt = 2.0f * onePlusC;
            bOdd = 2.0f * alpha * A;
            aOdd = 2.0f * alpha / A;
            break;
        // For the low-pass, only the plain sum is nonzero.
        case HighCut:
            bSum = 2.0f * oneMinusC;
            break;
        case LowShelf:
        case HighShelf:
        // Shelves, and any unknown kind, are not modelled and give 0 dB.
        default:
            flat = true;
            break;
    }

    // x = log10(f / 10) - log10(2) = log10(f / 20), which gives 0 at 20 Hz, 1 at 200 Hz and 3 at
    // 20 kHz.
    const float log2 = std::log10 (2.0f);
    for (int k = 0; k < kEqGridPoints; ++k)
    {
        const float f = gridFrequency (k);
        out[2 * k] = std::log10 (f / 10.0f) - log2;
        if (flat)
        {
            out[2 * k + 1] = 0.0f;
            continue;
        }
        // H at z = e^(j 2 pi f / fs), with z^-1 written through T = tan(pi f / fs).
        const float T = std::tan (f * 3.1415925f / fs);
        const float T2 = T * T;
        // With z^-1 = (1 - jT) / (1 + jT), both polynomials are multiplied by (1 + jT)^2. This
        // gives a real part of sum - T^2 alt and an imaginary part of 2T odd, and the common
        // factor cancels in the quotient.
        const float nr = bSum - T2 * bAlt, ni = 2.0f * T * bOdd;
        const float dr = aSum - T2 * aAlt, di = 2.0f * T * aOdd;
        const float d2 = dr * dr + di * di;
        // The division n / d is done by multiplying by the conjugate of d.
        const float hr = (nr * dr + ni * di) / d2, hi = (ni * dr - nr * di) / d2;
        // The level is |H| in dB; a peaking band evaluated at its own centre gives about its gain.
        out[2 * k + 1] = 20.0f * std::log10 (std::sqrt (hr * hr + hi * hi));
    }
}

void ZREQCoordinatesView::computeCurve()
{
    const float s = scale;
    // The plot area is 436 s wide with 12 s margins on each side. Its 160 s height maps +20 dB to
    // y = 20 s and -20 dB to y = 180 s.
    const float W = 460.0f * s - 24.0f * s, H = 200.0f * s - 40.0f * s;
    for (int b = 0; b < kEqBands; ++b)
    {
        const auto& band = bands[b];
        computeBandResponse ((EqBandKind) band.kind, band.gain, band.frequency, band.q,
                             responses.data() + (size_t) (2 * kEqGridPoints * b));
    }
    // A limit far outside the view keeps the points finite for the rasteriser; what lies
    // beyond the view is cut off by its bounds either way.
    const float far = 10000.0f * s;
    for (int k = 0; k < kEqGridPoints; ++k)
    {
        float sum = 0.0f;
        for (int b = 0; b < kEqBands; ++b)
        {
            // Only enabled non-shelf bands are summed, and a band whose level is NaN is skipped
            // rather than spoiling the sum.
            if (isShelfBand (b) || ! bands[b].on)
                continue;
            const float level = responses[(size_t) (2 * kEqGridPoints * b + 2 * k + 1)];
            if (! std::isnan (level))
                sum += level;
        }
        // For example, at s = 1 and 1 kHz: log10(50) is about 1.699, so x = 1.699 / 3 * 436 + 12,
        // which is about 259. A total of 0 dB gives y = 160 - (80 - 20) = 100, the middle of the
        // plot.
        const float x = responses[(size_t) (2 * k)] / 3.0f * W + 12.0f * s;
        const float y = H - ((sum + 20.0f) / 40.0f * H - 20.0f * s);
        curve[(size_t) k] = { x, limitPosition (y, -far, far) };
    }
}

void ZREQCoordinatesView::paint (juce::Graphics& g)
{
    // The curve is rebuilt from the bands on every paint, so a band change only needs a repaint.
    computeCurve();
    path.clear();
    path.startNewSubPath (curve[0]);
    for (int k = 1; k < kEqGridPoints; ++k)
        path.lineTo (curve[(size_t) k]);
    g.setColour (juce::Colour (0xffebbc19).withAlpha (1.0f));
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ZREQCoordinatesView::resized()
{
    // The scale is read again here, and both the handles and later paints use it.
    scale = ConstVar::getInstance()->getUiScale();
    const float s = scale;
    const float W = 460.0f * s - 24.0f * s, H = 200.0f * s - 40.0f * s;
    // The peak layer starts at 8 s and is H + 24 s tall, so a handle at y = 0..H has its centre at
    // 20 s + y, on the curve's scale. The cut layer is one handle tall and centred on the 0 dB
    // line.
    peakLayer.setBounds (0, (int) (20.0f * s - 12.0f * s), (int) (460.0f * s), (int) (H + 24.0f * s));
    cutLayer.setBounds (0, (int) (20.0f * s + H * 0.5f - 12.0f * s), (int) (460.0f * s), (int) (24.0f * s));

    const int side = (int) (24.0f * s);
    for (int b = 0; b < kEqBands; ++b)
    {
        if (isShelfBand (b))
            continue;
        // The off markers are pinned to 20 Hz and 20 kHz, the edges of the plot.
        float f = bands[b].frequency;
        if (f == 19.0f)
            f = 20.0f;
        else if (f == 20001.0f)
            f = 20000.0f;
        // For example, at s = 1, a band at 2 kHz and +10 dB gives x = 2/3 * 436, about 290.7,
        // truncated to 290. It gives y = 160 - 160 * 30/40 = 40, so the handle's centre lands on
        // that curve point.
        const float x = limitPosition (std::log10 (f / 20.0f) / 3.0f * W, 0.0f, W);
        const float y = isCutBand (b) ? 0.0f
                                      : limitPosition (H - H * (bands[b].gain + 20.0f) / 40.0f, 0.0f, H);
        handles.getUnchecked (b)->setBounds ((int) x, (int) y, side, side);
    }
}

void ZREQCoordinatesView::ballMoved (float x, float y, int b)
{
    if (b < 0 || b >= kEqBands)
        return;
    const float s = scale;
    // This is the inverse of resized: gain = 20 - 40 y / H and frequency = 20 * 10^(3x / W). For
    // example, y = 40 gives +10 dB. A cut handle always reports y = 0, so its gain becomes +20,
    // which the cut response does not use.
    bands[b].gain = 40.0f - 40.0f * y / (200.0f * s - 40.0f * s) - 20.0f;
    bands[b].frequency = std::pow (10.0f, 3.0f * x / (460.0f * s - 24.0f * s) + std::log10 (2.0f) + 1.0f);
    repaint();
}

void ZREQCoordinatesView::ballWheel (float direction, int b)
{
    if (b < 0 || b >= kEqBands)
        return;
    auto& q = bands[b].q;
    // q moves in steps of 0.1 and is then clamped to 0.1..10; for example, 9.95 stepped up gives
    // 10.05, which is clamped to 10.
    if (direction == 1.0f && q < 10.0f)
        q += 0.1f;
    else if (direction == -1.0f && q > 0.1f)
        q -= 0.1f;
    q = juce::jlimit (0.1f, 10.0f, q);
    repaint();
}
