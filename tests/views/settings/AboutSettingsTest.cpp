// The About page: its layout on a page 510 wide, the language's pictures, scrolling by drag and
// the "Know More" address.
#include "views/settings/AboutSettings.h"

#include "controls/Launch.h"
#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "model/LanguageIndex.h"

#include <gtest/gtest.h>

namespace
{
// Each test runs at UI scale 1 with the web opener swapped for one that only records the address
// in opened and reports success, so Know More can be checked without a browser.
struct AboutPage : ::testing::Test
{
    void SetUp() override
    {
        ConstVar::getInstance()->setUiScale (1.0f);
        setWebPageOpener ([this] (const juce::String& address) { opened.add (address); return true; });
    }
    void TearDown() override
    {
        // The opener lambda captures this, so it is cleared before the fixture dies; clearing the
        // mappings keeps the last language the picture test installed from reaching later tests.
        setWebPageOpener ({});
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }

    testing_support::ScopedTempHome home;
    juce::StringArray opened;
};

TEST_F (AboutPage, LayoutOnAPage510Wide)
{
    AboutSettings page;
    page.setSize (510, 380);
    EXPECT_EQ (page.getKnowMoreButton().getBounds(), juce::Rectangle<int> (410, 340, 80, 30));
    EXPECT_EQ (page.getScrollArea().getBounds(), juce::Rectangle<int> (25, 40, 460, 280));
    // The content is the scroll area's 460 wide less the scroll bar, so it never lies under the
    // bar, and 450 high against the area's 280, which leaves room to scroll.
    EXPECT_EQ (page.getContent()->getBounds(),
               juce::Rectangle<int> (0, 0, 460 - page.getScrollArea().getScrollBarThickness(), 450));
    EXPECT_EQ (page.getKnowMoreButton().getName(), "konw_more");
}

TEST_F (AboutPage, ShowsTheLanguagePicturesAndScrollsByDrag)
{
    const auto folder = juce::File (getResourcePath()).getChildFile ("File");
    for (const char* language : { "English", "Japanese" })
    {
        SCOPED_TRACE (language);
        installTranslations (folder.getChildFile (juce::String (language) + ".lng"));
        // Each .lng file maps the picture name to the same name with the language prefix; the
        // check below proves the mapping took before the page is built, so the page should load
        // the prefixed picture.
        const auto prefix = juce::String (language) == "English" ? "en_" : "jp_";
        EXPECT_EQ (juce::translate ("settings_bg_about.png"), prefix + juce::String ("settings_bg_about.png"));

        AboutSettings page;
        page.setSize (510, 380);
        const auto expected = ResLoader::getInstance()->getImage (prefix + juce::String ("settings_bg_about_content.png"));
        ASSERT_TRUE (expected.isValid());
        EXPECT_EQ (page.getContent()->getImage().getBounds(), expected.getBounds());

        // The mouse goes through the window's peer, as a real drag would.
        juce::DocumentWindow window ("About", juce::Colour (0xff282b2f), 0);
        window.setUsingNativeTitleBar (false);
        // The page is on the stack and declared first, so the window must not own it; the window,
        // declared later, is destroyed first.
        window.setContentNonOwned (&page, true);
        window.setVisible (true);
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        auto& area = page.getScrollArea();
        auto* content = page.getContent();
        // The drag can only scroll when the content is taller than the view.
        ASSERT_GT (content->getHeight(), area.getViewHeight());
        const auto start = area.getViewPosition();
        auto mouse = [&] (float y, bool down)
        {
            const auto at = window.getLocalPoint (&area, juce::Point<float> (100.0f, y));
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                    down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };
        // A move without the button places the mouse, a press at y 200 starts the drag, six steps
        // of 20 carry it up to 80 and a release ends it; dragging up 120 pixels should move the
        // view further down the content, so its y grows.
        mouse (200.0f, false);
        mouse (200.0f, true);
        for (int step = 1; step <= 6; ++step)
            mouse (200.0f - 20.0f * (float) step, true);
        mouse (80.0f, false);
        // The scroll may land after the events are handled, so the message loop runs until the
        // view has moved or 3000 pass.
        testing_support::runUntil ([&] { return area.getViewPosition().y > start.y; }, 3000);
        EXPECT_GT (area.getViewPosition().y, start.y);
    }
}

TEST_F (AboutPage, KnowMoreOpensOurSiteOrTheStoredSafeAddress)
{
    AboutSettings page;
    // Calling buttonClicked directly skips the mouse; with nothing stored the page opens
    // kDefaultBrandPage.
    page.buttonClicked (&page.getKnowMoreButton());
    EXPECT_EQ (opened, juce::StringArray { kDefaultBrandPage });

    {
        // Each settings handle lives only in its block, so the page reads the stored address after
        // the handle is gone.
        auto settings = openSettingsFile();
        settings->getUserSettings()->setValue (kKeyBrandPage, "https://own.example.org/about");
    }
    page.buttonClicked (&page.getKnowMoreButton());
    {
        auto settings = openSettingsFile();
        // An address holding $( is not opened at all: after three clicks opened has only the
        // default and the first stored address.
        settings->getUserSettings()->setValue (kKeyBrandPage, "https://x.example.org/$(reboot)");
    }
    page.buttonClicked (&page.getKnowMoreButton());
    EXPECT_EQ (opened.joinIntoString (" "), kDefaultBrandPage + " https://own.example.org/about");
}
} // namespace
