/*
 * Tests DataManager, which loads an algorithm catalogue XML into per-module lists of
 * AlgorithmModel, together with the free helpers for slot names, firmware cuts and load-failure
 * alerts. A fixture writes an inline catalogue to a temporary file and loads it, and the tests
 * read entries by module and position and change some of them in place. Lookup checks are kept in
 * a table of labelled lambdas, so each failure names its case. Two settings are process-wide and
 * must be restored: the static edit-buffer reader, which TearDown clears, and the ConstVar UI
 * scale, which the layout test sets back to 1.
 */
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "model/DataManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using testing_support::ScopedTempHome;

namespace
{
// 0x0F000000 = 251658240 (clone slot 0), 0x0A100000 = 168820736 (user IR slot 0).
const char* const fixtureXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Catalogue>
  <Group Name="FX1">
    <Algo Module="FX1" Name="First" Index="4" Code="100"/>
    <Algo Module="FX1" Name="Second" Code="101"/>
    <Algo Module="FX1" Name="" Code="251658240"/>
    <Algo Module="FX1" Name="" Code="251658247"/>
  </Group>
  <Group Name="FX2">
    <Algo Module="FX2" Name="Zero" Code="300"/>
    <Algo Module="FX2" Name="Hundred in FX2" Code="100"/>
    <Algo Module="FX2" Name="" Code="251658247"/>
  </Group>
  <Group Name="AMP">
    <Algo Module="AMP" Name="Amp" Code="200" CABCode="900"/>
    <Algo Module="AMP" Name="Amp again" Code="200" CABCode="901"/>
    <Algo Module="AMP" Name="Only in AMP" Code="102"/>
    <Algo Module="AMP" Name="" Code="251658252"/>
    <Algo Module="AMP" Name="" Code="251658247" CABCode="7"/>
  </Group>
  <Group Name="Unknown">
    <Algo Module="Unknown" Name="Ignored" Code="1"/>
  </Group>
  <Group Name="CAB">
    <Algo Module="CAB" Name="Cab A" Code="900" CABCode="5"/>
    <Algo Module="CAB" Name="Cab B" Code="901"/>
    <Algo Module="CAB" Name="" Code="168820738"/>
  </Group>
  <Group Name="DLY">
    <Algo Module="DLY" Name="Seven" Code="1" InitState="Off">
      <Knob Name="Time" ID="0" idx="3" default="400" Dmin="20" Dmax="2000" bind="1"/>
      <Switch Name="Sync" SubType="Power" ID="1" idx="0" default="0"/>
      <Switch Name="Trail" ID="2" idx="1" default="1"/>
      <Knob Name="Low Cut" ID="3" idx="2" Dmin="19" Dmax="25" step="2" default="19"/>
      <Combox Name="Mode" ID="4" idx="4" default="2"><I Name="A"/><I Name="B"/><I Name="C"/></Combox>
      <Slider Name="Level" ID="5" idx="5" Dmin="-12" Dmax="12" Suffix="dB" default="3"/>
      <TextEditor Name="Field" ID="6" idx="6" Dmin="1" Dmax="9" default="4"/>
    </Algo>
    <Algo Module="DLY" Name="Eight" Code="2" InitState="on">
      <Switch Name="S" ID="0" idx="0" default="1"/>
      <Label Name="Caption"/>
      <Knob Name="K1" ID="1" idx="1"/><Knob Name="K2" ID="2" idx="2"/><Knob Name="K3" ID="3" idx="3"/>
      <Knob Name="K4" ID="4" idx="4"/><Knob Name="K5" ID="5" idx="5"/><Knob Name="K6" ID="6" idx="6"/>
    </Algo>
  </Group>
</Catalogue>
)";

// Adding a slot number to a base gives that slot's code: cloneBase + 7 = 251658247, the code in
// FX1, FX2 and AMP, and userIrBase + 2 = 168820738, CAB's third entry.
const int cloneBase = 0x0F000000;
const int userIrBase = 0x0A100000;

// Writes the text to a temporary .xml file and loads it. The TemporaryFile deletes the file when
// this function returns, so createFromFile has to finish reading before then.
std::unique_ptr<DataManager> loadText (const juce::String& text)
{
    juce::TemporaryFile file (".xml");
    file.getFile().replaceWithText (text);
    return DataManager::createFromFile (file.getFile());
}

struct CatalogueFixture : ::testing::Test
{
    // Members are built in declaration order, so home exists before catalogue is loaded.
    ScopedTempHome home;
    std::unique_ptr<DataManager> catalogue = loadText (fixtureXml);
    // Returns by reference so tests can change an entry in place; the position must exist in that
    // module's list.
    AlgorithmModel& entry (const char* module, int position)
    {
        return *catalogue->getAlgorithms (module)[position];
    }
    // Clears the static reader so later tests never call a lambda that captures this test's
    // locals.
    void TearDown() override { AlgorithmModel::setEditBufferReader ({}); }
};
} // namespace

TEST_F (CatalogueFixture, LookupsAndSlotNames)
{
    ASSERT_TRUE (catalogue->getLoadResult().ok);
    auto& dm = *catalogue;
    // Each case pairs a label with a deferred call whose result is turned into a String, so
    // methods with different return types share one table.
    struct Case { const char* what; std::function<juce::String()> actual; juce::String expected; };
    // From these cases: indexOfCode gives -1 for "None", -2 for "OFF", and -1 for an unknown code
    // or module. When a code repeats, it gives the first match (AMP 200 gives 0). getCode gives 0
    // outside a list. getNameForCode and getCabName never match position 0 of a list, so 100
    // resolves to FX2's "Hundred in FX2" and 300 to nothing. getCabCodeForAmp takes the last AMP
    // entry (200 gives 901). cabCode is -1 outside AMP and 0 when the attribute is missing.
    const Case cases[] = {
        { "indexOfCode None", [&] { return juce::String (dm.indexOfCode ("None", 100)); }, "-1" },
        { "indexOfCode OFF", [&] { return juce::String (dm.indexOfCode ("OFF", 100)); }, "-2" },
        { "indexOfCode found", [&] { return juce::String (dm.indexOfCode ("FX1", 101)); }, "1" },
        { "indexOfCode first of two", [&] { return juce::String (dm.indexOfCode ("AMP", 200)); }, "0" },
        { "indexOfCode absent", [&] { return juce::String (dm.indexOfCode ("FX1", 555)); }, "-1" },
        { "indexOfCode foreign module", [&] { return juce::String (dm.indexOfCode ("Unknown", 1)); }, "-1" },
        { "getCode None", [&] { return juce::String (dm.getCode ("None", 0)); }, "0" },
        { "getCode negative", [&] { return juce::String (dm.getCode ("FX1", -1)); }, "0" },
        { "getCode past end", [&] { return juce::String (dm.getCode ("FX1", 4)); }, "0" },
        { "getCode", [&] { return juce::String (dm.getCode ("FX2", 1)); }, "100" },
        { "name at position 0 never counts", [&] { return dm.getNameForCode (100); }, "Hundred in FX2" },
        { "position 0 in FX2 and AMP too", [&] { return dm.getNameForCode (300); }, "" },
        { "FX1 above position 0", [&] { return dm.getNameForCode (101); }, "Second" },
        { "found in AMP", [&] { return dm.getNameForCode (102); }, "Only in AMP" },
        { "cab name position 0", [&] { return dm.getCabName (900); }, "" },
        { "cab name", [&] { return dm.getCabName (901); }, "Cab B" },
        { "cab of last amp", [&] { return juce::String (dm.getCabCodeForAmp (200)); }, "901" },
        { "cab of unknown amp", [&] { return juce::String (dm.getCabCodeForAmp (999)); }, "-1" },
        { "cabCode only for AMP", [&] { return juce::String (entry ("CAB", 0).cabCode); }, "-1" },
        { "cabCode absent on AMP", [&] { return juce::String (entry ("AMP", 2).cabCode); }, "0" },
        { "Index kept", [&] { return juce::String (entry ("FX1", 0).index); }, "4" },
        { "foreign module ignored", [&] { return juce::String (dm.getAlgorithms ("Unknown").size()); }, "0" },
        { "listed user IR", [&] { return getListedAlgorithmName (entry ("CAB", 2)); }, "User IR" },
        { "listed clone", [&] { return getListedAlgorithmName (entry ("FX1", 2)); }, "Clone" },
        { "listed named", [&] { return getListedAlgorithmName (entry ("FX1", 1)); }, "Second" },
        { "deleted clone 7", [] { return getDeletedCloneName (cloneBase + 7); }, "Clone 3" },
        { "deleted user IR 2", [] { return getDeletedUserIrName (userIrBase + 2); }, "User IR 3" },
    };
    // The label streamed after each expectation tells which row failed.
    for (auto& c : cases)
        EXPECT_EQ (c.actual(), c.expected) << c.what;
}

TEST_F (CatalogueFixture, CloneNamesAndInfoRecords)
{
    // Naming clone slot 7 with an empty text gives each entry coded for that slot the name "Clone
    // 3" and stores the value and state on all of them.
    catalogue->setCloneName (7, "", 0x12345678u, 0);
    EXPECT_EQ (entry ("FX1", 3).name, "Clone 3");
    EXPECT_EQ (entry ("FX2", 2).name, "Clone 3");
    EXPECT_EQ (entry ("AMP", 4).name, "Clone 3");
    // Code 251658252 is not cloneBase + 7, yet it follows slot 7; the note writes it as 0x0F000005
    // + 7.
    EXPECT_EQ (entry ("AMP", 3).name, "Clone 3") << "AMP entry 0x0F000005 + 7";
    EXPECT_EQ (entry ("FX1", 2).name, "") << "slot 0 untouched";
    EXPECT_EQ (entry ("AMP", 4).slotValue, 0x12345678u);
    EXPECT_EQ (entry ("AMP", 4).slotState, 0);

    // A given name replaces the default, but only on entries of slot 0, so the AMP entry keeps
    // "Clone 3".
    catalogue->setCloneName (0, "Captured", 9, 0);
    EXPECT_EQ (entry ("FX1", 2).name, "Captured");
    EXPECT_EQ (entry ("AMP", 3).name, "Clone 3") << "slot 0 is no amp slot";

    // The record's slot is the code minus cloneBase, here 7, and it carries the state and value
    // stored for that slot.
    auto info = catalogue->makeSlotInfoRecord (cloneBase + 7);
    EXPECT_EQ (info.type, 0x1009);
    EXPECT_EQ (info.length, 24);
    EXPECT_EQ (info.slot, 7);
    EXPECT_EQ (info.state, 0);
    EXPECT_EQ (info.value, 0x12345678u);
    // The name fills the first seven bytes and is followed by a zero byte.
    EXPECT_EQ (juce::String ((const char*) info.name, 7), "Clone 3");
    EXPECT_EQ (info.name[7], 0);

    // renameUserItem returns true when an entry has that code, and renaming sets slotState to 1. A
    // code no entry has returns false and changes nothing.
    EXPECT_TRUE (catalogue->renameUserItem ("Mine", cloneBase + 7));
    EXPECT_EQ (entry ("FX2", 2).name, "Mine");
    EXPECT_EQ (entry ("AMP", 4).slotState, 1);
    EXPECT_FALSE (catalogue->renameUserItem ("Nobody", 4242));

    // Name, value and state are set on the entry directly to check what the IR record copies.
    entry ("CAB", 2).name = "A name longer than sixteen";
    entry ("CAB", 2).slotValue = 77;
    entry ("CAB", 2).slotState = 0;
    auto ir = catalogue->makeUserIrInfoRecord (userIrBase + 2);
    EXPECT_EQ (ir.slot, 2);
    EXPECT_EQ (ir.state, 0);
    EXPECT_EQ (ir.value, 77u);
    // Only the first sixteen characters of a longer name reach the record.
    EXPECT_EQ (juce::String ((const char*) ir.name, 16), "A name longer th");

    // Slot 9 has no catalogue entry, yet the record still carries the slot, with state 1, value 0
    // and an empty name.
    auto none = catalogue->makeUserIrInfoRecord (userIrBase + 9);
    EXPECT_EQ (none.slot, 9);
    EXPECT_EQ (none.state, 1);
    EXPECT_EQ (none.value, 0u);
    EXPECT_EQ (none.name[0], 0);
}

TEST_F (CatalogueFixture, ParametersOfAnAlgorithm)
{
    auto& seven = entry ("DLY", 0);
    auto& eight = entry ("DLY", 1);

    // childCount counts every child element, the Label included: eight has one switch, one label
    // and six knobs.
    EXPECT_EQ (seven.childCount, 7);
    EXPECT_EQ (eight.childCount, 8) << "a foreign tag counts";
    EXPECT_EQ (eight.paramNames.size(), 8);
    // paramNames keeps child order, so the Label's name sits at index 1.
    EXPECT_EQ (eight.paramNames[1], "Caption");
    EXPECT_EQ (eight.knobs.size(), 6);

    // Layout at scale 1 and 2.
    EXPECT_EQ (seven.getControlSize(), 37);
    // Size and position both double with the scale: 37 becomes 74 and (20, 57) becomes (40, 114).
    EXPECT_EQ (seven.getControlPosition (0), juce::Point<float> (20.0f, 57.0f));
    EXPECT_EQ (eight.getControlSize(), 32);
    EXPECT_EQ (eight.getControlPosition (1), juce::Point<float> (20.0f, 80.0f));
    ConstVar::getInstance()->setUiScale (2.0f);
    EXPECT_EQ (seven.getControlSize(), 74);
    EXPECT_EQ (seven.getControlPosition (0), juce::Point<float> (40.0f, 114.0f));
    // ConstVar is one shared instance, so the scale goes back to 1 before other tests read it.
    ConstVar::getInstance()->setUiScale (1.0f);

    // InitState "Off" switches every switch off; any other value leaves them on.
    for (auto* s : seven.switches)
        EXPECT_FALSE (s->getToggleState()) << s->name;
    EXPECT_TRUE (eight.switches[0]->getToggleState());

    // Defaults by parameter index; the list keeps item 0 while its default is 2.
    EXPECT_FLOAT_EQ (seven.defaults[0], 400.0f);
    // The index is the control's ID: Trail has ID 2 and default 1, and Mode has ID 4 and default
    // 2.
    EXPECT_FLOAT_EQ (seven.defaults[2], 1.0f);
    EXPECT_FLOAT_EQ (seven.defaults[4], 2.0f);
    EXPECT_FLOAT_EQ (seven.defaults[5], 3.0f);
    EXPECT_FLOAT_EQ (seven.defaults[6], 4.0f);
    EXPECT_EQ (seven.combos[0]->getValue(), 0.0);
    // getParamId reads the ID back from the combo control.
    EXPECT_EQ (getParamId (seven.combos[0]), 4);

    // Low Cut with Dmin 19, Dmax 25 and step 2 lists OFF, 21, 23, 25, so its first step shows as
    // OFF. A switch lists OFF and ON, and a combo lists its item names. Parameter 9 does not exist
    // and gives an empty name and bounds of -1.
    struct Row { int param; const char* name; float min, max, step; const char* unit; juce::StringArray texts; };
    const Row rows[] = {
        { 0, "Time", 20, 2000, 1, "", {} },
        { 1, "Sync", 0, 1, 1, "", { "OFF", "ON" } },
        { 3, "Low Cut", 19, 25, 2, "", { "OFF", "21", "23", "25" } },
        { 4, "Mode", 0, 2, 1, "", { "A", "B", "C" } },
        { 5, "Level", -12, 12, 1, "dB", {} },
        { 6, "Field", 1, 9, 1, "", {} },
        { 9, "", -1, -1, 1, "", {} },
    };
    for (auto& r : rows)
    {
        // Adds the parameter number to each failure inside the loop.
        SCOPED_TRACE (r.param);
        EXPECT_EQ (seven.getParamName (r.param), r.name);
        EXPECT_FLOAT_EQ (seven.getMin (r.param), r.min);
        EXPECT_FLOAT_EQ (seven.getMax (r.param), r.max);
        EXPECT_FLOAT_EQ (seven.getStep (r.param), r.step);
        EXPECT_EQ (seven.getUnit (r.param), r.unit);
        EXPECT_EQ (seven.getValueTexts (r.param), r.texts);
    }

    // Position keys to parameter indices.
    EXPECT_EQ (seven.getParamIndexForKey (3), 0);
    EXPECT_EQ (seven.getParamIndexForKey (0), 1);
    EXPECT_EQ (seven.getParamIndexForKey (6), 6);
    EXPECT_EQ (seven.getParamIndexForKey (42), -1);
}

TEST_F (CatalogueFixture, TempoSyncFollowsTheEditBuffer)
{
    auto& seven = entry ("DLY", 0);
    float syncValue = 0.0f;
    int askedModule = -1, askedParam = -1;
    // The reader records which module and parameter were asked for, hands back syncValue and
    // reports success.
    AlgorithmModel::setEditBufferReader ([&] (int moduleId, int param, float& value)
    {
        askedModule = moduleId;
        askedParam = param;
        value = syncValue;
        return true;
    });

    // Time carries bind="1", and the reader is asked for parameter 1 of MODULE_DLY; a value of 0
    // means not synced.
    EXPECT_FALSE (seven.isTempoSynced (0));
    EXPECT_EQ (askedModule, MODULE_DLY);
    EXPECT_EQ (askedParam, 1);
    EXPECT_FALSE (seven.isTempoSynced (3)) << "unbound knob";

    // Once synced, Time's range becomes 0..10, one step for each of the eleven note texts, and it
    // has no unit.
    syncValue = 1.0f;
    ASSERT_TRUE (seven.isTempoSynced (0));
    EXPECT_FLOAT_EQ (seven.getMin (0), 0.0f);
    EXPECT_FLOAT_EQ (seven.getMax (0), 10.0f);
    EXPECT_EQ (seven.getUnit (0), "");
    EXPECT_EQ (seven.getValueTexts (0),
               juce::StringArray ({ "1/1", "1/2", "1/2D", "1/2T", "1/4", "1/4D", "1/4T", "1/8", "1/8D", "1/8T", "1/16" }));

    // A module name outside the twelve is never synced.
    seven.module = "Delay";
    EXPECT_FALSE (seven.isTempoSynced (0));
}

TEST (CatalogueLoading, UnsafeControlsAreSkippedAndLogged)
{
    ScopedTempHome home;
    // Expected skips: an ID of 15 or -1, equal or reversed bounds, a slider without bounds, a
    // combo without items, and Low Cut with a step of 0.5. High Cut, with bounds 1000..20001 and a
    // step of 1, is kept.
    auto catalogue = loadText (R"(<Root><M Name="MOD"><A Module="MOD" Name="Risky" Code="5">
        <Knob Name="Good" ID="0" Dmin="0" Dmax="10" default="3"/>
        <Knob Name="High index" ID="15" Dmax="10"/>
        <Switch Name="Negative index" ID="-1"/>
        <Knob Name="Flat" ID="2" Dmin="5" Dmax="5"/>
        <Slider Name="Backwards" ID="3" Dmin="4" Dmax="-4"/>
        <Slider Name="Defaults" ID="4"/>
        <Combox Name="Empty list" ID="5"/>
        <Knob Name="Low Cut" ID="6" Dmin="19" Dmax="800" step="0.5"/>
        <Knob Name="High Cut" ID="7" Dmin="1000" Dmax="20001" step="1"/>
      </A></M></Root>)");
    ASSERT_TRUE (catalogue->getLoadResult().ok);
    const auto& skipped = catalogue->getLoadResult().skipped;
    const char* const names[] = { "High index", "Negative index", "Flat", "Backwards", "Defaults", "Empty list", "Low Cut" };
    // Skipped lines follow the XML order, and each names the algorithm and the control in quotes.
    ASSERT_EQ (skipped.size(), (int) std::size (names)) << skipped.joinIntoString ("\n");
    for (int i = 0; i < skipped.size(); ++i)
    {
        EXPECT_TRUE (skipped[i].contains ("\"Risky\"")) << skipped[i];
        EXPECT_TRUE (skipped[i].contains (juce::String ("\"") + names[i] + "\"")) << skipped[i];
    }
    auto& risky = *catalogue->getAlgorithms ("MOD")[0];
    // Good and High Cut are the only controls kept. childCount still counts all nine children, and
    // Good's default stays at index 0.
    EXPECT_EQ (risky.knobs.size(), 2);
    EXPECT_EQ (risky.sliders.size(), 0);
    EXPECT_EQ (risky.combos.size(), 0);
    EXPECT_EQ (risky.switches.size(), 0);
    EXPECT_EQ (risky.childCount, 9);
    EXPECT_FLOAT_EQ (risky.defaults[0], 3.0f);
}

TEST (CatalogueLoading, MissingOrBrokenFileAsksTheCallerToStop)
{
    ScopedTempHome home;
    juce::Array<AlertRequest> alerts;
    // Records every alert request and answers 0.
    setAlertResponder ([&] (const AlertRequest& r) { alerts.add (r); return 0; });

    const juce::File missing = home.home().getChildFile ("nowhere/algorithm.xml");
    // Each case must give a DataManager with ok false, an error text, no algorithms and failing
    // lookups.
    const std::pair<const char*, std::unique_ptr<DataManager>> broken[] = {
        { "missing", DataManager::createFromFile (missing) },
        { "malformed", loadText ("<Root><M Name=\"FX1\"><A Name=\"x\"></M></Root>") },
        { "not XML", loadText ("just text") },
        { "cut inside an end tag", loadText ("<Root><M Name=\"FX1\"><A Name=\"x\"/></M") },
        { "cut after an element", loadText ("<Root><M Name=\"FX1\"><A Name=\"x\"/></M>") },
        // The framework's reader would go back to the instruction for ever.
        { "text after an instruction", loadText ("<Root><M Name=\"FX1\"><?p?>x<A Name=\"x\"/></M></Root>") },
    };
    for (auto& [what, catalogue] : broken)
    {
        SCOPED_TRACE (what);
        EXPECT_FALSE (catalogue->getLoadResult().ok);
        EXPECT_FALSE (catalogue->getLoadResult().error.isEmpty());
        EXPECT_EQ (catalogue->getAlgorithms ("FX1").size(), 0);
        EXPECT_EQ (catalogue->indexOfCode ("FX1", 1), -1);
        const auto before = alerts.size();
        // A failed load returns true and raises exactly one alert, which names algorithm.xml and
        // has a single button.
        EXPECT_TRUE (catalogue->reportLoadFailure());
        ASSERT_EQ (alerts.size(), before + 1);
        EXPECT_TRUE (alerts.getLast().message.contains ("algorithm.xml"));
        EXPECT_EQ (alerts.getLast().buttons.size(), 1);
    }

    // An empty root is a valid, empty catalogue, so reportLoadFailure returns false and raises
    // nothing.
    auto good = loadText ("<Root/>");
    EXPECT_TRUE (good->getLoadResult().ok);
    const auto before = alerts.size();
    EXPECT_FALSE (good->reportLoadFailure());
    EXPECT_EQ (alerts.size(), before);
    // Clears the responder so later tests do not add to this test's local array.
    setAlertResponder ({});
}

TEST (FirmwareCut, OfferedCounts)
{
    const int v109 = firmwareVersionWord (1, 0, 9), v111 = firmwareVersionWord (1, 1, 1);
    const int v115 = firmwareVersionWord (1, 1, 5), v120 = firmwareVersionWord (1, 2, 0);
    struct Row { const char* module; int size, firmware, expected; };
    // At 1.0.9, FX1 and FX2 offer 12 and DLY and RVB 9; 1.1.1 and 1.1.5 raise FX1 to 15 and DLY to
    // 10; at 1.2.0 the whole lists are offered. AMP, CAB and the lower-case "dly" are never cut.
    const Row rows[] = {
        { "FX1", 20, v109, 12 }, { "FX2", 20, v109, 12 }, { "DLY", 10, v109, 9 }, { "RVB", 10, v109, 9 },
        { "AMP", 20, v109, 20 }, { "dly", 10, v109, 10 },
        { "FX1", 20, v111, 15 }, { "FX1", 20, v115, 15 }, { "DLY", 10, v115, 10 }, { "CAB", 76, v115, 76 },
        { "FX1", 20, v120, 20 }, { "RVB", 10, v120, 10 }, { "FX2", 5, v109, 0 },
    };
    for (auto& r : rows)
        EXPECT_EQ (getOfferedAlgorithmCount (r.module, r.size, r.firmware), r.expected) << r.module << " " << r.firmware;
    // Major, minor and patch go into successive bytes: 1, 2, 0 gives 0x010200.
    EXPECT_EQ (firmwareVersionWord (1, 2, 0), 0x010200);
}
