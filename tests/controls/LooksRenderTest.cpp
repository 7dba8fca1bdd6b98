/*
 * Renders the custom button, tab, window, text-editor, label and slider looks into images and PNG
 * files. Checks then read chosen pixels, font heights, button bounds and text limits. Panel stacks
 * several variants in one dark column so a single snapshot shows them side by side. hasDrawing and
 * drawnFontHeight inspect the rendered output. Each test that installs a look-and-feel on a
 * component clears it again before returning.
 */
#include "controls/ButtonLooks.h"
#include "controls/CustomTextEditor.h"
#include "controls/SmallWidgets.h"
#include "controls/ZRSliderL.h"
#include "harness/DrawnText.h"
#include "harness/Harness.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
class LooksTest : public ::testing::Test
{
protected:
    ScopedTempHome home;
};

/** A dark panel that lays its children out in a column. */
struct Panel : juce::Component
{
    // row is the height given to children that do not have one yet.
    explicit Panel (int rowHeight) : row (rowHeight) {}
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff282b2f)); }
    // Lays children top to bottom from y 8, with 8-pixel side margins and gaps. Four height-less
    // children with row 30 land at y 8, 46, 84 and 122, which is why tests size the panel as 4 *
    // 38 + 8.
    void resized() override
    {
        int y = 8;
        for (auto* child : getChildren())
        {
            child->setBounds (8, y, getWidth() - 16, child->getHeight() > 0 ? child->getHeight() : row);
            // The child's height is read after setBounds, so the gap follows the height just
            // assigned.
            y += child->getHeight() + 8;
        }
    }
    int row;
};

/** True when the area holds anything but one flat colour. */
bool hasDrawing (const juce::Image& image, juce::Rectangle<int> area)
{
    // The top-left pixel is the reference colour. An empty area returns false because the loops
    // never run.
    const auto first = image.getPixelAt (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}

/** The height of the font the button's text is drawn in. */
float drawnFontHeight (juce::TextButton& button)
{
    // A cleared image of the button's size. The recorder is the Graphics target, and afterwards
    // the first recorded glyph's font height is returned, or 0 when nothing was drawn.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    testing_support::GlyphRecorder recorder (image);
    {
        // The Graphics sits in its own scope, so it is destroyed and drawing has finished before
        // the glyphs are read.
        juce::Graphics g (recorder);
        button.paintEntireComponent (g, true);
    }
    return recorder.glyphs.empty() ? 0.0f : recorder.glyphs.front().font.getHeight();
}

// A multibyte UTF-8 label, used to check that non-ASCII text is drawn at the same font height as
// ASCII text.
const juce::String styleWord (juce::CharPointer_UTF8 ("\xe3\x82\xb9\xe3\x82\xbf\xe3\x82\xa4\xe3\x83\xab"));
} // namespace

// The text button look draws its chevron only when the button and its parents are enabled. It
// paints a disabled face at half alpha and draws labels at one 16-pixel font height.
TEST_F (LooksTest, TextButtonLookArrowOnlyWhenEnabledAndOneFontHeight)
{
    TextButtonLook look;
    Panel panel (30);
    juce::TextButton enabled ("Style"), disabled ("Disabled"), japanese (styleWord), inner ("In a disabled parent");
    juce::Component disabledParent;
    // The parent starts with zero width and gets its column width from Panel's layout.
    disabledParent.setSize (0, 30);
    disabledParent.addAndMakeVisible (inner);
    for (auto* b : { &enabled, &disabled, &japanese, &inner })
        b->setLookAndFeel (&look);
    disabled.setEnabled (false);
    disabledParent.setEnabled (false);
    // The casts give the braced list one element type, since disabledParent is a plain Component
    // and the others are TextButtons.
    for (auto* c : { (juce::Component*) &enabled, (juce::Component*) &disabled, (juce::Component*) &japanese,
                     &disabledParent })
        panel.addAndMakeVisible (c);
    panel.setSize (200, 4 * 38 + 8);
    // inner is fitted to its parent only after panel.setSize has given the parent its width.
    inner.setBounds (disabledParent.getLocalBounds());

    const auto file = renderToPng (panel, "TextButtonLook");
    EXPECT_TRUE (file.existsAsFile());

    // The chevron stands at x = w - 1 - 16, y = (h - 1 - 6) / 2, 11 x 6, inside the outline.
    auto arrowArea = [] (juce::Component& c)
    {
        // A box from right - 19 to right - 4 and from top + 8 over 12 rows. For a 30-pixel-high
        // button the chevron's y is (30 - 1 - 6) / 2 = 11, so its rows 11 to 16 fall inside the
        // box.
        auto b = c.getBoundsInParent();
        return juce::Rectangle<int> (b.getRight() - 19, b.getY() + 8, 15, 12);
    };
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_TRUE (hasDrawing (image, arrowArea (enabled)));
    EXPECT_FALSE (hasDrawing (image, arrowArea (disabled)));
    // inner fills its parent exactly, so the parent's box in panel coordinates also covers inner's
    // chevron.
    EXPECT_FALSE (hasDrawing (image, arrowArea (disabledParent)));

    // Half alpha face when disabled.
    juce::Image face (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (face);
        // Drawn straight into a small image. The disabled button's face must come out with alpha
        // near 0.5 at (10, 10).
        look.drawButtonBackground (g, disabled, {}, false, false);
    }
    EXPECT_NEAR (face.getPixelAt (10, 10).getFloatAlpha(), 0.5f, 0.01f);

    // Every text at 16 x s, the Japanese "style" included: a long one is squeezed, not shrunk.
    EXPECT_EQ (testing_support::readDrawnText (enabled, { "Style" }).count ("Style"), 1);
    // Both the short label and the multibyte one must be drawn at exactly 16.
    for (auto* b : { &enabled, &japanese })
        EXPECT_EQ (drawnFontHeight (*b), 16.0f);

    for (auto* b : { &enabled, &disabled, &japanese, &inner })
        b->setLookAndFeel (nullptr);
}

// Sizes 0 and 1 leave no room for a face or text; the test only requires that both drawing calls
// return.
TEST_F (LooksTest, TinyTextButtonDrawsWithoutFailing)
{
    TextButtonLook look;
    juce::TextButton button ("x");
    for (int size : { 0, 1 })
    {
        button.setSize (size, size);
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, {}, false, false);
        look.drawButtonText (g, button, false, false);
    }
}

// Tab buttons fill with the colour the framework passes for their toggle state. NormalButtonLook
// derives its font size from the button height.
TEST_F (LooksTest, SettingTabAndNormalButtonLooks)
{
    SettingTabLookAndFeel tabLook;
    NormalButtonLook normalLook;
    Panel panel (30);
    juce::TextButton on ("Toggled tab"), off ("Plain tab"), small ("Small"), big ("Know More");
    on.setClickingTogglesState (true);
    on.setToggleState (true, juce::dontSendNotification);
    tabLook.toggledTextColour = juce::Colour (0xffebbc19);
    tabLook.textHeight = 16.0f;
    for (auto* b : { &on, &off })
    {
        b->setLookAndFeel (&tabLook);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1e1e21));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4b66ed));
        panel.addAndMakeVisible (b);
    }
    // small keeps its 12-pixel height through Panel's layout, because Panel only applies row to
    // height-less children.
    small.setSize (0, 12);
    for (auto* b : { &small, &big })
    {
        b->setLookAndFeel (&normalLook);
        panel.addAndMakeVisible (b);
    }
    panel.setSize (200, 4 * 38 + 8);
    small.setSize (small.getWidth(), 12);
    // Re-applies small's height and lays the column out again before rendering.
    panel.resized();
    EXPECT_TRUE (renderToPng (panel, "SettingTabAndNormalButtonLooks").existsAsFile());

    // Tab: the background is the colour the framework hands over, the text follows the toggle.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (on.getX() + 2, on.getY() + 2), juce::Colour (0xff4b66ed));
    EXPECT_EQ (image.getPixelAt (off.getX() + 2, off.getY() + 2), juce::Colour (0xff1e1e21));
    // The look is asked for a 30-pixel button with textHeight 16 and returns a 15-pixel font.
    EXPECT_FLOAT_EQ (tabLook.getTextButtonFont (on, 30).getHeight(), 15.0f);

    struct Case { int height; int size; float font; };
    // In every case the font height is fontSizeFor plus 3. Height 10 gives 9 and 12, 17 gives 13
    // and 16, and from 18 up, 60 included, the size stays 14 and the font 17.
    for (const auto& c : { Case { 10, 9, 12.0f }, Case { 17, 13, 16.0f }, Case { 18, 14, 17.0f }, Case { 60, 14, 17.0f } })
    {
        EXPECT_EQ (NormalButtonLook::fontSizeFor (c.height), c.size);
        EXPECT_FLOAT_EQ (normalLook.getTextButtonFont (big, c.height).getHeight(), c.font);
    }

    for (auto* b : { &on, &off, &small, &big })
        b->setLookAndFeel (nullptr);
}

// The look creates only the close button, as an unnamed ImageButton, and places it at the right
// end of the title bar.
TEST_F (LooksTest, DocumentWindowLookHasOnlyAPictureCloseButton)
{
    DocumentWindowLook look;
    EXPECT_EQ (look.createDocumentWindowButton (juce::DocumentWindow::minimiseButton), nullptr);
    EXPECT_EQ (look.createDocumentWindowButton (juce::DocumentWindow::maximiseButton), nullptr);
    std::unique_ptr<juce::Button> close (look.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    ASSERT_NE (dynamic_cast<juce::ImageButton*> (close.get()), nullptr);
    EXPECT_TRUE (close->getName().isEmpty());

    juce::DocumentWindow window ("Import Preset", juce::Colour (0xff282b2f), juce::DocumentWindow::allButtons, false);
    struct Case { int barHeight; juce::Rectangle<int> bounds; };
    // The side is the bar height capped at 30, the right edge stays at 290, and y is (barHeight -
    // side) / 2. For example, bar 31 gives side 30 at y 0, and bar 50 gives y 10.
    for (const auto& c : { Case { 50, { 260, 10, 30, 30 } }, Case { 20, { 270, 0, 20, 20 } }, Case { 31, { 260, 0, 30, 30 } } })
    {
        juce::TextButton button;
        look.positionDocumentWindowButtons (window, 0, 5, 300, c.barHeight, nullptr, nullptr, &button, false);
        EXPECT_EQ (button.getBounds(), c.bounds);
    }
    // With every button pointer null the call must simply return.
    look.positionDocumentWindowButtons (window, 0, 0, 300, 30, nullptr, nullptr, nullptr, false);

    window.setLookAndFeel (&look);
    // After the look is installed, the window builds its title-bar buttons through it, so a close
    // button exists and no minimise button does.
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (30);
    window.setSize (340, 200);
    EXPECT_NE (window.getCloseButton(), nullptr);
    EXPECT_EQ (window.getMinimiseButton(), nullptr);
    EXPECT_TRUE (renderToPng (window, "DocumentWindowLook").existsAsFile());
    window.setLookAndFeel (nullptr);
}

TEST_F (LooksTest, CustomTextEditorRender)
{
    Panel panel (24);
    // Constructor arguments are maximum first, then minimum; unit covers 20 to 2000.
    CustomTextEditor number (100, 0), off (100, 0), named (2, 0), unit (2000, 20);
    off.offMode = 1;
    named.setValueNames ({ "Low", "Mid", "High" });
    unit.setSuffix ("ms");
    number.setValue (42.5f);
    off.setValue (0);
    named.setValue (1);
    unit.setValue (350);
    for (auto* e : { &number, &off, &named, &unit })
        panel.addAndMakeVisible (e);
    panel.setSize (120, 4 * 32 + 8);
    EXPECT_TRUE (renderToPng (panel, "CustomTextEditor").existsAsFile());
    // The suffix is not part of the label's text, which stays "350".
    EXPECT_EQ (unit.getLabel().getText(), "350");
}

// A selected tab draws a marker strip at its left, its background and an icon scaled into a slot.
// The 4-pixel-wide tab is covered by the marker alone.
TEST_F (LooksTest, ZRTabButtonRender)
{
    Panel panel (36);
    ZRTabButton selected (juce::Colour (0xff33373c), juce::Colour (0xff202123));
    ZRTabButton normal (juce::Colour (0xff33373c), juce::Colour (0xff202123));
    ZRTabButton narrow (juce::Colour (0xff33373c), juce::Colour (0xff202123));
    juce::Image icon (juce::Image::ARGB, 40, 20, true);
    juce::Graphics (icon).fillAll (juce::Colour (0xffdae4f6));
    for (auto* t : { &selected, &normal, &narrow })
    {
        t->markerColour = juce::Colour (0xffeabb1a);
        t->normalTextColour = juce::Colour (0xfff2f2f2);
        t->selectedTextColour = juce::Colour (0xffeabb1a);
        t->normalText = "EXP 1";
        t->selectedText = "EXP 1";
        t->normalIcon = icon;
        t->selectedIcon = icon;
        t->fontSize = 13;
        panel.addAndMakeVisible (t);
    }
    selected.selected = true;
    narrow.selected = true;
    panel.setSize (160, 3 * 44 + 8);
    // narrow is resized after the panel's layout, so Panel does not stretch it back to full width.
    narrow.setSize (4, 36);
    EXPECT_TRUE (renderToPng (panel, "ZRTabButton").existsAsFile());

    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    const int x = selected.getX(), y = selected.getY();
    EXPECT_EQ (image.getPixelAt (x + 2, y + 2), juce::Colour (0xffeabb1a));            // marker
    EXPECT_EQ (image.getPixelAt (x + 6, y + 2), juce::Colour (0xff33373c));            // background
    // Icon 40 x 20 in a 30-pixel slot starting at 15: drawn 24 x 12 from x 18, y 12.
    EXPECT_EQ (image.getPixelAt (x + 18, y + 12), juce::Colour (0xffdae4f6));
    // x 41 and y 23 are the last column and row of the 24 x 12 icon drawn from (18, 12); 42 and 11
    // lie just outside it.
    EXPECT_EQ (image.getPixelAt (x + 41, y + 23), juce::Colour (0xffdae4f6));
    EXPECT_EQ (image.getPixelAt (x + 42, y + 12), juce::Colour (0xff33373c));
    EXPECT_EQ (image.getPixelAt (x + 18, y + 11), juce::Colour (0xff33373c));
    EXPECT_EQ (image.getPixelAt (normal.getX() + 2, normal.getY() + 2), juce::Colour (0xff202123));   // no marker
    EXPECT_EQ (image.getPixelAt (narrow.getX() + 3, narrow.getY() + 2), juce::Colour (0xffeabb1a));   // all marker
}

// The label's editor keeps at most 16 characters. Inserting 20 keeps the first 16 and a further
// insert is dropped, while accented and punctuation characters are accepted.
TEST_F (LooksTest, ZREditStyleViewLabelTakesSixteenCharacters)
{
    ZREditStyleViewLabel label;
    label.setSize (200, 24);
    label.setEditable (true);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->insertTextAtCaret ("0123456789ABCDEFGHIJ");
    EXPECT_EQ (editor->getText(), "0123456789ABCDEF");
    editor->insertTextAtCaret ("X");
    EXPECT_EQ (editor->getText(), "0123456789ABCDEF");
    label.hideEditor (false);
    EXPECT_EQ (label.getText(), "0123456789ABCDEF");

    label.setText ({}, juce::dontSendNotification);
    label.showEditor();
    label.getCurrentTextEditor()->insertTextAtCaret (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9 !#")));
    EXPECT_EQ (label.getCurrentTextEditor()->getText().length(), 4);   // any character is taken
    // Closing with discardChanges true drops the 4-character entry.
    label.hideEditor (true);
}

// A new ZRImageButton starts unselected and keeps the name it was built with.
TEST_F (LooksTest, ZRImageButtonSelectionFlag)
{
    ZRImageButton button ("slot");
    EXPECT_FALSE (button.selected);
    EXPECT_EQ (button.getName(), "slot");
}

TEST_F (LooksTest, GlobalEqSlidersRender)
{
    Panel panel (40);
    // Each slider gets its own look object, so configureGlobalEqSlider can style each one by its
    // index.
    ZRLinearSliderLookAndFeel looks[3];
    ZRSliderL sliders[3];
    const GlobalEqSliderRange ranges[] = { { 20, 500, 1, 100 }, { -12, 12, 0.5, 0 }, { 0.1, 10, 0.1, 0.7 } };
    for (int i = 0; i < 3; ++i)
    {
        configureGlobalEqSlider (sliders[i], looks[i], i, ranges[i]);
        // Zero width with height 40: Panel keeps the 40 and supplies the column width.
        sliders[i].setSize (0, 40);
        panel.addAndMakeVisible (sliders[i]);
    }
    sliders[0].setValue (20);
    sliders[1].setValue (4.5);
    sliders[2].setValue (0.7);
    panel.setSize (160, 3 * 48 + 8);
    EXPECT_TRUE (renderToPng (panel, "GlobalEqSliders").existsAsFile());
    // Detaches each slider from its look before the test ends.
    for (auto& s : sliders)
        s.setLookAndFeel (nullptr);
}
