/*
 * Checks the picture list in the source tree against the pictures the program can load. Each entry
 * must be unique, must decode at its listed size, and must load through the button helpers where
 * it is a button picture. Module pictures must carry the module colours, and language variants
 * must differ and have captions readable at their button's size. readPictureList feeds most tests,
 * and loadEntry takes "embedded" entries from ResLoader and the rest from the resource folders.
 * The last test writes contact sheets of every picture to the output folder.
 */
#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// One list line. place is "embedded" or the name of a subfolder of the resource path, and width
// and height are the size the decoded picture must have.
struct Entry
{
    juce::String place, file;
    int width = 0, height = 0;
    bool embedded() const { return place == "embedded"; }
};

/** The picture list: "<place> <file name> <width> <height>", file names may hold spaces. */
std::vector<Entry> readPictureList()
{
    juce::StringArray lines;
    // The list is read from the source tree through the KORVALIN_SOURCE_DIR macro. If the file is
    // missing, no lines are read and the entry list comes back empty, so only the count checks
    // fail.
    juce::File (KORVALIN_SOURCE_DIR "/resources/pictures/pictures.txt").readLines (lines);
    std::vector<Entry> entries;
    for (auto& raw : lines)
    {
        const auto line = raw.trim();
        // Blank lines and lines starting with # are skipped.
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        juce::StringArray t;
        // No quote characters are used; removing empty tokens collapses runs of spaces and tabs.
        t.addTokens (line, " \t", "");
        t.removeEmptyStrings();
        // A valid line needs a place, at least one file-name token, a width and a height.
        if (t.size() < 4)
        {
            ADD_FAILURE() << "bad line: " << line;
            continue;
        }
        Entry e;
        e.place = t[0];
        // Width and height are taken from the end, so spaces inside the file name survive. For
        // example, "ButtonImage my button_nor.png 40 20" gives place ButtonImage, file "my
        // button_nor.png", width 40 and height 20. A token that is not a number reads as 0.
        e.width = t[t.size() - 2].getIntValue();
        e.height = t[t.size() - 1].getIntValue();
        t.removeRange (t.size() - 2, 2);
        t.remove (0);
        // The file-name tokens are joined with single spaces, so a run of spaces or a tab inside a
        // name becomes one space.
        e.file = t.joinIntoString (" ");
        entries.push_back (e);
    }
    return entries;
}

juce::File folderPicture (const Entry& e)
{
    return juce::File (getResourcePath()).getChildFile (e.place).getChildFile (e.file);
}

juce::Image loadEntry (const Entry& e)
{
    // An embedded picture is looked up by file name, and any other is decoded from disk. Either
    // way a missing or broken picture gives an invalid image, which the callers assert against.
    return e.embedded() ? ResLoader::getInstance()->getImage (e.file)
                        : juce::ImageFileFormat::loadFrom (folderPicture (e));
}

// Sum of the absolute red, green and blue differences, ignoring alpha: 0 for equal colours, up to
// 765. The tests use 60 as the limit for "close".
int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
         + std::abs (a.getBlue() - b.getBlue());
}
} // namespace

TEST (Pictures, ListCoversTheCompiledInIndex)
{
    const auto entries = readPictureList();
    std::set<juce::String> resources, bases;
    int embedded = 0;
    for (auto& e : entries)
    {
        if (! e.embedded())
            continue;
        ++embedded;
        const auto resource = ResLoader::toResourceName (e.file);
        // insert fails when two list entries map to the same resource name.
        EXPECT_TRUE (resources.insert (resource).second) << "twice: " << resource;
        // The language prefixes are all three characters long, which is why substring (3) gives
        // the shared base name.
        for (auto prefix : { "cn_", "en_", "jp_" })
            if (e.file.startsWith (prefix))
                bases.insert (e.file.substring (3));
    }
    // A fixed count: adding or removing an embedded picture means changing this number.
    EXPECT_EQ (embedded, 139);
    // Every language picture exists in all three languages, except the English-only release notes.
    for (auto& base : bases)
        for (auto prefix : { "cn_", "en_", "jp_" })
        {
            // The release-notes picture is the one base not required in every language.
            if (base != "settings_bg_release.png")
            {
                EXPECT_EQ (resources.count (ResLoader::toResourceName (prefix + base)), 1u) << prefix << base;
            }
        }
    // These names are in toResourceName's form and must each be present once.
    for (auto name : { "bg_png", "btn_drop_down_png", "home_slider_sndrtn_png", "Korvalin_II_icon2x_png",
                       "jp_settings_bg_about_content_png", "en_settings_bg_release_png", "home_btn_durm_sync_on_png" })
        EXPECT_EQ (resources.count (name), 1u) << name;
}

TEST (Pictures, EveryPictureDecodesAtItsListedSize)
{
    const auto entries = readPictureList();
    // The list must hold at least 139 entries, the embedded count alone.
    ASSERT_GT (entries.size(), 138u);
    for (auto& e : entries)
    {
        if (! e.embedded())
        {
            EXPECT_TRUE (folderPicture (e).existsAsFile()) << e.place << "/" << e.file;
        }
        const auto image = loadEntry (e);
        // ASSERT stops the test at the first picture that fails to decode, so later entries are
        // not checked.
        ASSERT_TRUE (image.isValid()) << e.place << " " << e.file;
        EXPECT_EQ (image.getWidth(), e.width) << e.file;
        EXPECT_EQ (image.getHeight(), e.height) << e.file;
    }
}

TEST (Pictures, ButtonPicturesLoadThroughTheButtonHelpers)
{
    for (auto& e : readPictureList())
    {
        if (e.place != "ButtonImage")
            continue;
        juce::Image image;
        // The suffix is dropped before calling the helpers: 8 characters for "_nor.png" and 10 for
        // "_click.png", so "play_nor.png" is passed as "play". Other ButtonImage files are
        // skipped.
        if (e.file.endsWith ("_nor.png"))
            image = loadButtonImageNormal (e.file.dropLastCharacters (8));
        else if (e.file.endsWith ("_click.png"))
            image = loadButtonImageClicked (e.file.dropLastCharacters (10));
        else
            continue;
        ASSERT_TRUE (image.isValid()) << e.file;
        // A Rectangle built from width and height alone sits at the origin, as image bounds do.
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (e.width, e.height)) << e.file;
    }
}

TEST (Pictures, ModulePicturesUseTheModuleColours)
{
    auto* loader = ResLoader::getInstance();
    for (int m = 0; m < MODULE_COUNT; ++m)
    {
        const auto key = moduleKeys[m];
        const auto colour = moduleColours[m];

        // The knob fill is squeezed over the bar: its middle carries the module colour.
        const auto fill = loader->getImage ("home_slider_" + key + ".png");
        ASSERT_TRUE (fill.isValid()) << key;
        // The middle pixel of the fill must be within 60 of the module colour.
        EXPECT_LT (colourDistance (fill.getPixelAt (fill.getWidth() / 2, fill.getHeight() / 2), colour), 60) << key;

        // The send and return modules are checked only for their slider fill.
        if (m == MODULE_SND || m == MODULE_RTN)
            continue;
        // The chain cell's power bar: the right half is the module's face.
        const auto button = loader->getImage ("home_btn_module_" + key + ".png");
        ASSERT_TRUE (button.isValid()) << key;
        // The sample is taken three quarters of the way across, at half height.
        EXPECT_LT (colourDistance (button.getPixelAt (button.getWidth() * 3 / 4, button.getHeight() / 2), colour), 60)
            << key;

        // The chain cell's picture is outlined in the module colour when on, not when off.
        const auto on = loader->getImage ("home_module_icon_" + key + "_on.png");
        const auto off = loader->getImage ("home_module_icon_" + key + "_off.png");
        ASSERT_TRUE (on.isValid() && off.isValid()) << key;
        const int y = on.getHeight() / 2;
        // Pixel x = 4 at half height sits on the outline: close to the colour when on, and farther
        // than 60 from it when off.
        EXPECT_LT (colourDistance (on.getPixelAt (4, y), colour), 60) << key;
        EXPECT_GT (colourDistance (off.getPixelAt (4, y), colour), 60) << key;
    }
}

TEST (Pictures, LanguagePicturesCarryTheirOwnCaptions)
{
    auto* loader = ResLoader::getInstance();
    // Counts the pixels that differ. It reads b at a's coordinates, so it is only called on pairs
    // already found to have equal bounds.
    auto differing = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++count;
        return count;
    };
    // Every language pair of equal size differs in its words.
    for (auto name : { "default_btn_update.png", "home_btn_import_ir.png", "home_btn_tools_save.png",
                       "default_bg_connected.png", "default_bg_disconnected.png" })
    {
        const juce::Image pictures[] = { loader->getImage (juce::String ("cn_") + name),
                                         loader->getImage (juce::String ("en_") + name),
                                         loader->getImage (juce::String ("jp_") + name) };
        // Indices 0, 1 and 2 are Chinese, English and Japanese, and each unordered pair is
        // compared once.
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b)
            {
                ASSERT_TRUE (pictures[a].isValid() && pictures[b].isValid()) << name;
                if (pictures[a].getBounds() != pictures[b].getBounds())
                    continue;
                // a == 0 with b == 2 is the Chinese and Japanese pair, skipped for these two
                // pictures.
                if ((juce::String (name) == "home_btn_tools_save.png" || juce::String (name) == "default_btn_update.png")
                    && a == 0 && b == 2)
                    continue;   // Chinese and Japanese share the word
                // More than 20 differing pixels counts as different words.
                EXPECT_GT (differing (pictures[a], pictures[b]), 20) << name << " " << a << " " << b;
            }
    }
}

TEST (Pictures, UpdateButtonsAreOneSizeWithLabelsAsTall)
{
    // The rows and columns of a picture that hold label pixels (the light text on the blue face).
    const auto labelBox = [] (const juce::Image& image)
    {
        // The union of all pixels with every channel above 200. It stays empty if no pixel is that
        // light.
        juce::Rectangle<int> box;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200)
                    box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
        return box;
    };
    auto* loader = ResLoader::getInstance();
    const auto english = loader->getImage ("en_default_btn_update.png");
    ASSERT_TRUE (english.isValid());
    const auto englishLabel = labelBox (english);
    ASSERT_GT (englishLabel.getHeight(), 10);
    for (auto* name : { "cn_default_btn_update.png", "jp_default_btn_update.png" })
    {
        const auto picture = loader->getImage (name);
        ASSERT_TRUE (picture.isValid()) << name;
        EXPECT_EQ (picture.getBounds(), english.getBounds()) << name;
        const auto label = labelBox (picture);
        // The tolerance is a fifth of the English label height, in integer division: a 14-row
        // label allows a difference of 2.
        EXPECT_NEAR (label.getHeight(), englishLabel.getHeight(), englishLabel.getHeight() / 5) << name;
        // The label must also stay at least 4 pixels inside every edge.
        EXPECT_TRUE (picture.getBounds().reduced (4).contains (label)) << name << " " << label.toString();
    }
}

TEST (Pictures, ButtonCaptionsReadAtTheSizeTheirButtonsShowThem)
{
    // Each picture with the bounds its button has at scale 1.0; it is fitted into them keeping
    // its proportions. The caption is the lowest band of light rows (the tool glyphs above it
    // are light too, the import and BPM ones are not).
    struct Case { const char* file; int width, height; bool cjk; };
    const Case cases[] = {
        { "home_btn_tools_ctrl.png", 45, 37, false },     { "home_btn_tools_exp.png", 45, 37, false },
        { "home_btn_tools_knob.png", 45, 37, false },     { "en_home_btn_tools_save.png", 45, 37, false },
        { "cn_home_btn_tools_save.png", 45, 37, true },   { "jp_home_btn_tools_save.png", 45, 37, true },
        { "home_btn_bpm.png", 34, 37, false },
        { "en_home_btn_import_ir.png", 80, 26, false },   { "en_home_btn_import_nam.png", 80, 26, false },
        { "cn_home_btn_import_ir.png", 80, 26, true },    { "cn_home_btn_import_nam.png", 80, 26, true },
        { "jp_home_btn_import_ir.png", 80, 26, true },    { "jp_home_btn_import_nam.png", 80, 26, true },
    };
    // Light means mostly opaque, with every channel above 155.
    const auto light = [] (juce::Colour c)
    { return c.getAlpha() > 128 && c.getRed() > 155 && c.getGreen() > 155 && c.getBlue() > 155; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto picture = ResLoader::getInstance()->getImage (c.file);
        ASSERT_TRUE (picture.isValid());
        const auto rowIsLight = [&] (int y)
        {
            for (int x = 0; x < picture.getWidth(); ++x)
                if (light (picture.getPixelAt (x, y)))
                    return true;
            return false;
        };
        // Walks up from the last row to the first row that holds a light pixel; if none is found,
        // bottom ends at -1 and the test stops.
        int bottom = picture.getHeight() - 1;
        while (bottom >= 0 && ! rowIsLight (bottom))
            --bottom;
        ASSERT_GE (bottom, 0) << "no caption";
        // The band grows upward only while the row above is light, so a dark gap is needed to
        // separate the caption from a light glyph. Without one, the band takes in the glyph and
        // the half-height check fails.
        int top = bottom;
        while (top > 0 && rowIsLight (top - 1))
            --top;
        // The bottom row holds a light pixel, so right always ends at or beyond left.
        int left = picture.getWidth(), right = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (light (picture.getPixelAt (x, y)))
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        const juce::Rectangle<int> ink (left, top, right - left + 1, bottom - top + 1);

        // The picture is shrunk by the smaller of the two ratios. A picture twice its button's
        // size has fit 0.5, so a latin caption needs at least 11 rows.
        const float fit = juce::jmin ((float) c.width / (float) picture.getWidth(),
                                      (float) c.height / (float) picture.getHeight());
        EXPECT_GE ((float) ink.getHeight() * fit, c.cjk ? 6.5f : 5.5f) << ink.toString();
        EXPECT_LT (ink.getHeight(), picture.getHeight() / 2) << "caption and glyph run together: " << ink.toString();
        // The ink must keep at least 3 pixels clear of every edge.
        EXPECT_TRUE (picture.getBounds().reduced (3).contains (ink)) << "caption cut: " << ink.toString();
    }
}

TEST (Pictures, ContactSheetsForReview)
{
    int fontSize = 0;
    // getNamedResource fills in the byte count and returns null when no resource has that name.
    const char* fontData = getNamedResource ("SourceHanSansCNRegular_otf", fontSize);
    ASSERT_NE (fontData, nullptr);
    const juce::Font labelFont (juce::Font (juce::Typeface::createSystemTypefaceFor (fontData, (size_t) fontSize))
                                    .withHeight (13.0f));

    // Small pictures at their own size, large ones fitted into bigger cells.
    const auto entries = readPictureList();
    std::vector<Entry> small, large;
    for (auto& e : entries)
        (e.width <= 250 && e.height <= 130 ? small : large).push_back (e);

    const auto render = [&] (const std::vector<Entry>& list, int cellW, int cellH, int columns, const juce::String& name)
    {
        // Rounds up, so a partial last row still gets space: 28 entries in 4 columns take 7 rows.
        const int rows = ((int) list.size() + columns - 1) / columns;
        juce::Image sheet (juce::Image::RGB, cellW * columns, (cellH + 18) * rows, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff303236));
        for (size_t i = 0; i < list.size(); ++i)
        {
            // Entry i goes to column i % columns and row i / columns. Each cell is its picture
            // height plus an 18-pixel strip for the caption.
            const auto cell = juce::Rectangle<int> ((int) (i % (size_t) columns) * cellW,
                                                    (int) (i / (size_t) columns) * (cellH + 18), cellW, cellH + 18);
            const auto image = loadEntry (list[i]);
            const auto box = cell.withTrimmedBottom (18).reduced (6).toFloat();
            auto target = image.getBounds().toFloat();
            // Only a picture too big for its box is scaled down, keeping its proportions. withSize
            // (1, h / w) gives a unit-width rectangle with the picture's shape, and the scale
            // picks the width that fits both sides. For example, 800x400 in a large 388x210 box
            // uses min (388, 210 * 2) = 388, giving 388x194.
            if (target.getWidth() > box.getWidth() || target.getHeight() > box.getHeight())
                target = target.withSize (1, target.getHeight() / juce::jmax (1.0f, target.getWidth()))
                             .transformedBy (juce::AffineTransform::scale (
                                 juce::jmin (box.getWidth(), box.getHeight() * target.getWidth() / target.getHeight())));
            target = target.withCentre (box.getCentre());
            g.setColour (juce::Colour (0xff202123));
            // A darker backing one pixel larger than the picture shows where its transparent edges
            // are.
            g.fillRect (target.expanded (1));
            g.drawImage (image, target, juce::RectanglePlacement::stretchToFit);
            g.setColour (juce::Colours::white);
            g.setFont (labelFont);
            g.drawText (list[i].file + " " + juce::String (list[i].width) + "x" + juce::String (list[i].height),
                        cell.withTop (cell.getBottom() - 18).reduced (3, 0), juce::Justification::centredLeft, true);
        }
        auto file = testing_support::outputFolder().getChildFile (name + ".png");
        // FileOutputStream writes after any existing content, so an old sheet is deleted first.
        file.deleteFile();
        {
            juce::FileOutputStream stream (file);
            ASSERT_TRUE (stream.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, stream));
        }
        // Reading the file back checks that the PNG was written whole at the sheet's size.
        const auto back = juce::ImageFileFormat::loadFrom (file);
        EXPECT_EQ (back.getBounds(), sheet.getBounds()) << name;
    };
    // Sheets small enough to be looked at without scaling.
    for (size_t first = 0, sheet = 1; first < small.size(); first += 28, ++sheet)
        render (std::vector<Entry> (small.begin() + (long) first, small.begin() + (long) juce::jmin (small.size(), first + 28)),
                260, 130, 4, "pictures-small-" + juce::String ((int) sheet));
    // All large pictures share one sheet with 6 columns.
    render (large, 400, 240, 6, "pictures-large");
}
