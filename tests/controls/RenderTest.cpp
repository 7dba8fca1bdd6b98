/*
 * Renders controls to PNG files in the output folder and checks a few pixels and counts in the
 * results. One panel per module stacks a knob, slider, list and switch, each built from a small
 * XML element and tagged with the module. Both list looks draw a four-item menu. For each module,
 * one algorithm from algorithm.xml is laid out at the slots its model gives, with every control
 * showing its default.
 */
#include "controls/FileChooseLookAndFeel.h"
#include "controls/KnobLookAndFeel.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/VolumnLookAndFeel.h"
#include "controls/ZRCombox.h"
#include "controls/ZRKnob.h"
#include "controls/ZRSlider.h"
#include "controls/ZRSwitch.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "controls/ViewHelpers.h"

#include <set>

#include <gtest/gtest.h>

using testing_support::ScopedTempHome;

namespace
{
/** A knob, a slider, a list and a switch of one module, stacked as the parameter panel
    places them. */
struct ModulePanel : juce::Component
{
    // Each parsed element is a temporary freed at the end of its initializer, so the control gets
    // it only while being constructed.
    explicit ModulePanel (const juce::String& module)
        : knob (*juce::parseXML ("<Knob Name=\"Gain\" Dmin=\"0\" Dmax=\"10\" step=\"0.1\" default=\"6.5\"/>")),
          slider (*juce::parseXML ("<Slider Name=\"Level\" Dmin=\"0\" Dmax=\"100\"/>")),
          combo (*juce::parseXML ("<Combox Name=\"Mode\"><I Name=\"Vintage\"/><I Name=\"Modern\"/></Combox>")),
          sw (*juce::parseXML ("<Switch Name=\"Bright\"/>"))
    {
        // Transparent text-box colours leave the knob's value box without a fill or outline of its
        // own.
        knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
        knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
        knob.setLookAndFeel (&knobLook);
        knob.setModuleName (module);
        knob.setValue (6.5, juce::dontSendNotification);
        slider.setLookAndFeel (&sliderLook);
        slider.setValue (70, juce::dontSendNotification);
        // The switch takes its module through a component property, where the knob takes it
        // through setModuleName.
        sw.getProperties().set (moduleName, module);
        for (juce::Component* c : { (juce::Component*) &knob, (juce::Component*) &slider, (juce::Component*) &combo,
                                    (juce::Component*) &sw })
            addAndMakeVisible (c);
        setSize (600, 190);
    }
    ~ModulePanel() override
    {
        // Runs before any member is destroyed, detaching the controls from the looks held beside
        // them.
        knob.setLookAndFeel (nullptr);
        slider.setLookAndFeel (nullptr);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e2024)); }
    void resized() override
    {
        // Rows at y 10, 62, 95 and 140 all fit inside the 190-pixel-high panel.
        knob.setBounds (20, 10, 560, 37);
        slider.setBounds (100, 62, 300, 20);
        combo.setBounds (20, 95, 560, 37);
        sw.setBounds (20, 140, 560, 37);
    }

    // Declared before the controls, so the looks outlive the controls that use them.
    KnobLookAndFeel knobLook;
    VolumnLookAndFeel sliderLook;
    ZRKnob knob;
    ZRSlider slider;
    ZRCombox combo;
    ZRSwitch sw;
};
} // namespace

TEST (ControlRenders, OnePanelPerModuleColour)
{
    ScopedTempHome home;
    for (int m = 0; m < MODULE_COUNT; ++m)
    {
        ModulePanel panel (moduleNames[m]);
        const auto file = testing_support::renderToPng (panel, "controls_" + moduleKeys[m]);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        const auto image = juce::ImageFileFormat::loadFrom (file);
        // The loaded image must have the panel's 600-pixel width.
        ASSERT_EQ (image.getWidth(), 600);
        // The knob's value text sits in its box on the right and its label on the left.
        EXPECT_EQ (panel.knob.getTextFromValue (panel.knob.getValue()), "6.5");
        bool labelInk = false;
        // Searches the left 40 columns of the knob's rows (y 10 to 46) for a pixel brighter than
        // 0.8. The dark panel fill alone never passes, so a hit means the label was drawn.
        for (int y = 10; y < 47 && ! labelInk; ++y)
            for (int x = 20; x < 60 && ! labelInk; ++x)
                labelInk = image.getPixelAt (x, y).getBrightness() > 0.8f;
        EXPECT_TRUE (labelInk) << moduleKeys[m];
    }
}

TEST (ControlRenders, MenusOfBothListLooks)
{
    ScopedTempHome home;
    NoBordsLookAndFeel dark;
    FileChooseLookAndFeel grey;
    struct Item { const char* text; bool separator, active, highlighted, ticked; };
    const Item items[] = { { "Vintage", false, true, false, true }, { "Modern", false, true, true, false },
                           { "", true, true, false, false }, { "Unavailable", false, false, false, false } };
    for (auto* look : { (juce::LookAndFeel*) &dark, (juce::LookAndFeel*) &grey })
    {
        const int w = 160, rowH = 24;
        // One 24-pixel row per item, 96 pixels in all.
        juce::Image image (juce::Image::ARGB, w, rowH * (int) std::size (items), true);
        {
            juce::Graphics g (image);
            look->drawPopupMenuBackground (g, image.getWidth(), image.getHeight());
            for (int i = 0; i < (int) std::size (items); ++i)
            {
                auto& it = items[i];
                look->drawPopupMenuItem (g, { 0, i * rowH, w, rowH }, it.separator, it.active, it.highlighted,
                                         it.ticked, false, it.text, "", nullptr, nullptr);
            }
        }
        const auto name = look == &dark ? juce::String ("menu_list") : juce::String ("menu_file_chooser");
        auto file = testing_support::outputFolder().getChildFile (name + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            // The write result is not asserted; only the file's presence is.
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        EXPECT_TRUE (file.existsAsFile());
        const auto highlight = look == &dark ? 0xff444547u : 0xff4b66edu;
        // Row 1 is the highlighted item, so (158, 26) must carry the look's highlight colour. Row
        // 0 is ticked but not highlighted, and must not carry it at (158, 2).
        EXPECT_EQ (image.getPixelAt (w - 2, rowH + 2).getARGB(), highlight) << name;
        EXPECT_NE (image.getPixelAt (w - 2, 2).getARGB(), highlight) << name;
    }
}

TEST (ControlRenders, AnAlgorithmOfEachModuleAsThePanelPlacesIt)
{
    ScopedTempHome home;
    auto catalogue = DataManager::createFromFile (juce::File (getResourcePath() + "File/algorithm.xml"));
    ASSERT_TRUE (catalogue->getLoadResult().ok);
    for (auto& module : moduleNames)
    {
        ASSERT_GT (catalogue->getAlgorithms (module).size(), 0) << module;
        // The delay list's first entry; for the others the entry with the most controls.
        const AlgorithmModel* shown = catalogue->getAlgorithms (module)[0];
        if (module != "DLY")
            for (auto* e : catalogue->getAlgorithms (module))
                if (e->childCount > shown->childCount)
                    shown = e;
        AlgorithmModel model (*shown->getElement());

        struct Panel : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e2024)); }
        } panel;
        const auto edge = model.getControlSize();
        std::set<int> slots;
        int bottom = 0;
        // Rejects a slot used twice and places the control at the model's position for that slot,
        // 600 wide and one control size tall. It also tracks the lowest bottom edge so the panel
        // can be sized to fit.
        auto place = [&] (juce::Component& c, int slot)
        {
            EXPECT_TRUE (slots.insert (slot).second) << module << " slot " << slot << " twice";
            const auto at = model.getControlPosition (slot);
            c.setBounds ((int) at.x, (int) at.y, 600, edge);
            panel.addAndMakeVisible (c);
            bottom = juce::jmax (bottom, c.getBottom());
        };
        // Each control shows its parameter's default, as a fresh patch would.
        for (auto* k : model.knobs)
        {
            k->setModuleName (module);
            // Knob defaults are stored in display units and converted with displayToValue. Switch
            // defaults count as on when non-zero, and list and slider defaults are set as they
            // are.
            k->setValue (k->displayToValue (model.defaults[k->ID]), juce::dontSendNotification);
            place (*k, k->idx);
        }
        for (auto* s : model.switches)
        {
            s->getProperties().set (moduleName, module);
            s->setToggleState (model.defaults[s->ID] != 0.0f, juce::dontSendNotification);
            place (*s, s->idx);
        }
        for (auto* c : model.combos)
        {
            c->setValue (model.defaults[c->ID], juce::dontSendNotification);
            place (*c, c->idx);
        }
        for (auto* s : model.sliders)
        {
            s->setValue (model.defaults[s->ID], juce::dontSendNotification);
            place (*s, s->idx);
        }
        panel.setSize (640, bottom + 10);
        const auto file = testing_support::renderToPng (panel, "panel_" + module.toLowerCase());
        EXPECT_TRUE (file.existsAsFile());
        // Equal counts mean every control of the model was placed in a slot of its own.
        EXPECT_EQ ((int) slots.size(), model.childCount) << module;
    }
}
