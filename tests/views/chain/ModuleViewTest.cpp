// The algorithm list: the search filter, key steps, the slot menus and what they send.
#include "views/chain/ChainTestSupport.h"

using namespace chain_test;

namespace
{
// Modules whose catalogue entries the tests rename or mark, restored after each test.
const juce::StringArray catalogueModules { "FX1", "FX2", "AMP", "CAB" };

struct ModuleViewTest : ChainRig
{
    void SetUp() override
    {
        ChainRig::SetUp();
        // The slot names and states are shared by every test: kept and put back.
        for (auto& module : catalogueModules)
            for (auto* entry : DataManager::getInstance()->getAlgorithms (module))
                kept.push_back ({ entry, entry->name, entry->slotState });
        view.setBounds (0, 0, 240, 500);
    }

    void TearDown() override
    {
        // Names and slot states go back before the base teardown runs.
        for (auto& k : kept)
        {
            k.entry->name = k.name;
            k.entry->slotState = k.state;
        }
        ChainRig::TearDown();
    }

    const juce::OwnedArray<AlgorithmModel>& listOf (const char* module)
    {
        return DataManager::getInstance()->getAlgorithms (module);
    }

    // The button goes in the modifier keys, and a right click opens a slot menu where the row has
    // one; runFor lets an asynchronous menu or record complete.
    void click (int row, bool right = false)
    {
        const juce::ModifierKeys mods (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
        view.listBoxItemClicked (row, mouseEvent (view.list, { 10.0f, 10.0f }, { 10.0f, 10.0f }, mods));
        testing_support::runFor (10);
    }

    // Presses arrive with no pause between them; the view steps after a pause and then resets
    // keyDirection to 0, which is awaited for up to 2 seconds.
    void pressKeys (const juce::KeyPress& key, int times)
    {
        for (int i = 0; i < times; ++i)
            view.keyPressed (key, &view.list);
        ASSERT_TRUE (testing_support::runUntil ([&] { return view.keyDirection == 0; }, 2000));
    }

    // Expected record for choosing an algorithm: fixed lead bytes, then the record struct in
    // memory order.
    std::string algorithmRecord (int module, int code)
    {
        ModuleAlgorithmRecord r;
        r.module = (uint8_t) module;
        r.algorithmCode = (uint32_t) code;
        return "18 0000040000000500" + toHex (&r, sizeof (r));
    }

    // Expected record for a system parameter, built from its selector and value the same way.
    std::string systemRecord (int selector, int value)
    {
        SystemParamRecord r;
        r.selector = (uint16_t) selector;
        r.value = (uint16_t) value;
        return "18 " + toHex (&r, sizeof (r));
    }

    // An entry with the name and slot state it had before the test.
    struct Kept { AlgorithmModel* entry; juce::String name; int state; };
    std::vector<Kept> kept;
    ModuleView view;
};

// Collects the text of each enabled top-level item; the iterator as built here does not descend
// into submenus.
juce::StringArray enabledItems (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isEnabled)
            items.add (it.getItem().text);
    return items;
}
} // namespace

TEST_F (ModuleViewTest, TitleRowsAndClicks)
{
    EXPECT_EQ (view.title.getText(), "Module");
    EXPECT_EQ (view.getNumRows(), 0);

    const auto& mod = listOf ("MOD");
    view.setAlgorithmList (mod, 3);
    EXPECT_EQ (view.getModuleName(), "MOD");
    EXPECT_EQ (view.title.getText(), "MOD");
    EXPECT_EQ (view.title.findColour (juce::Label::textColourId), juce::Colour (0xff5454ef));
    EXPECT_EQ (view.currentCode, mod[3]->code);
    EXPECT_EQ (view.list.getSelectedRow(), 3);

    // A negative index keeps the previous choice.
    view.setAlgorithmList (mod, -1);   // changes nothing
    EXPECT_EQ (view.currentCode, mod[3]->code);
    // Switching to FX1 first means the next call starts from another module's list.
    view.setAlgorithmList (listOf ("FX1"), 15);
    view.setAlgorithmList (mod, 30);   // beyond the offered rows: the first
    EXPECT_EQ (view.currentCode, mod[0]->code);
    // Setting lists never sends a record.
    EXPECT_TRUE (sent().empty());

    click (0);   // the current row
    EXPECT_TRUE (sent().empty());
    // A click on another row sends the record and moves currentCode.
    click (5);
    EXPECT_EQ (sent(), std::vector<std::string> { algorithmRecord (MODULE_MOD, mod[5]->code) });
    EXPECT_EQ (view.currentCode, mod[5]->code);
}

TEST_F (ModuleViewTest, FilterRunsOnReturnOnly)
{
    const auto& fx2 = listOf ("FX2");
    view.setAlgorithmList (fx2, 8);   // "Distortion"
    // setText notifies listeners, yet the rows stay at the full 35.
    view.searchBar.editor.setText ("dIsT", true);
    EXPECT_EQ (view.getNumRows(), 35);

    view.textEditorReturnKeyPressed (view.searchBar.editor);
    ASSERT_GT (view.getNumRows(), 1);
    EXPECT_LT (view.getNumRows(), 35);
    // Every remaining row contains "dist" in any letter case.
    for (auto& name : view.rowNames)
        EXPECT_TRUE (name.containsIgnoreCase ("dist")) << name;
    // The current algorithm stays selected in the filtered list.
    EXPECT_EQ (view.rowCodes[view.list.getSelectedRow()], fx2[8]->code);

    // A new list keeps the search text and filters at once; an emptied field waits for Return.
    view.setAlgorithmList (listOf ("FX1"), 0);
    EXPECT_EQ (view.list.getSelectedRow(), -1);   // the current row is filtered out
    view.clearSearch();
    // Clearing alone keeps the filtered rows until Return.
    EXPECT_LT (view.getNumRows(), 35);
    view.textEditorReturnKeyPressed (view.searchBar.editor);
    EXPECT_EQ (view.getNumRows(), 35);
    EXPECT_TRUE (sent().empty());
}

TEST_F (ModuleViewTest, KeysStepOneEnabledRowPerPause)
{
    const auto& mod = listOf ("MOD");
    view.setAlgorithmList (mod, 2);
    // Three downs from row 2 end on row 3 with one record: a burst of keys makes one step, not one
    // per key.
    pressKeys (juce::KeyPress (juce::KeyPress::downKey), 3);
    EXPECT_EQ (view.currentCode, mod[3]->code);
    EXPECT_EQ (sent(), std::vector<std::string> { algorithmRecord (MODULE_MOD, mod[3]->code) });
    pressKeys (juce::KeyPress (juce::KeyPress::upKey), 1);
    EXPECT_EQ (view.currentCode, mod[2]->code);
    sent();

    view.setAlgorithmList (mod, mod.size() - 1);
    // Down from the last row and up from the first have nowhere to go, so nothing is sent.
    pressKeys (juce::KeyPress (juce::KeyPress::downKey), 1);
    view.setAlgorithmList (mod, 0);
    pressKeys (juce::KeyPress (juce::KeyPress::upKey), 1);
    EXPECT_TRUE (sent().empty());

    // Over two amplifier clones that FX2 makes unusable, onto the next enabled row.
    manager->getEditBuffer()->modules[MODULE_FX2].algorithmCode = 0x0F000006;
    juce::OwnedArray<AlgorithmModel> amp;
    // Two plain amp codes around two clone codes, which become rows 1 and 2.
    for (auto code : { 0x00200001, 0x0F000005, 0x0F000007, 0x00200002 })
        amp.add (entryFromXml ("<Algorithm Module=\"AMP\" Name=\"A" + juce::String (code) + "\" Code=\""
                               + juce::String (code) + "\"/>").release());
    view.setAlgorithmList (amp, 0);
    EXPECT_TRUE (view.isRowDisabled (1) && view.isRowDisabled (2));
    // Left and right clicks on the disabled rows send nothing and open no menu.
    click (1);
    click (2, true);
    EXPECT_TRUE (sent().empty());
    EXPECT_TRUE (menus.empty());
    // One down from row 0 skips rows 1 and 2 and lands on row 3.
    pressKeys (juce::KeyPress (juce::KeyPress::downKey), 1);
    EXPECT_EQ (sent(), std::vector<std::string> { algorithmRecord (MODULE_AMP, 0x00200002) });

    // Below 1.2.0 they are ordinary rows.
    manager->firmwareVersion = fw115;
    // isRowDisabled reads the firmware when called, so no new list is needed.
    EXPECT_FALSE (view.isRowDisabled (1));
}

TEST_F (ModuleViewTest, SlotMenusAndTheirEnabledItems)
{
    // As the names pair them, state 1 marks an empty slot and 0 a filled one; enabled lists the
    // items expected enabled, and an empty list means no menu at all.
    struct Case { const char* name; const char* module; int firmware; int row; int state; juce::StringArray enabled; };
    const Case cases[] = {
        { "CAB before the user IRs", "CAB", fw120, 60, 0, {} },
        { "user IR at 1.0.5", "CAB", fw105, 63, 1, { "Import IR", "IR Rename", "IR Delete" } },
        { "empty user IR at 1.1.1", "CAB", fw111, 63, 1, { "Import IR" } },
        { "filled user IR at 1.1.1", "CAB", fw111, 63, 0, { "Import IR", "IR Rename", "IR Delete" } },
        { "empty clone at 1.2.0", "FX1", fw120, 31, 1, { "Import .nam File" } },
        { "filled clone at 1.2.0", "AMP", fw120, 42, 0, { "Import .nam File", "Rename .nam File", "Delete .nam File" } },
        { "no clone menu below 1.2.0", "CAB", fw115, 10, 0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        manager->firmwareVersion = (uint32_t) c.firmware;
        const auto& list = listOf (c.module);
        // Set before setAlgorithmList so the list reads the new state.
        list[c.row]->slotState = c.state;
        view.setAlgorithmList (list, 0);
        menus.clear();
        // The right click chooses the row and then opens its menu.
        click (c.row, true);
        // The row is chosen in every case.
        EXPECT_EQ (sent(), std::vector<std::string> { algorithmRecord (indexOfModuleName (c.module), list[c.row]->code) });
        if (c.enabled.isEmpty())
        {
            EXPECT_TRUE (menus.empty());
            continue;
        }
        ASSERT_EQ (menus.size(), 1u);
        EXPECT_EQ (enabledItems (menus[0]), c.enabled);
    }
}

TEST_F (ModuleViewTest, ImportRenameAndDeleteActOnTheClickedSlot)
{
    // Collects each request with its slot code in hex, to show which slot a menu acted on.
    struct Requests : UpdateUIListener
    {
        juce::StringArray seen;
        void renameUserIrRequested (int c) override { seen.add ("rename IR " + juce::String::toHexString (c)); }
        void importUserIrRequested (int c) override { seen.add ("import IR " + juce::String::toHexString (c)); }
        void renameCloneRequested (int c) override  { seen.add ("rename clone " + juce::String::toHexString (c)); }
        void importCloneRequested (int c) override  { seen.add ("import clone " + juce::String::toHexString (c)); }
    } requests;
    manager->addUpdateUIListener (&requests);

    const auto& cab = listOf ("CAB");
    const auto& fx2 = listOf ("FX2");
    // Marks the user IR slots from row 61 and FX2's clone rows 30 to 34 as filled, so their menus
    // enable every item.
    for (int i = 61; i < cab.size(); ++i)
        cab[i]->slotState = 0;
    for (int i = 30; i < 35; ++i)
        fx2[i]->slotState = 0;

    // Sets the menu pick and the alert answer, right-clicks the row and drains the select record
    // the click sends.
    auto choose = [&] (const char* item, int row, int answer)
    {
        menuAnswer = [item] (const juce::PopupMenu& m) { return findMenuItemId (m, item); };
        alertAnswer = answer;
        alerts.clear();
        click (row, true);
        sent();
    };

    // A filter that leaves the user IRs: row 2 is slot 2.
    view.searchBar.editor.setText ("user", false);
    view.setAlgorithmList (cab, 0);
    ASSERT_EQ (view.getNumRows(), 15);
    // Row 2 of the filtered list is cab[63].
    choose ("Import IR", 2, 0);
    choose ("IR Rename", 2, 0);
    // Answer 0 is the first button, Cancel, so the alert shows and the slot stays filled.
    choose ("IR Delete", 2, 0);   // "Cancel"
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, "Delete IR File");
    EXPECT_EQ (alerts[0].message, "Are you sure to delete this IR File?");
    EXPECT_EQ (alerts[0].buttons, (juce::StringArray { "Cancel", "Delete" }));
    EXPECT_EQ (cab[63]->slotState, 0);

    menuAnswer = [] (const juce::PopupMenu& m) { return findMenuItemId (m, "IR Delete"); };
    alertAnswer = 1;
    rig.unit.holdReplies (true);   // the unit's report of the emptied slot comes later
    // Answer 1 deletes; with replies held, the checks see the view's own renaming and emptying of
    // the slot, not the unit's report.
    click (2, true);
    EXPECT_EQ (cab[63]->name, "User IR 3");
    EXPECT_EQ (cab[63]->slotState, 1);
    EXPECT_EQ (view.rowNames[2], "User IR 3");
    // The delete goes to the unit as one system record with slot value 2, while only import and
    // rename reach the listener.
    EXPECT_EQ (sent(), std::vector<std::string> { systemRecord (23, 2) });
    EXPECT_EQ (requests.seen, (juce::StringArray { "import IR a100002", "rename IR a100002" }));

    // Clone slot 7 of FX2 and AMP.
    requests.seen.clear();
    view.clearSearch();
    view.setAlgorithmList (fx2, 0);
    // FX2 row 32 carries the clone code f000007.
    choose ("Import .nam File", 32, 0);
    choose ("Rename .nam File", 32, 0);
    menuAnswer = [] (const juce::PopupMenu& m) { return findMenuItemId (m, "Delete .nam File"); };
    alertAnswer = 1;
    click (32, true);
    // The delete renames the entry in both FX2's list at row 32 and AMP's list at row 42.
    EXPECT_EQ (fx2[32]->name, "Clone 3");
    EXPECT_EQ (listOf ("AMP")[42]->name, "Clone 3");
    EXPECT_EQ (view.rowNames[32], "Clone 3");
    EXPECT_EQ (sent(), std::vector<std::string> { systemRecord (43, 7) });
    // Releases the held replies, which were kept back through the clone steps as well.
    rig.unit.holdReplies (false);
    EXPECT_EQ (requests.seen, (juce::StringArray { "import clone f000007", "rename clone f000007" }));
    // The listener is removed before requests goes out of scope.
    manager->removeUpdateUIListener (&requests);
}
