/*
 * Shows that Escape on the modal DialogSettingWindow only ends the modal state and hides it, while
 * the close button deletes the window together with the panel it was given.
 */
#include "views/settings/DialogSettingWindow.h"

#include "harness/Harness.h"

#include <gtest/gtest.h>

TEST (DialogSettingWindow, EscapeEndsTheModalRunAndHidesThenCloseDeletesWindowAndPanel)
{
    auto* panel = new juce::Component();
    juce::Component::SafePointer<juce::Component> panelAlive (panel);
    auto* window = new DialogSettingWindow ("Knob", juce::Colour (0xff202123), panel);
    juce::Component::SafePointer<juce::Component> windowAlive (window);

    EXPECT_EQ (window->getContentComponent(), panel);
    window->setVisible (true);
    window->enterModalState (false);
    ASSERT_TRUE (window->isCurrentlyModal());

    EXPECT_TRUE (static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (window->isCurrentlyModal());
    EXPECT_FALSE (window->isVisible());
    // The SafePointers still set prove Escape deleted nothing; their going null after the close
    // proves the close deleted both.
    EXPECT_NE (windowAlive, nullptr);
    EXPECT_NE (panelAlive, nullptr);

    window->closeButtonPressed();
    EXPECT_EQ (windowAlive, nullptr);
    EXPECT_EQ (panelAlive, nullptr);
}
