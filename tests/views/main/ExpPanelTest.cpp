/*
 * Checks the EXP assignment panel opened from the main view. setEntry writes entries straight into
 * the edit buffer, the panel is opened with openPanel, and each edit goes through the panel's page
 * buttons, lists and min/max editors. expRecords collects every assign, target and range record
 * received, so a test can prove that an edit sent exactly one record or that a refill sent none.
 * Each page holds three columns, and an entry's slot packs page and column as setEntry shows.
 */
#include "views/main/PanelTestSupport.h"

#include "controls/ViewHelpers.h"
#include "views/main/ZRExpWindowContent.h"

#include <gtest/gtest.h>

using namespace panel_test;
using app_test::AppRig;

namespace
{
// The three record types the panel can send; expRecords gathers the received records of all of
// them.
constexpr uint16_t expTypes[] = { REC_EXP_ASSIGN, REC_EXP_TARGET, REC_EXP_RANGE };

juce::StringArray expRecords (app_test::AppRig& rig)
{
    juce::StringArray all;
    for (auto type : expTypes)
        all.addArray (receivedRecords (rig, type));
    return all;
}

void setEntry (int k, int module, int param, float bound1, float bound2)
{
    auto& e = editBuffer().expAssigns[k];
    // The page goes in the high nibble and the column in the low one: k = 7 gives (2 << 4) | 1 =
    // 0x21, page 2 column 1.
    e.slot = (uint8_t) (((k / 3) << 4) | (k % 3));
    e.module = (uint8_t) module;
    e.paramIndex = (uint16_t) param;
    e.bound1 = bound1;
    e.bound2 = bound2;
}

void showPage (ZRExpWindowContent& panel, int page)
{
    panel.getPageButton (page).triggerClick();
    testing_support::runFor (50);
    // The page base is the page shifted the same way, so page 2 gives 0x20.
    ASSERT_EQ (panel.getPageBase(), page << 4);
}

void press (ZRExpWindowContent& panel)
{
    // A mouse-down near the panel's top-left corner, made before each edit.
    panel.mouseDown (mouseOn (panel, { 5.0f, 5.0f }, true));
}

void typeInto (CustomTextEditor& editor, const juce::String& text)
{
    auto& label = editor.getLabel();
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText (text);
    // False keeps the typed text, so the label commits it and the editor acts on it.
    label.hideEditor (false);
}
} // namespace

TEST (ExpPanel, TargetsAndRangesGoToTheSlotOfPageAndColumn)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    editBuffer().modules[9].algorithmCode = digitalDelayCode;
    editBuffer().modules[9].values[1] = 0.0f;   // Sync off
    editBuffer().modules[0].algorithmCode = cleanBoostCode;
    // On each page, columns 0 and 2 point at module 9 with parameter 2 or 3, and column 1 at
    // module 0 parameter 0; every entry starts with bounds 100 and 0.
    for (int k = 0; k < 9; ++k)
        setEntry (k, k % 3 == 1 ? 0 : 9, k % 3 == 1 ? 0 : 2 + k % 3 / 2, 100.0f, 0.0f);   // DLY Feedback, FX1 Boost, DLY Mix

    auto* panel = openPanel<ZRExpWindowContent> (*view, view->getExpButton());
    ASSERT_NE (panel, nullptr);
    testing_support::runFor (300);
    // Clears what opening the panel sent, so each case starts from nothing.
    clearReceived (rig);

    struct Case { int page, column; const char* action; int entry; const char* sent; };
    const Case cases[] = {
        { 2, 1, "DLY", 7, nullptr },    // the data model's whole entry: module 9, Time (key 0)
        { 1, 0, "min 30", 3, "0E 00 08 00 00 10 00 00 00 00 F0 41" },
        { 0, 0, "max 55", 0, "0E 00 08 00 01 00 00 00 00 00 5C 42" },
        { 0, 2, "OFF", 2, "0C 00 0C 00 02 FF FF 00 00 00 00 00 00 00 00 00" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        showPage (*panel, c.page);
        clearReceived (rig);
        press (*panel);
        const juce::String action (c.action);
        if (action == "DLY" || action == "OFF")
            panel->getModuleList (c.column).setSelectedId (action == "DLY" ? 10 : 255);
        else
            typeInto (action.startsWith ("min") ? panel->getMinEditor (c.column) : panel->getMaxEditor (c.column),
                      action.fromFirstOccurrenceOf (" ", false, false));

        // Editor actions contain a space and send a range record; list choices send an assign
        // record.
        const auto type = action.contains (" ") ? REC_EXP_RANGE : REC_EXP_ASSIGN;
        const auto sent = awaitRecords (rig, type, 1);
        ASSERT_EQ (sent.size(), 1);
        if (c.sent != nullptr)
        {
            EXPECT_EQ (sent[0], c.sent);
        }
        else
        {
            // For the DLY case the expected record is the entry as the data model now holds it:
            // page 2 column 1 gives slot 0x21, module 9, parameter 0.
            const auto& entry = editBuffer().expAssigns[c.entry];
            EXPECT_EQ (entry.slot, 0x21);
            EXPECT_EQ (entry.module, 9);
            EXPECT_EQ (entry.paramIndex, 0);
            EXPECT_EQ (sent[0], hexOf (entry));
        }
        // No other record of the three EXP types went out with it.
        EXPECT_EQ (expRecords (rig).size(), 1);
    }

    // The OFF column shows OFF in its three lists and both editors.
    EXPECT_EQ (panel->getModuleList (2).getText(), "OFF");
    EXPECT_EQ (panel->getEffectList (2).getText(), "OFF");
    EXPECT_EQ (panel->getParamList (2).getText(), "OFF");
    EXPECT_EQ (panel->getMinEditor (2).getLabel().getText(), "OFF");
    EXPECT_EQ (panel->getMaxEditor (2).getLabel().getText(), "OFF");
    view->closeChildWindows();
}

TEST (ExpPanel, ShowsRangesByControlAndSendsNothingOnItsOwn)
{
    // Supplies the catalogue that FixtureCatalogue::wideCode, used for module 0, belongs to.
    FixtureCatalogue catalogue;
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    auto& patch = editBuffer();
    patch.modules[9].algorithmCode = digitalDelayCode;
    patch.modules[9].values[1] = 1.0f;   // Sync on: Time counts in note values
    patch.modules[0].algorithmCode = FixtureCatalogue::wideCode;
    patch.modules[8].algorithmCode = missingCode;
    setEntry (0, 9, 0, 100.0f, 40.0f);       // Time, synced
    setEntry (1, 9, 4, 800.0f, 19.0f);       // Low Cut
    setEntry (2, 9, 5, 20001.0f, 1000.0f);   // High Cut, an integer knob
    setEntry (3, 0, 11, 60.0f, 0.0f);        // "low CUT"
    setEntry (4, 8, 0, 100.0f, 0.0f);        // MOD, its code in no list
    setEntry (5, 77, 0, 100.0f, 0.0f);       // no module
    clearReceived (rig);

    auto* panel = openPanel<ZRExpWindowContent> (*view, view->getExpButton());
    ASSERT_NE (panel, nullptr);
    testing_support::runFor (300);

    struct Shown { int column; const char* min; const char* max; };
    const auto expectShown = [&] (std::initializer_list<Shown> shown)
    {
        for (auto s : shown)
        {
            SCOPED_TRACE (s.column);
            EXPECT_EQ (panel->getMinEditor (s.column).getLabel().getText(), s.min);
            EXPECT_EQ (panel->getMaxEditor (s.column).getLabel().getText(), s.max);
        }
    };
    // Synced: 40 is taken as 0, the first note value; 100 is clamped to 10, the last.
    expectShown ({ { 0, "1/1", "1/16" }, { 1, "OFF", "800" }, { 2, "1000", "OFF" } });
    EXPECT_EQ (panel->getEffectList (0).getText(), "Digital Delay");
    EXPECT_EQ (panel->getParamList (0).getText(), "Time");
    EXPECT_EQ (panel->getParamList (1).getNumItems(), 7);

    showPage (*panel, 1);
    // Entry 3 sits on page 1, column 0.
    expectShown ({ { 0, "OFF", "60" } });
    EXPECT_EQ (panel->getParamList (0).getNumItems(), 13);
    EXPECT_EQ (panel->getModuleList (1).getText(), "MOD");
    EXPECT_EQ (panel->getEffectList (1).getNumItems(), 0);
    EXPECT_EQ (panel->getParamList (1).getNumItems(), 0);
    EXPECT_EQ (panel->getModuleList (2).getText(), "OFF");

    // A page switch shows the panel's copy, not what the edit buffer holds meanwhile.
    setEntry (1, 9, 2, 70.0f, 10.0f);
    showPage (*panel, 0);
    expectShown ({ { 1, "OFF", "800" } });

    // A refresh the manager did not ask for changes nothing but disarms the panel.
    press (*panel);
    // Clearing expPanelRefresh is what marks the next call as a refresh the manager did not ask
    // for.
    PresetManager::getInstance()->expPanelRefresh = 0;
    panel->expAssignChanged (&editBuffer());
    EXPECT_FALSE (panel->isArmed());
    expectShown ({ { 1, "OFF", "800" } });

    // The unit reports an entry: the page is refilled, and the refill's notifications send nothing.
    virtual_unit::Bytes payload (12, 0);
    // Slot 0x01 is page 0 column 1 by setEntry's packing; it is followed by module 9, parameter 2,
    // and the two bounds as floats at offsets 4 and 8.
    payload[0] = 0x01;
    payload[1] = 9;
    payload[2] = 2;
    virtual_unit::putF32 (payload.data() + 4, 70.0f);
    virtual_unit::putF32 (payload.data() + 8, 10.0f);
    unitReports (rig, REC_EXP_ASSIGN, payload);
    // Waits up to 3000 ms for column 1's parameter list to show the reported parameter, then lets
    // the refill settle.
    ASSERT_TRUE (rig.waitFor ([&] { return panel->getParamList (1).getText() == "Feedback"; }, 3000));
    testing_support::runFor (300);
    expectShown ({ { 1, "10", "70" } });
    // The list and editor notifications fired during the refill must not reach the unit as
    // records.
    EXPECT_EQ (expRecords (rig), juce::StringArray());
    view->closeChildWindows();
}
