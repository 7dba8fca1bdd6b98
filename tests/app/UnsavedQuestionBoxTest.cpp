// The real unsaved-changes box in the editor's look, in every language at two scales: its
// "Don't show this again" toggle stands once at its place, clear of the text and the buttons.
#include "app/DefaultLookAndFeel.h"
#include "controls/ViewHelpers.h"
#include "harness/DrawnText.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "model/LanguageIndex.h"

#include <gtest/gtest.h>

namespace
{
// What inspectAndAnswer records about the open box: the toggle's bounds, the bounds of every text
// button, how often the toggle caption and the message were drawn, and two pixel checks around the
// toggle.
struct BoxSeen
{
    bool found = false;
    juce::Rectangle<int> toggle;
    juce::Array<juce::Rectangle<int>> buttons;
    int toggleTextDrawn = 0, messageDrawn = 0;
    bool clearUnderToggle = false;
    bool toggleDrawsText = false;
};

/** Every pixel of the area has the colour. */
bool plain (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // The area is clipped to the image first, so only pixels that exist are checked; an area
    // wholly outside the image gives false rather than an empty true.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
                return false;
    return ! area.isEmpty();
}

/** Looks at the open box, writes its picture and answers it with the button. */
void inspectAndAnswer (BoxSeen& seen, const juce::StringArray& texts, const juce::String& answer, const juce::String& png)
{
    auto& desktop = juce::Desktop::getInstance();
    // Walks the desktop from the top down, and inspects and answers every alert window it finds,
    // not just the first.
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
        if (box == nullptr)
            continue;
        seen.found = true;
        juce::ToggleButton* toggle = nullptr;
        juce::Button* answerButton = nullptr;
        for (auto* child : box->getChildren())
        {
            // ToggleButton is checked before TextButton, and only TextButtons go into buttons, so
            // the expected count of three leaves the toggle out.
            if (auto* t = dynamic_cast<juce::ToggleButton*> (child))
                toggle = t;
            else if (auto* b = dynamic_cast<juce::TextButton*> (child))
            {
                seen.buttons.add (b->getBounds());
                if (b->getButtonText() == answer)
                    answerButton = b;
            }
        }
        if (toggle != nullptr)
        {
            seen.toggle = toggle->getBounds();
            testing_support::renderToPng (*box, png);
            const auto drawn = testing_support::readDrawnText (*box, texts);
            seen.toggleTextDrawn = drawn.count (toggle->getButtonText());
            // texts[1] is the question message.
            seen.messageDrawn = drawn.count (texts[1]);

            const auto background = box->findColour (juce::AlertWindow::backgroundColourId);
            // The two snapshots, with and without the toggle, separate what the box draws beneath
            // it from what the toggle itself draws; the toggle is shown again before the answer
            // click.
            auto withToggle = box->createComponentSnapshot (box->getLocalBounds());
            toggle->setVisible (false);
            auto without = box->createComponentSnapshot (box->getLocalBounds());
            toggle->setVisible (true);
            // Nothing of the box lies under the toggle, nor in a caption strip above it.
            seen.clearUnderToggle = plain (without, seen.toggle.withTop (seen.toggle.getY() - 16), background);
            // Trims a square as wide as the toggle is high, so only the caption part must differ
            // from the background; at scale 1.5 the 300x30 toggle is checked from x 110, 270 wide.
            seen.toggleDrawsText = ! plain (withToggle, seen.toggle.withTrimmedLeft (seen.toggle.getHeight()), background);
        }
        // Clicking the button labelled with answer closes the box, which lets
        // showAlertThreeButtons return.
        if (answerButton != nullptr)
            answerButton->triggerClick();
    }
}
} // namespace

TEST (UnsavedQuestionBox, ToggleOnceAtItsPlaceInEveryLanguageAndScale)
{
    testing_support::ScopedTempHome home;
    DefaultLookAndFeel look;   // the editor's faces, for the Chinese and Japanese texts
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const auto folder = juce::File (getResourcePath()).getChildFile ("File");

    for (const juce::String language : { "English", "SimplifiedChinese", "Japanese" })
        for (const float scale : { 1.0f, 1.5f })
        {
            const auto tag = language + " " + juce::String (scale, 1);
            SCOPED_TRACE (tag);
            installTranslations (folder.getChildFile (language + ".lng"));
            ConstVar::getInstance()->setUiScale (scale);
            resetAlertThreeButtonsMemory();

            const juce::StringArray texts { juce::translate ("Save Preset"),
                                            juce::translate ("The current preset has changed,do you want to save?"),
                                            juce::translate ("Cancel"), juce::translate ("Change Patch"),
                                            juce::translate ("Save And Change Patch"),
                                            juce::translate ("Don't show this again") };
            BoxSeen seen;
            // Queued before showAlertThreeButtons runs the box modally, so the call runs while the
            // box is open.
            juce::MessageManager::callAsync ([&]
            {
                inspectAndAnswer (seen, texts, texts[2], "unsaved_question_" + tag.replaceCharacter (' ', '_'));
            });
            // The clicked button is texts[2], Cancel, which must come back as 0.
            EXPECT_EQ (showAlertThreeButtons (texts[0], texts[1], texts[2], texts[3], texts[4]), 0);

            ASSERT_TRUE (seen.found);
            // Only x stays at 80 for both scales; y, width and height scale, so at 1.5 the toggle
            // is (80, 127, 300, 30), since the cast truncates 127.5.
            EXPECT_EQ (seen.toggle, juce::Rectangle<int> (80, (int) (85 * scale), (int) (200 * scale), (int) (20 * scale)));
            EXPECT_EQ (seen.toggleTextDrawn, 1);
            EXPECT_EQ (seen.messageDrawn, 1);
            EXPECT_TRUE (seen.toggleDrawsText);
            EXPECT_TRUE (seen.clearUnderToggle) << "the toggle covers the text, the icon or a button";
            EXPECT_EQ (seen.buttons.size(), 3);
            for (auto& b : seen.buttons)
                EXPECT_FALSE (b.intersects (seen.toggle)) << b.toString();
        }

    // Puts back the scale, translations and look for later tests; the default look is cleared
    // before the local look is destroyed at the end of the test.
    ConstVar::getInstance()->setUiScale (1.0f);
    resetAlertThreeButtonsMemory();
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
