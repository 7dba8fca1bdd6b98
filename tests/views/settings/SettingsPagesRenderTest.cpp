// Renders of the General, MIDI, Firmware update and About pages in the three languages over a
// fixture settings record, for review; each language's pictures must exist at their sizes.
#include "app/DefaultLookAndFeel.h"
#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/LanguageIndex.h"
#include "views/settings/AboutSettings.h"
#include "views/settings/GeneralSettingContent.h"
#include "views/settings/MIDISettings.h"
#include "views/settings/SettingsPageTestSupport.h"
#include "views/settings/UpdateFirmwareContent.h"

using namespace settings_page_test;

namespace
{
struct SettingsPagesRender : SettingsPageTest
{
    // Sets fixed values in the manager's settings record and tempo, so every language is rendered
    // from the same state. It is called once for each language, before that language's pages are
    // built.
    void fixtureRecord()
    {
        auto& s = manager->systemSettings;
        s.inputMode = 1;
        s.inputLevel = -6;
        s.noCabLeft = 1;
        s.recLevel = 4;
        s.recModeLeft = 1;
        s.auxToUsb = 1;
        s.monitorLevel = 12;
        s.autoCabMatch = 1;
        s.clockSource = 4;
        s.midiInSource = 0;
        s.inputChTrs = 0;
        s.inputChUsb = 3;
        s.outputChTrs = -1;
        s.outputChUsb = 16;
        s.clockOutUsb = 1;
        manager->tempo.tempo = 128;
    }

    juce::File render (const juce::String& name)
    {
        // Runs one push timer tick with the changed flag set before the snapshot, so the values
        // just set pass through the manager's timer path first.
        push();
        return testing_support::renderToPng (*page, name);
    }

    // Kept in the fixture rather than in the loop, so it stays alive for as long as the general
    // page built on it is shown.
    std::unique_ptr<juce::Component> frame;
};

TEST_F (SettingsPagesRender, PagesInEveryLanguage)
{
    const auto folder = juce::File (getResourcePath()).getChildFile ("File");
    DefaultLookAndFeel fonts;   // the editor's own typefaces, for the Chinese and Japanese texts
    juce::LookAndFeel::setDefaultLookAndFeel (&fonts);
    struct Language { const char* file; const char* prefix; };
    for (const Language language : { Language { "English", "en_" }, Language { "SimplifiedChinese", "cn_" },
                                     Language { "Japanese", "jp_" } })
    {
        SCOPED_TRACE (language.file);
        installTranslations (folder.getChildFile (juce::String (language.file) + ".lng"));
        for (auto* picture : { "settings_bg_1.png", "settings_bg_2.png", "settings_bg_midi.png", "settings_bg_update.png",
                               "settings_bg_about.png", "settings_bg_about_content.png" })
        {
            // Each picture name must translate to the language prefix plus the name; for example,
            // "settings_bg_1.png" becomes "cn_settings_bg_1.png" under SimplifiedChinese. The
            // image loaded under that translated name must also be valid.
            EXPECT_EQ (juce::translate (picture), language.prefix + juce::String (picture));
            EXPECT_TRUE (ResLoader::getInstance()->getImage (juce::translate (picture)).isValid()) << picture;
        }
        // Drops the trailing underscore, so "en_" gives "en" and file names such as
        // "settings-general-en-tempo-off".
        const auto tag = juce::String (language.prefix).dropLastCharacters (1);
        fixtureRecord();

        frame = std::make_unique<juce::Component>();
        show (std::make_unique<GeneralSettingContent> (*frame), 460, 490);
        // The general page is rendered twice, once with tempo off and once with it on. Only that
        // field differs between the two pictures.
        manager->tempo.tempoOn = 0;
        EXPECT_TRUE (render ("settings-general-" + tag + "-tempo-off").existsAsFile());
        manager->tempo.tempoOn = 1;
        EXPECT_TRUE (render ("settings-general-" + tag + "-tempo-on").existsAsFile());

        show (std::make_unique<MIDISettings>(), 460, 200);
        EXPECT_TRUE (render ("settings-midi-" + tag).existsAsFile());
        show (std::make_unique<UpdateFirmwareContent>(), 450, 353);
        EXPECT_TRUE (render ("settings-update-" + tag).existsAsFile());
        show (std::make_unique<AboutSettings>(), 470, 350);
        EXPECT_TRUE (render ("settings-about-" + tag).existsAsFile());
    }
    // The window and page are released before the default look and feel is cleared and before the
    // local `fonts` goes out of scope, so no shown component outlives the look and feel it was
    // drawn with.
    window.reset();
    page.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
} // namespace
