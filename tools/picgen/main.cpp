// picgen: draws the editor's pictures from code.
// Usage: picgen <pictures.txt> <embedded-dir> <resource-dir> <font-dir> <captions.txt>
#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <map>

namespace
{
const juce::Colour kFace { 0xff444547 };
const juce::Colour kText { 0xfff2f2f2 };
const juce::Colour kGold { 0xffeabb1a };
const juce::Colour kBlue { 0xff4b66ed };
const juce::Colour kBack { 0xff202123 };

struct Fonts
{
    juce::Typeface::Ptr regular, bold;
};

juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

/** Draws a plain picture: a face in the house colours with an optional caption. */
void drawGeneric (juce::Graphics& g, int w, int h, const juce::String& caption, const Fonts& fonts)
{
    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h);
    g.setColour (kBack);
    g.fillRect (area);
    g.setColour (kFace);
    g.fillRoundedRectangle (area.reduced (1.0f), juce::jmin ((float) w, (float) h) * 0.15f);
    if (caption.isNotEmpty() && fonts.regular != nullptr)
    {
        g.setColour (kText);
        g.setFont (juce::Font (fonts.regular).withHeight ((float) h * 0.45f));
        g.drawFittedText (caption, area.toNearestInt().reduced (4), juce::Justification::centred, 1);
    }
    juce::ignoreUnused (kGold, kBlue);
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
} // namespace

int main (int argc, char** argv)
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

    Fonts fonts { loadTypeface (fontDir.getChildFile ("SourceHanSansCNRegular.otf")),
                  loadTypeface (fontDir.getChildFile ("SourceHanSansBold.OTF")) };

    juce::StringArray lines;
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
        const int w = tokens[tokens.size() - 2].getIntValue();
        const int h = tokens[tokens.size() - 1].getIntValue();
        tokens.removeRange (tokens.size() - 2, 2);
        tokens.remove (0);
        const auto name = tokens.joinIntoString (" ");

        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (image);
            const auto it = captions.find (name);
            drawGeneric (g, w, h, it != captions.end() ? it->second : juce::String(), fonts);
        }
        const auto out = place == "embedded" ? embeddedDir.getChildFile (name)
                                             : resourceDir.getChildFile (place).getChildFile (name);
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
