/*
 * Tests the shell's smaller pieces on their own: the connected and disconnected screens, the
 * update button's confirmation boxes and the tips overlay. It also covers the look-and-feel's
 * typefaces, fonts, alert buttons and language choice, and the progress window used during
 * fetches. Tests that depend on settings run inside ScopedTempHome, so each gets its own settings
 * file. Alert boxes are answered through setAlertResponder, which returns a button index.
 */
#include "app/ConnectionViews.h"
#include "app/DefaultLookAndFeel.h"
#include "app/DemoVersionTip.h"
#include "app/GetPresetsThread.h"
#include "model/MainCommand.h"
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "model/LanguageIndex.h"

#include <gtest/gtest.h>

using testing_support::ScopedTempHome;

namespace
{
// Writes the scale to the settings file and saves it at once, so views built afterwards read it.
void storeScale (float scale)
{
    auto settings = openSettingsFile();
    settings->getUserSettings()->setValue (kKeyWindowSize, scale);
    settings->getUserSettings()->saveIfNeeded();
}

// Keeps every command id posted to it, in arrival order.
struct CommandRecorder : juce::Component
{
    void handleCommandMessage (int id) override { ids.add (id); }
    juce::Array<int> ids;
};
} // namespace

TEST (ShellViews, ConnectedScreenLayout)
{
    ScopedTempHome home;
    installTranslations (juce::File (getResourcePath() + "File/English.lng"));
    struct Case { float scale; int w, h; juce::Rectangle<int> button, hint; };
    // The hint font height is 15 times the stored scale. The button stays hidden until the test
    // shows it for the rendered image.
    const Case cases[] = {
        { 1.0f, 1200, 640, { 528, 531, 143, 45 }, { 0, 576, 1200, 30 } },
        { 1.2f, 1440, 774, { 634, 642, 171, 54 }, { 0, 696, 1440, 36 } },
    };
    for (const auto& c : cases)
    {
        storeScale (c.scale);
        ConnectedView view;
        view.setSize (c.w, c.h);
        EXPECT_EQ (view.updateButton.getBounds(), c.button) << c.scale;
        EXPECT_EQ (view.hintLabel.getBounds(), c.hint) << c.scale;
        EXPECT_FALSE (view.updateButton.isVisible());
        EXPECT_FLOAT_EQ (view.hintLabel.getFont().getHeight(), 15.0f * c.scale);
        view.updateButton.setVisible (true);
        testing_support::renderToPng (view, "connected-with-update-button-" + juce::String (c.scale, 1));
    }
}

TEST (ShellViews, DisconnectedScreenWidthSetsTheStoredScale)
{
    ScopedTempHome home;
    DisconnectedView view;
    // The width sets the scale as width / 1200: 1320 / 1200 = 1.1, which lands both in ConstVar
    // and in the saved settings.
    view.setSize (1320, 707);
    EXPECT_FLOAT_EQ (ConstVar::getInstance()->getUiScale(), 1.1f);
    auto settings = openSettingsFile();
    EXPECT_NEAR (settings->getUserSettings()->getDoubleValue (kKeyWindowSize), 1.1, 1e-6);
    view.setSize (1200, 640);
}

TEST (ShellViews, UpdateButtonConfirmations)
{
    // first and second are the button indexes returned to the first and second boxes; 0 is Cancel
    // and 1 is Continue.
    struct Case { int first, second; bool ran; bool buttonStays; int boxes; };
    const Case cases[] = {
        { 0, 1, false, true, 1 },   // Cancel (or Escape) in the first box
        { 1, 0, false, true, 2 },
        { 1, 1, true, false, 2 },
    };
    for (const auto& c : cases)
    {
        ConnectedView view;
        int runs = 0, boxes = 0;
        view.onUpdate = [&] { ++runs; };
        view.updateButton.setVisible (true);
        setAlertResponder ([&] (const AlertRequest& r)
        {
            EXPECT_EQ (r.buttons, juce::StringArray ({ "Cancel", "Continue" }));
            EXPECT_EQ (r.message, "Are you sure to continue?");
            // Only accepting both boxes runs the update and hides the button. Declining either box
            // leaves the button visible, and a decline in the first box means no second box opens.
            return ++boxes == 1 ? c.first : c.second;
        });
        view.buttonClicked (&view.updateButton);
        setAlertResponder ({});
        EXPECT_EQ (runs, c.ran ? 1 : 0);
        EXPECT_EQ (boxes, c.boxes);
        EXPECT_EQ (view.updateButton.isVisible(), c.buttonStays);
    }
}

TEST (ShellViews, TipsOverlaySkipPlacesAndRemoves)
{
    struct Case { int w, h, x, y; };
    // The skip button keeps its 65 by 32 size and moves with the overlay's size.
    for (auto c : { Case { 1200, 640, 568, 540 }, Case { 1321, 707, 628, 607 } })
    {
        DemoVersionTip tips;
        tips.setSize (c.w, c.h);
        EXPECT_EQ (tips.skipButton.getBounds(), juce::Rectangle<int> (c.x, c.y, 65, 32));
    }
    juce::Component parent;
    DemoVersionTip tips;
    parent.addAndMakeVisible (tips);
    // Clicking skip detaches the overlay from its parent.
    tips.buttonClicked (&tips.skipButton);
    EXPECT_EQ (tips.getParentComponent(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (ShellViews, LookFacesFontsAndAlertButtons)
{
    ScopedTempHome home;
    storeScale (1.0f);
    DefaultLookAndFeel look;
    ASSERT_NE (look.getRegularTypeface(), nullptr);
    ASSERT_NE (look.getBoldTypeface(), nullptr);
    EXPECT_NE (look.getRegularTypeface(), look.getBoldTypeface());

    struct FaceCase { const char* style; bool bold; };
    // Only the exact style names Bold and Bold Italic pick the bold face. The lowercase bold falls
    // back to regular, so the match is case-sensitive.
    for (auto c : { FaceCase { "Bold", true }, FaceCase { "Bold Italic", true }, FaceCase { "Italic", false },
                    FaceCase { "Regular", false }, FaceCase { "bold", false } })
    {
        juce::Font font (juce::Font::getDefaultSansSerifFontName(), c.style, 12.0f);
        EXPECT_EQ (look.getTypefaceForFont (font), c.bold ? look.getBoldTypeface() : look.getRegularTypeface()) << c.style;
    }

    juce::TextButton button ("x");
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 40).getHeight(), 16.0f);   // min(20, 11) + 5
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 10).getHeight(), 10.0f);   // 5 + 5
    EXPECT_EQ (look.getAlertWindowButtonHeight(), 25);

    juce::AlertWindow window ("t", "m", juce::MessageBoxIconType::NoIcon);
    juce::TextButton empty, shortText ("OK"), longText ("A rather long button label for a box");
    // Empty and short labels both get the 80-pixel minimum, while the long label grows past 80
    // plus 24.
    const auto widths = look.getWidthsForTextButtons (window, { &empty, &shortText, &longText });
    ASSERT_EQ (widths.size(), 3);
    EXPECT_EQ (widths[0], 80);
    EXPECT_EQ (widths[1], 80);
    EXPECT_GT (widths[2], 80 + 24);

    // The look makes no maximise button but does make a close button named close.
    EXPECT_EQ (look.createDocumentWindowButton (juce::DocumentWindow::maximiseButton), nullptr);
    std::unique_ptr<juce::Button> close (look.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getName(), "close");
}

TEST (ShellViews, LookChoosesAndInstallsTheLanguage)
{
    // index is the language index the look settles on. An unknown code such as fr gives 1, and
    // that index's code is written back. skip is the expected translation of Skip as UTF-8 bytes,
    // or null where it is not checked.
    struct Case { const char* language; const char* licence; int index; const char* storedLicence; const char* skip; };
    const Case cases[] = {
        { "cn", "1.3.1", 0, "1.3.1", "\xe8\xb7\xb3\xe8\xbf\x87" },
        { "ja", "1.3.1", 2, "1.3.1", nullptr },
        { "fr", "1.3.1", 1, "1.3.1", "Skip" },
    };
    for (const auto& c : cases)
    {
        ScopedTempHome home;
        {
            auto settings = openSettingsFile();
            settings->getUserSettings()->setValue (kKeyLanguage, c.language);
            settings->getUserSettings()->setValue (kKeyLicense, c.licence);
            settings->getUserSettings()->saveIfNeeded();
        }
        DefaultLookAndFeel look;
        EXPECT_EQ (look.getLanguageIndex(), c.index) << c.language;
        auto settings = openSettingsFile();
        EXPECT_EQ (settings->getUserSettings()->getValue (kKeyLanguage), languageCode (c.index));
        EXPECT_EQ (settings->getUserSettings()->getValue (kKeyLicense), c.storedLicence);
        if (c.skip != nullptr)
        {
            EXPECT_EQ (juce::translate ("Skip"), juce::String::fromUTF8 (c.skip)) << c.language;
        }
    }
    ScopedTempHome home;
    DefaultLookAndFeel english;   // leave English installed for the tests after this one
}

TEST (ShellViews, FetchWindowProgressAndCompletion)
{
    CommandRecorder owner;
    auto* window = new GetPresetsThread (&owner, "Updating...", {});
    window->launchThread();
    ASSERT_TRUE (testing_support::runUntil ([&] { return window->isThreadRunning(); }));
    testing_support::runFor (60);
    // The shown progress stays -1 while nothing has been received, even after fraction is set.
    EXPECT_DOUBLE_EQ (window->getShownProgress(), -1.0);
    window->fraction = 0.25f;
    testing_support::runFor (60);
    EXPECT_DOUBLE_EQ (window->getShownProgress(), -1.0);   // nothing received yet
    window->received = 3;
    // Once received is nonzero, the shown progress follows fraction.
    ASSERT_TRUE (testing_support::runUntil ([&] { return window->getShownProgress() == 0.25; }));

    // Escape does not close it; cancelling every modal component does, as cancelled.
    ASSERT_NE (window->getAlertWindow(), nullptr);
    static_cast<juce::Component*> (window->getAlertWindow())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    testing_support::runFor (250);
    EXPECT_TRUE (owner.ids.isEmpty());
    // Cancelling all modal components reports CMD_PROGRESS_CANCELLED to the owner exactly once.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (testing_support::runUntil ([&] { return owner.ids.size() == 1; }));
    EXPECT_EQ (owner.ids[0], (int) CMD_PROGRESS_CANCELLED);

    // A window whose owner is gone completes without posting.
    auto owner2 = std::make_unique<CommandRecorder>();
    auto* orphan = new GetPresetsThread (owner2.get(), "Updating...", "status");
    orphan->launchThread();
    auto* recorder = owner2.get();
    juce::ignoreUnused (recorder);
    // The owner is destroyed before the window is cancelled. The first owner's list staying at one
    // entry shows nothing extra was posted there.
    owner2 = nullptr;
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    testing_support::runFor (300);
    EXPECT_EQ (owner.ids.size(), 1);
}
