#pragma once

// What a component's painting puts on the screen as text: every glyph drawn, read back as
// characters over the texts a test expects.

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace testing_support
{
/** A software renderer that keeps every visible glyph it draws together with its font;
    glyphs drawn in a fully transparent colour (a screen reader's hidden label) are left out. */
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Glyph
    {
        int number = 0;
        juce::Font font;
    };

    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void saveState() override
    {
        states.push_back (states.back());
        juce::LowLevelGraphicsSoftwareRenderer::saveState();
    }
    void restoreState() override
    {
        if (states.size() > 1)
            states.pop_back();
        juce::LowLevelGraphicsSoftwareRenderer::restoreState();
    }
    void setFill (const juce::FillType& fill) override
    {
        states.back().fill = fill;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }
    void setOpacity (float opacity) override
    {
        states.back().opacity = opacity;
        juce::LowLevelGraphicsSoftwareRenderer::setOpacity (opacity);
    }

    void drawGlyph (int number, const juce::AffineTransform& transform) override
    {
        const auto& state = states.back();
        const bool invisible = state.opacity <= 0.0f || (state.fill.isColour() && state.fill.colour.isTransparent());
        if (! invisible)
            glyphs.push_back ({ number, getFont() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (number, transform);
    }

    std::vector<Glyph> glyphs;

private:
    struct State
    {
        juce::FillType fill;
        float opacity = 1.0f;
    };
    std::vector<State> states { State {} };
};

/** The text a painting drew, glyph by glyph in drawing order. Blanks are never drawn, so the
    text holds none; a glyph of no character of the alphabet reads as '?'. */
struct DrawnText
{
    juce::String text;
    float narrowestScale = 1.0f;   // the smallest horizontal scale any glyph was drawn with

    /** How often the text (blanks ignored) was drawn. */
    int count (const juce::String& expected) const
    {
        const auto needle = withoutBlanks (expected);
        int n = 0;
        for (int at = text.indexOf (needle); needle.isNotEmpty() && at >= 0; at = text.indexOf (at + 1, needle))
            ++n;
        return n;
    }

    /** True when the start of the text, cut anywhere, was drawn followed by an ellipsis. */
    bool cutWithEllipsis (const juce::String& expected) const
    {
        const auto whole = withoutBlanks (expected);
        for (int keep = whole.length() - 1; keep > 0; --keep)
            if (text.contains (whole.substring (0, keep) + "..."))
                return true;
        return false;
    }

    static juce::String withoutBlanks (const juce::String& s) { return s.removeCharacters (" \t\r\n"); }
};

/** Reads back what was drawn through the recorder. The alphabet is every character of the
    given texts, and the ellipsis dot. */
inline DrawnText readDrawnGlyphs (const GlyphRecorder& recorder, const juce::StringArray& texts)
{
    juce::String alphabet (".");
    for (auto& t : texts)
        alphabet << DrawnText::withoutBlanks (t);

    std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> glyphChars;
    DrawnText drawn;
    for (auto& glyph : recorder.glyphs)
    {
        auto typeface = glyph.font.getTypefacePtr();
        auto& chars = glyphChars[typeface.get()];
        if (chars.empty() && typeface != nullptr)
            for (auto p = alphabet.getCharPointer(); ! p.isEmpty(); ++p)
            {
                juce::Array<int> numbers;
                juce::Array<float> offsets;
                typeface->getGlyphPositions (juce::String::charToString (*p), numbers, offsets);
                if (! numbers.isEmpty())
                    chars.emplace (numbers.getFirst(), *p);
            }
        const auto found = chars.find (glyph.number);
        drawn.text << juce::String::charToString (found != chars.end() ? found->second : (juce::juce_wchar) '?');
        drawn.narrowestScale = juce::jmin (drawn.narrowestScale, glyph.font.getHorizontalScale());
    }
    return drawn;
}

/** Paints the component, with its children, into a picture and reads back what it drew. */
inline DrawnText readDrawnText (juce::Component& component, const juce::StringArray& texts)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        component.paintEntireComponent (g, true);
    }
    return readDrawnGlyphs (recorder, texts);
}
} // namespace testing_support
