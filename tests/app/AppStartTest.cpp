/*
 * Start-up tests for the editor: each one damages a resource file or changes the resource path,
 * builds an AppRig if it needs one, and then checks the alert boxes recorded through the alert
 * responder, the model calls, the stored language setting and what the window shows. The damage is
 * always done before the rig is built, because the editor reads those files while it starts.
 */
#include "app/AppHarness.h"
#include "app/ScopedResourceCopy.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/DataManager.h"

#include <gtest/gtest.h>

using app_test::AppRig;
using app_test::RigOptions;
using app_test::ScopedResourceCopy;

// A catalogue that cannot be read is reported in its box and the link is never started, even
// with the unit plugged in.
TEST (AppStart, DamagedCatalogueStopsTheStart)
{
    struct Case { const char* name; std::function<void (const juce::File&)> damage; };
    const Case cases[] = {
        { "missing", [] (const juce::File& f) { f.deleteFile(); } },
        { "garbage", [] (const juce::File& f) { f.replaceWithText ("\x01\x02 not a catalogue <<"); } },
        { "cut short", [] (const juce::File& f)
          {
              // Keeps the first half of the characters, e.g. 1000 characters become 500, so the
              // catalogue stops partway through its text.
              const auto text = f.loadFileAsString();
              f.replaceWithText (text.substring (0, text.length() / 2));
          } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedResourceCopy resources;
        // This must happen before AppRig is constructed, since the catalogue is read during
        // start-up.
        c.damage (resources.file ("algorithm.xml"));

        AppRig rig;
        ASSERT_TRUE (rig.waitFor ([&] { return rig.main().isCheckFinished(); }));
        // The condition never holds, so this just runs the loop for 600 ms, long enough for a
        // second box or a late link start to show up in the checks below.
        rig.waitFor ([] { return false; }, 600);

        ASSERT_EQ (rig.alerts.size(), 1u);
        EXPECT_TRUE (rig.alerts[0].message.contains ("algorithm.xml"));
        EXPECT_TRUE (rig.alerts[0].message.contains ("close"));
        // Only createDataModel was called: the refused catalogue stops the start before
        // attachToDeviceManager.
        EXPECT_EQ (rig.model().calls.joinIntoString (","), "createDataModel");
        EXPECT_EQ (ZRMIDIDeviceManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_TRUE (rig.disconnectedShown());
        EXPECT_TRUE (rig.unit.receivedMessages().empty());
    }
}

// Unusable language files leave the editor in English with its pictures, not blank.
TEST (AppStart, UnusableLanguageFilesFallBackToEnglish)
{
    struct Case { const char* name; const char* language; const char* damaged; const char* stored; const char* hint; };
    const Case cases[] = {
        { "garbage Japanese", "ja", "Japanese.lng", "en", "If the software fails" },
        { "garbage English", "en", "English.lng", "en", "If the software fails" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedResourceCopy resources;
        resources.file (c.damaged).replaceWithText ("\xff\xfe garbage = without quotes\n");

        RigOptions options;
        options.language = c.language;
        options.unitPlugged = false;
        AppRig rig (options);
        EXPECT_EQ (rig.readSetting (kKeyLanguage), c.stored);
        // Index 1 is the one the screenshot test expects for a non-Chinese interface.
        EXPECT_EQ (rig.main().getLookAndFeel().getLanguageIndex(), 1);

        const auto shot = juce::ImageFileFormat::loadFrom (rig.screenshot (juce::String ("app-start-") + c.name));
        ASSERT_TRUE (shot.isValid());
        juce::SortedSet<juce::uint32> colours;
        for (int y = 40; y < shot.getHeight(); y += 7)
            for (int x = 0; x < shot.getWidth(); x += 7)
                colours.add (shot.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 16);   // the disconnected screen's picture, not a blank fill
    }
}

TEST (AppStart, MissingResourceFolderIsNamed)
{
    std::vector<AlertRequest> alerts;
    setAlertResponder ([&] (const AlertRequest& request) { alerts.push_back (request); return 0; });

    EXPECT_FALSE (TavikApplication::reportMissingResourceFolder());
    EXPECT_TRUE (alerts.empty());

    const juce::TemporaryFile gone { juce::String ("_gone") };
    // The temporary file is never created, so a child of it names a folder that does not exist.
    setResourcePath (gone.getFile().getChildFile ("Korvalin II").getFullPathName() + "/");
    EXPECT_TRUE (TavikApplication::reportMissingResourceFolder());
    // The default path is restored before the assertions, so a failing assertion does not leave
    // the missing folder set for later tests.
    setResourcePath ({});
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_TRUE (alerts[0].message.contains (gone.getFile().getChildFile ("Korvalin II").getFullPathName()));
    EXPECT_EQ (alerts[0].buttons, juce::StringArray ("OK"));
    setAlertResponder ({});
}
