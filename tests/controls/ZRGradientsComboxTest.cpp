/*
 * Tests the gradient combo box, which shows its items in a popup menu when its button is clicked.
 * ScriptedCombox overrides showMenu to answer with a scripted result and to record the menu and
 * options it was given, so no real menu opens. A choice changes the button text and selectedIndex
 * at once. onItemChosen receives (tag, index) later through the message loop, and that call is
 * dropped if the control is gone by then.
 */
#include "controls/ZRGradientsCombox.h"
#include "harness/Harness.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
/** Answers the menu with a scripted choice and keeps what it was shown. */
struct ScriptedCombox : ZRGradientsCombox
{
    // The menu result to return: 0 dismisses, and any other value is an item id, which is the
    // item's index plus one.
    int answer = 0;
    int shown = 0;
    juce::StringArray texts;
    juce::Array<int> ticked;
    int itemHeight = 0, columns = 0;
    juce::Rectangle<int> target;
    juce::Component* parent = nullptr;
    // Runs while the menu is open, after the result has been read.
    std::function<void()> whileOpen;

    int showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override
    {
        ++shown;
        texts.clear();
        ticked.clear();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            texts.add (it.getItem().text);
            if (it.getItem().isTicked)
                ticked.add (it.getItem().itemID);
        }
        itemHeight = options.getStandardItemHeight();
        columns = options.getMaximumNumColumns();
        target = options.getTargetScreenArea();
        parent = options.getParentComponent();
        // Read before the hook runs, because the hook may delete this object and its members with
        // it.
        const int result = answer;
        if (auto hook = whileOpen)   // a copy: the hook may delete this control
            hook();
        return result;
    }
};

class ZRGradientsComboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh control per test. The table test calls SetUp again for each row, so every row
        // starts clean.
        combox = std::make_unique<ScriptedCombox>();
        combox->setBounds (20, 30, 120, 30);
        combox->items = { "A", "B", "C" };
        combox->setSelectedItem (1, "B", "Module");
    }

    void click()
    {
        // triggerClick delivers the click through the message loop, so the test waits up to 1000
        // ms for the menu to be shown.
        combox->getButton().triggerClick();
        ASSERT_TRUE (runUntil ([this] { return combox->shown > 0; }, 1000));
    }

    ScopedTempHome home;
    std::unique_ptr<ScriptedCombox> combox;
    std::vector<std::pair<int, int>> calls;
};
} // namespace

TEST_F (ZRGradientsComboxTest, StartsAsAButtonCoveringTheControl)
{
    ZRGradientsCombox plain;
    plain.setSize (100, 24);
    // With no items and no selection, the button keeps its default text and nothing is selected.
    EXPECT_EQ (plain.getButton().getButtonText(), "Button");
    EXPECT_EQ (plain.selectedIndex, -1);
    // The button is laid out over the whole control.
    EXPECT_EQ (plain.getButton().getBounds(), plain.getLocalBounds());
    EXPECT_TRUE (plain.getButton().isVisible());
}

TEST_F (ZRGradientsComboxTest, ChoicePostsTheIndexAfterTheClick)
{
    combox->tag = 7;
    combox->answer = 3;
    combox->onItemChosen = [this] (int tag, short index) { calls.emplace_back (tag, index); };

    // Calling buttonClicked directly runs the scripted menu synchronously.
    combox->buttonClicked (&combox->getButton());
    EXPECT_EQ (combox->texts, juce::StringArray ({ "A", "B", "C" }));
    // The selected index 1 is ticked as item id 2.
    EXPECT_EQ (combox->ticked, juce::Array<int> ({ 2 }));
    EXPECT_EQ (combox->itemHeight, 20);
    EXPECT_EQ (combox->columns, 1);
    // The menu is placed against the control's own area in screen coordinates.
    EXPECT_EQ (combox->target, combox->localAreaToGlobal (combox->getLocalBounds()));
    EXPECT_EQ (combox->parent, nullptr);

    // Answer 3 is item id 3, which is index 2, and the text and index change before buttonClicked
    // returns.
    EXPECT_EQ (combox->getButton().getButtonText(), "C");
    EXPECT_EQ (combox->selectedIndex, 2);
    EXPECT_TRUE (calls.empty());   // not before the click has returned

    ASSERT_TRUE (runUntil ([this] { return ! calls.empty(); }, 1000));
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], std::make_pair (7, 2));
}

TEST_F (ZRGradientsComboxTest, ChoiceOrDismissalByTable)
{
    struct Case
    {
        const char* name;
        juce::StringArray items;
        int selected;
        bool withCallback;
        int answer;
        juce::Array<int> ticked;
        const char* text;
        int selectedAfter;
        int calls;
    };
    // Answer 0 changes nothing. With no callback, the text follows the choice while selectedIndex
    // stays at 1. A selection of -1 or one beyond the list ticks nothing, but a choice still takes
    // effect. An empty list keeps the text "B".
    const Case cases[] = {
        { "dismissed",            { "A", "B", "C" }, 1,  true,  0, { 2 }, "B", 1,  0 },
        { "no callback",          { "A", "B", "C" }, 1,  false, 1, { 2 }, "A", 1,  0 },
        { "nothing selected",     { "A", "B", "C" }, -1, true,  2, {},    "B", 1,  1 },
        { "selection off list",   { "A", "B" },      5,  true,  1, {},    "A", 0,  1 },
        { "empty list",           {},                -1, true,  0, {},    "B", -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        calls.clear();
        combox->items = c.items;
        // Every row starts with the text "B" whatever index it selects, so any other text
        // afterwards shows that a choice was applied.
        combox->setSelectedItem (c.selected, "B", {});
        combox->answer = c.answer;
        if (c.withCallback)
            combox->onItemChosen = [this] (int tag, short index) { calls.emplace_back (tag, index); };

        click();
        // Gives a posted callback time to arrive before the calls are counted.
        runFor (30);
        EXPECT_EQ (combox->texts, c.items);
        EXPECT_EQ (combox->ticked, c.ticked);
        EXPECT_EQ (combox->getButton().getButtonText(), c.text);
        EXPECT_EQ (combox->selectedIndex, c.selectedAfter);
        EXPECT_EQ ((int) calls.size(), c.calls);
    }
}

TEST_F (ZRGradientsComboxTest, ChoicePostedBeforeTheControlIsDeletedIsDropped)
{
    combox->answer = 2;
    bool called = false;
    combox->onItemChosen = [&called] (int, short) { called = true; };
    combox->buttonClicked (&combox->getButton());
    // Deleted after the choice was posted but before the message loop delivered it.
    combox.reset();
    runFor (50);
    EXPECT_FALSE (called);
}

TEST_F (ZRGradientsComboxTest, ControlDeletedWhileTheMenuIsOpen)
{
    combox->answer = 2;
    bool called = false;
    combox->onItemChosen = [&called] (int, short) { called = true; };
    auto* raw = combox.get();
    // Deletes the control from inside showMenu, the case that the copied hook guards.
    raw->whileOpen = [this] { combox.reset(); };
    raw->buttonClicked (&raw->getButton());
    runFor (50);
    EXPECT_FALSE (called);
}

TEST_F (ZRGradientsComboxTest, MenuGoesIntoTheParentWhenOneIsSet)
{
    juce::Component host;
    {
        // A parent that is destroyed before the menu opens must leave no parent at all.
        juce::Component gone;
        combox->setMenuParentComponent (&gone);
    }
    combox->buttonClicked (&combox->getButton());
    EXPECT_EQ (combox->parent, nullptr);

    combox->setMenuParentComponent (&host);
    combox->buttonClicked (&combox->getButton());
    EXPECT_EQ (combox->parent, &host);
}

TEST_F (ZRGradientsComboxTest, Render)
{
    juce::Component panel;
    panel.setSize (160, 46);
    panel.addAndMakeVisible (*combox);
    combox->setBounds (8, 8, 144, 30);
    combox->setSelectedItem (0, "Clean Boost", "Module");
    EXPECT_TRUE (renderToPng (panel, "ZRGradientsCombox").existsAsFile());
    // Detaches the control before the local panel is destroyed, because the fixture still owns the
    // control.
    panel.removeChildComponent (combox.get());
}
