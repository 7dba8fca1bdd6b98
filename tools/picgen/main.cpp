// picgen: draws the editor's pictures from code.
// Usage: picgen <pictures.txt> <embedded-dir> <resource-dir> <font-dir> <captions.txt>
//
// Each picture is drawn by the first painter of the table at the end of this file whose
// name pattern matches the picture's base name (the file name without its language prefix
// "cn_", "en_" or "jp_" and without ".png"). A picture that no painter claims fails the run.
#include "PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <functional>
#include <map>

namespace
{
using Rect = juce::Rectangle<float>;

// House colours.
const juce::Colour kFace { 0xff444547 };
const juce::Colour kText { 0xfff2f2f2 };
const juce::Colour kGold { 0xffeabb1a };
const juce::Colour kBlue { 0xff4b66ed };
const juce::Colour kBack { 0xff202123 };
const juce::Colour kPanel { 0xff27282b };
const juce::Colour kEdge { 0xff35363a };
const juce::Colour kMuted { 0xff7a7b80 };
const juce::Colour kOffFace { 0xff36373a };

// Module keys and colours in module order (the editor's own table, mirrored here because
// picgen runs before the editor's library exists; a test compares the two).
const char* const kModuleKeys[] = { "fx1", "fx2", "amp", "snd", "rtn", "nr",
                                    "cab", "eq", "mod", "dly", "rvb", "vol" };
const juce::uint32 kModuleColours[] = { 0xff2597d6, 0xffe62d29, 0xfff26f16, 0xffffffff,
                                        0xffffffff, 0xff6e868c, 0xffd9c61b, 0xff13ce3a,
                                        0xff5454ef, 0xff8d21f6, 0xff16d8c0, 0xffb32cb7 };

juce::Colour moduleColour (const juce::String& key)
{
    for (int i = 0; i < 12; ++i)
        if (key == kModuleKeys[i])
            return juce::Colour (kModuleColours[i]);
    if (key == "sndrtn")
        return juce::Colour (kModuleColours[3]);
    return kFace;
}

struct Fonts
{
    juce::Typeface::Ptr regular, bold;
};

/** One picture to draw. */
struct Picture
{
    juce::String fileName;  // as listed
    juce::String base;      // without language prefix and ".png"
    int language = -1;      // 0 Chinese, 1 English, 2 Japanese, -1 none
    int width = 0, height = 0;
    juce::String caption;   // from captions.txt, may be empty
    const Fonts* fonts = nullptr;

    Rect area() const { return { 0.0f, 0.0f, (float) width, (float) height }; }
    float w() const { return (float) width; }
    float h() const { return (float) height; }
    bool endsWith (const char* suffix) const { return base.endsWith (suffix); }
};

// Text ------------------------------------------------------------------------------------

juce::Font makeFont (const Picture& p, float height, bool bold)
{
    return juce::Font (bold ? p.fonts->bold : p.fonts->regular).withHeight (height);
}

void drawText (juce::Graphics& g, const Picture& p, const juce::String& text, Rect box, float height,
               juce::Colour colour, bool bold = false,
               juce::Justification just = juce::Justification::centred)
{
    if (text.isEmpty())
        return;
    auto font = makeFont (p, height, bold);
    // Shrink long captions (Japanese ones mostly) to the box instead of squashing them.
    const auto width = font.getStringWidthFloat (text);
    if (width > box.getWidth())
        font = font.withHeight (height * box.getWidth() / width);
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, box, just, false);
}

// Glyphs: simple vector symbols on a 24 x 24 grid -------------------------------------------

struct Glyph
{
    juce::Path stroke, fill;
    float thickness = 2.0f; // on the 24 grid
};

juce::Path polyline (std::initializer_list<juce::Point<float>> points, bool closed = false)
{
    juce::Path path;
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            path.startNewSubPath (pt);
        else
            path.lineTo (pt);
        first = false;
    }
    if (closed)
        path.closeSubPath();
    return path;
}

/** Two strokes from the tip, opening back against the direction of travel (dx, dy). */
void arrowHead (juce::Path& path, juce::Point<float> tip, float dx, float dy, float size)
{
    const float length = std::hypot (dx, dy);
    if (length <= 0.0f)
        return;
    const float ux = dx / length, uy = dy / length;
    const float c = std::cos (0.55f), sn = std::sin (0.55f);
    for (float side : { -1.0f, 1.0f })
    {
        const float rx = ux * c - uy * sn * side, ry = uy * c + ux * sn * side;
        path.startNewSubPath (tip);
        path.lineTo (tip.x - rx * size, tip.y - ry * size);
    }
}

/** An arc of the framework's convention (angles clockwise from twelve o'clock) ending in an arrow. */
void arcArrow (juce::Path& path, float cx, float cy, float r, float from, float to, float size)
{
    path.addCentredArc (cx, cy, r, r, 0, from, to, true);
    const juce::Point<float> end (cx + r * std::sin (to), cy - r * std::cos (to));
    const float direction = to > from ? 1.0f : -1.0f;
    arrowHead (path, end, std::cos (to) * direction, std::sin (to) * direction, size);
}

Glyph makeGlyph (const juce::String& name)
{
    using P = juce::Point<float>;
    const auto pi = juce::MathConstants<float>::pi;
    Glyph gl;
    auto& s = gl.stroke;
    auto& f = gl.fill;

    if (name == "power")
    {
        s.addCentredArc (12, 13, 8, 8, 0, pi * 0.22f, pi * 1.78f, true);
        s.startNewSubPath (12, 3); s.lineTo (12, 12);
    }
    else if (name == "down")   s = polyline ({ P (5, 9), P (12, 16), P (19, 9) });
    else if (name == "left")   s = polyline ({ P (15, 4), P (7, 12), P (15, 20) });
    else if (name == "right")  s = polyline ({ P (9, 4), P (17, 12), P (9, 20) });
    else if (name == "play")   f = polyline ({ P (8, 5), P (19, 12), P (8, 19) }, true);
    else if (name == "stop")   f.addRoundedRectangle (6.5f, 6.5f, 11, 11, 1.5f);
    else if (name == "sync")
    {
        arcArrow (s, 12, 12, 7.5f, pi * 0.1f, pi * 0.9f, 3.5f);
        arcArrow (s, 12, 12, 7.5f, pi * 1.1f, pi * 1.9f, 3.5f);
    }
    else if (name == "menu")
    {
        for (float y : { 6.0f, 12.0f, 18.0f })
        {
            s.startNewSubPath (4, y); s.lineTo (20, y);
        }
    }
    else if (name == "save")
    {
        s = polyline ({ P (4, 4), P (17, 4), P (20, 7), P (20, 20), P (4, 20) }, true);
        s.addRectangle (8, 4, 8, 5);
        s.addRoundedRectangle (7, 13, 10, 7, 1);
    }
    else if (name == "rename")
    {
        s = polyline ({ P (5, 19), P (6, 15), P (16, 5), P (19, 8), P (9, 18) }, true);
        s.startNewSubPath (13, 8); s.lineTo (16, 11);
        s.startNewSubPath (12, 21); s.lineTo (21, 21);
    }
    else if (name == "copy")
    {
        s.addRoundedRectangle (8, 8, 12, 13, 2);
        s.addPath (polyline ({ P (16, 5), P (16, 3), P (4, 3), P (4, 16), P (6, 16) }));
    }
    else if (name == "paste")
    {
        s.addRoundedRectangle (5, 5, 14, 17, 2);
        s.addRoundedRectangle (9, 3, 6, 4, 1);
        for (float y : { 12.0f, 16.0f })
        {
            s.startNewSubPath (8.5f, y); s.lineTo (15.5f, y);
        }
    }
    else if (name == "export" || name == "import")
    {
        s = polyline ({ P (4, 14), P (4, 20), P (20, 20), P (20, 14) });
        s.startNewSubPath (12, 3); s.lineTo (12, 15);
        if (name == "export")
            arrowHead (s, P (12, 3), 0, -1, 5.5f);
        else
            arrowHead (s, P (12, 15), 0, 1, 5.5f);
    }
    else if (name == "download") // a computer receiving a file
    {
        s.addRoundedRectangle (3, 4, 18, 12, 1.5f);
        s.startNewSubPath (8, 20); s.lineTo (16, 20);
        s.startNewSubPath (12, 6.5f); s.lineTo (12, 13);
        arrowHead (s, P (12, 13), 0, 1, 3.5f);
    }
    else if (name == "folder")
    {
        s = polyline ({ P (3, 7), P (3, 19), P (21, 19), P (21, 8), P (11, 8), P (9, 5), P (3, 5) }, true);
        s.startNewSubPath (3, 10); s.lineTo (21, 10);
    }
    else if (name == "minus")
    {
        s.startNewSubPath (6, 12); s.lineTo (18, 12);
    }
    else if (name == "check")  s = polyline ({ P (5, 12.5f), P (10, 17.5f), P (19, 7) });
    else if (name == "cross")
    {
        s.startNewSubPath (6, 6); s.lineTo (18, 18);
        s.startNewSubPath (18, 6); s.lineTo (6, 18);
    }
    else if (name == "speaker")
    {
        f = polyline ({ P (3, 9), P (7, 9), P (12, 4.5f), P (12, 19.5f), P (7, 15), P (3, 15) }, true);
        s.addCentredArc (12, 12, 4.5f, 4.5f, 0, pi * 0.25f, pi * 0.75f, true);
        s.addCentredArc (12, 12, 8.5f, 8.5f, 0, pi * 0.22f, pi * 0.78f, true);
    }
    else if (name == "metronome")
    {
        s = polyline ({ P (8, 3), P (16, 3), P (20, 21), P (4, 21) }, true);
        s.startNewSubPath (6, 16); s.lineTo (18, 16);
        s.startNewSubPath (12, 16); s.lineTo (17, 6);
    }
    else if (name == "knob")
    {
        s.addCentredArc (12, 12, 10, 10, 0, -pi * 0.75f, pi * 0.75f, true);
        s.addEllipse (6, 6, 12, 12);
        s.startNewSubPath (12, 12); s.lineTo (P (12, 12).getPointOnCircumference (5, -pi * 0.3f));
    }
    else if (name == "pedal")
    {
        s = polyline ({ P (3, 20), P (21, 20), P (21, 16), P (3, 16) }, true);
        s.addPath (polyline ({ P (5, 15), P (19, 6), P (20.5f, 8.5f), P (7, 16) }));
        f.addEllipse (10, 16.8f, 2.5f, 2.5f);
    }
    else if (name == "footswitch")
    {
        s.addRoundedRectangle (3, 3, 18, 18, 3);
        s.addEllipse (7, 7, 10, 10);
        f.addEllipse (10, 10, 4, 4);
    }
    else if (name == "wave") // a decaying impulse response
    {
        s.startNewSubPath (2, 12);
        for (float x = 2.0f; x <= 22.0f; x += 0.25f)
        {
            const float t = (x - 4.0f) / 18.0f;
            const float y = x < 4.0f ? 12.0f
                                     : 12.0f - 9.0f * std::exp (-3.0f * t) * std::cos (t * pi * 9.0f);
            s.lineTo (x, y);
        }
    }
    else if (name == "nodes") // a small neural network
    {
        const P in[] = { P (4, 7), P (4, 17) }, hid[] = { P (12, 4), P (12, 12), P (12, 20) }, out (20, 12);
        for (auto a : in)
            for (auto b : hid)
            {
                s.startNewSubPath (a); s.lineTo (b);
            }
        for (auto b : hid)
        {
            s.startNewSubPath (b); s.lineTo (out);
        }
        for (auto pt : { in[0], in[1], hid[0], hid[1], hid[2], out })
            f.addEllipse (pt.x - 2.2f, pt.y - 2.2f, 4.4f, 4.4f);
        gl.thickness = 1.2f;
    }
    else if (name == "plug")
    {
        s.addRoundedRectangle (7, 9, 10, 8, 1.5f);
        s.startNewSubPath (10, 9); s.lineTo (10, 4);
        s.startNewSubPath (14, 9); s.lineTo (14, 4);
        s.startNewSubPath (12, 17); s.lineTo (12, 22);
    }
    else if (name == "up_tri")   f = polyline ({ P (3, 17), P (12, 7), P (21, 17) }, true);
    else if (name == "down_tri") f = polyline ({ P (3, 7), P (12, 17), P (21, 7) }, true);
    else if (name == "send")
    {
        s.startNewSubPath (4, 12); s.lineTo (19, 12);
        arrowHead (s, P (19, 12), 1, 0, 6);
        s.startNewSubPath (21, 4); s.lineTo (21, 20);
    }
    else if (name == "return")
    {
        s.startNewSubPath (20, 12); s.lineTo (5, 12);
        arrowHead (s, P (5, 12), -1, 0, 6);
        s.startNewSubPath (3, 4); s.lineTo (3, 20);
    }
    // Module symbols.
    else if (name == "fx1" || name == "fx2") // a stomp box
    {
        s.addRoundedRectangle (5, 3, 14, 18, 2.5f);
        s.addEllipse (9, 13, 6, 6);
        f.addEllipse (8, 6, 2.5f, 2.5f);
        f.addEllipse (13.5f, 6, 2.5f, 2.5f);
    }
    else if (name == "amp") // an amplifier head
    {
        s.addRoundedRectangle (2, 6, 20, 13, 2);
        s.startNewSubPath (2, 11); s.lineTo (22, 11);
        for (float x : { 6.0f, 10.0f, 14.0f, 18.0f })
            f.addEllipse (x - 1.2f, 7.3f, 2.4f, 2.4f);
        s.startNewSubPath (9, 6); s.lineTo (9, 4); s.lineTo (15, 4); s.lineTo (15, 6);
    }
    else if (name == "nr") // a gated wave
    {
        s.startNewSubPath (2, 12);
        for (float x = 2.0f; x <= 13.0f; x += 0.25f)
            s.lineTo (x, 12.0f - 7.0f * std::sin ((x - 2.0f) / 11.0f * pi * 3.0f));
        s.lineTo (22, 12);
        s.startNewSubPath (15, 4); s.lineTo (15, 20);
    }
    else if (name == "cab") // a speaker cabinet
    {
        s.addRoundedRectangle (3, 3, 18, 18, 2);
        s.addEllipse (6.5f, 6.5f, 11, 11);
        f.addEllipse (10.5f, 10.5f, 3, 3);
    }
    else if (name == "eq") // three faders
    {
        const float knobs[] = { 14, 8, 16 };
        for (int i = 0; i < 3; ++i)
        {
            const float x = 6.0f + 6.0f * (float) i;
            s.startNewSubPath (x, 3); s.lineTo (x, 21);
            f.addRoundedRectangle (x - 2.6f, knobs[i] - 1.6f, 5.2f, 3.2f, 1);
        }
    }
    else if (name == "mod") // a sine
    {
        s.startNewSubPath (2, 12);
        for (float x = 2.0f; x <= 22.0f; x += 0.25f)
            s.lineTo (x, 12.0f - 7.0f * std::sin ((x - 2.0f) / 20.0f * pi * 2.0f));
    }
    else if (name == "dly") // repeats fading away
    {
        const float heights[] = { 16, 11, 7, 4 };
        for (int i = 0; i < 4; ++i)
        {
            const float x = 4.0f + 5.0f * (float) i, hgt = heights[i];
            s.startNewSubPath (x, 12 - hgt / 2); s.lineTo (x, 12 + hgt / 2);
        }
        s.startNewSubPath (2, 21); s.lineTo (22, 21);
    }
    else if (name == "rvb") // waves spreading in a room
    {
        f.addEllipse (3, 10, 4, 4);
        for (float r : { 6.0f, 11.0f, 16.0f })
            s.addCentredArc (5, 12, r, r, 0, pi * 0.22f, pi * 0.78f, true);
    }
    else if (name == "vol") // a rising wedge
    {
        s = polyline ({ P (3, 19), P (21, 19), P (21, 5) }, true);
        f = polyline ({ P (3, 19), P (13, 19), P (13, 13.4f) }, true);
    }
    else
        jassertfalse;
    return gl;
}

/** Draws a glyph fitted into a box, keeping it square. */
void drawGlyph (juce::Graphics& g, const juce::String& name, Rect box, juce::Colour colour, float weight = 1.0f)
{
    const auto gl = makeGlyph (name);
    const float side = juce::jmin (box.getWidth(), box.getHeight());
    const float k = side / 24.0f;
    const auto t = juce::AffineTransform::scale (k).translated (box.getCentreX() - side * 0.5f,
                                                                  box.getCentreY() - side * 0.5f);
    g.setColour (colour);
    if (! gl.fill.isEmpty())
        g.fillPath (gl.fill, t);
    if (! gl.stroke.isEmpty())
        g.strokePath (gl.stroke, juce::PathStrokeType (gl.thickness * weight * k, juce::PathStrokeType::curved,
                                                       juce::PathStrokeType::rounded), t);
}

// Common shapes -----------------------------------------------------------------------------

/** A rounded face with a faint top light and a hairline edge. */
void drawFace (juce::Graphics& g, Rect r, float radius, juce::Colour colour, juce::Colour edge = {})
{
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.12f), r.getX(), r.getY(),
                                             colour.darker (0.12f), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, radius);
    if (! edge.isTransparent())
    {
        g.setColour (edge);
        g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
    }
}

/** A horizontal track: a rounded bar centred vertically, `fraction` of the picture high. */
void drawBar (juce::Graphics& g, Rect r, float fraction, juce::Colour colour, bool sunken)
{
    const float bh = juce::jmax (2.0f, r.getHeight() * fraction);
    const auto bar = r.withSizeKeepingCentre (r.getWidth(), bh);
    if (sunken)
    {
        g.setColour (colour.darker (0.45f));
        g.fillRoundedRectangle (bar, bh * 0.5f);
        g.setColour (colour);
        g.fillRoundedRectangle (bar.withTrimmedTop (bh * 0.18f), bh * 0.5f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.25f), 0, bar.getY(), colour.darker (0.15f),
                                                 0, bar.getBottom(), false));
        g.fillRoundedRectangle (bar, bh * 0.5f);
    }
}

/** The product mark: a knob-like ring with its pointer. */
void drawMark (juce::Graphics& g, Rect r, juce::Colour ring, juce::Colour pointer, juce::Colour face)
{
    const auto pi = juce::MathConstants<float>::pi;
    const float side = juce::jmin (r.getWidth(), r.getHeight());
    const auto c = r.getCentre();
    const float radius = side * 0.42f;
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0, -pi * 0.75f, pi * 0.75f, true);
    g.setColour (ring);
    g.strokePath (arc, juce::PathStrokeType (side * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (face);
    g.fillEllipse (Rect (side * 0.58f, side * 0.58f).withCentre (c));
    juce::Path needle;
    needle.startNewSubPath (c);
    needle.lineTo (c.getPointOnCircumference (side * 0.27f, pi * 0.25f));
    g.setColour (pointer);
    g.strokePath (needle, juce::PathStrokeType (side * 0.06f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** A framed panel of a background. */
void drawPanel (juce::Graphics& g, Rect r, float radius)
{
    g.setColour (kPanel);
    g.fillRoundedRectangle (r, radius);
    g.setColour (kEdge);
    g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
}

/** A recessed area inside a panel. */
void drawInset (juce::Graphics& g, Rect r, float radius)
{
    g.setColour (kBack.darker (0.1f));
    g.fillRoundedRectangle (r, radius);
    g.setColour (kEdge);
    g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
}

void fillBackground (juce::Graphics& g, const Picture& p)
{
    g.setGradientFill (juce::ColourGradient (kBack.brighter (0.06f), 0, 0, kBack.darker (0.15f), 0, p.h(), false));
    g.fillAll();
}

juce::String stateOf (const Picture& p)
{
    for (auto s : { "_nor", "_click", "_hover", "_on", "_off" })
        if (p.base.endsWith (s))
            return juce::String (s).substring (1);
    return {};
}

// Painters ----------------------------------------------------------------------------------

// The main view's areas in design units (1200 x 640): its background and the tips overlay
// are both stretched over the whole view.
const Rect kMainTopBar { 0, 0, 1200, 62 };
const Rect kMainPatchList { 6, 70, 256, 564 };
// The chain's cells move with the window's width and reach its right edge, so their panel
// runs on past it.
const Rect kMainChain { 272, 118, 940, 146 };
const Rect kMainAlgorithms { 280, 268, 250, 356 };
const Rect kMainParameters { 536, 268, 658, 356 };

Rect mainArea (const Picture& p, Rect design)
{
    const float kx = p.w() / 1200.0f, ky = p.h() / 640.0f;
    return { design.getX() * kx, design.getY() * ky, design.getWidth() * kx, design.getHeight() * ky };
}

void paintMainBackground (juce::Graphics& g, const Picture& p)
{
    fillBackground (g, p);
    const auto bar = mainArea (p, kMainTopBar);
    g.setColour (kBack.darker (0.25f));
    g.fillRect (bar);
    g.setColour (kEdge);
    g.fillRect (bar.withTop (bar.getBottom() - 2.0f));
    for (auto area : { kMainPatchList, kMainChain, kMainAlgorithms, kMainParameters })
        drawPanel (g, mainArea (p, area), 12.0f);
}

void paintScreenBackground (juce::Graphics& g, const Picture& p)
{
    const bool connected = p.base.endsWith ("_connected");
    fillBackground (g, p);
    const float u = p.w() / 1200.0f;
    const auto centre = juce::Point<float> (p.w() * 0.5f, p.h() * 0.42f);
    drawMark (g, Rect (180 * u, 180 * u).withCentre (centre), connected ? kGold : kMuted,
              connected ? kBlue : kFace.brighter (0.3f), kFace.darker (0.2f));
    drawText (g, p, "Korvalin II", Rect (0, centre.y + 110 * u, p.w(), 60 * u), 48 * u,
              connected ? kText : kText.withAlpha (0.7f), true);
    drawText (g, p, "KTR-450", Rect (0, centre.y + 170 * u, p.w(), 30 * u), 20 * u, connected ? kGold : kMuted);
    // The words in the picture's language: a unit is connected, or none is. Everything stays
    // above the connected screen's update button at 83 % of the height.
    drawText (g, p, p.caption, Rect (0, centre.y + 204 * u, p.w(), 34 * u), 26 * u,
              connected ? kText : kText.withAlpha (0.7f), true);
    drawGlyph (g, "plug", Rect (28 * u, 28 * u).withCentre ({ centre.x, centre.y + 258 * u }),
               connected ? kGold : kMuted, 0.9f);
}

juce::StringArray captionsOf (const Picture& p, int count);

void paintTips (juce::Graphics& g, const Picture& p)
{
    g.fillAll (juce::Colours::black.withAlpha (0.8f));
    const float u = p.w() / 1200.0f;
    const float dashes[] = { 8 * u, 6 * u };
    const auto labels = captionsOf (p, 10);

    // The main view's areas at 1200 x 640 with the label of each, in captions.txt order. The
    // lower frames end above the overlay's "Skip" button (100 design units above the bottom);
    // a frame too small for its label has it underneath.
    struct Area { Rect frame; bool labelBelow; };
    const Area areas[] = {
        { { 238, 11, 281, 40 }, false },    // footswitch mode
        { { 523, 11, 626, 40 }, false },    // drum strip
        { { 1153, 11, 40, 40 }, true },     // settings menu
        { { 4, 73, 257, 41 }, false },      // patch toolbar
        { { 7, 119, 251, 40 }, false },     // search
        { { 4, 164, 257, 368 }, false },    // patch list
        { { 551, 72, 157, 43 }, false },    // patch settings
        { { 272, 119, 922, 143 }, false },  // signal chain
        { { 282, 265, 246, 267 }, false },  // algorithm list
        { { 532, 265, 661, 267 }, false },  // parameter panel
    };

    for (size_t i = 0; i < std::size (areas); ++i)
    {
        const auto frame = mainArea (p, areas[i].frame);
        juce::Path outline, dashed;
        outline.addRoundedRectangle (frame, 6 * u);
        juce::PathStrokeType (2 * u).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillPath (dashed);

        const auto& label = labels[(int) i];
        if (label.isEmpty())
            continue;
        const float textHeight = 15 * u;
        const float width = juce::jmin (frame.getWidth() - 8 * u,
                                        makeFont (p, textHeight, true).getStringWidthFloat (label) + 16 * u);
        auto box = areas[i].labelBelow
                       ? Rect (frame.getRight() - 140 * u, frame.getBottom() + 3 * u, 140 * u, 22 * u)
                       : Rect (width, 22 * u).withCentre (frame.getCentre());
        if (areas[i].labelBelow)
            box = box.withTrimmedLeft (box.getWidth() - juce::jmin (box.getWidth(),
                      makeFont (p, textHeight, true).getStringWidthFloat (label) + 16 * u));
        g.setColour (kGold.withAlpha (0.95f));
        g.fillRoundedRectangle (box, 5 * u);
        drawText (g, p, label, box.reduced (6 * u, 0), textHeight, kBack, true);
    }
}

/** Buttons with a caption, language-dependent: update and import. */
void paintCaptionButton (juce::Graphics& g, const Picture& p)
{
    const auto r = p.area().reduced (1.0f);
    const float radius = p.h() * 0.18f;
    if (p.base.contains ("update"))
    {
        drawFace (g, r, radius, kBlue, kBlue.brighter (0.3f));
        drawText (g, p, p.caption, r.reduced (p.h() * 0.3f, 0), p.h() * 0.45f, kText, true);
        return;
    }
    drawFace (g, r, radius, kFace, kEdge.brighter (0.2f));
    const auto icon = r.withWidth (p.h()).reduced (p.h() * 0.22f);
    drawGlyph (g, p.base.endsWith ("_ir") ? "wave" : "nodes", icon, kGold, 1.1f);
    // The import buttons show their pictures at half size, the wide Japanese ones fitted by
    // their width at a third: either way the caption reads at about 11 px.
    const float captionHeight = p.h() * (p.w() > 4.0f * p.h() ? 0.64f : 0.45f);
    drawText (g, p, p.caption, r.withTrimmedLeft (p.h() * 0.9f).withTrimmedRight (p.h() * 0.2f), captionHeight,
              kText, false, juce::Justification::centredLeft);
}

/** Tool bar buttons: a glyph over an optional caption. */
void paintToolButton (juce::Graphics& g, const Picture& p)
{
    const auto r = p.area().reduced (2.0f);
    drawFace (g, r, 8.0f, kFace, kEdge.brighter (0.2f));
    const auto tool = p.base.fromLastOccurrenceOf ("_", false, false);
    const juce::String glyph = tool == "ctrl" ? "footswitch" : tool == "exp" ? "pedal" : tool;
    if (p.caption.isEmpty())
    {
        drawGlyph (g, glyph, r.reduced (r.getHeight() * 0.24f), kText);
        return;
    }
    // Shown at half size: a 24 px caption reads at 12 px, the glyph above it takes what is left.
    const auto captionBox = Rect (r.getX() + 3, r.getBottom() - 29, r.getWidth() - 6, 26);
    drawGlyph (g, glyph, Rect (r.getX(), r.getY() + 6, r.getWidth(), captionBox.getY() - r.getY() - 8), kText);
    drawText (g, p, p.caption, captionBox, 24, kText);
}

void paintNavButton (juce::Graphics& g, const Picture& p)
{
    const auto r = p.area().reduced (2.0f);
    drawFace (g, r, 10.0f, kFace, kEdge.brighter (0.2f));
    drawGlyph (g, p.base.endsWith ("next") ? "right" : p.base.endsWith ("previous") ? "left" : "menu",
               r.reduced (r.getWidth() * 0.27f), kText, 1.2f);
}

void paintSquareButton (juce::Graphics& g, const Picture& p)
{
    const auto r = p.area().reduced (1.5f);
    drawFace (g, r, 8.0f, kFace, kEdge.brighter (0.2f));
    drawGlyph (g, p.base.fromLastOccurrenceOf ("_", false, false), r.reduced (r.getWidth() * 0.24f), kText);
}

/** The large round buttons of the main view: tempo, tap and volume. */
void paintRoundButton (juce::Graphics& g, const Picture& p)
{
    const auto r = p.area().reduced (3.0f);
    g.setColour (kBack.darker (0.3f));
    g.fillEllipse (r);
    drawFace (g, r.reduced (r.getWidth() * 0.06f), r.getWidth() * 0.44f, kFace);
    g.setColour (kGold);
    g.drawEllipse (r.reduced (1.5f), 3.0f);
    const auto inner = r.reduced (r.getWidth() * 0.3f);
    if (p.base.endsWith ("bpm"))
        drawText (g, p, "BPM", r.reduced (r.getWidth() * 0.15f), p.h() * 0.36f, kText, true);   // shown at a third
    else
        drawGlyph (g, p.base.endsWith ("vol") ? "speaker" : "metronome", inner, kText);
}

void paintDrumButton (juce::Graphics& g, const Picture& p)
{
    const auto r = p.area().reduced (2.0f);
    g.setColour (kFace);
    g.fillEllipse (r);
    g.setColour (kEdge.brighter (0.3f));
    g.drawEllipse (r.reduced (0.5f), 1.0f);
    const bool play = p.base.endsWith ("play");
    drawGlyph (g, play ? "play" : "stop", r.reduced (r.getWidth() * 0.22f).translated (play ? 1.5f : 0.0f, 0),
               play ? kGold : kText);
}

void paintSyncButton (juce::Graphics& g, const Picture& p)
{
    const bool on = stateOf (p) == "on";
    const auto r = p.area().reduced (2.0f);
    drawFace (g, r, 8.0f, on ? kFace : kOffFace, on ? kGold : kEdge);
    drawGlyph (g, "sync", r.reduced (r.getHeight() * 0.2f), on ? kGold : kMuted);
}

/** The power bar of a chain cell, also a parameter switch's on picture. */
void paintModuleButton (juce::Graphics& g, const Picture& p)
{
    const auto key = p.base.fromLastOccurrenceOf ("_", false, false);
    const bool off = key == "off";
    const auto colour = off ? kOffFace : moduleColour (key);
    const auto r = p.area().reduced (1.0f);
    drawFace (g, r, juce::jmin (p.w(), p.h()) * 0.2f, colour, off ? kEdge : juce::Colour());
    const auto ink = off ? kMuted : (colour.getPerceivedBrightness() > 0.7f ? kBack : juce::Colours::white);
    const auto glyphBox = p.w() > p.h() ? Rect (r.getX() + 6, r.getY(), r.getHeight(), r.getHeight())
                                        : r;
    drawGlyph (g, "power", glyphBox.reduced (r.getHeight() * 0.24f), ink, 1.1f);
}

/** A chain cell's picture: a module symbol and its name, lit in the module's colour when on. */
void paintModuleIcon (juce::Graphics& g, const Picture& p)
{
    const auto key = p.base.fromFirstOccurrenceOf ("home_module_icon_", false, false).upToFirstOccurrenceOf ("_", false, false);
    const bool on = stateOf (p) == "on";
    const auto colour = moduleColour (key);
    const auto ink = on ? colour : kMuted;
    const auto r = p.area().reduced (3.0f);
    g.setColour (on ? kPanel.brighter (0.08f) : kPanel);
    g.fillRoundedRectangle (r, 14.0f);
    if (on)
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.22f), r.getCentreX(), r.getY() + 40,
                                                 colour.withAlpha (0.0f), r.getCentreX(), r.getBottom() + 10, true));
        g.fillRoundedRectangle (r, 14.0f);
    }
    g.setColour (on ? colour : kEdge.brighter (0.2f));
    g.drawRoundedRectangle (r.reduced (1.0f), 14.0f, on ? 3.0f : 2.0f);
    drawGlyph (g, key, Rect (r.getCentreX() - 27, r.getY() + 14, 54, 54), ink, 1.15f);
    drawText (g, p, key.toUpperCase(), Rect (r.getX(), r.getBottom() - 42, r.getWidth(), 32), 26,
              on ? kText : kMuted, true);
}

/** The effects loop's send and return cells: a tall capsule with an arrow. */
void paintLoopIcon (juce::Graphics& g, const Picture& p)
{
    const auto r = p.area().reduced (2.0f);
    drawFace (g, r, r.getWidth() * 0.5f, kFace, kEdge.brighter (0.3f));
    const bool send = p.base.endsWith ("snd");
    drawGlyph (g, send ? "send" : "return", Rect (r.getX() + 6, r.getY() + 10, r.getWidth() - 12, r.getWidth() - 12),
               kText, 1.2f);
    drawText (g, p, send ? "SND" : "RTN", Rect (r.getX(), r.getBottom() - 36, r.getWidth(), 24), 15, kText, true);
}

/** Slider fills and tracks. Each pair is stretched into one rectangle by its control, so the
    share of the picture's height that the bar takes sets how the fill sits in its track. */
void paintSliderBar (juce::Graphics& g, const Picture& p)
{
    const auto r = p.area();
    const auto& b = p.base;
    if (b == "home_slider_bg_ctrl")                 // knob bar, under the module fills
        drawBar (g, r, 0.4f, kFace, true);
    else if (b == "bg_sliders")                     // groove; the progress strip is drawn 5 px high over it
        drawBar (g, r, 0.4f, kFace, true);
    else if (b == "settings_slider_bg_1" || b == "home_slider_bg_vol" || b == "settings_eq_slider_bg_5")
        drawBar (g, r, 1.0f, kFace, true);          // track with the fill inset
    else if (b == "settings_slider_2")
        drawBar (g, r, 0.6f, kBlue, false);
    else if (b == "sliders_progress")
        drawBar (g, r, 1.0f, kBlue, false);
    else if (b == "settings_eq_slider_5")
        drawBar (g, r, 0.6f, kGold, false);
    else                                            // module fills of knobs and loop sliders
        drawBar (g, r, 0.4f, moduleColour (b.fromFirstOccurrenceOf ("home_slider_", false, false)), false);
}

/** Slider thumbs. */
void paintThumb (juce::Graphics& g, const Picture& p)
{
    const auto& b = p.base;
    const auto r = p.area();
    if (b == "home_slider_volbpm")
    {
        g.setColour (kText);
        g.fillEllipse (r.reduced (2.0f));
        g.setColour (kBlue);
        g.drawEllipse (r.reduced (3.5f), 3.0f);
        return;
    }
    const bool pressed = stateOf (p) == "click";
    const auto body = r.reduced (1.5f);
    drawFace (g, body, body.getWidth() * 0.3f, pressed ? kGold : kText, kBack.withAlpha (0.5f));
    g.setColour ((pressed ? kGold : kFace).darker (0.4f));
    g.fillRoundedRectangle (body.withSizeKeepingCentre (juce::jmax (2.0f, body.getWidth() * 0.14f), body.getHeight() * 0.5f), 1.0f);
}

void paintSwitch (juce::Graphics& g, const Picture& p)
{
    const bool on = stateOf (p) == "on";
    const auto r = p.area().reduced (2.0f);
    const float radius = r.getHeight() * 0.5f;
    drawFace (g, r, radius, on ? kBlue : kOffFace, on ? juce::Colour() : kEdge.brighter (0.2f));
    const auto knob = Rect (r.getHeight() - 6, r.getHeight() - 6)
                          .withCentre ({ on ? r.getRight() - radius : r.getX() + radius, r.getCentreY() });
    g.setColour (on ? kText : kMuted);
    g.fillEllipse (knob);
    drawText (g, p, on ? "ON" : "OFF", on ? r.withTrimmedRight (r.getHeight()) : r.withTrimmedLeft (r.getHeight()),
              r.getHeight() * 0.42f, on ? kText : kMuted, true);
}

void paintDropArrow (juce::Graphics& g, const Picture& p)
{
    juce::Path chevron;
    chevron.startNewSubPath (1.5f, 1.5f);
    chevron.lineTo (p.w() * 0.5f, p.h() - 1.5f);
    chevron.lineTo (p.w() - 1.5f, 1.5f);
    g.setColour (juce::Colours::white);
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void paintAppIcon (juce::Graphics& g, const Picture& p)
{
    const auto r = p.area().reduced (p.w() * 0.06f);
    g.setGradientFill (juce::ColourGradient (kFace.darker (0.1f), r.getX(), r.getY(), kBack.darker (0.4f),
                                             r.getRight(), r.getBottom(), false));
    g.fillRoundedRectangle (r, r.getWidth() * 0.22f);
    g.setColour (kGold.withAlpha (0.6f));
    g.drawRoundedRectangle (r.reduced (p.w() * 0.01f), r.getWidth() * 0.21f, p.w() * 0.01f);
    drawMark (g, r.reduced (r.getWidth() * 0.12f), kGold, kBlue, kBack);
}

/** Maps a view's design coordinates onto a picture that the view draws over the design
    rectangle (x0, y0, w0, h0). */
struct PageMap
{
    float x0, y0, kx, ky;

    PageMap (const Picture& p, float x, float y, float w, float h)
        : x0 (x), y0 (y), kx (p.w() / w), ky (p.h() / h) {}

    PageMap (const Picture& p, const panel_layout::Frame& frame)
        : PageMap (p, frame.x, frame.y, frame.box (p.w(), p.h()).w, frame.box (p.w(), p.h()).h) {}

    Rect operator() (float x, float y, float w, float h) const
    {
        return { (x - x0) * kx, (y - y0) * ky, w * kx, h * ky };
    }
    Rect operator() (const panel_layout::Box& b) const { return (*this) (b.x, b.y, b.w, b.h); }
    float text (float designHeight) const { return designHeight * juce::jmin (kx, ky); }
};

/** The captions of a page, ";"-separated in captions.txt; missing ones are empty. */
juce::StringArray captionsOf (const Picture& p, int count)
{
    juce::StringArray parts;
    if (p.caption.isNotEmpty())
        parts.addTokens (p.caption, ";", "");
    while (parts.size() < count)
        parts.add ({});
    return parts;
}

/** The common ground of patch panels and settings pages: a framed dark panel. */
void drawPageGround (juce::Graphics& g, const Picture& p)
{
    g.fillAll (kBack);
    drawPanel (g, p.area().reduced (4.0f), 10.0f);
}

/** A recessed group frame with its title (may be empty) just above its top edge. */
void drawGroup (juce::Graphics& g, const Picture& p, Rect r, const juce::String& title, float textHeight)
{
    drawInset (g, r, 8.0f);
    drawText (g, p, title, Rect (r.getX() + 6, r.getY() - textHeight * 1.35f, r.getWidth() - 12, textHeight * 1.3f),
              textHeight, kGold, true, juce::Justification::centredLeft);
}

void drawCaption (juce::Graphics& g, const Picture& p, const juce::String& text, Rect box, float height,
                  juce::Justification just = juce::Justification::centredRight)
{
    drawText (g, p, text, box, height, kText.withAlpha (0.85f), false, just);
}

void paintPlainPage (juce::Graphics& g, const Picture& p)
{
    drawPageGround (g, p);
}

void paintKnobPanel (juce::Graphics& g, const Picture& p)
{
    using namespace panel_layout;
    drawPageGround (g, p);
    const PageMap at (p, knobFrame);
    const auto captions = captionsOf (p, 4);   // title, Knob 1, Knob 2, Knob 3
    drawInset (g, at (knobInset), 8.0f);
    for (int i = 0; i < 3; ++i)
    {
        drawMark (g, at (knobMark (i)), kGold.withAlpha (0.85f), kText, kFace);
        drawText (g, p, juce::String (i + 1), at (knobNumber (i)), at.text (13), kGold, true);
        drawCaption (g, p, captions[1 + i], at (knobCaption (i)), at.text (12));
    }
    drawText (g, p, captions[0], at (knobTitle), at.text (12), kGold, true);
}

void paintExpPanel (juce::Graphics& g, const Picture& p)
{
    using namespace panel_layout;
    drawPageGround (g, p);
    const PageMap at (p, expFrame);
    const auto captions = captionsOf (p, 7);   // title, Module, Effect, Parameter, Range, Min, Max
    drawText (g, p, captions[0], at (expTitle), at.text (13), kGold, true);
    drawInset (g, at (expPageInset), 8.0f);
    for (int c = 0; c < 3; ++c)
    {
        drawInset (g, at (expColumn (c)), 8.0f);
        drawText (g, p, juce::String (c + 1), at (expColumnNumber (c)), at.text (14), kGold, true);
        g.setColour (kEdge.brighter (0.2f));
        g.fillRect (at (expRule (c)).withHeight (1.0f));
    }
    const int rowCaption[] = { 1, 2, 3, 5, 6 };
    for (int r = 0; r < 5; ++r)
        drawCaption (g, p, captions[rowCaption[r]], at (expRowCaption (r)), at.text (11));
    drawText (g, p, captions[4], at (expRangeCaption), at.text (11), kGold, false, juce::Justification::centredRight);
    drawGlyph (g, "pedal", at (expPedal), kGold.withAlpha (0.7f), 0.8f);
}

/** The about picture: the mark, the product name, the editor's version and our own notices
    ("name;version line;notice;notice..."), the notices wrapped to the picture's width. */
void paintAboutContent (juce::Graphics& g, const Picture& p)
{
    drawPageGround (g, p);
    const auto lines = captionsOf (p, 2);
    const float side = juce::jmin (p.w(), p.h()) * 0.26f;
    const float top = p.h() * 0.05f;
    drawMark (g, Rect (side, side).withCentre ({ p.w() * 0.5f, top + side * 0.5f }), kGold, kBlue, kFace.darker (0.2f));
    float y = top + side * 1.08f;
    drawText (g, p, lines[0].isEmpty() ? juce::String ("Korvalin II") : lines[0], Rect (0, y, p.w(), side * 0.26f),
              side * 0.2f, kText, true);
    y += side * 0.3f;
    drawText (g, p, lines[1], Rect (0, y, p.w(), side * 0.18f), side * 0.12f, kGold);
    y += side * 0.3f;
    const float margin = p.w() * 0.08f, text = side * 0.13f;
    g.setFont (makeFont (p, text, false));
    for (int i = 2; i < lines.size(); ++i)
    {
        const int rows = juce::jmax (1, (int) std::ceil (makeFont (p, text, false).getStringWidthFloat (lines[i])
                                                         / (p.w() - 2 * margin) * 1.15f));
        const float h = (float) rows * text * 1.35f;
        g.setColour (kText.withAlpha (0.75f));
        g.drawFittedText (lines[i], Rect (margin, y, p.w() - 2 * margin, h).toNearestInt(),
                          juce::Justification::topLeft, rows + 1, 1.0f);
        y += h + text * 0.6f;
    }
}

/** General settings: the page is 510 u wide and 543 u high; the picture covers (8, 8) to 8 u
    before the edges. Captions sit left of each control's row (or between the two controls of
    a left/right pair); settings_bg_2 adds the Tempo row under Global Tempo. The rows are those
    the page's layout gives in whole pixels at its usual width of 460, in design units. */
void paintGeneralPage (juce::Graphics& g, const Picture& p)
{
    drawPageGround (g, p);
    const float pageH = 490.0f * 510.0f / 460.0f;
    const PageMap at (p, 8, 8, 494, pageH - 16);
    const bool withTempo = p.base.endsWith ("_2");

    // GeneralSettingContent's layout, cut to pixels as the page cuts it.
    const float u = (float) (460.0 / 510.0);
    struct Box { int x, y, h; };
    const auto cut = [] (float v) { return (int) v; };
    const Box im { cut (178 * u), cut (50 * u), cut (25 * u) };
    const int h16 = cut (16 * u), h22 = cut (22 * u), h25 = cut (25 * u);
    const Box inputLevel { cut ((float) im.x - 5 * u), cut ((float) (im.y + im.h) + 16 * u), h16 };
    const Box noCabL { im.x, cut ((float) (inputLevel.y + h16) + 20 * u), h22 };
    const Box noCabR { cut ((float) (im.x + cut (60 * u)) + 160 * u), noCabL.y, h22 };
    const Box recLevel { inputLevel.x, cut ((float) (noCabL.y + h22) + 62 * u), h16 };
    const Box recModeL { im.x, cut ((float) (recLevel.y + h16) + 16 * u), h25 };
    const Box recModeR { noCabR.x, recModeL.y, h25 };
    const Box aux { im.x, cut ((float) (recModeL.y + h25) + 15 * u), h22 };
    const Box monitor { inputLevel.x, cut ((float) (aux.y + h22) + 15 * u), h16 };
    const Box autoCab { im.x, cut ((float) (monitor.y + h16) + 56 * u), h22 };
    const Box tempoSwitch { im.x, cut ((float) (autoCab.y + h22) + 50 * u), h22 };
    const Box tempo { inputLevel.x, cut ((float) (tempoSwitch.y + h22) + 14 * u), h16 };
    const Box boxes[] = { im, inputLevel, noCabL, noCabR, recLevel, recModeL, recModeR, aux, monitor, autoCab,
                          tempoSwitch, tempo };

    // The drawing is stretched from 8 u; a pixel row y lies at design y 8 + (y - 8 u) / u.
    const float off = (float) cut (8 * u);
    const auto design = [&] (int pixels) { return 8.0f + ((float) pixels - off) / u; };
    const auto captions = captionsOf (p, 12);
    drawGroup (g, p, at (16, 30, 478, 132), {}, at.text (15));
    drawGroup (g, p, at (16, 190, 478, 164), {}, at.text (15));
    drawGroup (g, p, at (16, 372, 478, withTempo ? 160 : 128), {}, at.text (15));
    for (int i = 0; i < 12; ++i)
    {
        if (i == 11 && ! withTempo)
            break;
        const bool right = i == 3 || i == 6;
        const float y = design (boxes[i].y), h = (float) boxes[i].h / u;
        // Left-column captions share one right edge in front of the leftmost control.
        const float left = right ? 248.0f : 24.0f, rightEdge = right ? design (boxes[i].x) - 10 : 163.0f;
        drawCaption (g, p, captions[i], at (left, y - 4, rightEdge - left, h + 8), at.text (14));
    }
}

/** Global EQ: the picture is stretched over (10, 40) to 10 units before the right edge and
    8 before the bottom of the 495 x 470 page. The curve view at (5, 49, 460, 200) maps
    20 Hz..20 kHz logarithmically onto its x 12..448 and +25..-25 dB onto its height (4 units
    a decibel, 0 dB on its middle line); the numbers stand right of the grid, the frequency
    labels below it. The band controls stand in six columns at x 58 + 72 c (58 wide) and
    three rows at y 326 + 48 r (30 high, the value box in the lower half): the band captions
    above the columns, Freq, Gain and Q with their units left of the rows. */
void paintGlobalEqPage (juce::Graphics& g, const Picture& p)
{
    drawPageGround (g, p);
    const PageMap at (p, 10, 40, 475, 422);
    const auto grid = at (5 + 12, 49, 436, 200);

    g.setColour (kBack.darker (0.3f));
    g.fillRect (at (5, 49, 460, 200));
    for (int i = 0; i <= 10; ++i)
    {
        const float y = grid.getY() + grid.getHeight() * (float) i / 10.0f;
        g.setColour (i == 5 ? kMuted : kEdge.brighter (0.15f));
        g.fillRect (Rect (grid.getX(), y - 0.5f * at.ky, grid.getWidth(), at.ky));
        const int db = 25 - 5 * i;
        const auto number = (db > 0 ? "+" : "") + juce::String (db);
        const float top = juce::jlimit (grid.getY(), grid.getBottom() - at.ky * 12, y - at.ky * 6);
        drawText (g, p, number, Rect (grid.getRight() + at.kx * 4, top, at.kx * 26, at.ky * 12),
                  at.text (9), kMuted, false, juce::Justification::centredLeft);
    }
    const float freqs[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    const char* labels[] = { "20", "50", "100", "200", "500", "1.0k", "2.0k", "5.0k", "10.0k", "20.0k" };
    for (int i = 0; i < 10; ++i)
    {
        const float x = grid.getX() + grid.getWidth() * std::log10 (freqs[i] / 20.0f) / 3.0f;
        g.setColour (kEdge.brighter (0.05f));
        g.fillRect (Rect (x - 0.5f * at.kx, grid.getY(), at.kx, grid.getHeight()));
        drawText (g, p, labels[i], Rect (x - at.kx * 20, grid.getBottom() + at.ky * 3, at.kx * 40, at.ky * 14),
                  at.text (10), kMuted);
    }

    const auto captions = captionsOf (p, 9);
    drawGroup (g, p, at (14, 292, 468, 164), {}, at.text (12));
    for (int c = 0; c < 6; ++c)
        drawText (g, p, captions[c], at (58 + 72.0f * (float) c - 7, 302, 72, 20), at.text (12), kGold, true);
    const char* units[] = { "Hz", "dB", "" };
    for (int r = 0; r < 3; ++r)
    {
        const float y = 326 + 48.0f * (float) r;
        drawCaption (g, p, captions[6 + r], at (16, y, 40, 16), at.text (11));
        drawText (g, p, units[r], at (16, y + 15, 40, 15), at.text (10), kMuted, false, juce::Justification::centredRight);
    }
}

/** MIDI: the picture is drawn from (5, 5) over the 460-unit page (scaled by its width). Two
    columns of controls at x 140 and 340, rows at y 44 + 34 r, 22 high; the captions end just
    left of them. */
void paintMidiPage (juce::Graphics& g, const Picture& p)
{
    drawPageGround (g, p);
    const PageMap at (p, 5, 5, 450, 460 * p.h() / p.w());
    const auto captions = captionsOf (p, 9);
    drawGroup (g, p, at (12, 30, 436, 152), captions[0], at.text (14));
    for (int r = 0; r < 4; ++r)
    {
        const float y = 44 + 34.0f * (float) r;
        drawCaption (g, p, captions[1 + r], at (18, y, 116, 22), at.text (13));
        drawCaption (g, p, captions[5 + r], at (226, y, 108, 22), at.text (13));
    }
}

/** Footswitch: the picture is drawn from (5, 45) over the 460-unit page. A frame with the
    Bank Sel. Mode and Display Mode buttons at y 66; function buttons at y 144 and 178 (x 60,
    203, 346, 90 wide) and at y 248 (x 63 and 278, 150 wide); the unit with footswitches A,
    B and C at the bottom, left of the reset button (360, 340). */
void paintFootswitchPage (juce::Graphics& g, const Picture& p)
{
    drawPageGround (g, p);
    const PageMap at (p, 5, 45, 450, 460 * p.h() / p.w());
    const auto captions = captionsOf (p, 5); // Bank Sel. Mode, Display Mode, Footswitch, Tap, Hold
    const float t = at.text (13);
    drawGroup (g, p, at (12, 54, 436, 48), {}, t);
    drawCaption (g, p, captions[0], at (18, 66, 106, 24), t);
    drawCaption (g, p, captions[1], at (228, 66, 96, 24), t);

    drawGroup (g, p, at (12, 112, 436, 168), {}, t);
    const auto heading = [&] (Rect box, const juce::String& letters)
    {
        // "Footswitch" then the letters in gold, centred together over the column.
        const auto word = captions[2].isEmpty() ? juce::String() : captions[2] + " ";
        const auto regular = makeFont (p, t, false), bold = makeFont (p, t, true);
        const float w1 = regular.getStringWidthFloat (word), w2 = bold.getStringWidthFloat (letters);
        const float x = box.getCentreX() - (w1 + w2) * 0.5f;
        drawText (g, p, word, Rect (x, box.getY(), w1 + 2, box.getHeight()), t, kText.withAlpha (0.85f), false,
                  juce::Justification::centredLeft);
        drawText (g, p, letters, Rect (x + w1, box.getY(), w2 + 2, box.getHeight()), t, kGold, true,
                  juce::Justification::centredLeft);
    };
    const char* letters[] = { "A", "B", "C" };
    for (int c = 0; c < 3; ++c)
        heading (at (60 + 143.0f * (float) c, 120, 90, 20), letters[c]);
    drawCaption (g, p, captions[3], at (14, 144, 42, 24), t);
    drawCaption (g, p, captions[4], at (14, 178, 42, 24), t);
    heading (at (63, 224, 150, 20), "A+B");
    heading (at (278, 224, 150, 20), "B+C");
    drawCaption (g, p, captions[3], at (14, 248, 45, 24), t);

    // The unit seen from above: three footswitches lettered A, B and C.
    const auto unit = at (24, 296, 300, 110);
    drawFace (g, unit, unit.getHeight() * 0.12f, kFace.darker (0.5f), kEdge.brighter (0.2f));
    for (int c = 0; c < 3; ++c)
    {
        const auto sw = at (54 + 100.0f * (float) c, 340, 40, 40);
        g.setColour (kMuted);
        g.fillEllipse (sw);
        g.setColour (kFace.darker (0.2f));
        g.fillEllipse (sw.reduced (sw.getWidth() * 0.15f));
        drawText (g, p, letters[c], at (54 + 100.0f * (float) c, 310, 40, 24), at.text (15), kGold, true);
    }
}

/** Firmware update: stretched over (5, 5) to the page's edges (450 x 353). The first frame
    holds the request to choose the file, the file field (30, 60) and the Update button (360, 95);
    the second shows three numbered steps for starting the unit in its update mode by hand. */
void paintUpdatePage (juce::Graphics& g, const Picture& p)
{
    drawPageGround (g, p);
    const PageMap at (p, 5, 5, 440, 348);
    // Update, Cannot update the firmware?, the request, then the three steps.
    const auto captions = captionsOf (p, 6);
    const float t = at.text (14);
    drawGroup (g, p, at (16, 32, 418, 98), captions[0], t);
    drawGroup (g, p, at (16, 146, 418, 196), captions[1], t);
    drawText (g, p, captions[2], at (30, 38, 396, 18), at.text (11), kText.withAlpha (0.8f), false,
              juce::Justification::centredLeft);
    const char* glyphs[] = { "plug", "footswitch", "download" };
    for (int i = 0; i < 3; ++i)
    {
        const float x = 34 + 136.0f * (float) i;
        const auto photo = at (x, 162, 110, 72);
        drawFace (g, photo, 6.0f, kFace.darker (0.25f), kEdge.brighter (0.2f));
        drawGlyph (g, glyphs[i], photo.reduced (photo.getHeight() * 0.22f), kMuted);
        const auto badge = at (x, 242, 20, 20);
        g.setColour (kGold);
        g.fillEllipse (badge);
        drawText (g, p, juce::String (i + 1), badge, at.text (12), kBack, true);
        // The step's text, wrapped to the column under its photo.
        g.setColour (kText.withAlpha (0.85f));
        g.setFont (makeFont (p, at.text (10), false));
        g.drawFittedText (captions[3 + i], at (x + 24, 240, 104, 96).toNearestInt(),
                          juce::Justification::topLeft, 7, 0.8f);
    }
}

/** External pedal and switch (device variant 2): stretched over (8, 8) to 8 u before the edges
    of the page, 510 u wide and 159 u high. The Mode button at (150, 48); the Tap buttons of
    EXT FS 1 and 2 at (150, 88) and (380, 88), shown by the mode's picture (_2: FS 1, _3: both). */
void paintExternalPage (juce::Graphics& g, const Picture& p)
{
    drawPageGround (g, p);
    const float pageH = 140.0f * 510.0f / 450.0f;
    const PageMap at (p, 8, 8, 494, pageH - 16);
    const auto captions = captionsOf (p, 3); // Mode, EXT FS 1 Tap, EXT FS 2 Tap
    const int taps = p.base.endsWith ("_3") ? 2 : p.base.endsWith ("_2") ? 1 : 0;
    const float t = at.text (14);
    drawGroup (g, p, at (16, 30, 478, taps > 0 ? 100 : 60), {}, t);
    drawCaption (g, p, captions[0], at (24, 48, 116, 25), t);
    if (taps >= 1)
        drawCaption (g, p, captions[1], at (24, 88, 116, 25), t);
    if (taps >= 2)
        drawCaption (g, p, captions[2], at (262, 88, 108, 25), t);
}

/** About: drawn over (5, 5) to the page's edges (470 x 350); the content picture scrolls in
    (23, 37, 424, 258) and the "Know More" button stands at (378, 313). */
void paintAboutPage (juce::Graphics& g, const Picture& p)
{
    drawPageGround (g, p);
    const PageMap at (p, 5, 5, 460, 345);
    drawMark (g, at (24, 10, 22, 22), kGold, kBlue, kFace.darker (0.2f));
    drawText (g, p, "Korvalin II", at (52, 10, 200, 22), at.text (15), kText, true, juce::Justification::centredLeft);
    drawInset (g, at (20, 36, 430, 262), 8.0f);
}

void paintImportDialog (juce::Graphics& g, const Picture& p)
{
    g.fillAll (juce::Colour (0xff18191a));
    drawPanel (g, p.area().reduced (8.0f), 10.0f);
    g.setColour (juce::Colour (0xff25262a));
    g.fillRoundedRectangle (Rect (36, 196, p.w() - 72, 420), 10.0f);
}

/** Picture buttons of the resource folder: normal ("_nor"), pressed ("_click") and hover. */
void paintFolderButton (juce::Graphics& g, const Picture& p)
{
    const auto state = stateOf (p);
    const bool pressed = state == "click", hover = state == "hover";
    auto name = p.base.upToLastOccurrenceOf ("_", false, false);
    if (name.startsWith ("settings_eq_btn_"))
        name = "settings_eq_btn";
    const auto r = p.area().reduced (1.0f);

    if (name == "close")
    {
        if (hover || pressed)
        {
            g.setColour (pressed ? kFace.darker (0.2f) : kFace);
            g.fillEllipse (r);
        }
        drawGlyph (g, "cross", r.reduced (r.getWidth() * 0.22f), pressed ? kGold : hover ? juce::Colours::white : kText, 1.2f);
    }
    else if (name == "btn_minimize")
    {
        if (hover || pressed)
        {
            g.setColour (pressed ? kFace.darker (0.2f) : kFace);
            g.fillEllipse (r);
        }
        drawGlyph (g, "minus", r.reduced (r.getWidth() * 0.22f), pressed ? kGold : hover ? juce::Colours::white : kText, 1.2f);
    }
    else if (name == "settings_eq_btn")
    {
        // A band handle of the EQ curve, one colour a band, marked with the band.
        const auto band = p.base.fromFirstOccurrenceOf ("settings_eq_btn_", false, false).upToFirstOccurrenceOf ("_", false, false);
        const char* const bandNames[] = { "lowcut", "lowshelf", "band1", "band2", "band3", "band4", "highshelf", "highcut" };
        const juce::uint32 bandColours[] = { 0xff4b66ed, 0xff6e868c, 0xffe62d29, 0xfff26f16,
                                             0xff13ce3a, 0xff16d8c0, 0xff8d21f6, 0xffb32cb7 };
        auto colour = kFace;
        for (int i = 0; i < 8; ++i)
            if (band == bandNames[i])
                colour = juce::Colour (bandColours[i]);
        const auto ball = r.reduced (r.getWidth() * 0.12f);
        g.setColour (kBack.withAlpha (0.6f));
        g.fillEllipse (ball.translated (0, 2));
        g.setColour (colour);
        g.fillEllipse (ball);
        g.setColour (kText);
        g.drawEllipse (ball.reduced (1.5f), 2.0f);
        const auto mark = band.startsWith ("band") ? band.getLastCharacters (1)
                        : band == "lowcut" ? "L" : band == "highcut" ? "H" : band == "lowshelf" ? "LS" : "HS";
        drawText (g, p, mark, ball, ball.getHeight() * (mark.length() > 1 ? 0.42f : 0.55f), kText, true);
    }
    else if (name == "iknow" || name == "patch_btn_cancel")
    {
        const bool ok = name == "iknow";
        const auto face = ok ? kBlue : kFace;
        drawFace (g, r, r.getHeight() * 0.2f, pressed ? face.darker (0.3f) : face, ok ? juce::Colour() : kEdge.brighter (0.2f));
        drawGlyph (g, ok ? "check" : "cross", r.withSizeKeepingCentre (r.getHeight() * 0.7f, r.getHeight() * 0.7f), kText, 1.3f);
    }
    else if (name == "btn_select" || name == "btn_selected")
    {
        const bool ticked = name == "btn_selected";
        const auto box = r.reduced (r.getWidth() * 0.08f);
        if (ticked)
        {
            g.setColour (pressed ? kGold.darker (0.2f) : kGold);
            g.fillRoundedRectangle (box, box.getWidth() * 0.18f);
            drawGlyph (g, "check", box.reduced (box.getWidth() * 0.1f), kBack, 1.5f);
        }
        else
        {
            g.setColour (pressed ? kFace : kPanel);
            g.fillRoundedRectangle (box, box.getWidth() * 0.18f);
            g.setColour (pressed ? kGold : kMuted.brighter (0.3f));
            g.drawRoundedRectangle (box.reduced (1.5f), box.getWidth() * 0.16f, 3.0f);
        }
    }
    else if (name == "File" || name == "load_ir_btn")
    {
        drawFace (g, r, r.getWidth() * 0.15f, pressed ? kFace.darker (0.25f) : kFace, kEdge.brighter (0.2f));
        drawGlyph (g, "folder", r.reduced (r.getWidth() * 0.2f), name == "File" ? kGold : kText);
    }
    else if (name == "up" || name == "down")
        drawGlyph (g, name + "_tri", r, pressed ? kGold : kText);
    else
        jassertfalse;
}

/** The message boxes' icons: a gold warning triangle and a blue tick in a circle. */
void paintAlertIcon (juce::Graphics& g, const Picture& p)
{
    const auto r = p.area().reduced (p.w() * 0.06f);
    if (p.base == "icon_warning")
    {
        juce::Path triangle;
        triangle.addTriangle (r.getCentreX(), r.getY() + r.getHeight() * 0.06f, r.getRight(), r.getBottom() - r.getHeight() * 0.06f,
                              r.getX(), r.getBottom() - r.getHeight() * 0.06f);
        g.setColour (kGold);
        g.strokePath (triangle, juce::PathStrokeType (r.getWidth() * 0.08f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.fillPath (triangle);
        const float cx = r.getCentreX(), w = r.getWidth();
        g.setColour (kBack);
        g.fillRoundedRectangle (cx - w * 0.045f, r.getY() + w * 0.32f, w * 0.09f, w * 0.34f, w * 0.04f);
        g.fillEllipse (cx - w * 0.055f, r.getY() + w * 0.72f, w * 0.11f, w * 0.11f);
    }
    else
    {
        g.setColour (kBlue);
        g.fillEllipse (r);
        drawGlyph (g, "check", r.reduced (r.getWidth() * 0.2f), kText, 1.4f);
    }
}

// Main view ----------------------------------------------------------------------------------

/** The tick in front of a ticked menu entry: a gold check mark. */
void paintTickIcon (juce::Graphics& g, const Picture& p)
{
    drawGlyph (g, "check", p.area().reduced (p.w() * 0.12f), kGold, 1.6f);
}

// Footswitch and external pages --------------------------------------------------------------

/** Caption buttons of the footswitch and external pages, normal and pressed: the reset of the
    footswitch settings (a circular arrow) and the CTRL/EXP set button (a pedal). */
void paintPageCaptionButton (juce::Graphics& g, const Picture& p)
{
    const bool pressed = stateOf (p) == "click";
    const auto r = p.area().reduced (1.0f);
    drawFace (g, r, p.h() * 0.2f, pressed ? kFace.darker (0.3f) : kFace, pressed ? kGold : kEdge.brighter (0.2f));
    const auto icon = r.withWidth (p.h()).reduced (p.h() * 0.22f);
    drawGlyph (g, p.base.startsWith ("setting_fs_btn_reset") ? "sync" : "pedal", icon, kGold, 1.1f);
    drawText (g, p, p.caption, r.withTrimmedLeft (p.h() * 0.9f).withTrimmedRight (p.h() * 0.15f), p.h() * 0.4f,
              pressed ? kGold : kText, false);
}

/** External pedal and switch on the device variants other than the default one: drawn at
    (0, 0) as wide as the page, 510 u wide and 159 u high. The set button takes the top-left
    corner above the frame; in the frame the Mode row at y 48, the EXT FS Tap row at y 88 (by
    the mode's picture: _2 FS 1, _3 both), and the row of the variant's own footswitches at
    y 126 with its three buttons at x 150, 265 and 380. */
void paintOtherVariantExternalPage (juce::Graphics& g, const Picture& p)
{
    drawPageGround (g, p);
    const PageMap at (p, 0, 0, 510, 510 * p.h() / p.w());
    // Mode, EXT FS 1 Tap, EXT FS 2 Tap, Footswitch
    const auto captions = captionsOf (p, 4);
    const int taps = p.base.endsWith ("_3") ? 2 : p.base.endsWith ("_2") ? 1 : 0;
    const float t = at.text (14);
    drawGroup (g, p, at (12, 42, 486, 112), {}, t);
    drawCaption (g, p, captions[0], at (20, 48, 120, 25), t);
    if (taps >= 1)
        drawCaption (g, p, captions[1], at (20, 88, 120, 25), t);
    if (taps >= 2)
        drawCaption (g, p, captions[2], at (262, 88, 108, 25), t);
    g.setColour (kEdge.brighter (0.2f));
    g.fillRect (at (20, 119, 470, 0).withHeight (juce::jmax (1.0f, at.ky)));
    drawCaption (g, p, captions[3], at (20, 126, 120, 25), t);
    if (taps == 0)
        drawGlyph (g, "pedal", at (262, 80, 40, 36), kGold.withAlpha (0.6f), 0.8f);
}

// Per-patch panels ---------------------------------------------------------------------------

/** The CTRL panel's pictures, stretched over the panel: without and with the CTRL 4 tab. */
void paintCtrlPanel (juce::Graphics& g, const Picture& p)
{
    using namespace panel_layout;
    const bool withCtrl4 = p.base.endsWith ("4");
    drawPageGround (g, p);
    const PageMap at (p, withCtrl4 ? ctrlFrameWithCtrl4 : ctrlFrame);
    drawInset (g, at (withCtrl4 ? ctrlTabColumnWithCtrl4 : ctrlTabColumn), 8.0f);
    drawInset (g, at (ctrlTileInset), 8.0f);
}

/** The effects loop panel's picture: the title, a frame behind the sliders and the mode
    button, their captions in front. */
void paintFxLoopPanel (juce::Graphics& g, const Picture& p)
{
    using namespace panel_layout;
    g.fillAll (kBack);
    drawPanel (g, p.area().reduced (2.0f), 10.0f);
    const PageMap at (p, fxLoopFrame);
    const auto captions = captionsOf (p, 4);   // title, Send, Return, Mode
    drawText (g, p, captions[0], at (fxLoopTitle), at.text (14), kGold, true, juce::Justification::centredLeft);
    drawInset (g, at (fxLoopInset), 8.0f);
    for (int i = 0; i < 3; ++i)
        drawCaption (g, p, captions[1 + i], at (fxLoopCaption[i]), at.text (12));
}

// The painter table -------------------------------------------------------------------------

using Painter = std::function<void (juce::Graphics&, const Picture&)>;

struct Rule
{
    const char* pattern; // wildcard over the base name
    Painter paint;
};

const std::vector<Rule>& rules()
{
    static const std::vector<Rule> table {
        // Footswitch and external pages
        { "setting_fs_btn_reset_*",   paintPageCaptionButton },
        { "settings_exp2_btn_set_*",  paintPageCaptionButton },
        { "rw_settings_bg_exp 2_*",   paintOtherVariantExternalPage },
        // Per-patch panels
        { "preset_bg_ctrl",           paintCtrlPanel },
        { "preset_bg_ctrl4",          paintCtrlPanel },
        { "bg_fxloop",                paintFxLoopPanel },
        // Main view
        { "select_on",                paintTickIcon },
        { "bg",                       paintMainBackground },
        { "default_bg_*",             paintScreenBackground },
        { "default_img_tips",         paintTips },
        { "default_btn_update",       paintCaptionButton },
        { "home_btn_import_*",        paintCaptionButton },
        { "home_btn_tools_next",      paintNavButton },
        { "home_btn_tools_previous",  paintNavButton },
        { "home_btn_menu",            paintNavButton },
        { "home_btn_tools_*",         paintToolButton },
        { "home_btn_bpm",             paintRoundButton },
        { "home_btn_tempo",           paintRoundButton },
        { "home_btn_vol",             paintRoundButton },
        { "home_btn_drum_*",          paintDrumButton },
        { "home_btn_durm_sync_*",     paintSyncButton },
        { "home_btn_module_*",        paintModuleButton },
        { "home_module_icon_snd",     paintLoopIcon },
        { "home_module_icon_rtn",     paintLoopIcon },
        { "home_module_icon_*",       paintModuleIcon },
        { "home_slider_ctrl",         paintThumb },
        { "home_slider_volbpm",       paintThumb },
        { "volume_slider*",           paintThumb },
        { "home_slider_*",            paintSliderBar },
        { "settings_slider_*",        paintSliderBar },
        { "settings_eq_slider_*",     paintSliderBar },
        { "bg_sliders",               paintSliderBar },
        { "sliders_progress",         paintSliderBar },
        { "settings_btn_switch_*",    paintSwitch },
        { "preset_btn_*",             paintSquareButton },
        { "preset_bg_knob",           paintKnobPanel },
        { "preset_bg_exp",            paintExpPanel },
        { "settings_bg_about_content",paintAboutContent },
        { "settings_bg_1",            paintGeneralPage },
        { "settings_bg_2",            paintGeneralPage },
        { "settings_bg_global_eq",    paintGlobalEqPage },
        { "settings_bg_midi",         paintMidiPage },
        { "settings_bg_fs",           paintFootswitchPage },
        { "settings_bg_update",       paintUpdatePage },
        { "settings_bg_exp2_*",       paintExternalPage },
        { "settings_bg_about",        paintAboutPage },
        { "preset_bg_*",              paintPlainPage },   // the CTRL panel is stretched: no shapes
        { "settings_bg_*",            paintPlainPage },
        { "popwindow_bg_import",      paintImportDialog },
        { "btn_drop down",            paintDropArrow },
        { "Korvalin_II_icon*",        paintAppIcon },
        { "icon_warning",             paintAlertIcon },
        { "icon_complete",            paintAlertIcon },
        { "*_nor",                    paintFolderButton },
        { "*_click",                  paintFolderButton },
        { "*_hover",                  paintFolderButton },
    };
    return table;
}

/** Pictures drawn edge to edge are stored without an alpha channel. */
bool isOpaque (const juce::String& base)
{
    return base == "bg" || base.startsWith ("default_bg_") || base.startsWith ("settings_bg_")
        || base.startsWith ("preset_bg_") || base == "popwindow_bg_import";
}

// Input -------------------------------------------------------------------------------------

juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

std::map<juce::String, juce::String> readCaptions (const juce::File& file)
{
    std::map<juce::String, juce::String> captions;
    juce::StringArray lines;
    file.readLines (lines);
    for (auto& line : lines)
    {
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        const auto bar = line.indexOfChar ('|');
        if (bar > 0)
            captions[line.substring (0, bar)] = line.substring (bar + 1);
    }
    return captions;
}

void splitName (Picture& p)
{
    auto base = p.fileName.upToLastOccurrenceOf (".png", false, false);
    const char* prefixes[] = { "cn_", "en_", "jp_" };
    for (int i = 0; i < 3; ++i)
        if (base.startsWith (prefixes[i]))
        {
            p.language = i;
            base = base.substring (3);
        }
    p.base = base;
}
} // namespace

namespace
{
int generate (int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf (stderr, "usage: picgen <pictures.txt> <embedded-dir> <resource-dir> <font-dir> <captions.txt>\n");
        return 2;
    }
    const juce::File list (juce::String::fromUTF8 (argv[1]));
    const juce::File embeddedDir (juce::String::fromUTF8 (argv[2]));
    const juce::File resourceDir (juce::String::fromUTF8 (argv[3]));
    const juce::File fontDir (juce::String::fromUTF8 (argv[4]));
    const auto captions = readCaptions (juce::File (juce::String::fromUTF8 (argv[5])));

    const Fonts fonts { loadTypeface (fontDir.getChildFile ("SourceHanSansCNRegular.otf")),
                        loadTypeface (fontDir.getChildFile ("SourceHanSansBold.OTF")) };
    if (fonts.regular == nullptr || fonts.bold == nullptr)
    {
        std::fprintf (stderr, "picgen: cannot load the fonts in %s\n", fontDir.getFullPathName().toRawUTF8());
        return 1;
    }

    juce::StringArray lines;
    if (! list.existsAsFile())
    {
        std::fprintf (stderr, "picgen: cannot read %s\n", list.getFullPathName().toRawUTF8());
        return 1;
    }
    list.readLines (lines);
    juce::PNGImageFormat png;
    int failures = 0;
    for (auto& raw : lines)
    {
        const auto line = raw.trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        juce::StringArray tokens;
        tokens.addTokens (line, " \t", "");
        tokens.removeEmptyStrings();
        if (tokens.size() < 4)
        {
            std::fprintf (stderr, "picgen: bad line '%s'\n", line.toRawUTF8());
            return 1;
        }
        const auto place = tokens[0];
        Picture picture;
        picture.width = tokens[tokens.size() - 2].getIntValue();
        picture.height = tokens[tokens.size() - 1].getIntValue();
        tokens.removeRange (tokens.size() - 2, 2);
        tokens.remove (0);
        picture.fileName = tokens.joinIntoString (" ");
        picture.fonts = &fonts;
        splitName (picture);
        if (const auto it = captions.find (picture.fileName); it != captions.end())
            picture.caption = it->second;

        const Rule* rule = nullptr;
        for (auto& r : rules())
            if (picture.base.matchesWildcard (r.pattern, false))
            {
                rule = &r;
                break;
            }
        if (rule == nullptr || picture.width <= 0 || picture.height <= 0)
        {
            std::fprintf (stderr, "picgen: nothing draws %s\n", picture.fileName.toRawUTF8());
            ++failures;
            continue;
        }

        juce::Image image (isOpaque (picture.base) ? juce::Image::RGB : juce::Image::ARGB,
                           picture.width, picture.height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            rule->paint (g, picture);
        }
        const auto out = place == "embedded" ? embeddedDir.getChildFile (picture.fileName)
                                             : resourceDir.getChildFile (place).getChildFile (picture.fileName);
        out.getParentDirectory().createDirectory();
        out.deleteFile();
        juce::FileOutputStream stream (out);
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::fprintf (stderr, "picgen: cannot write %s\n", out.getFullPathName().toRawUTF8());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const int result = generate (argc, argv);
    // The font and glyph caches are the framework's shutdown singletons.
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
