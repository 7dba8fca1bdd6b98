/*
 * Tests the IR and clone rename windows on their own, without the app or unit. Text set with
 * notification goes through the name rule as typing would, and OK applies the rule again. AlertLog
 * captures the alerts this raises and answers each with 0. Listener calls reach a Recorder, which
 * tags each entry by listener so order and count can be checked. Other cases cover default titles,
 * Escape and close handling, which call no listener, and button bounds at a UI scale of 1.5.
 */
#include "views/import/IRRenameWindow.h"

#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Logs every alert title and answers 0. Its destructor clears the global responder, so two logs
// must never be alive at once.
struct AlertLog
{
    AlertLog()
    {
        setAlertResponder ([this] (const AlertRequest& r)
        {
            titles.add (r.title);
            return 0;
        });
    }
    ~AlertLog() { setAlertResponder ({}); }
    juce::StringArray titles;
};

// Compared as exact strings, so punctuation and spacing must match the windows' own text.
const juce::String illegalWarning = "Input contains illegal characters, illegal characters are automatically ignored.";
const juce::String emptyWarning = "Name must not be empty,Please Input Name!";

/** Records every call in order, tagged with the listener's id. */
struct Recorder : RenameAndSaveIRListener, RenameAndSaveSCListener
{
    // Holds the log by reference, so the log must outlive the recorder.
    Recorder (juce::StringArray& logTo, juce::String tagText) : log (logTo), tag (std::move (tagText)) {}
    void irRenameConfirmed (const juce::String& name, int slot) override { log.add (tag + " ir ok " + name + " " + juce::String (slot)); if (onCall) onCall(); }
    void irRenameCancelled() override { log.add (tag + " ir cancel"); if (onCall) onCall(); }
    void cloneRenameConfirmed (const juce::String& name, int slot) override { log.add (tag + " sc ok " + name + " " + juce::String (slot)); if (onCall) onCall(); }
    void cloneRenameCancelled() override { log.add (tag + " sc cancel"); if (onCall) onCall(); }
    juce::StringArray& log;
    juce::String tag;
    // Runs after the entry is logged, which lets a test act in the middle of a listener round, as
    // the window deletion below does.
    std::function<void()> onCall;
};

// Puts one character, given by code point, between two parts, so the cases can hold control and
// non-ASCII characters.
juce::String withCode (const juce::String& before, juce::juce_wchar code, const juce::String& after)
{
    return before + juce::String::charToString (code) + after;
}
} // namespace

TEST (RenameWindows, NameRuleWhileTypingAndOnConfirm)
{
    struct Case
    {
        juce::String typed;
        juce::String fieldAfterTyping;
        int typingWarnings;
        juce::String confirmed;   // empty: refused
        juce::StringArray confirmWarnings;
    };
    // Typing keeps text up to the first refused character and warns once: "abcd" + 0xe9 + "x"
    // leaves "abcd". Twenty letters are cut to 16 without a warning. Spaces and code 127 stay,
    // while code 31 is refused. A lone 0x4e2d leaves an empty field, so OK then refuses with
    // emptyWarning and calls no listener.
    const std::vector<Case> cases {
        { "Room", "Room", 0, "Room", {} },
        { withCode ("abcd", 0xe9, "x"), "abcd", 1, "abcd", {} },
        { "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP", 0, "ABCDEFGHIJKLMNOP", {} },
        { "   ", "   ", 0, "   ", {} },
        { withCode ("ab", 127, "c"), withCode ("ab", 127, "c"), 0, withCode ("ab", 127, "c"), {} },
        { withCode ("ab", 31, "c"), "ab", 1, "ab", {} },
        { withCode ("", 0x4e2d, ""), "", 1, "", { emptyWarning } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        juce::StringArray log;
        Recorder recorder (log, "A");
        IRRenameWindow window ("Old", &recorder, 3, juce::Colours::black);
        auto& content = window.getContent();
        {
            // Scoped so this log is destroyed before the confirm log is made, since each
            // destructor clears the shared responder.
            AlertLog alerts;
            content.getNameField().setText (c.typed, juce::sendNotificationSync);
            EXPECT_EQ (content.getNameField().getText(), c.fieldAfterTyping);
            EXPECT_EQ (alerts.titles.size(), c.typingWarnings);
            for (auto& t : alerts.titles)
                EXPECT_EQ (t, illegalWarning);
        }
        AlertLog alerts;
        content.getOkButton().triggerClick();
        // Waits up to 300 ms for either a listener call or an alert; a refused case only raises an
        // alert.
        testing_support::runUntil ([&] { return ! log.isEmpty() || ! alerts.titles.isEmpty(); }, 300);
        EXPECT_EQ (alerts.titles, c.confirmWarnings);
        if (c.confirmed.isEmpty())
            EXPECT_TRUE (log.isEmpty());
        else
            EXPECT_EQ (log, juce::StringArray ({ "A ir ok " + c.confirmed + " 3" }));
    }
}

TEST (RenameWindows, OkCutsAnUnwarnedFieldAndWarnsOnce)
{
    // Text put in without the typing rule (no notification) is cut on OK.
    juce::StringArray log;
    Recorder recorder (log, "A");
    SCRenameWindow window ("Clone 1", &recorder, 0x0F000002, juce::Colours::black);
    auto& field = window.getContent().getNameField();
    // dontSendNotification skips the typing rule, so 0x80 and the text after it reach OK
    // unchanged.
    field.setText (withCode ("Amp", 0x80, "Lead"), juce::dontSendNotification);
    AlertLog alerts;
    window.getContent().getOkButton().triggerClick();
    testing_support::runUntil ([&] { return ! log.isEmpty(); }, 500);
    EXPECT_EQ (alerts.titles, juce::StringArray ({ illegalWarning }));
    EXPECT_EQ (field.getText(), "Amp");
    // juce::String (int) writes the clone id in decimal in the log entry.
    EXPECT_EQ (log, juce::StringArray ({ "A sc ok Amp " + juce::String (0x0F000002) }));
}

TEST (RenameWindows, HeadingsTitlesAndCaptions)
{
    // With an empty name, the caption fills both the window name and the field; the IR window also
    // shows it as the heading.
    IRRenameWindow ir ("", nullptr, 2, juce::Colours::black);
    EXPECT_EQ (ir.getName(), "IR Rename");
    EXPECT_EQ (ir.getContent().getHeading(), "IR Rename");
    EXPECT_EQ (ir.getContent().getNameField().getText(), "IR Rename");

    SCRenameWindow sc ("", nullptr, 2, juce::Colours::black);
    EXPECT_EQ (sc.getName(), "Rename");
    EXPECT_EQ (sc.getContent().getNameField().getText(), "Rename");

    // A given name takes the caption's place in both the heading and the field.
    IRRenameWindow named ("Room", nullptr, 2, juce::Colours::black);
    EXPECT_EQ (named.getContent().getHeading(), "Room");
    EXPECT_EQ (named.getContent().getNameField().getText(), "Room");
}

TEST (RenameWindows, ListenersAreCalledLastFirstAndStopWhenTheContentIsDeleted)
{
    juce::StringArray log;
    Recorder first (log, "1"), second (log, "2");
    auto* window = new IRRenameWindow ("Room", &first, 4, juce::Colours::black);
    window->getContent().addIRListener (&second);
    // The repeated add is ignored, so each round logs two entries, not three.
    window->getContent().addIRListener (&second);   // added once only

    window->getContent().getCancelButton().triggerClick();
    ASSERT_TRUE (testing_support::runUntil ([&] { return log.size() == 2; }));
    // The listener added later is called first.
    EXPECT_EQ (log, juce::StringArray ({ "2 ir cancel", "1 ir cancel" }));

    log.clear();
    // The close button sends the same cancel as the Cancel button.
    window->getContent().getCloseButton().triggerClick();
    ASSERT_TRUE (testing_support::runUntil ([&] { return log.size() == 2; }));
    EXPECT_EQ (log, juce::StringArray ({ "2 ir cancel", "1 ir cancel" }));

    // The later listener closes the window, as the main view does: the earlier is not called.
    log.clear();
    juce::Component::SafePointer<juce::Component> alive (window);
    // The listener called first deletes the window. The round must stop there: the SafePointer
    // turns null and the earlier listener never logs.
    second.onCall = [window] { delete window; };
    window->getContent().getOkButton().triggerClick();
    ASSERT_TRUE (testing_support::runUntil ([&] { return alive == nullptr; }));
    // A further 50 ms shows that no late call arrives after the deletion.
    testing_support::runFor (50);
    EXPECT_EQ (log, juce::StringArray ({ "2 ir ok Room 4" }));
}

TEST (RenameWindows, EscapeHidesAndCloseRequestDeletesWithoutListeners)
{
    juce::StringArray log;
    Recorder recorder (log, "A");
    auto* window = new SCRenameWindow ("Clone 3", &recorder, 7, juce::Colours::black);
    juce::Component::SafePointer<juce::Component> alive (window);
    window->setVisible (true);
    // Escape is handled (returns true) and only hides the window; the SafePointer stays set.
    EXPECT_TRUE (static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (window->isVisible());
    EXPECT_NE (alive, nullptr);

    // A close request deletes the window outright and sends no cancel to the recorder.
    window->closeButtonPressed();
    EXPECT_EQ (alive, nullptr);
    EXPECT_TRUE (log.isEmpty());
}

TEST (RenameWindows, LayoutFollowsTheScale)
{
    testing_support::ScopedTempHome home;
    // The scale is set with the temporary home in place. The bounds below are for content sized
    // 600 by 240 at scale 1.5.
    ConstVar::getInstance()->setUiScale (1.5f);
    IRRenameContent content ("Room", 1, false);
    content.setSize (600, 240);
    EXPECT_EQ (content.getCloseButton().getBounds(), juce::Rectangle<int> (540, 30, 37, 37));
    EXPECT_EQ (content.getNameField().getBounds(), juce::Rectangle<int> (150, 82, 330, 36));
    EXPECT_EQ (content.getOkButton().getBounds(), juce::Rectangle<int> (360, 165, 105, 46));
    testing_support::renderToPng (content, "rename_ir_window");
}
