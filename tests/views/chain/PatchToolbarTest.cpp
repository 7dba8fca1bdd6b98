// The patch toolbar's enabling rules, click dispatch and layout, and the search bar's layout.
#include "views/chain/PatchListRig.h"
#include "views/chain/PresetControllerView.h"
#include "views/chain/SearchBar.h"

#include "harness/Harness.h"
#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "model/ConstVar.h"
#include "model/LanguageIndex.h"
#include "model/ModelTestSupport.h"

#include <gtest/gtest.h>

using patch_list_test::ToolbarCalls;

namespace
{
// Fixture for the toolbar tests. SetUp takes a fresh preset manager. TearDown deletes the three
// singletons, so state one test leaves in them does not reach the next. `home` lives for the whole
// test, from before SetUp until after TearDown.
struct PatchToolbarTest : ::testing::Test
{
    void SetUp() override { manager = model_tests::freshPresetManager(); }
    void TearDown() override
    {
        PresetManager::deleteInstance();
        SendMsgHander::deleteInstance();
        ReceivedMsgHandle::deleteInstance();
    }

    testing_support::ScopedTempHome home;
    // The manager is not owned here; `PresetManager::deleteInstance` in TearDown ends it.
    PresetManager* manager = nullptr;
};

/** One step on the toolbar and the copy and paste states expected after it. */
struct Step
{
    // `act` changes the toolbar or the manager. `copy` and `paste` are the enabled states expected
    // right after it. States carry over from step to step within one case.
    std::function<void (PresetControllerView&, PresetManager&)> act;
    bool copy, paste;
};

// Moves the edit buffer to a location by writing its header index, cast to uint16_t; 197 and the
// other indices used here fit.
void atLocation (PresetManager& m, int index) { m.getEditBuffer()->header.patchIndex = (uint16_t) index; }
} // namespace

// Each case starts with a new toolbar, then runs its steps in order. Example "location 197": at
// the last location copy is expected off and paste on. A clipboard report then turns both off.
// Moving to 196 turns copy back on while paste stays off.
TEST_F (PatchToolbarTest, EnablingFollowsLocationSelectionAndClipboard)
{
    // `current` builds a step that moves the edit buffer first and only then asks the toolbar to
    // recompute its buttons.
    const auto current = [] (int index)
    {
        return [index] (PresetControllerView& bar, PresetManager& m) { atLocation (m, index); bar.updateButtonStates(); };
    };
    // `selected` feeds a selection straight to the toolbar; `clipboard` reports whether something
    // can be pasted.
    const auto selected = [] (PatchSelection s) { return [s] (PresetControllerView& bar, PresetManager&) { bar.updateSelectionButtons (s); }; };
    const auto clipboard = [] (bool a) { return [a] (PresetControllerView& bar, PresetManager&) { bar.pasteAvailable (a); }; };

    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        { "location 0",            { { current (0), true, true }, { clipboard (true), true, true } } },
        { "location 197",          { { current (197), false, true }, { clipboard (true), false, false }, { current (196), true, false } } },
        { "none selected",         { { selected ({}), false, false }, { clipboard (true), false, false } } },
        { "one after none",        { { selected ({}), false, false }, { selected ({ 4 }), true, false }, { clipboard (true), true, true } } },
        { "two selected",          { { clipboard (true), true, true }, { selected ({ 4, 9 }), false, false } } },
        { "one keeps paste",       { { clipboard (true), true, true }, { selected ({ 4 }), true, true }, { clipboard (false), true, false } } },
    };
    // A fresh PresetControllerView per case keeps button states from leaking between cases; `n`
    // names the failing step.
    for (auto& [name, steps] : cases)
    {
        PresetControllerView bar;
        int n = 0;
        for (auto& step : steps)
        {
            step.act (bar, *manager);
            EXPECT_EQ (bar.copyButton.isEnabled(), step.copy) << name << " step " << n;
            EXPECT_EQ (bar.pasteButton.isEnabled(), step.paste) << name << " step " << n;
            ++n;
        }
    }
}

// `a` is added twice and a null listener once. Each click must still reach each real listener
// exactly once, and `b`, the last distinct listener added, must come first.
TEST_F (PatchToolbarTest, ClicksReachListenersLastAddedFirstOnce)
{
    PresetControllerView bar;
    ToolbarCalls a, b;
    a.tag = "A ";
    b.tag = "B ";
    bar.addListener (&a);
    bar.addListener (&b);
    bar.addListener (&a);
    bar.addListener (nullptr);

    const std::vector<std::pair<juce::Button*, const char*>> buttons = {
        { &bar.renameButton, "rename" }, { &bar.saveButton, "save" }, { &bar.importButton, "import" },
        { &bar.exportButton, "export" }, { &bar.copyButton, "copy" }, { &bar.pasteButton, "paste" } };
    for (auto& [button, what] : buttons)
    {
        a.calls.clear();
        b.calls.clear();
        juce::StringArray order;
        // The callbacks check that the toolbar passes itself and record the order in which
        // listeners are reached.
        a.onCall = [&] (PresetControllerView* p) { EXPECT_EQ (p, &bar); order.add ("A"); };
        b.onCall = [&] (PresetControllerView* p) { EXPECT_EQ (p, &bar); order.add ("B"); };
        bar.buttonClicked (button);
        EXPECT_EQ (a.calls, juce::StringArray (juce::String ("A ") + what)) << what;
        EXPECT_EQ (b.calls, juce::StringArray (juce::String ("B ") + what)) << what;
        EXPECT_EQ (order.joinIntoString (","), "B,A") << what;
    }

    // A button that does not belong to the toolbar must reach no listener.
    juce::TextButton stranger;
    a.calls.clear();
    bar.buttonClicked (&stranger);
    EXPECT_TRUE (a.calls.isEmpty());
}

// `deleter` is added last, so it is called first. It destroys the toolbar inside the dispatch, and
// `first` must then never be called.
TEST_F (PatchToolbarTest, AListenerThatDeletesTheToolbarEndsTheDispatch)
{
    auto bar = std::make_unique<PresetControllerView>();
    ToolbarCalls first, deleter;
    bar->addListener (&first);
    bar->addListener (&deleter);
    deleter.onCall = [&] (PresetControllerView*) { bar.reset(); };
    bar->buttonClicked (&bar->copyButton);
    EXPECT_EQ (bar, nullptr);
    EXPECT_EQ (deleter.calls.size(), 1);
    EXPECT_TRUE (first.calls.isEmpty());
}

// Four buttons in a row at y 3, each `step` apart. At scale 1.0 they sit at x 112, 147, 182, 217,
// size 31. At 1.2 the values are 112·1.2 = 134.4 → 134, 35·1.2 = 42, and 31·1.2 = 37.2 → 37.
TEST_F (PatchToolbarTest, LayoutAtBothScales)
{
    for (float scale : { 1.0f, 1.2f })
    {
        ConstVar::getInstance()->setUiScale (scale);
        PresetControllerView bar;
        bar.setBounds (0, 0, 260, 37);
        const int step = scale == 1.0f ? 35 : 42;
        const int size = scale == 1.0f ? 31 : 37;
        const int x0 = scale == 1.0f ? 112 : 134;
        int k = 0;
        for (auto* b : { &bar.importButton, &bar.exportButton, &bar.copyButton, &bar.pasteButton })
        {
            EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (x0 + step * k, 3, size, size)) << scale << " " << k;
            ++k;
        }
        // The main view places these two.
        EXPECT_EQ (bar.saveButton.getName(), "save");
        EXPECT_EQ (bar.renameButton.getName(), "rename");
        EXPECT_TRUE (bar.renameButton.getNormalImage().isValid());
    }
    // ConstVar is not deleted in TearDown, so the scale is reset here for later tests.
    ConstVar::getInstance()->setUiScale (1.0f);
}

TEST_F (PatchToolbarTest, TheSavePictureFollowsTheLanguage)
{
    // Language files from the source tree's resources; each case installs one and checks the
    // prefix its translation gives to the save picture's name.
    const auto folder = juce::File (KORVALIN_SOURCE_DIR).getChildFile ("resources/Resource/Korvalin II/File");
    const std::pair<const char*, const char*> cases[] = {
        { "English.lng", "en_" }, { "SimplifiedChinese.lng", "cn_" }, { "Japanese.lng", "jp_" } };
    for (auto& [file, prefix] : cases)
    {
        installTranslations (folder.getChildFile (file));
        EXPECT_EQ (juce::translate ("home_btn_tools_save.png"), juce::String (prefix) + "home_btn_tools_save.png");
        // The toolbar is built after the translation is installed, so its save button must find an
        // image under the translated name.
        PresetControllerView bar;
        EXPECT_TRUE (bar.saveButton.getNormalImage().isValid()) << file;
    }
    // Removes the mappings so later tests see untranslated strings.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

// The field keeps 2 px left, top and bottom and 32 px on the right, and its size never goes below
// zero. Width 100 gives 100 − 34 = 66, while widths 34 and 20 both give 0. Height 30 gives 26,
// while heights 4 and 3 give 0. The hint is the translated "Search" and the fill is fully
// transparent.
TEST (SearchBar, FieldKeepsItsMarginsAndTheHint)
{
    testing_support::ScopedTempHome home;
    struct Case { int w, h; juce::Rectangle<int> field; };
    for (auto c : { Case { 100, 30, { 2, 2, 66, 26 } }, Case { 34, 30, { 2, 2, 0, 26 } }, Case { 20, 30, { 2, 2, 0, 26 } },
                    Case { 100, 4, { 2, 2, 66, 0 } }, Case { 100, 3, { 2, 2, 66, 0 } } })
    {
        SearchBar bar (nullptr);
        bar.setSize (c.w, c.h);
        EXPECT_EQ (bar.editor.getBounds(), c.field) << c.w << "x" << c.h;
        EXPECT_EQ (bar.editor.getTextToShowWhenEmpty(), juce::translate ("Search"));
        EXPECT_EQ (bar.fillColour, juce::Colour (0x00ffffff));
    }
}
