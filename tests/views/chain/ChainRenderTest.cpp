// Renders of the chain, the algorithm list and the parameter panel for review, in the three
// languages at two scales. They assert only that a picture was written.
#include "views/chain/ChainTestSupport.h"

#include "app/DefaultLookAndFeel.h"
#include "controls/ResLoader.h"
#include "harness/MenuRenders.h"

using namespace chain_test;

namespace
{
/** The look of the editor with its language file, installed while it lives. */
struct ScopedLanguage
{
    // Settings are written and saved before the look is built, so the look is made under the
    // chosen language.
    explicit ScopedLanguage (const char* code)
    {
        {
            auto settings = openSettingsFile();
            settings->getUserSettings()->setValue (kKeyLanguage, code);
            settings->getUserSettings()->setValue (kKeyLicense, "1.3.1");
            settings->getUserSettings()->saveIfNeeded();
        }
        look = std::make_unique<DefaultLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    }
    ~ScopedLanguage()
    {
        // The default is cleared before the look is destroyed, so JUCE is never left pointing at a
        // deleted look.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        look.reset();
        auto settings = openSettingsFile();
        settings->getUserSettings()->setValue (kKeyLanguage, "en");
        settings->getUserSettings()->saveIfNeeded();
        DefaultLookAndFeel english;   // English stays installed for the tests after this one
    }
    std::unique_ptr<DefaultLookAndFeel> look;
};

struct ChainRenderTest : ChainRig
{
};
} // namespace

TEST_F (ChainRenderTest, ChainListsAndPanelsForReview)
{
    // Three languages at two scales give six passes. Each pass rebuilds the patch state and the
    // host, because the steps below change both.
    for (auto* language : { "en", "cn", "ja" })
    {
        ScopedLanguage scoped (language);
        for (float scale : { 1.0f, 0.8f })
        {
            // The tag, such as "cn_0.8", names the pictures and marks failures.
            const auto tag = juce::String (language) + "_" + juce::String (scale, 1);
            SCOPED_TRACE (tag);
            auto* patch = manager->getEditBuffer();
            patch->selectedModule = MODULE_FX1;
            patch->modules[MODULE_AMP].enabled = 0;
            patch->modules[MODULE_FX2].algorithmCode = 0x00100002;
            for (int i = 0; i < 12; ++i)
                patch->chain.order[i] = (uint8_t) i;
            manager->firmwareVersion = fw120;
            // A new host, 1200 × scale wide, replaces the previous pass's host.
            auto& h = makeHost (scale);

            // The chain with FX1 selected and AMP off, then with FX2 being dragged.
            EXPECT_TRUE (testing_support::renderToPng (h, "chain_" + tag + "_row").existsAsFile());
            auto& fx2 = h.cell (MODULE_FX2);
            // Press and drag offsets scale with the host, so each scale drags the cell the same
            // relative distance.
            const juce::Point<float> press (10.0f, 60.0f * scale);
            fx2.mouseDown (mouseEvent (fx2, press, press));
            fx2.mouseDrag (mouseEvent (fx2, press + juce::Point<float> (140.0f * scale, 12.0f * scale), press));
            EXPECT_TRUE (testing_support::renderToPng (h, "chain_" + tag + "_drag").existsAsFile());
            fx2.mouseUp (mouseEvent (fx2, press, press));
            // Drains the messages the drag sent to the unit, so they do not mix with later steps.
            sent();

            // CAB's list at its user IR rows, with a slot's menu open.
            patch->selectedModule = MODULE_CAB;
            h.refresh();
            // With no answer set, the responder returns 0 and the menu is dismissed. Clearing
            // menus lets the check below count only this right-click.
            menuAnswer = {};
            menus.clear();
            h.moduleView.list.scrollToEnsureRowIsOnscreen (66);
            h.moduleView.listBoxItemClicked (62, mouseEvent (h.moduleView.list, {}, {}, juce::ModifierKeys::rightButtonModifier));
            // Pumps the message loop so the menu request reaches the responder.
            testing_support::runFor (10);
            ASSERT_EQ (menus.size(), 1u);
            const auto listArea = h.moduleView.getBounds();
            // The review copy opens at a point inside the list, scaled like the host.
            const auto at = h.localPointToGlobal (juce::Point<int> (listArea.getX() + 60, listArea.getY() + (int) (200 * scale)));
            EXPECT_TRUE (testing_support::showMenuForReview (
                { menus[0], juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }) }, {}));
            EXPECT_TRUE (testing_support::renderWithMenus (h, "chain_" + tag + "_cab_list").existsAsFile());
            // Closed before the selection changes, so no menu stays on screen for the next
            // picture.
            testing_support::closeMenus();

            // AMP's list with the amplifier clones that FX2's clone makes unusable.
            patch->modules[MODULE_FX2].algorithmCode = 0x0F000006;
            patch->selectedModule = MODULE_AMP;
            h.refresh();
            h.moduleView.list.scrollToEnsureRowIsOnscreen (44);
            EXPECT_TRUE (h.moduleView.isRowDisabled (43));
            EXPECT_TRUE (testing_support::renderToPng (h, "chain_" + tag + "_amp_list").existsAsFile());

            // A short panel (FX1) and a scrolling one (DLY "Tape Echo") with its "Power" switch on.
            patch->selectedModule = MODULE_FX1;
            h.refresh();
            EXPECT_TRUE (testing_support::renderToPng (h, "chain_" + tag + "_panel_short").existsAsFile());
            patch->selectedModule = MODULE_DLY;
            // Index 2 of the DLY catalogue list is the algorithm named in the comment above.
            patch->modules[MODULE_DLY].algorithmCode = (uint32_t) DataManager::getInstance()->getAlgorithms ("DLY")[2]->code;
            patch->modules[MODULE_DLY].values[1] = 1.0f;
            patch->modules[MODULE_DLY].values[0] = 4.0f;
            h.refresh();
            // usesViewport confirms the panel is the scrolling kind before its picture is taken.
            EXPECT_TRUE (h.normalView->usesViewport);
            EXPECT_TRUE (testing_support::renderToPng (h, "chain_" + tag + "_panel_scrolling").existsAsFile());
            testing_support::runFor (10);
            sent();
            // The host goes before the next pass, so its replacement is laid out at the new scale.
            host.reset();
        }
    }
}

TEST_F (ChainRenderTest, CellPicturesLoadAtTheirSizes)
{
    auto* loader = ResLoader::getInstance();
    for (int id = 0; id < MODULE_COUNT; ++id)
    {
        const auto key = moduleKeys[id];
        SCOPED_TRACE (key.toStdString());
        // SND and RTN have only one loop picture, 48 × 92, with no power button or on and off
        // icons.
        if (id == MODULE_SND || id == MODULE_RTN)
        {
            const auto loop = loader->getImage ("home_module_icon_" + key + ".png");
            ASSERT_TRUE (loop.isValid());
            EXPECT_EQ (loop.getBounds(), juce::Rectangle<int> (0, 0, 48, 92));
            continue;
        }
        const auto power = loader->getImage ("home_btn_module_" + key + ".png");
        ASSERT_TRUE (power.isValid());
        // Power buttons are 150 × 48 except EQ's, which is 60 × 60. Every other module also has on
        // and off icons of 150 × 120.
        EXPECT_EQ (power.getBounds(), id == MODULE_EQ ? juce::Rectangle<int> (0, 0, 60, 60) : juce::Rectangle<int> (0, 0, 150, 48));
        for (auto* state : { "_on.png", "_off.png" })
        {
            const auto icon = loader->getImage ("home_module_icon_" + key + state);
            ASSERT_TRUE (icon.isValid());
            EXPECT_EQ (icon.getBounds(), juce::Rectangle<int> (0, 0, 150, 120));
        }
        // The algorithm list's title shows the module in the same colour.
        EXPECT_EQ (ModuleView::getModuleColour (moduleNameForId (id)), moduleColours[id]);
    }
    EXPECT_EQ (loader->getImage ("home_btn_module_off.png").getBounds(), juce::Rectangle<int> (0, 0, 150, 48));
    EXPECT_EQ (ModuleView::getModuleColour ("XYZ"), juce::Colours::white);
}
