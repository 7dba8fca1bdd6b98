// The parameter panel: its geometry, the binding of knobs to "Power" switches, list values and
// what a control sends.
#include "views/chain/ChainTestSupport.h"

#include "controls/ControlTestSupport.h"

#include <limits>

using namespace chain_test;

namespace
{
// Builds the XML of `count` knobs named K0, K1, and so on, each with a range of 0 to 100, default
// 10 and step 1. `firstIdx` shifts only the idx attribute, and ID stays zero-based, so knobs (3,
// 5) gives idx 5, 6 and 7 with IDs 0, 1 and 2.
juce::String knobs (int count, int firstIdx = 0)
{
    juce::String xml;
    for (int i = 0; i < count; ++i)
        xml << "<Knob Name=\"K" << i << "\" default=\"10\" Dmin=\"0\" Dmax=\"100\" step=\"1\" idx=\"" << (firstIdx + i)
            << "\" ID=\"" << i << "\"/>";
    return xml;
}

juce::String algorithmXml (const juce::String& module, int code, const juce::String& controls)
{
    // juce::String (int) writes the code in decimal, so 0x00100001 appears in the XML as 1048577.
    return "<Algorithm Module=\"" + module + "\" Name=\"Test\" Index=\"0\" Code=\"" + juce::String (code) + "\">"
           + controls + "</Algorithm>";
}

/** A DLY algorithm with a time knob bound to a "Power" switch, the unit's first DLY code. */
juce::String delayXml (const char* subType = "Power")
{
    // The Time knob carries bind="1" and the Sync switch follows it. The click test passes "power"
    // in lower case and still expects the bound behaviour, so the subtype is the case being
    // varied.
    return algorithmXml ("DLY", 0x00900001,
                         "<Knob Name=\"Time\" default=\"400\" Dmin=\"20\" Dmax=\"2000\" step=\"1\" bind=\"1\" idx=\"0\" ID=\"0\"/>"
                         "<Switch Name=\"Sync\" SubType=\"" + juce::String (subType) + "\" default=\"0\" idx=\"1\" ID=\"1\"/>"
                         "<Knob Name=\"Mix\" default=\"30\" Dmin=\"0\" Dmax=\"100\" step=\"1\" idx=\"2\" ID=\"2\"/>");
}

// Gives the expected outgoing frame for one parameter change as hex text: a fixed header followed
// by all sizeof (r) bytes of the record as it is laid out in memory.
std::string paramRecord (int module, int param, int code, float value)
{
    ParamValueRecord r;
    // The module and parameter are narrowed to 8 bits, as the record's fields hold them.
    r.module = (uint8_t) module;
    r.paramIndex = (uint8_t) param;
    r.algorithmCode = (uint32_t) code;
    r.value = value;
    return "18 0000040000000500" + toHex (&r, sizeof (r));
}

// The fixture owns the algorithm entry next to the panel that is built from a raw pointer to it,
// which keeps the entry alive for the panel's checks.
struct NormalViewTest : ChainRig
{
    /** A panel for the entry, sized and laid out as its owner does. */
    NormalView& makePanel (const juce::String& xml, float scale = 1.0f)
    {
        // The UI scale is set before the panel is built, because the expected geometry depends on
        // it. The base size of 685 by 400 becomes 548 by 320 at a scale of 0.8.
        ConstVar::getInstance()->setUiScale (scale);
        entry = entryFromXml (xml);
        panel = std::make_unique<NormalView> (entry.get());
        panel->setBounds (0, 0, (int) (685 * scale), (int) (400 * scale));
        // The algorithm is set after the bounds; the rebuild test shows that a change of size is
        // what makes the same algorithm lay out again.
        panel->setAlgorithm (entry.get());
        return *panel;
    }

    // This is the edit buffer that updateParamValues reads and that a knob drag writes into.
    PresetModel& patch() { return *manager->getEditBuffer(); }

    std::unique_ptr<AlgorithmModel> entry;
    std::unique_ptr<NormalView> panel;
};
} // namespace

TEST_F (NormalViewTest, GeometryOfShortAndScrollingPanels)
{
    // viewport: whether a scrolling viewport is expected; shown: the number of children of the
    // controls' parent; h: each control's height; y0 and y1: the tops of the first two controls.
    struct Case { const char* name; juce::String controls; float scale; bool viewport; int shown; int h; int y0; int y1; };
    // The two text fields count towards the eight controls that bring in a viewport, but they are
    // not among the content's children, so only six are shown.
    const juce::String sixAndTwoFields = knobs (6) + "<TextEditor Name=\"T1\" idx=\"6\" ID=\"6\"/><TextEditor Name=\"T2\" idx=\"7\" ID=\"7\"/>";
    const Case cases[] = {
        { "7 controls", knobs (7), 1.0f, false, 7, 37, 57, 99 },
        { "8 controls", knobs (8), 1.0f, true, 8, 32, 45, 80 },
        { "6 knobs and 2 fields", sixAndTwoFields, 1.0f, true, 6, 32, 45, 80 },
        { "7 controls at 0.8", knobs (7), 0.8f, false, 7, 29, 45, 78 },
        { "8 controls at 0.8", knobs (8), 0.8f, true, 8, 25, 35, 62 },
        { "6 knobs and 2 fields at 0.8", sixAndTwoFields, 0.8f, true, 6, 25, 35, 62 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& p = makePanel (algorithmXml ("FX1", 0x00100001, c.controls), c.scale);
        EXPECT_EQ (p.usesViewport, c.viewport);
        // With a viewport the controls sit in its scrolling content; without one they sit directly
        // in the panel.
        auto& parent = c.viewport ? *p.content : static_cast<juce::Component&> (p);
        EXPECT_EQ (parent.getNumChildComponents(), c.shown);
        auto* first = p.algorithm->knobs[0];
        auto* second = p.algorithm->knobs[1];
        EXPECT_EQ (first->getParentComponent(), &parent);
        // The left edge of 20 and the width of 600 scale with the UI. Tops and heights come from
        // the table: at 1.0, seven controls sit 42 apart (57 to 99) and eight sit 35 apart (45 to
        // 80).
        EXPECT_EQ (first->getBounds(), juce::Rectangle<int> ((int) (20 * c.scale), c.y0, (int) (600 * c.scale), c.h));
        EXPECT_EQ (second->getY(), c.y1);
        if (c.viewport)
        {
            EXPECT_EQ (p.viewport->getBounds(), p.getLocalBounds());
            EXPECT_EQ (p.content->getWidth(), p.getWidth());
            // The content fills the panel's width and is as tall as the last knob's bottom plus
            // 10, so every knob can be scrolled to without a horizontal bar.
            EXPECT_EQ (p.content->getHeight(), p.algorithm->knobs.getLast()->getBottom() + 10);
            EXPECT_FALSE (p.viewport->isHorizontalScrollBarShown());
        }
        else
        {
            EXPECT_EQ (p.viewport, nullptr);
        }
    }
}

TEST_F (NormalViewTest, RebuildsForAnotherAlgorithmOrAfterAResize)
{
    auto& p = makePanel (algorithmXml ("FX1", 0x00100001, knobs (3)));
    auto* before = p.algorithm.get();
    // Same code, and a module name that differs only in case. Without a resize, setAlgorithm keeps
    // the three knobs it already built instead of building five.
    const auto sameInOtherCase = entryFromXml (algorithmXml ("fx1", 0x00100001, knobs (5)));
    p.setAlgorithm (sameInOtherCase.get());
    EXPECT_EQ (p.algorithm.get(), before);
    EXPECT_EQ (p.algorithm->knobs.size(), 3);

    // After a resize the same entry is built again, now with its five knobs.
    p.setBounds (0, 0, 600, 300);
    p.setAlgorithm (sameInOtherCase.get());
    EXPECT_EQ (p.algorithm->knobs.size(), 5);

    // A different code rebuilds even at an unchanged size. Neither rebuild sends anything to the
    // unit.
    const auto other = entryFromXml (algorithmXml ("FX1", 0x00100002, knobs (2)));
    p.setAlgorithm (other.get());
    EXPECT_EQ (p.algorithm->knobs.size(), 2);
    EXPECT_EQ (p.getNumChildComponents(), 2);
    EXPECT_TRUE (sent().empty());
}

TEST_F (NormalViewTest, PowerSwitchBindingFromStoredValues)
{
    // valueType 1 is the note-valued knob and 0 the number-valued one. typeAfter, top and value
    // are what the knob shows after the update, and sends/sent give the one correction expected to
    // go out.
    struct Case { const char* name; bool initialised; int valueType; float sync; float time;
                  int typeAfter; double top; double value; bool sends; float sent; };
    // Only a change of mode on an already initialised knob sends. Turning on resets Time to 4
    // (shown as "1/4") and turning off resets it to its default of 400. A first show, or an
    // unchanged mode, takes the stored value as it is.
    const Case cases[] = {
        { "first show, on",         false, 0, 1.0f, 5.0f,   1, 10.0,   5.0,   false, 0.0f },
        { "on, already notes",      true,  1, 1.0f, 7.0f,   1, 10.0,   7.0,   false, 0.0f },
        { "turned on",              true,  0, 1.0f, 700.0f, 1, 10.0,   4.0,   true,  4.0f },
        { "first show, off",        false, 1, 0.0f, 700.0f, 0, 2000.0, 700.0, false, 0.0f },
        { "turned off",             true,  1, 0.0f, 7.0f,   0, 2000.0, 400.0, true,  400.0f },
        { "off, already numbers",   true,  0, 0.0f, 900.0f, 0, 2000.0, 900.0, false, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& p = makePanel (delayXml());
        auto* knob = p.algorithm->knobs[0];
        knob->bindInitialised = c.initialised;
        knob->valueType = c.valueType;
        if (c.initialised && c.valueType == 1)
            knob->setRange (0.0, 10.0, 1.0);   // where an earlier update left a note-valued knob
        auto& dly = patch().modules[MODULE_DLY];
        // Indices 0 and 1 are the idx of Time and Sync in delayXml.
        dly.values[0] = c.time;
        dly.values[1] = c.sync;
        p.updateParamValues (&patch());
        // Queued sends are let out before sent() is read.
        testing_support::runFor (20);

        EXPECT_TRUE (knob->bindInitialised);
        EXPECT_EQ (knob->valueType, c.typeAfter);
        EXPECT_EQ (knob->getMaximum(), c.top);
        EXPECT_EQ (knob->getValue(), c.value);
        // The switch mirrors the stored Sync value.
        EXPECT_EQ (p.algorithm->switches[0]->getToggleState(), c.sync != 0.0f);
        EXPECT_EQ (sent(), c.sends ? std::vector<std::string> { paramRecord (MODULE_DLY, 0, 0x00900001, c.sent) }
                                   : std::vector<std::string> {});
    }
}

TEST_F (NormalViewTest, PowerSwitchClickedOnAndOff)
{
    auto& p = makePanel (delayXml ("power"));
    patch().modules[MODULE_DLY].values[0] = 400.0f;
    patch().modules[MODULE_DLY].values[1] = 0.0f;
    // The panel starts with the switch off and Time at 400 as a plain number.
    p.updateParamValues (&patch());
    auto* sw = p.algorithm->switches[0];
    auto* knob = p.algorithm->knobs[0];

    // The state is set without notification so that only the explicit buttonClicked call drives
    // the panel.
    sw->setToggleState (true, juce::dontSendNotification);
    p.buttonClicked (sw);
    testing_support::runFor (20);
    // The switch value goes out first, then the reset Time of 4, which the knob now shows as "1/4"
    // over a range of 0 to 10.
    EXPECT_EQ (sent(), (std::vector<std::string> { paramRecord (MODULE_DLY, 1, 0x00900001, 1.0f),
                                                   paramRecord (MODULE_DLY, 0, 0x00900001, 4.0f) }));
    EXPECT_EQ (knob->getTextFromValue (knob->getValue()), "1/4");
    EXPECT_EQ (knob->getMinimum(), 0.0);
    EXPECT_EQ (knob->getMaximum(), 10.0);

    sw->setToggleState (false, juce::dontSendNotification);
    p.buttonClicked (sw);
    testing_support::runFor (20);
    // Switching off sends 0 for the switch, then restores the default of 400 on the 2000-top
    // range.
    EXPECT_EQ (sent(), (std::vector<std::string> { paramRecord (MODULE_DLY, 1, 0x00900001, 0.0f),
                                                   paramRecord (MODULE_DLY, 0, 0x00900001, 400.0f) }));
    EXPECT_EQ (knob->getMaximum(), 2000.0);
    EXPECT_EQ (knob->getValue(), 400.0);
}

TEST_F (NormalViewTest, ListValuesAndSliders)
{
    // Three list items with default 2, and a slider from 0 to 10 in steps of 0.5.
    auto& p = makePanel (algorithmXml ("MOD", 0x00800002,
                                       "<Combox Name=\"Mode\" default=\"2\" idx=\"0\" ID=\"0\"><Item Name=\"a\"/><Item Name=\"b\"/>"
                                       "<Item Name=\"c\"/></Combox>"
                                       "<Slider Name=\"Level\" default=\"5\" Dmin=\"0\" Dmax=\"10\" Step=\"0.5\" idx=\"1\" ID=\"1\"/>"));
    auto* combo = p.algorithm->combos[0];
    auto* slider = p.algorithm->sliders[0];
    auto& mod = patch().modules[MODULE_MOD];

    // An index far beyond the three items leaves the list at 2, which is both its default and its
    // last item.
    mod.values[0] = 65525.0f;
    mod.values[1] = 3.0f;
    p.updateParamValues (&patch());
    EXPECT_EQ (combo->getValue(), 2.0);
    EXPECT_EQ (slider->getValue(), 3.0);

    mod.values[0] = 1.0f;
    mod.values[1] = 3.004f;   // within a hundredth of the interval: the slider stays
    p.updateParamValues (&patch());
    EXPECT_EQ (combo->getValue(), 1.0);
    EXPECT_EQ (slider->getValue(), 3.0);
    mod.values[1] = 7.3f;     // shown snapped to the interval
    p.updateParamValues (&patch());
    EXPECT_EQ (slider->getValue(), 7.5);
    // None of the updates above is sent back to the unit.
    testing_support::runFor (20);
    EXPECT_TRUE (sent().empty());

    // A list pick sends the item index.
    menuAnswer = [] (const juce::PopupMenu&) { return 3; };
    combo->mouseDown (control_tests::mouseAt (*combo, (float) combo->getBoxBounds().getCentreX(),
                                              (float) combo->getBoxBounds().getCentreY()));
    testing_support::runFor (20);
    EXPECT_EQ (sent(), std::vector<std::string> { paramRecord (MODULE_MOD, 0, 0x00800002, 2.0f) });
}

TEST_F (NormalViewTest, KnobDragSendsEachNewValueOnce)
{
    auto& p = makePanel (algorithmXml ("FX1", 0x00100001,
                                       "<Knob Name=\"Gain\" default=\"10\" Dmin=\"0\" Dmax=\"100\" step=\"1\" idx=\"0\" ID=\"0\"/>"));
    patch().modules[MODULE_FX1].values[0] = 10.0f;
    p.updateParamValues (&patch());
    auto* knob = p.algorithm->knobs[0];
    // The bar is taken to start at x = 80 and to span getBarWidth() pixels for values 0 to 100.
    // The 0.2 keeps each point inside value v's step; on a 400-pixel bar, at (15) would be 80 + 60
    // + 0.2 = 140.2.
    const float left = 80.0f, width = (float) knob->getBarWidth(), y = (float) knob->getHeight() / 2.0f;
    auto at = [&] (int value) { return left + width * (float) value / 100.0f + 0.2f; };

    knob->mouseDown (control_tests::mouseAt (*knob, at (10), y));   // the stored value: not sent
    std::vector<std::string> expected;
    for (int v = 11; v <= 20; ++v)
    {
        knob->mouseDrag (control_tests::mouseAt (*knob, at (v), y));
        // A second drag to the same value must add no frame, so each value from 11 to 20 is
        // expected once.
        knob->mouseDrag (control_tests::mouseAt (*knob, at (v), y));   // the same value again
        expected.push_back (paramRecord (MODULE_FX1, 0, 0x00100001, (float) v));
    }
    knob->mouseUp (control_tests::mouseAt (*knob, at (20), y));
    testing_support::runFor (20);
    EXPECT_EQ (sent(), expected);
    // The drag's last value is also written into the edit buffer.
    EXPECT_EQ (patch().modules[MODULE_FX1].values[0], 20.0f);
}

namespace
{
/** The value a control of the panel shows: the slider value, or 1 and 0 for a switch. */
double shownValue (const NormalView& panel, int param)
{
    if (panel.algorithm != nullptr)
    {
        // Switches are searched first and report 1 or 0 from their toggle state.
        for (auto* control : panel.algorithm->switches)
            if (getParamId (control) == param)
                return control->getToggleState() ? 1.0 : 0.0;
        // Knobs, lists and sliders are all juce::Slider, so one search over their values covers
        // all three.
        juce::Array<juce::Slider*> sliders;
        sliders.addArray (panel.algorithm->knobs);
        sliders.addArray (panel.algorithm->combos);
        sliders.addArray (panel.algorithm->sliders);
        for (auto* control : sliders)
            if (getParamId (control) == param)
                return control->getValue();
    }
    // No control with that parameter id fails the test; the -1 also makes the caller's comparison
    // fail.
    ADD_FAILURE() << "no control for parameter " << param;
    return -1.0;
}
} // namespace

TEST_F (NormalViewTest, ValuesThatAreNoNumberShowTheDefaultAndNeverHang)
{
    const auto& catalogue = *DataManager::getInstance();
    // start is shown before the bad value arrives. whenNoNumber is shown after NaN or either
    // infinity, and whenHuge after 1e30: for Time that is its default of 400 and its top of 2000.
    struct Control { const char* name; int module; int param; float start; double whenNoNumber; double whenHuge; };
    const Control controls[] = {
        { "DLY Time knob", MODULE_DLY, 0, 1000.0f, 400.0, 2000.0 },
        { "DLY Sync power switch", MODULE_DLY, 1, 1.0f, 0.0, 1.0 },
        { "DLY Trail switch", MODULE_DLY, 6, 1.0f, 0.0, 1.0 },
        { "CAB Mic list", MODULE_CAB, 1, 1.0f, 0.0, 2.0 },
        { "VOL Volume slider", MODULE_VOL, 0, 37.0f, 100.0, 100.0 },
        { "VOL Curve list", MODULE_VOL, 2, 0.0f, 1.0, 2.0 },
    };
    // number marks the one finite value among the four.
    struct Value { const char* name; float value; bool number; };
    const Value values[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), false },
        { "+Inf", std::numeric_limits<float>::infinity(), false },
        { "-Inf", -std::numeric_limits<float>::infinity(), false },
        { "1e30", 1e30f, true },
    };
    auto& h = makeHost();
    auto* buffer = manager->getEditBuffer();

    // Each control and value runs twice: once carried by a single parameter record, and once
    // inside a whole module record followed by a refresh.
    for (bool fetched : { false, true })
    {
        for (const auto& c : controls)
        {
            for (const auto& v : values)
            {
                const auto name = juce::String (fetched ? "fetched patch, " : "unit's record, ") + c.name + ", " + v.name;
                SCOPED_TRACE (name);
                // The watchdog names the case that runs into a hang.
                const testing_support::HangWatchdog watchdog (name, 10000);
                // The module's first algorithm, its parameters at their defaults but one.
                const auto* entry = catalogue.getAlgorithms (moduleNameForId (c.module)).getFirst();
                auto& module = buffer->modules[c.module];
                buffer->selectedModule = c.module;
                module.algorithmCode = (uint32_t) entry->code;
                // All values start at zero, except that DLY keeps Time at 400 and its Trail switch
                // (param 6) on, and the tested parameter is then set to its start value.
                std::fill (std::begin (module.values), std::end (module.values), 0.0f);
                if (c.module == MODULE_DLY)
                {
                    module.values[0] = 400.0f;
                    module.values[6] = 1.0f;
                }
                module.values[c.param] = c.start;
                h.refresh();
                testing_support::runFor (20);
                // Whatever the refresh sent is read and dropped, so the final check sees only what
                // the bad value causes.
                sent();
                ASSERT_EQ (shownValue (*h.normalView, c.param), (double) c.start);

                if (fetched)
                {
                    ModuleRecord m;
                    m.module = (uint8_t) c.module;
                    m.enabled = 1;
                    // A module record with 15 parameters copies the current values, and only the
                    // tested one is replaced by the bad value.
                    m.paramCount = 15;
                    m.algorithmCode = module.algorithmCode;
                    std::copy (std::begin (module.values), std::end (module.values), m.values);
                    m.values[c.param] = v.value;
                    fromUnit (unitReport ({ vr::Bytes ((const uint8_t*) &m, (const uint8_t*) &m + sizeof (m)) }));
                    h.refresh();
                }
                else
                {
                    ParamValueRecord r;
                    r.module = (uint8_t) c.module;
                    r.paramIndex = (uint8_t) c.param;
                    r.algorithmCode = module.algorithmCode;
                    r.value = v.value;
                    fromUnit (unitReport ({ vr::Bytes ((const uint8_t*) &r, (const uint8_t*) &r + sizeof (r)) }));
                }
                // A bitwise compare is used because NaN never equals itself under ==. It shows
                // that the stored value is exactly the one received.
                ASSERT_TRUE (std::memcmp (&module.values[c.param], &v.value, sizeof (float)) == 0);

                // The message thread must still serve a timer, so nothing blocks it after the bad
                // value.
                EXPECT_TRUE (testing_support::messageThreadServesATimer());
                EXPECT_EQ (shownValue (*h.normalView, c.param), v.number ? c.whenHuge : c.whenNoNumber);
                testing_support::runFor (20);
                // Showing the default or the top does not write anything back to the unit.
                EXPECT_TRUE (sent().empty());
            }
        }
    }
}
