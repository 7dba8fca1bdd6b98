/*
 * Tests the compiled-in resource lookup. File names are turned into resource-table names, the
 * lookup goes by a hash of that name, and a miss answers null with size zero. The shared loader,
 * the embedded fonts and the language-dependent pictures are checked on top of that lookup. A
 * translated picture is chosen through the current juce::LocalisedStrings mappings, so the last
 * test clears them again.
 */
#include "controls/ResLoader.h"

#include <gtest/gtest.h>

TEST (ResLoader, ResourceNames)
{
    // Each pair is a file name and the resource name it must become: spaces turn into underscores,
    // hyphens and plus signs are dropped, each ".png" becomes "_png", and ".mp3" becomes "_mp3"
    // only when no ".png" was replaced. "&", a ".lng" extension and an upper-case ".PNG" pass
    // through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        { "btn_drop down.png", "btn_drop_down_png" },
        { "btn_drop-down.png", "btn_dropdown_png" },          // the hyphen goes, so it is not found
        { "a+b-c d.png", "abc_d_png" },
        { "bg.png.png", "bg_png_png" },                       // every ".png"
        { "click.mp3", "click_mp3" },
        { "x.png.mp3", "x_png.mp3" },                         // ".png" wins over ".mp3"
        { "home_slider_snd&rtn.png", "home_slider_snd&rtn_png" },
        { "English.lng", "English.lng" },
        { "Home Btn.PNG", "Home_Btn.PNG" },                   // case stays
        { "", "" },
    };
    for (auto& [file, resource] : cases)
        EXPECT_EQ (ResLoader::toResourceName (file), juce::String (resource)) << file;
}

TEST (ResLoader, LookupIsByTheResourceTableHash)
{
    // The resource tables' hash: 31 * hash + signed byte, 32-bit wrap-around.
    const auto hash = [] (const char* name)
    {
        // The sum is kept unsigned so its wrap-around is defined, and each byte is sign-extended
        // first, so a byte above 0x7f adds a negative amount.
        juce::uint32 h = 0;
        for (; *name != 0; ++name)
            h = 31 * h + (juce::uint32) (juce::int32) (signed char) *name;
        return (juce::int32) h;
    };
    EXPECT_EQ (hash ("bg_png"), -1391246545);

    int size = 0;
    // A real picture must be found with a size above 1000 bytes.
    const char* bg = getNamedResource ("bg_png", size);
    ASSERT_NE (bg, nullptr);
    EXPECT_GT (size, 1000);

    // Names are not compared: "bg_poH" has the same hash (+1 at 'n', -31 at 'g') and finds bg.
    ASSERT_EQ (hash ("bg_poH"), hash ("bg_png"));
    int otherSize = 0;
    // The same pointer and the same size come back, so the lookup lands on the bg entry itself.
    EXPECT_EQ (getNamedResource ("bg_poH", otherSize), bg);
    EXPECT_EQ (otherSize, size);
}

TEST (ResLoader, NamesThatAreNotThere)
{
    // A name still carrying its dot is no table key, and neither is an empty name. Size starts at
    // 99 so that a miss that fails to zero it would show.
    for (const char* name : { "no_such_picture_png", "bg.png", "English.lng", "" })
    {
        int size = 99;
        EXPECT_EQ (getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
    int size = 99;
    // A null name must answer like any other miss.
    EXPECT_EQ (getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    auto* loader = ResLoader::getInstance();
    ASSERT_NE (loader, nullptr);
    // Each call to getInstance hands out the same shared loader.
    EXPECT_EQ (loader, ResLoader::getInstance());
    // getImage converts the file name first, so the name with a space finds its picture.
    EXPECT_TRUE (loader->getImage ("btn_drop down.png").isValid());
    // The hyphen form becomes "btn_dropdown_png" and is not in the table, and the "&" form fails
    // too.
    for (const char* file : { "btn_drop-down.png", "home_slider_snd&rtn.png", "English.lng", "missing.png", "" })
        EXPECT_FALSE (loader->getImage (file).isValid()) << file;
    // The table holds this picture under the name without "&".
    EXPECT_TRUE (loader->getImage ("home_slider_sndrtn.png").isValid());
}

namespace
{
// Builds a typeface from an embedded font's bytes, and returns nullptr when the resource is
// missing instead of reading null data.
juce::Typeface::Ptr compiledInTypeface (const char* resourceName)
{
    int size = 0;
    const char* data = getNamedResource (resourceName, size);
    if (data == nullptr)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// Returns the outline of the glyph that c maps to, or an empty path when the character does not
// map to exactly one glyph.
juce::Path outlineOf (juce::Typeface& typeface, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    juce::Path path;
    if (glyphs.size() == 1)
        typeface.getOutlineForGlyph (glyphs[0], path);
    return path;
}
} // namespace

TEST (ResLoader, CompiledInFontsDrawChineseJapaneseAndLatin)
{
    int size = 0;
    // The medium weight must be embedded too, although only the regular and bold faces are drawn
    // below.
    EXPECT_NE (getNamedResource ("SourceHanSansMedium_OTF", size), nullptr);

    for (const char* face : { "SourceHanSansCNRegular_otf", "SourceHanSansBold_OTF" })
    {
        auto typeface = compiledInTypeface (face);
        ASSERT_NE (typeface, nullptr) << face;
        // A character outside the cut gets the font's missing-glyph box.
        const auto missing = outlineOf (*typeface, 0x9f98); // a rare ideograph
        EXPECT_FALSE (missing.isEmpty()) << face;

        // Covers Chinese, Japanese katakana, and Latin with digits, punctuation and a space.
        for (const char* text : { "音色", "エフェクト", "Korvalin II", "0-9 A/z" })
        {
            const auto s = juce::String::fromUTF8 (text);
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface->getGlyphPositions (s, glyphs, offsets);
            // One glyph per character, so the string index i also indexes glyphs.
            ASSERT_EQ (glyphs.size(), s.length()) << face << " " << text;
            for (int i = 0; i < s.length(); ++i)
            {
                // A space has no outline, so it is skipped.
                if (s[i] == ' ')
                    continue;
                EXPECT_NE (glyphs[i], 0) << face << " " << text << " #" << i;
                juce::Path outline;
                typeface->getOutlineForGlyph (glyphs[i], outline);
                EXPECT_FALSE (outline.isEmpty()) << face << " " << text << " #" << i;
                // A glyph that exists but draws as the missing-glyph box would pass the checks
                // above, so it is compared with that box.
                EXPECT_FALSE (outline == missing) << face << " " << text << " #" << i << " is the missing glyph";
            }
            // The last offset marks the end of the run, so a positive value means the text takes
            // up width.
            EXPECT_GT (offsets.getLast(), 0.0f) << face << " " << text;
        }
    }
}

// A language-dependent picture falls back to the English one when its name does not translate
// to a picture (no table, an unusable language file, an entry naming nothing).
TEST (ResLoader, TranslatedPictureFallsBackToEnglish)
{
    // The English picture is the reference for the fallback rows; the Japanese one is only
    // expected where an entry names it.
    const auto english = ResLoader::getInstance()->getImage ("en_default_bg_connected.png");
    ASSERT_TRUE (english.isValid());
    const auto japanese = ResLoader::getInstance()->getImage ("jp_default_bg_connected.png");

    struct Case { const char* name; const char* table; bool expectJapanese; };
    const Case cases[] = {
        { "no entry", "language: [Test]\n\"Cancel\" = \"x\"\n", false },
        { "entry naming no picture", "\"default_bg_connected.png\" = \"gone.png\"\n", false },
        { "entry naming a picture", "\"default_bg_connected.png\" = \"jp_default_bg_connected.png\"\n", true },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // setCurrentMappings takes ownership of the new mappings. The table text is parsed like a
        // language file, with keys matched regardless of case.
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (c.table, true));
        const auto image = ResLoader::getInstance()->getTranslatedImage ("default_bg_connected.png");
        ASSERT_TRUE (image.isValid());
        const auto& expected = c.expectJapanese ? japanese : english;
        ASSERT_TRUE (expected.isValid());
        // Pictures are told apart by their size and by one pixel a third of the way across and
        // halfway down.
        EXPECT_EQ (image.getBounds(), expected.getBounds());
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 3, image.getHeight() / 2),
                   expected.getPixelAt (expected.getWidth() / 3, expected.getHeight() / 2));
    }
    // Clears the mappings so later tests see no translation. With none, an existing picture still
    // loads under its own name and a missing one stays invalid.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_TRUE (ResLoader::getInstance()->getTranslatedImage ("default_btn_update.png").isValid());
    EXPECT_FALSE (ResLoader::getInstance()->getTranslatedImage ("no_such_picture.png").isValid());
}
