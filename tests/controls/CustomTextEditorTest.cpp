/*
 * Tests CustomTextEditor, a numeric field made of a label with previous and next buttons. Most
 * checks come from a table of cases. Each row builds an editor with its range, step, off mode and
 * optional names, and may set a start value. It then installs an onValueChanged recorder, performs
 * one action through act, and checks the stored value, the label text, the report count and that
 * editing has ended. A few hand-written tests cover how names change editability and button
 * visibility, typing while the editor is open, escape, and layout with a suffix.
 */
#include "controls/CustomTextEditor.h"
#include "controls/ControlTestSupport.h"
#include "harness/Harness.h"

#include <gtest/gtest.h>

#include <optional>

using namespace testing_support;
using namespace control_tests;

namespace
{
// Each action reaches the editor through one entry point. The none action checks the state left by
// construction, names and start value alone.
enum class Action { none, setValue, clickUp, clickDown, wheel, type, setMinimum, setMaximum };

// One table row. Its fields are filled by aggregate initialisation in the column order of the
// header comment above the case list, so reordering fields breaks every row.
struct EditorCase
{
    const char* name;
    float minimum, maximum, step;
    // 0 shows only numbers. In the rows, 1 makes a value at or below the minimum read OFF, and 2
    // makes a value at the maximum read OFF.
    int offMode;
    // An empty list means no value names; the test calls setValueNames only when the list has
    // entries.
    juce::StringArray names;
    std::optional<float> start;      // setValue before the action
    Action action;
    // The value for setValue, setMinimum and setMaximum, or the wheel delta for wheel. Clicks,
    // type and none ignore it.
    float arg;
    // Text written into the label's open editor for Action::type; other actions ignore it.
    const char* typed;
    float expectedValue;
    const char* expectedText;
    // Counted only after setup, so the start value never adds to it.
    int expectedReports;             // callbacks during the action
};

class CustomTextEditorTable : public ::testing::TestWithParam<EditorCase>
{
protected:
    ScopedTempHome home;
};

// Runs the row's single action on an editor that is already configured and has its callback
// installed.
void act (CustomTextEditor& editor, const EditorCase& c)
{
    switch (c.action)
    {
        case Action::none:       break;
        case Action::setValue:   editor.setValue (c.arg); break;
        // clickUp triggers the previous button and clickDown the next one. The UpByStep row
        // expects the previous button to raise 1 to 1.5 with step 0.5.
        case Action::clickUp:    editor.getPreviousButton().triggerClick(); break;
        case Action::clickDown:  editor.getNextButton().triggerClick(); break;
        // Each wheel event moves the value by one step in the delta's direction. With step 5,
        // delta 1 takes 10 to 15; a zero delta leaves 7 at 7 but still reports.
        case Action::wheel:      editor.mouseWheelMove (makeMouseEvent (editor), wheel (c.arg)); break;
        case Action::setMinimum: editor.setMinimum (c.arg); break;
        case Action::setMaximum: editor.setMaximum (c.arg); break;
        // Typing opens the label's editor, replaces its text without notification and closes it
        // with discardChanges false, so the text is committed.
        case Action::type:
            editor.getLabel().showEditor();
            // ASSERT inside a void helper only leaves act; the test body still runs its checks
            // after a failure here.
            ASSERT_NE (editor.getLabel().getCurrentTextEditor(), nullptr);
            editor.getLabel().getCurrentTextEditor()->setText (c.typed, false);
            editor.getLabel().hideEditor (false);
            break;
    }
}
} // namespace

TEST_P (CustomTextEditorTable, ValueTextAndReport)
{
    const auto& c = GetParam();
    // The constructor takes the maximum first and the minimum second, the reverse of the row's
    // column order.
    CustomTextEditor editor (c.maximum, c.minimum);
    editor.setBounds (0, 0, 80, 24);
    // Step, off mode and names are applied before the start value, so the start value is shown
    // under the row's settings.
    editor.setStep (c.step);
    editor.offMode = c.offMode;
    if (! c.names.isEmpty())
        editor.setValueNames (c.names);
    if (c.start)
        editor.setValue (*c.start);

    int reports = 0;
    // This sentinel lies below every row's minimum, so a report that carried no proper value would
    // stand out.
    float reported = -1000.0f;
    juce::Component* reporter = nullptr;
    editor.onValueChanged = [&] (juce::Component* who, float v) { ++reports; reported = v; reporter = who; };

    act (editor, c);
    // triggerClick delivers the click asynchronously, so the message loop is pumped until the
    // first report arrives, with a limit of 1000.
    if (c.action == Action::clickUp || c.action == Action::clickDown)
        runUntil ([&] { return reports > 0; }, 1000);

    // Values are clamped into range. Setting 130 on 0..100 reads back 100, typed "abc" on 10..20
    // reads back 10, and raising the minimum to 20 lifts 5 to 20.
    EXPECT_FLOAT_EQ (editor.getValue(), c.expectedValue);
    // The expected text is UTF-8, so it is converted through CharPointer_UTF8 before the
    // comparison.
    EXPECT_EQ (editor.getLabel().getText(), juce::String (juce::CharPointer_UTF8 (c.expectedText)));
    // Clicks, wheel and typing report once even when the value does not move, for example clicking
    // up at the maximum of 100. setValue, setMinimum and setMaximum report nothing.
    EXPECT_EQ (reports, c.expectedReports);
    if (reports > 0)
    {
        EXPECT_FLOAT_EQ (reported, c.expectedValue);
        // The callback must name the editor itself as the component that changed.
        EXPECT_EQ (reporter, &editor);
    }
    // Every action, typing included, must leave the label out of edit mode.
    EXPECT_FALSE (editor.isEditing());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, CustomTextEditorTable, ::testing::Values (
    //          name                        min  max    step  off names                 start    action               arg    typed      value  text     reports
    EditorCase{ "UpAtMaximumStillReports",  0,   100,   1,    0,  {},                   100.f,   Action::clickUp,     0,     "",        100,   "100",   1 },
    EditorCase{ "DownFromMaximum",          0,   100,   1,    0,  {},                   100.f,   Action::clickDown,   0,     "",        99,    "99",    1 },
    EditorCase{ "DownStopsAtMinimum",       0,   100,   0.5f, 0,  {},                   0.2f,    Action::clickDown,   0,     "",        0,     "0",     1 },
    EditorCase{ "UpByStep",                 -12, 12,    0.5f, 0,  {},                   1.f,     Action::clickUp,     0,     "",        1.5f,  "1.5",   1 },
    EditorCase{ "SetValueInsideRange",      0,   100,   1,    0,  {},                   {},      Action::setValue,    42.5f, "",        42.5f, "42.5",  0 },
    EditorCase{ "SetValueAboveMaximum",     0,   100,   1,    0,  {},                   {},      Action::setValue,    130,   "",        100,   "100",   0 },
    EditorCase{ "OffAtMinimum",             0,   100,   1,    1,  {},                   {},      Action::setValue,    0,     "",        0,     "OFF",   0 },
    EditorCase{ "OffBelowMinimum",          0,   100,   1,    1,  {},                   {},      Action::setValue,    -5,    "",        0,     "OFF",   0 },
    EditorCase{ "OffModeOneKeepsNumbers",   0,   100,   1,    1,  {},                   {},      Action::setValue,    0.5f,  "",        0.5f,  "0.5",   0 },
    EditorCase{ "OffModeOneAtMaximum",      0,   100,   1,    1,  {},                   {},      Action::setValue,    100,   "",        100,   "100",   0 },
    EditorCase{ "OffAtMaximum",             0,   10,    1,    2,  {},                   {},      Action::setValue,    12,    "",        10,    "OFF",   0 },
    EditorCase{ "OffModeTwoAtMinimum",      0,   10,    1,    2,  {},                   {},      Action::setValue,    0,     "",        0,     "0",     0 },
    EditorCase{ "NameByWholePart",          0,   2,     1,    0,  {"A", "B", "C"},      {},      Action::setValue,    1.7f,  "",        1.7f,  "B",     0 },
    EditorCase{ "NameStepsUp",              0,   2,     1,    0,  {"A", "B", "C"},      0.f,     Action::clickUp,     0,     "",        1,     "B",     1 },
    EditorCase{ "OffBeforeNames",           0,   2,     1,    1,  {"A", "B", "C"},      {},      Action::setValue,    0,     "",        0,     "OFF",   0 },
    EditorCase{ "SingleNameShownAtOnce",    0,   10,    1,    0,  {"Only"},             {},      Action::none,        0,     "",        0,     "Only",  0 },
    EditorCase{ "SingleNameOutOfList",      0,   10,    1,    0,  {"Only"},             {},      Action::setValue,    3,     "",        3,     "",      0 },
    EditorCase{ "WheelUp",                  0,   100,   5,    0,  {},                   10.f,    Action::wheel,       1,     "",        15,    "15",    1 },
    EditorCase{ "WheelDownAtMinimum",       0,   100,   1,    0,  {},                   0.f,     Action::wheel,       -1,    "",        0,     "0",     1 },
    EditorCase{ "WheelUpClampsToMaximum",   0,   100,   3,    0,  {},                   99.f,    Action::wheel,       1,     "",        100,   "100",   1 },
    EditorCase{ "WheelDownToOff",           0,   100,   1,    1,  {},                   1.f,     Action::wheel,       -1,    "",        0,     "OFF",   1 },
    EditorCase{ "WheelWithoutDelta",        0,   100,   1,    0,  {},                   7.f,     Action::wheel,       0,     "",        7,     "7",     1 },
    EditorCase{ "TypedNumber",              0,   100,   1,    0,  {},                   5.f,     Action::type,        0,     "42",      42,    "42",    1 },
    EditorCase{ "TypedLeadingNumber",       0,   100,   1,    0,  {},                   5.f,     Action::type,        0,     "7.25dB",  7.25f, "7.25",  1 },
    EditorCase{ "TypedAboveMaximum",        0,   100,   1,    0,  {},                   5.f,     Action::type,        0,     "150",     100,   "100",   1 },
    EditorCase{ "TypedTextIsZeroClamped",   10,  20,    1,    0,  {},                   15.f,    Action::type,        0,     "abc",     10,    "10",    1 },
    EditorCase{ "TypedZeroShowsOff",        0,   100,   1,    1,  {},                   5.f,     Action::type,        0,     "0",       0,     "OFF",   1 },
    EditorCase{ "MinimumRaisedAboveValue",  0,   100,   1,    0,  {},                   5.f,     Action::setMinimum,  20,    "",        20,    "20",    0 },
    EditorCase{ "MinimumRaisedShowsOff",    0,   100,   1,    1,  {},                   5.f,     Action::setMinimum,  20,    "",        20,    "OFF",   0 },
    EditorCase{ "MaximumLoweredBelowValue", 0,   100,   1,    0,  {},                   80.f,    Action::setMaximum,  50,    "",        50,    "50",    0 }
), [] (const auto& info) { return std::string (info.param.name); });
// clang-format on

class CustomTextEditorTest : public ::testing::Test
{
protected:
    ScopedTempHome home;
};

// Value names make the label display-only. A single name also hides both buttons. Clearing the
// names restores single-click editing, both buttons and numeric text.
TEST_F (CustomTextEditorTest, NamesControlTypingAndButtons)
{
    CustomTextEditor editor (10, 0);
    EXPECT_TRUE (editor.getLabel().isEditableOnSingleClick());

    editor.setValueNames ({ "A", "B", "C" });
    EXPECT_FALSE (editor.getLabel().isEditableOnSingleClick());
    EXPECT_TRUE (editor.getPreviousButton().isVisible());

    editor.setValueNames ({ "Only" });
    EXPECT_FALSE (editor.getPreviousButton().isVisible());
    EXPECT_FALSE (editor.getNextButton().isVisible());

    editor.setValueNames ({});
    EXPECT_TRUE (editor.getLabel().isEditableOnSingleClick());
    EXPECT_TRUE (editor.getPreviousButton().isVisible());
    EXPECT_TRUE (editor.getNextButton().isVisible());
    editor.setValue (1.0f);
    EXPECT_EQ (editor.getLabel().getText(), "1");
}

// While the label's editor is open, setValue is ignored and a button click reports the unchanged
// value. The wheel still changes and reports the value. Closing the editor commits the typed text.
TEST_F (CustomTextEditorTest, WhileTypingOnlyTheWheelMovesTheValueAndTheTypedTextDecides)
{
    CustomTextEditor editor (100, 0);
    editor.setBounds (0, 0, 80, 24);
    editor.setValue (50);
    std::vector<float> reports;
    editor.onValueChanged = [&] (juce::Component*, float v) { reports.push_back (v); };

    auto& label = editor.getLabel();
    label.showEditor();
    ASSERT_TRUE (editor.isEditing());

    // A programmatic setValue during editing is dropped, so the value stays 50.
    editor.setValue (10);
    EXPECT_FLOAT_EQ (editor.getValue(), 50);

    // The click arrives asynchronously and reports the held 50, not a stepped value.
    editor.getPreviousButton().triggerClick();
    ASSERT_TRUE (runUntil ([&] { return reports.size() == 1; }, 1000));
    EXPECT_FLOAT_EQ (reports.back(), 50);

    editor.mouseWheelMove (makeMouseEvent (editor), wheel (1));
    EXPECT_FLOAT_EQ (editor.getValue(), 51);
    EXPECT_FLOAT_EQ (reports.back(), 51);
    // The label keeps showing 50 while its editor is open, although the wheel moved the stored
    // value to 51.
    EXPECT_EQ (label.getText(), "50");

    // Committing "20" replaces the wheel's 51; the typed text decides the final value and the last
    // report.
    label.getCurrentTextEditor()->setText ("20", false);
    label.hideEditor (false);
    EXPECT_FALSE (editor.isEditing());
    EXPECT_FLOAT_EQ (editor.getValue(), 20);
    EXPECT_EQ (label.getText(), "20");
    EXPECT_FLOAT_EQ (reports.back(), 20);
}

// Escape cancels the edit: the typed "99" is dropped, and the value and text stay at 30.
TEST_F (CustomTextEditorTest, EscapeKeepsTheShownValue)
{
    CustomTextEditor editor (100, 0);
    editor.setValue (30);
    editor.getLabel().showEditor();
    auto* textEditor = editor.getLabel().getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);
    textEditor->setText ("99", false);
    textEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The editor may close only after later messages, so the loop is pumped until editing ends,
    // with a limit of 500.
    runUntil ([&] { return ! editor.isEditing(); }, 500);
    EXPECT_FALSE (editor.isEditing());
    EXPECT_FLOAT_EQ (editor.getValue(), 30);
    EXPECT_EQ (editor.getLabel().getText(), "30");
}

// At 100 x 30 the label spans x 1 to 92 with centred text, and the two 8 x 7 buttons stack at x
// 90, y 8 and y 17. The suffix "ms" moves the label's right edge to 65 and right-aligns its text.
TEST_F (CustomTextEditorTest, LayoutFollowsTheSuffix)
{
    CustomTextEditor editor (100, 0);
    editor.setBounds (0, 0, 100, 30);
    EXPECT_EQ (editor.getLabel().getBounds(), juce::Rectangle<int> (1, 3, 91, 26));
    EXPECT_EQ (editor.getLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (editor.getPreviousButton().getBounds(), juce::Rectangle<int> (90, 8, 8, 7));
    EXPECT_EQ (editor.getNextButton().getBounds(), juce::Rectangle<int> (90, 17, 8, 7));

    editor.setSuffix ("ms");
    EXPECT_EQ (editor.getLabel().getRight(), 65);
    EXPECT_EQ (editor.getLabel().getJustificationType(), juce::Justification::centredRight);
}
