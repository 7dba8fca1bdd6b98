#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

/** The eight bands of the global EQ, numbered by kind. */
enum EqBandKind : uint8_t
{
    LowCut = 0,      // high-pass
    LowShelf = 1,
    Band1 = 2,       // Band1 to Band4: peaking
    Band2 = 3,
    Band3 = 4,
    Band4 = 5,
    HighShelf = 6,
    HighCut = 7      // low-pass
};

/** One band of the curve. A low-cut frequency of 19 and a high-cut frequency of 20001 mean
    the band is off. */
struct EqBand
{
    uint8_t kind = 0;
    float gain = 0.0f;        // dB
    float frequency = 0.0f;   // Hz
    float q = 0.0f;
    bool on = false;
};

constexpr int kEqBands = 8;
constexpr int kEqGridPoints = 678;

/** What a band handle tells its listeners. */
class ZRBallGeneratorImageListener
{
public:
    virtual ~ZRBallGeneratorImageListener() = default;
    /** The handle moved to (x, y) inside its layer. */
    virtual void ballMoved (float x, float y, int band) = 0;
    /** A wheel step over the handle: 1 up, -1 down. */
    virtual void ballWheel (float direction, int band) = 0;
    virtual void ballEntered (int band) = 0;
    virtual void ballExited (int band) = 0;
};

/** A draggable band handle, kept wholly inside its layer. */
class ZRBallGeneratorImage : public juce::ImageComponent
{
public:
    explicit ZRBallGeneratorImage (int band);
    ~ZRBallGeneratorImage() override;

    /** Adds a listener unless it is listed already. */
    void addListener (ZRBallGeneratorImageListener* listener);
    void removeListener (ZRBallGeneratorImageListener* listener);
    int getBand() const { return band; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

private:
    /** Calls the listeners from the last added to the first; stops when the handle goes. */
    template <typename Fn> void callListeners (Fn&& fn);

    juce::Array<ZRBallGeneratorImageListener*> listeners;
    int band = 0;
    juce::ComponentBoundsConstrainer constrainer;
    // The drag follows the events' own screen positions, so that it needs no live pointer.
    juce::Point<int> dragStartScreen, dragStartPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRBallGeneratorImage)
};

/** The summed response curve of the global EQ over 20 Hz to 20 kHz, with the handles of the
    low cut, the four peaking bands and the high cut. */
class ZREQCoordinatesView : public juce::ImageComponent,
                            public ZRBallGeneratorImageListener
{
public:
    explicit ZREQCoordinatesView (const EqBand bands[kEqBands]);
    ~ZREQCoordinatesView() override;

    /** The view's own bands; whoever writes them calls repaint and resized afterwards. */
    EqBand* getBands() { return bands; }
    /** Adds the listener to every handle, unless it is there already. */
    void addBallListener (ZRBallGeneratorImageListener* listener);
    ZRBallGeneratorImage& getHandle (int band) { return *handles.getUnchecked (band); }
    juce::Component& getPeakLayer() { return peakLayer; }
    juce::Component& getCutLayer() { return cutLayer; }

    /** Grid frequency k (0 to 677): 20..99 by 1, 100..1396 by 4, 1400..9950 by 50,
        10000..20000 by 100. */
    static float gridFrequency (int k);
    /** Fills out with 678 (x, level in dB) pairs of one band's biquad at 44100 Hz, in single
        precision; x runs from 0 at 20 Hz to 3 at 20 kHz. Shelves, and a frequency of exactly
        19 or 20001, give 0 dB. */
    static void computeBandResponse (EqBandKind kind, float gain, float frequency, float q, float* out);

    /** Recomputes the buffers and the curve's 678 screen points (done by every paint). */
    void computeCurve();
    /** Curve point k in the view's pixels, as of the last computeCurve. */
    juce::Point<float> getCurvePoint (int k) const { return curve[(size_t) k]; }

    void paint (juce::Graphics&) override;
    void resized() override;

    void ballMoved (float x, float y, int band) override;
    void ballWheel (float direction, int band) override;
    void ballEntered (int) override {}
    void ballExited (int) override {}

private:
    /** The interface scale the view was last laid out with. */
    float scale = 1.0f;
    std::vector<float> responses;                 // 8 buffers of 678 (x, level) pairs
    std::vector<juce::Point<float>> curve;        // 678 screen points
    juce::Path path;                              // kept, so that a paint reuses its storage
    juce::Component peakLayer, cutLayer;
    EqBand bands[kEqBands];
    juce::OwnedArray<ZRBallGeneratorImage> handles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZREQCoordinatesView)
};
