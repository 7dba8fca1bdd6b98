// Words in their boxes, in the real views and the editor's faces: a text that fits when
// squeezed to 70 % is drawn whole, on one line; a text twice too long still ends in an ellipsis.
#include "app/DefaultLookAndFeel.h"
#include "controls/ViewHelpers.h"
#include "harness/DrawnText.h"
#include "harness/Harness.h"
#include "model/DataManager.h"
#include "model/LanguageIndex.h"
#include "views/chain/PresetView.h"
#include "views/chain/ScrollView.h"
#include "views/chain/ZRValueTrees.h"
#include "views/main/PatchStyleEdit.h"
#include "views/settings/FSSettings.h"
#include "views/settings/GeneralSettingContent.h"
#include "views/settings/SettingsPageTestSupport.h"

using namespace settings_page_test;

namespace
{
// Each value names one view whose box is checked; `drawn` builds that view and picks the button
// (or, for the style column, the painted row) that shows the row's text.
enum class View
{
    chainCell,
    editStyleButton,
    styleFilterButton,
    styleColumn,
    recMode,
    displayMode,
    tapHold
};

// Gives the label used in the scoped trace and, with spaces and slashes turned into underscores,
// in the PNG file names. The final empty return is reached only for a value outside the enum.
const char* viewName (View v)
{
    switch (v)
    {
        case View::chainCell:         return "chain cell";
        case View::editStyleButton:   return "Edit Style button";
        case View::styleFilterButton: return "list Style button";
        case View::styleColumn:       return "list style column";
        case View::recMode:           return "General Rec Mode";
        case View::displayMode:       return "Footswitch Display Mode";
        case View::tapHold:           return "Footswitch Tap/Hold";
    }
    return "";
}

// One case of the table: which view, which translation file to install, the text (raw or as a
// translation key), the UI scale, and whether it is expected to fit.
struct Row
{
    View view;
    const char* language;
    const char* text;   // the text the view shows (a translation key where the view translates)
    float scale;
    // When false, the text is too wide even at 70 %, so its normal-length drawing must already end
    // in an ellipsis.
    bool whole;         // fits once squeezed to 70 %
};

const char* const styleName = "Ambient";   // user style 14, shown as "02 Ambient"

// The fixture lends user style slot 14 a known name for the style views and gives the old name
// back afterwards.
struct WordsFit : SettingsPageTest
{
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        // Slot 14 is the style that the Edit Style button and the style filter are set to below,
        // so they show this name.
        ConstVar::getInstance()->styleNames.set (14, styleName);
    }

    void TearDown() override
    {
        // The built view is destroyed first, while everything the base fixture set up still
        // exists.
        shown.reset();
        SettingsPageTest::TearDown();
        // Restores the name captured by the member initialiser when the fixture was constructed,
        // which runs before SetUp overwrites it.
        ConstVar::getInstance()->styleNames.set (14, savedStyleName);
    }

    // Truncates toward zero, e.g. px (265, 1.5) = 397.5 → 397.
    static int px (float v, float s) { return (int) (v * s); }

    /** The text repeated until it is twice as wide as the box takes when squeezed to 70 %. */
    static juce::String twiceTooLong (const juce::String& text, int boxWidth, float fontHeight)
    {
        auto longText = text;
        // Appends whole copies until the squeezed width reaches twice the box. Example: box 56 and
        // a text 100 wide: 70 < 112, so one copy is appended; 200 × 0.7 = 140 ≥ 112 stops the
        // loop.
        while (juce::Font (fontHeight).getStringWidthFloat (longText) * 0.7f < 2.0f * (float) boxWidth)
            longText << text;
        return longText;
    }

    /** Builds the view showing the row's text and returns what the row's box drew; with
        `tooLong` the box is given the text repeated until it is twice too long. */
    testing_support::DrawnText drawn (const Row& row, const juce::String& text, bool tooLong, juce::String& shownText)
    {
        const float s = row.scale;
        ConstVar::getInstance()->setUiScale (s);
        // A first estimate for a 60·s − 4 box at font height 17·s. Only the style column, which
        // has no button, keeps it; button views recompute it from the real width further down.
        shownText = tooLong ? twiceTooLong (text, (int) (60 * s - 4), 17 * s) : text;
        juce::TextButton* button = nullptr;
        switch (row.view)
        {
            case View::chainCell:
            {
                auto chain = std::make_unique<ScrollView>();
                // The chain spans the editor's width minus the 265-pixel list, both scaled.
                chain->setBounds (0, 0, px (1200, s) - px (265, s), px (140, s));
                chain->getCollectionView().setPreset (manager->getEditBuffer());
                // Takes the first cell whose list contains the text and selects that entry, so its
                // list button shows the text.
                for (auto& cell : chain->getCollectionView().cells)
                    if (button == nullptr && cell->getListedNames().contains (text))
                    {
                        cell->setAlgorithmIndex (cell->getListedNames().indexOf (text));
                        button = &cell->algorithmList.getButton();
                    }
                shown = std::move (chain);
                break;
            }
            case View::editStyleButton:
            {
                auto edit = std::make_unique<PatchStyleEdit> ("Edit Style");
                edit->setSize (px (350, s), px (160, s));
                // The edit buffer's header is set to style 14 before `setPreset` reads it, so the
                // button shows slot 14's name.
                manager->getEditBuffer()->header.style = 14;
                edit->setPreset (manager->getEditBuffer());
                button = &edit->styleButton;
                shown = std::move (edit);
                break;
            }
            case View::styleFilterButton:
            {
                auto list = std::make_unique<PresetView> (nullptr);
                list->setBounds (0, 0, px (265, s), px (560, s));
                // The translated "Style" leaves the filter unset. Any other text sets a filter,
                // and the check below requires the button to show that text.
                if (text != juce::translate ("Style"))
                    list->setStyleFilter (2 + 14);
                button = &list->styleButton;
                shown = std::move (list);
                break;
            }
            case View::styleColumn:
            {
                juce::ValueTree node ("Item");
                // The three column values; the style column gets `shownText`, which is either the
                // plain text or its repeated version.
                node.setProperty ("name", juce::Array<juce::var> { "05-B", "Clean", shownText }, nullptr);
                node.setProperty ("selected", 0, nullptr);
                node.setProperty ("isCurrent", 0, nullptr);
                ZRValueTreeItem item (node, 14);
                juce::Image image (juce::Image::ARGB, px (265, s), px (35, s), true);
                // Records the glyphs painted into the image. This case returns here, skipping the
                // button checks and the PNG.
                testing_support::GlyphRecorder recorder (image);
                {
                    juce::Graphics g (recorder);
                    item.paintItem (g, image.getWidth(), image.getHeight());
                }
                return testing_support::readDrawnGlyphs (recorder, { text, "05-B", "Clean" });
            }
            case View::recMode:
            {
                // Set before the page is built so the Rec Mode button shows the row's text.
                manager->systemSettings.recModeLeft = 1;
                auto page = std::make_unique<GeneralSettingContent> (frame);
                page->setSize (px (460, s), px (490, s));
                push();
                button = &page->getRecModeLeftButton();
                shown = std::move (page);
                break;
            }
            case View::displayMode:
            case View::tapHold:
            {
                auto page = std::make_unique<FSSettings>();
                page->setSize (px (460, s), px (425, s));
                auto record = manager->footswitches[0];
                // Display mode 0 for the "Footswitch" row, 1 for the others.
                record.displayMode = text == juce::translate ("Footswitch") ? 0 : 1;
                record.settings[0] = 18;   // Footswitch A Tap: Drum Patch +
                record.settings[1] = 19;   // Footswitch A Hold: Drum Patch -
                // The page receives a modified copy of footswitch 0's record; the manager's own
                // entry is not changed.
                page->footswitchChanged (&record, true);
                if (row.view == View::displayMode)
                    button = &page->getDisplayModeButton();
                else
                    button = &page->getFunctionButton (text == juce::translate ("Drum Patch -") ? 3 : 0);
                shown = std::move (page);
                break;
            }
        }
        // Reached when no chain cell lists the text; the row fails and an empty result is
        // returned.
        if (button == nullptr)
        {
            ADD_FAILURE() << "no view shows the text";
            return {};
        }
        // Confirms the table's text really is what the view displays before it is replaced.
        EXPECT_EQ (button->getButtonText(), text) << "the view shows another text";
        // Recomputed against the button's own width less a 23·s margin, at font height 16·s.
        shownText = tooLong ? twiceTooLong (text, button->getWidth() - (int) (23 * s), 16 * s) : text;
        button->setButtonText (shownText);
        // Only normal-length texts are saved as images, named by view, text letters and digits,
        // language and scale.
        if (! tooLong)
            testing_support::renderToPng (*button->getParentComponent(), "words_fit_" + juce::String (viewName (row.view)).replaceCharacters (" /", "__")
                                                                               + "_" + juce::String (row.text).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                                                               + "_" + row.language + "_" + juce::String (s, 1));
        // Reports what the button drew for the expected text, including its narrowest horizontal
        // squeeze.
        return testing_support::readDrawnText (*button, { text });
    }

    // The parent passed to the General settings page.
    juce::Component frame;
    // Keeps the last built view alive while its drawing is read; assigning the next view destroys
    // the previous one.
    std::unique_ptr<juce::Component> shown;
    juce::String savedStyleName = ConstVar::getInstance()->styleNames[14];
};

TEST_F (WordsFit, TextsAreDrawnWholeWhenSqueezingSufficesAndCutWhenTwiceTooLong)
{
    const Row rows[] = {
        { View::chainCell, "English", "Clean Boost", 1.0f, true },
        { View::chainCell, "English", "Clean Boost", 1.5f, true },
        { View::editStyleButton, "English", "02 Ambient", 1.0f, true },
        { View::editStyleButton, "English", "02 Ambient", 1.5f, true },
        { View::chainCell, "English", "Noise Gate", 1.0f, true },
        { View::chainCell, "English", "Graphic EQ 6", 1.0f, true },
        { View::chainCell, "English", "4x12 Closed Back", 1.0f, false },
        { View::styleFilterButton, "English", "02 Ambient", 1.0f, false },
        { View::styleFilterButton, "Japanese", "Style", 1.0f, true },
        { View::styleFilterButton, "Japanese", "Style", 1.5f, true },
        { View::styleColumn, "English", "My Ambient", 1.0f, true },
        { View::styleColumn, "English", "My Ambient", 1.5f, true },
        { View::recMode, "Japanese", "Effect", 1.0f, true },
        { View::recMode, "Japanese", "Effect", 1.5f, true },
        { View::recMode, "SimplifiedChinese", "Effect", 1.0f, true },
        { View::displayMode, "Japanese", "Effect Chain", 1.0f, true },
        { View::displayMode, "Japanese", "Effect Chain", 1.5f, true },
        { View::displayMode, "English", "Effect Chain", 1.0f, true },
        { View::displayMode, "SimplifiedChinese", "Effect Chain", 1.5f, true },
        { View::tapHold, "Japanese", "Drum Patch +", 1.0f, true },
        { View::tapHold, "Japanese", "Drum Patch +", 1.5f, true },
        { View::tapHold, "SimplifiedChinese", "Drum Patch +", 1.0f, true },
        { View::tapHold, "Japanese", "Drum Patch -", 1.5f, true },
        { View::displayMode, "Japanese", "Footswitch", 1.0f, true },
    };

    // Installed as the default so every view built below draws with the editor's faces; it is
    // removed again before `look` goes out of scope.
    DefaultLookAndFeel look;   // the editor's faces
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const auto folder = juce::File (getResourcePath()).getChildFile ("File");
    for (auto& row : rows)
    {
        // Each row installs its language's translation file from the resources' File folder before
        // any text is translated.
        installTranslations (folder.getChildFile (juce::String (row.language) + ".lng"));
        // Only the settings views and the "Style" filter translate their labels; the other views
        // show the row's text as given.
        const bool translated = row.view == View::recMode || row.view == View::displayMode || row.view == View::tapHold
                                || juce::String (row.text) == "Style";
        const auto text = translated ? juce::translate (row.text) : juce::String (row.text);
        SCOPED_TRACE (juce::String (viewName (row.view)) + ", " + row.language + ", " + text + ", " + juce::String (row.scale, 1));

        juce::String shownText;
        const auto fitted = drawn (row, text, false, shownText);
        // "Whole" means the text appears exactly once in what was drawn; otherwise the drawing
        // must be cut with an ellipsis.
        EXPECT_EQ (fitted.count (text) == 1, row.whole) << fitted.text;
        if (! row.whole)
            EXPECT_TRUE (fitted.cutWithEllipsis (text)) << fitted.text;
        // The tolerance lets a squeeze computed as exactly 70 % pass despite float rounding.
        EXPECT_GE (fitted.narrowestScale, 0.7f - 1e-4f);

        const auto cut = drawn (row, text, true, shownText);
        // The twice-too-long text can never fit, even at the squeeze limit, so it must always end
        // in an ellipsis.
        EXPECT_TRUE (cut.cutWithEllipsis (shownText)) << cut.text;
        EXPECT_GE (cut.narrowestScale, 0.7f - 1e-4f);
    }
    // The last view is destroyed while the editor's look and feel is still the default.
    shown.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
} // namespace
