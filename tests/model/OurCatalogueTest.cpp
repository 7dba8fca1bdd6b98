/*
 * Loads the bundled algorithm catalogue once per suite and checks its shape and the rules the
 * views and controls rely on. The checks cover complete loading, per-module counts, unique control
 * IDs, the entries each firmware version offers, and where clone and user IR codes sit. They also
 * cover codes, cabinet links, special names, bound and cut knobs, the template patch's codes, and
 * whether names and values fit their labels at scale 1. One DataManager is created in
 * SetUpTestSuite and held in a static pointer until TearDownTestSuite. Every test therefore shares
 * it, and any name a test sets stays visible to the tests that follow.
 */
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "model/DataManager.h"

#include <gtest/gtest.h>

#include <set>

using testing_support::ScopedTempHome;

namespace
{
// Clone codes span ten values from this base and user IR codes span fifteen, so isCloneCode
// (cloneBase + 9) holds but isCloneCode (cloneBase + 10) does not.
const int cloneBase = 0x0F000000;
const int userIrBase = 0x0A100000;

bool isCloneCode (int code)  { return code >= cloneBase && code < cloneBase + 10; }
bool isUserIrCode (int code) { return code >= userIrBase && code < userIrBase + 15; }

struct OurCatalogue : ::testing::Test
{
    static void SetUpTestSuite()
    {
        // The temporary home covers only the load and is gone once SetUpTestSuite returns.
        ScopedTempHome home;
        // release hands ownership to the static pointer, which TearDownTestSuite deletes.
        catalogue = DataManager::createFromFile (juce::File (getResourcePath() + "File/algorithm.xml")).release();
    }
    static void TearDownTestSuite()
    {
        delete catalogue;
        catalogue = nullptr;
    }
    static const juce::OwnedArray<AlgorithmModel>& list (const juce::String& module)
    {
        return catalogue->getAlgorithms (module);
    }
    static DataManager* catalogue;
};
DataManager* OurCatalogue::catalogue = nullptr;
} // namespace

TEST_F (OurCatalogue, LoadsWholeWithNothingSkipped)
{
    ASSERT_TRUE (catalogue->getLoadResult().ok) << catalogue->getLoadResult().error;
    // Joining the skipped names and comparing with "" puts every skipped entry into the failure
    // message.
    EXPECT_EQ (catalogue->getLoadResult().skipped.joinIntoString ("\n"), "");
    for (auto& module : moduleNames)
    {
        EXPECT_GT (list (module).size(), 0) << module;
        for (auto* entry : list (module))
        {
            EXPECT_EQ (entry->module, module);
            // Knobs, switches, lists and sliders share one ID space. Any repeated ID shrinks the
            // set below childCount.
            EXPECT_LE (entry->childCount, 15) << entry->name;
            // Every child is a control, each with its own parameter index.
            std::set<int> ids;
            for (auto* c : entry->knobs)    ids.insert (c->ID);
            for (auto* c : entry->switches) ids.insert (c->ID);
            for (auto* c : entry->combos)   ids.insert (c->ID);
            for (auto* c : entry->sliders)  ids.insert (c->ID);
            EXPECT_EQ ((int) ids.size(), entry->childCount) << module << " " << entry->name;
        }
    }
}

TEST_F (OurCatalogue, FirmwareCutsMatchTheUnitsHistory)
{
    const int v109 = firmwareVersionWord (1, 0, 9), v115 = firmwareVersionWord (1, 1, 5);
    const int v120 = firmwareVersionWord (1, 2, 0);
    struct Row { const char* module; int cut109, cut115; };
    // Each row gives how many of a module's last entries are hidden below 1.0.9 and below 1.1.5;
    // from 1.2.0 none are. For example, FX1's 35 entries offer 27 at 1.0.9 and 30 at 1.1.5.
    const Row rows[] = { { "FX1", 8, 5 }, { "FX2", 8, 5 }, { "DLY", 1, 0 }, { "RVB", 1, 0 }, { "AMP", 0, 0 },
                         { "CAB", 0, 0 }, { "MOD", 0, 0 }, { "EQ", 0, 0 }, { "NR", 0, 0 }, { "VOL", 0, 0 },
                         { "SND", 0, 0 }, { "RTN", 0, 0 } };
    for (auto& r : rows)
    {
        const auto n = list (r.module).size();
        EXPECT_EQ (getOfferedAlgorithmCount (r.module, n, v109), n - r.cut109) << r.module;
        EXPECT_EQ (getOfferedAlgorithmCount (r.module, n, v115), n - r.cut115) << r.module;
        EXPECT_EQ (getOfferedAlgorithmCount (r.module, n, v120), n) << r.module;
    }
    EXPECT_EQ (list ("FX1").size(), 35);
    EXPECT_EQ (list ("DLY").size(), 11);

    // Below 1.2.0 no clone is offered; from 1.1.1 the three newer effects are.
    for (const char* module : { "FX1", "FX2" })
    {
        const auto& fx = list (module);
        const auto offered115 = getOfferedAlgorithmCount (module, fx.size(), v115);
        const auto offered109 = getOfferedAlgorithmCount (module, fx.size(), v109);
        for (int i = 0; i < fx.size(); ++i)
        {
            // Entries at or past the 1.1.5 count are exactly the clones, so the clones close the
            // list. For FX1 these are rows 30 to 34.
            EXPECT_EQ (isCloneCode (fx[i]->code), i >= offered115) << module << " row " << i;
            // The rows shown at 1.1.5 but not at 1.0.9, three for each FX module, must carry a
            // name.
            if (i >= offered109 && i < offered115)
            {
                EXPECT_FALSE (fx[i]->name.isEmpty());
            }
        }
    }
}

TEST_F (OurCatalogue, CabinetsThenUserIrSlots)
{
    const auto& cab = list ("CAB");
    // Sixty-one cabinets come first, then fifteen slots on consecutive user IR codes.
    ASSERT_EQ (cab.size(), 61 + 15);
    for (int i = 0; i < 61; ++i)
    {
        EXPECT_FALSE (isUserIrCode (cab[i]->code)) << i;
        EXPECT_FALSE (cab[i]->name.isEmpty()) << i;
    }
    for (int n = 0; n < 15; ++n)
    {
        EXPECT_EQ (cab[61 + n]->code, userIrBase + n);
        // The listed name is "User IR" for every such slot, whatever the entry holds.
        EXPECT_EQ (getListedAlgorithmName (*cab[61 + n]), "User IR");
    }
}

TEST_F (OurCatalogue, ClonesWhereTheViewsLookForThem)
{
    struct Row { const char* module; int firstSlot; };
    // The last five entries of each module are clones. FX1 uses clone slots 0 to 4, while FX2 and
    // AMP both use 5 to 9, so they share codes.
    for (auto& r : { Row { "FX1", 0 }, Row { "FX2", 5 }, Row { "AMP", 5 } })
    {
        const auto& entries = list (r.module);
        ASSERT_GE (entries.size(), 5);
        for (int i = 0; i < 5; ++i)
        {
            auto& e = *entries[entries.size() - 5 + i];
            EXPECT_EQ (e.code, cloneBase + r.firstSlot + i) << r.module;
            EXPECT_EQ (getListedAlgorithmName (e), "Clone");
        }
        for (int i = 0; i < entries.size() - 5; ++i)
            EXPECT_FALSE (isCloneCode (entries[i]->code)) << r.module << " " << i;
    }
    for (auto& module : moduleNames)
    {
        if (module == "FX1" || module == "FX2" || module == "AMP")
            continue;
        for (auto* e : list (module))
            EXPECT_FALSE (isCloneCode (e->code)) << module;
    }

    // From 1.2.0 FX2 and AMP share the amp clone slots; a reported name reaches all of them.
    catalogue->setCloneName (7, "Captured", 1, 0);
    EXPECT_EQ (catalogue->getNameForCode (cloneBase + 7), "Captured");
    EXPECT_EQ (list ("AMP")[list ("AMP").size() - 3]->name, "Captured");
    // The repeated call with an empty name keeps "Captured" away from later tests on the shared
    // catalogue.
    catalogue->setCloneName (7, "", 0, 1);
}

TEST_F (OurCatalogue, CodesAndConventions)
{
    for (auto& module : moduleNames)
    {
        std::set<int> codes;
        for (auto* e : list (module))
        {
            // insert reports false for a repeated code, so a duplicate within one module fails
            // this line.
            EXPECT_TRUE (codes.insert (e->code).second) << module << " code " << e->code << " twice";
            EXPECT_NE (e->code, 0) << module << " " << e->name;
            if (module != "CAB")
            {
                EXPECT_FALSE (isUserIrCode (e->code)) << module;
            }
        }
    }
    // Every amplifier names a cabinet of the catalogue.
    for (auto* amp : list ("AMP"))
    {
        // Clone entries are left out of the cabinet check.
        if (! isCloneCode (amp->code))
        {
            EXPECT_GE (catalogue->indexOfCode ("CAB", amp->cabCode), 0) << amp->name;
        }
    }

    // Names the controls treat in their own way.
    EXPECT_EQ (list ("SND")[0]->getParamName (0), "Send Level");
    EXPECT_EQ (list ("RTN")[0]->getParamName (0), "Return Level");
    // Send and return names are checked here because the width test skips them.
    EXPECT_TRUE (list ("RTN")[0]->paramNames.contains ("Mix_special"));
    // There is no "on" picture in the loop modules' colour, so they carry no switch.
    for (const char* loop : { "SND", "RTN" })
        for (auto* e : list (loop))
            EXPECT_TRUE (e->switches.isEmpty()) << loop;

    int boundKnobs = 0, cutKnobs = 0;
    for (auto& module : moduleNames)
        for (auto* e : list (module))
            for (auto* knob : e->knobs)
            {
                // A bind other than -1 links the knob to a switch of the same entry, and that
                // switch must be a Power switch.
                if (knob->bind != -1)
                {
                    ++boundKnobs;
                    const ZRSwitch* power = nullptr;
                    for (auto* s : e->switches)
                        if (s->ID == knob->bind)
                            power = s;
                    ASSERT_NE (power, nullptr) << e->name;
                    EXPECT_EQ (power->subType, "Power") << e->name;
                    // Note values replace the time 1:1, so the travel must be the value.
                    EXPECT_EQ (knob->getMin(), knob->getDmin()) << e->name;
                    EXPECT_EQ (knob->getMax(), knob->getDmax()) << e->name;
                }
                // A cut knob's outer end means off. Low Cut's minimum is 19 and High Cut's maximum
                // is 20001, and the display value at that end prints "OFF".
                if (knob->name == "Low Cut" || knob->name == "High Cut")
                {
                    ++cutKnobs;
                    const bool low = knob->name == "Low Cut";
                    EXPECT_EQ (knob->MinISOff, 1) << e->name;
                    EXPECT_EQ (knob->valueType, low ? 0 : 2) << e->name;
                    EXPECT_EQ (low ? knob->getMin() : knob->getMax(), low ? 19.0 : 20001.0) << e->name;
                    EXPECT_EQ (knob->getTextFromValue (low ? knob->getDmin() : knob->getDmax()), "OFF") << e->name;
                }
            }
    // Expects at least as many bound knobs as there are delay entries.
    EXPECT_GE (boundKnobs, (int) list ("DLY").size());
    EXPECT_GT (cutKnobs, 0);
}

TEST_F (OurCatalogue, TemplatePatchUsesCatalogueCodes)
{
    const juce::File file (getResourcePath() + "File/preset.xml");
    // The template patch is optional, so the test is skipped rather than failed when it is absent.
    if (! file.existsAsFile())
        GTEST_SKIP() << "no preset.xml in the resource folder";
    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    auto* presets = root->getChildByName ("Presets");
    ASSERT_NE (presets, nullptr);
    int modulesChecked = 0;
    for (auto* entry : presets->getChildIterator())
    {
        // Only Factory Preset entries are read. Each one's first child is the patch, whose
        // children are modules with a code and parameters.
        if (entry->getStringAttribute ("TypeName") != "Factory Preset")
            continue;
        auto* patch = entry->getFirstChildElement();
        ASSERT_NE (patch, nullptr);
        for (auto* module : patch->getChildIterator())
        {
            const auto name = module->getStringAttribute ("Module");
            const auto index = catalogue->indexOfCode (name, module->getIntAttribute ("code"));
            ASSERT_GE (index, 0) << name << " code " << module->getIntAttribute ("code");
            auto& algorithm = *list (name)[index];
            for (auto* param : module->getChildIterator())
            {
                const auto id = param->getIntAttribute ("ID");
                EXPECT_TRUE (id >= 0 && id < 15) << name;
                EXPECT_FALSE (algorithm.getParamName (id).isEmpty()) << name << " parameter " << id;
            }
            ++modulesChecked;
        }
    }
    // Twelve modules are counted over all factory entries together.
    EXPECT_EQ (modulesChecked, 12);
}

TEST_F (OurCatalogue, NamesAndValuesFitTheirPlaces)
{
    // At scale 1: knob labels 80 wide at 15, list and switch labels 80 wide at 16, a list's
    // choice left of its chevron (60 of the 80-wide box) at 16, knob values 45 wide at 13.
    const juce::Font knobFont (15.0f), listFont (16.0f), valueFont (13.0f);
    juce::StringArray misfits;
    // A misfit is listed once, however many entries repeat it, and the check continues so that
    // every misfit is reported.
    auto check = [&] (const juce::Font& font, const juce::String& text, float room, const juce::String& where)
    {
        if (font.getStringWidthFloat (text) > room)
            misfits.addIfNotAlreadyThere (where + ": \"" + text + "\"");
    };
    for (auto& module : moduleNames)
        for (auto* e : list (module))
        {
            for (auto* k : e->knobs)
            {
                if (k->name != "Send Level" && k->name != "Return Level" && k->name != "Mix_special")
                    check (knobFont, k->name, 78.0f, module + " knob label");
                // Values are checked at the display minimum, the display maximum and the default.
                // The default passes through displayToValue first.
                for (auto v : { k->getDmin(), k->getDmax(), (double) k->displayToValue ((float) k->defaultValue) })
                    check (valueFont, k->getTextFromValue (v), 44.0f, module + " " + k->name + " value");
            }
            for (auto* s : e->switches)
                check (listFont, s->name, 74.0f, module + " switch label");
            for (auto* c : e->combos)
            {
                check (listFont, c->name, 78.0f, module + " list label");
                for (auto& item : c->items)
                    check (listFont, "  " + item->name, 60.0f, module + " " + c->name + " item");
            }
        }
    EXPECT_EQ (misfits.joinIntoString ("\n"), "");
}
