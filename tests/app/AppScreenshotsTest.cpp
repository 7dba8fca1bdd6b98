#include "app/AppHarness.h"

#include <gtest/gtest.h>

using app_test::AppRig;
using app_test::RigOptions;

namespace
{
/** True when the image has more than a handful of distinct colours (a drawn picture, not a
    blank fill). */
bool looksDrawn (const juce::File& png)
{
    const auto image = juce::ImageFileFormat::loadFrom (png);
    if (! image.isValid())
        return false;
    juce::SortedSet<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.add (image.getPixelAt (x, y).getARGB());
    return colours.size() > 16;
}
} // namespace

// Screens of the editor at two scales and in two languages, for review under the build tree.
TEST (AppScreenshots, ConnectionScreensFetchWindowAndTips)
{
    struct Case { float scale; const char* language; };
    for (auto c : { Case { 1.0f, "en" }, Case { 1.2f, "en" }, Case { 1.0f, "cn" }, Case { 1.2f, "cn" } })
    {
        const auto suffix = juce::String (c.language) + "-" + juce::String (c.scale, 1);
        SCOPED_TRACE (suffix.toStdString());
        // An earlier version's licence lets the tips overlay show after the read; the system
        // language then decides the interface language.
        const bool chinese = juce::String (c.language) == "cn";
        testing_support::ScopedEnv locale ("LC_ALL", chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
        RigOptions options;
        options.scale = c.scale;
        options.language = c.language;
        options.licence = "1.2.0";
        AppRig rig (options);
        EXPECT_EQ (rig.main().getLookAndFeel().getLanguageIndex(), chinese ? 0 : 1);
        rig.model().fetchSteps = 8;
        rig.model().fetchStepMs = 150;

        EXPECT_EQ (rig.getWindow().getWidth(), (int) (1200 * c.scale));
        EXPECT_TRUE (looksDrawn (rig.screenshot ("app-disconnected-" + suffix)));

        ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getFetchWindow() != nullptr; }));
        ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getFetchWindow() != nullptr
                                               && rig.main().getFetchWindow()->getShownProgress() > 0.3; }));
        auto* fetch = rig.main().getFetchWindow()->getAlertWindow();
        ASSERT_NE (fetch, nullptr);
        EXPECT_TRUE (fetch->isShowing());
        EXPECT_TRUE (looksDrawn (rig.screenshot ("app-connected-" + suffix)));
        testing_support::renderToPng (*fetch, "app-fetch-window-" + suffix);

        ASSERT_TRUE (rig.waitFor ([&] { return rig.main().getTipsOverlay().isShowing(); }));
        EXPECT_TRUE (looksDrawn (rig.screenshot ("app-tips-" + suffix)));

        // A message box of the shared form in the default look.
        juce::AlertWindow box (juce::translate ("Update Firmware will delete user preset, are you contine?"),
                               juce::translate ("Are you sure to continue?"), juce::MessageBoxIconType::WarningIcon);
        box.addButton (juce::translate ("Cancel"), 1);
        box.addButton (juce::translate ("Continue"), 2);
        box.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff202123));
        box.sendLookAndFeelChange();
        EXPECT_GT (box.getWidth(), 0);
        testing_support::renderToPng (box, "app-message-box-" + suffix);
    }
}
