// The signal-chain view: the records its cells send, the firmware cut of their lists, the
// clone rule, rearranging by dragging, and what the unit reports.
#include "views/chain/ChainTestSupport.h"

#include "controls/ResLoader.h"

using namespace chain_test;

namespace
{
using Order = std::vector<int>;

// Copies the first 12 bytes into an order, one entry per position in the chain, so the pointer
// must reach at least 12 bytes.
Order orderOf (const uint8_t* bytes)
{
    return Order (bytes, bytes + 12);
}

/** Presses a cell, drags it by horizontal distances from the press, one step each, and
    releases it; the press is in the cell's picture band unless given. */
struct Dragger
{
    // Held by reference, not owned, so the cell must outlive the dragger.
    ModuleCell& cell;
    // Cell-relative press point; tests set x to 0.5 when the press and release must not count as a
    // click on the picture.
    juce::Point<float> press { 20.0f, 60.0f };
    // The cell's x at the press, used later to undo the moves the layout makes during the drag.
    int startX = 0;

    void down()
    {
        // Records where the cell sat before the drag so that dragBy can measure how far the layout
        // has moved it since.
        startX = cell.getX();
        cell.mouseDown (mouseEvent (cell, press, press));
    }
    void dragBy (int distance, float dy = 0.0f)
    {
        // The view repositions the dragged cell as it crosses slots, so cell-relative points drift
        // and shift cancels that. Example: a cell pressed at x 205 and now laid at 305 gives shift
        // -100, so dragBy (150) puts the pointer at 20 - 100 + 150 = 70 in the cell, still 150
        // right of the press on screen.
        const auto shift = (float) (startX - cell.getX());
        const juce::Point<float> at (press.x + shift + (float) distance, press.y + dy);
        // The down position is also given in the cell's current coordinates, so the event's drag
        // distance equals the requested distance.
        cell.mouseDrag (mouseEvent (cell, at, { press.x + shift, press.y }));
    }
    void up()
    {
        // The release is sent at the press point, not at the last drag point.
        cell.mouseUp (mouseEvent (cell, press, press));
    }
};

// Expected select record: a leading zero and the id, a single digit here, form its fifth byte.
std::string selectRecord (int id)
{
    return ChainRig::write (("13 00 04 00 0" + std::to_string (id) + " 00 00 00").c_str());
}

std::string chainRecord (const Order& order)
{
    // The four bytes after the header are the same lead bytes that the chain reports fed in by the
    // later tests carry; each module id then follows as one hex byte.
    std::string h = "08 00 10 00 05 00 03 09";
    for (int id : order)
        h += " " + toHex (std::vector<uint8_t> { (uint8_t) id });
    return ChainRig::write (h.c_str());
}

struct ChainViewTest : ChainRig
{
    /** A chain view of its own, 1200 wide at scale 1.0, showing the edit buffer. */
    CollectionView& makeWideChain()
    {
        // Each call replaces the previous view, which the unique pointer destroys, so each looped
        // case gets a fresh layout.
        wide = std::make_unique<CollectionView>();
        // At 1200 wide and scale 1.0, cells come out 95 wide with a 100-pixel slot pitch, which
        // the drag tests compute with.
        wide->setBounds (0, 0, 1200, 130);
        wide->setPreset (manager->getEditBuffer());
        return *wide;
    }

    std::unique_ptr<CollectionView> wide;
};
} // namespace

TEST_F (ChainViewTest, CellsSendTheirRecordsAsTheUnitReadsThem)
{
    auto& h = makeHost();
    // The rig's edit buffer starts with FX1 selected and AMP switched off, and later steps rely on
    // both.
    EXPECT_TRUE (h.cell (MODULE_FX1).isSelected);
    EXPECT_FALSE (h.cell (MODULE_AMP).isOn);

    // A click on FX2's picture selects it.
    Dragger fx2 { h.cell (MODULE_FX2) };
    fx2.down();
    fx2.up();
    // One record, the select record, leaves on the click, and the selection moves in both the cell
    // and the edit buffer.
    EXPECT_EQ (sent(), std::vector<std::string> { selectRecord (1) });
    EXPECT_TRUE (h.cell (MODULE_FX2).isSelected);
    EXPECT_EQ (manager->getEditBuffer()->selectedModule, MODULE_FX2);

    // The power strip of the switched-off AMP turns it on and shows its own picture.
    auto& amp = h.cell (MODULE_AMP);
    // Calls the button handler directly, so no mouse event is needed.
    amp.buttonClicked (&amp.powerButton);
    EXPECT_EQ (sent(), std::vector<std::string> { write ("15 00 04 00 02 01 00 00") });
    EXPECT_TRUE (amp.isOn);
    const auto lit = ResLoader::getInstance()->getImage ("home_btn_module_amp.png");
    const auto shown = amp.powerButton.getNormalImage();
    ASSERT_TRUE (shown.isValid());
    // The shown image is judged by one pixel at three quarters of its width and half its height,
    // matched against the same point of the lit picture.
    EXPECT_EQ (shown.getPixelAt (shown.getWidth() * 3 / 4, shown.getHeight() / 2),
               lit.getPixelAt (lit.getWidth() * 3 / 4, lit.getHeight() / 2));

    // FX1's list: another algorithm is sent, the current one is not.
    menuAnswer = [] (const juce::PopupMenu& m) { return findMenuItemId (m, "Treble Boost"); };
    auto& fx1 = h.cell (MODULE_FX1);
    // The menu answer picks "Treble Boost"; runFor lets the asynchronous menu result arrive before
    // the sent records are read.
    fx1.algorithmList.buttonClicked (&fx1.algorithmList.getButton());
    testing_support::runFor (20);
    EXPECT_EQ (sent(), std::vector<std::string> { write ("16 00 08 00 00 00 00 00 02 00 10 00") });
    EXPECT_EQ (fx1.algorithmIndex, 1);
    // The same answer now names the current algorithm, so the second pick must send nothing.
    fx1.algorithmList.buttonClicked (&fx1.algorithmList.getButton());
    testing_support::runFor (20);
    EXPECT_TRUE (sent().empty());
    // The rig's unit parsed every record it received.
    EXPECT_EQ (rig.unit.malformedPackets(), 0);

    // The unit took all three.
    const std::lock_guard<std::mutex> l (records.getLock());
    // The second byte of AMP's payload now holds the switch-on value 1.
    EXPECT_EQ (records.editBuffer.payload (vr::UnitPatch::module (MODULE_AMP))[1], 1);
    // The code stored at offset 4 of FX1's payload is the one the algorithm record carried.
    EXPECT_EQ (vr::get32 (records.editBuffer.payload (vr::UnitPatch::module (MODULE_FX1)) + 4), 0x00100002u);
}

TEST_F (ChainViewTest, FirmwareCutsTheListsOfCellsAndAlgorithmList)
{
    auto& h = makeHost();
    // rows is the number of list entries a module shows under one firmware, and the cell's list
    // and the module view must agree on it.
    struct Case { int firmware; const char* module; int rows; };
    const Case cases[] = {
        { fw105, "FX1", 27 }, { fw105, "FX2", 27 }, { fw105, "AMP", 45 }, { fw105, "DLY", 10 }, { fw105, "RVB", 10 }, { fw105, "CAB", 76 },
        { fw110, "FX1", 27 }, { fw110, "FX2", 27 }, { fw110, "AMP", 45 }, { fw110, "DLY", 10 }, { fw110, "RVB", 10 }, { fw110, "CAB", 76 },
        { fw115, "FX1", 30 }, { fw115, "FX2", 30 }, { fw115, "AMP", 45 }, { fw115, "DLY", 11 }, { fw115, "RVB", 11 }, { fw115, "CAB", 76 },
        { fw120, "FX1", 35 }, { fw120, "FX2", 35 }, { fw120, "AMP", 45 }, { fw120, "DLY", 11 }, { fw120, "RVB", 11 }, { fw120, "CAB", 76 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.firmware) + " " + c.module);
        // Setting the version alone changes nothing on screen; refresh rebuilds the cells' lists.
        manager->firmwareVersion = (uint32_t) c.firmware;
        h.refresh();
        const int id = indexOfModuleName (c.module);
        EXPECT_EQ (h.cell (id).algorithmList.items.size(), c.rows);
        // The full catalogue is passed, so the module view makes the firmware cut itself.
        h.moduleView.setAlgorithmList (DataManager::getInstance()->getAlgorithms (c.module), 0);
        EXPECT_EQ (h.moduleView.getNumRows(), c.rows);
    }

    // Unnamed slots are listed under the slot kind.
    manager->firmwareVersion = fw120;
    h.refresh();
    EXPECT_EQ (h.cell (MODULE_FX1).algorithmList.items[30], "Clone");
    EXPECT_EQ (h.cell (MODULE_CAB).algorithmList.items[61], "User IR");

    // A patch on an algorithm the firmware does not offer shows the first one; nothing is sent.
    manager->firmwareVersion = fw115;
    const auto& fx1 = DataManager::getInstance()->getAlgorithms ("FX1");
    manager->getEditBuffer()->modules[MODULE_FX1].algorithmCode = (uint32_t) fx1[32]->code;
    // The refresh falls back to row 0 on both the cell and the module view, but it does not write
    // that fallback to the unit.
    h.refresh();
    EXPECT_EQ (h.cell (MODULE_FX1).algorithmIndex, 0);
    EXPECT_EQ (h.cell (MODULE_FX1).algorithmList.getButton().getButtonText(), fx1[0]->name);
    EXPECT_EQ (h.moduleView.currentCode, fx1[0]->code);
    EXPECT_TRUE (sent().empty());
}

TEST_F (ChainViewTest, CloneRuleRefusesTheSecondAmplifierClone)
{
    // A clone slot's code is this base plus the slot number, as the held values below build it.
    const int clone = 0x0F000000;
    // box expects the warning and record expects the algorithm record; no case expects both.
    struct Case { const char* name; int firmware; int heldBy; int held; int asker; int position; bool box; bool record; };
    const Case cases[] = {
        { "FX2 slot 5 while AMP holds 7, 1.2.0", fw120, MODULE_AMP, clone + 7, MODULE_FX2, 30, true, false },
        { "FX2 slot 9 while AMP holds 5, 1.2.0", fw120, MODULE_AMP, clone + 5, MODULE_FX2, 34, true, false },
        { "AMP slot 6 while FX2 holds 9, 1.2.0", fw120, MODULE_FX2, clone + 9, MODULE_AMP, 41, true, false },
        { "FX2 slot 5 while AMP holds an amp, 1.2.0", fw120, MODULE_AMP, 0x00200002, MODULE_FX2, 30, false, true },
        { "FX2 slot 5 while AMP holds 7, 1.1.5: not offered", fw115, MODULE_AMP, clone + 7, MODULE_FX2, 30, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        manager->firmwareVersion = (uint32_t) c.firmware;
        auto* patch = manager->getEditBuffer();
        patch->modules[c.heldBy].algorithmCode = (uint32_t) c.held;
        // The asker starts on its first algorithm, so a refused choice leaves index 0.
        patch->modules[c.asker].algorithmCode = (uint32_t) DataManager::getInstance()->getAlgorithms (moduleNameForId (c.asker))[0]->code;
        // The host is built after the patch is set, so its cells read the held algorithm.
        auto& h = makeHost();
        alerts.clear();

        auto& cell = h.cell (c.asker);
        const auto* wanted = DataManager::getInstance()->getAlgorithms (cell.moduleName)[c.position];
        // Menu item ids are rows plus one, and a menu too short for the row is dismissed with 0.
        // Example: at 1.1.5 FX2 lists 30 rows, so position 30 fails 30 > 30 and nothing is chosen.
        menuAnswer = [c] (const juce::PopupMenu& m) { return m.getNumItems() > c.position ? c.position + 1 : 0; };
        cell.algorithmList.buttonClicked (&cell.algorithmList.getButton());
        testing_support::runFor (20);
        const auto out = sent();

        // ASSERT ends the case before alerts[0] could be read from an empty list.
        ASSERT_EQ (alerts.size(), c.box ? 1u : 0u);
        if (c.box)
        {
            EXPECT_EQ (alerts[0].title, "warning");
            EXPECT_EQ (alerts[0].message, "FX2 and AMP cannot both use Clone. Disable Clone on the other module first.");
            EXPECT_EQ (alerts[0].buttons, juce::StringArray { "OK" });
            EXPECT_TRUE (alerts[0].withIcon);
        }
        if (c.record)
        {
            // The code's four bytes in memory order, split into pairs, form the tail of the
            // expected record, and the asker id, a single digit, fills the fifth byte.
            const auto code = toHex (&wanted->code, 4);
            EXPECT_EQ (out, std::vector<std::string> { write (("16 00 08 00 0" + std::to_string (c.asker) + " 00 00 00 "
                                                               + code.substr (0, 2) + " " + code.substr (2, 2) + " "
                                                               + code.substr (4, 2) + " " + code.substr (6, 2)).c_str()) });
            EXPECT_EQ (cell.algorithmIndex, c.position);
        }
        else
        {
            EXPECT_TRUE (out.empty());
            EXPECT_EQ (cell.algorithmIndex, 0);
            // The refused name does not stay on the button.
            EXPECT_EQ (cell.algorithmList.getButton().getButtonText(),
                       DataManager::getInstance()->getAlgorithms (cell.moduleName)[0]->name);
        }
        // Destroys the host so the next case's makeHost builds cells from the patch as changed for
        // that case.
        host.reset();
    }
}

TEST_F (ChainViewTest, DragStepsFollowTheSlotThresholds)
{
    // Scale 1.0, 1200 wide: cells 95 wide, slot k starts at 5 + 100 k.
    const Order identity { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    // sends is whether the drag left the dead zone, which the test ties to view.dragMoved and to
    // one chain record at release.
    struct Case { const char* name; int module; std::vector<int> steps; Order order; bool sends; };
    // Worked positions: NR starts at slot 5, x 505, and -480 takes it to 25, within half a cell of
    // slot 0 at x 5. CAB at 605 dragged to 1305 passes the right edge at 1200.
    const Case cases[] = {
        { "60 to the right stays", MODULE_AMP, { 60 }, identity, true },
        { "80 to the right moves to 3", MODULE_AMP, { 80 }, { 0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11 }, true },
        { "40 to the right is inside the dead zone", MODULE_AMP, { 20, 40 }, identity, false },
        { "20 to the left stays", MODULE_NR, { -20 }, identity, true },
        { "40 to the left moves to 4", MODULE_NR, { -40 }, { 0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11 }, true },
        { "to the right edge goes last", MODULE_CAB, { 300, 700 }, { 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 6 }, true },
        { "within half a cell of the left edge goes first", MODULE_NR, { -480 }, { 5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11 }, true },
        { "there and back sends the unchanged order", MODULE_DLY, { 100, 0 }, identity, true },
        { "a vertical drag changes nothing", MODULE_EQ, { -5 }, identity, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case starts from the identity order, because a previous case's drag rewrote the
        // edit buffer.
        std::copy (identity.begin(), identity.end(), manager->getEditBuffer()->chain.order);
        auto& view = makeWideChain();
        // In the identity order a module's id is also its position.
        auto& cell = *view.cells[(size_t) c.module];
        const auto home = cell.getBounds();
        Dragger d { cell };
        d.down();
        for (int step : c.steps)
            d.dragBy (step, c.module == MODULE_EQ ? 7.0f : 0.0f);
        // The view's order and the edit buffer both change during the drag, before any release.
        EXPECT_EQ (orderOf (view.chainOrder), c.order);
        EXPECT_EQ (orderOf (manager->getEditBuffer()->chain.order), c.order);
        EXPECT_EQ (view.dragMoved, c.sends);
        d.press = { 0.5f, 60.0f };   // released in the first pixel column: no selection
        d.up();
        // When the drag left the dead zone, one chain record with the final order goes out at
        // release, even if that order ends unchanged.
        EXPECT_EQ (sent(), c.sends ? std::vector<std::string> { chainRecord (c.order) } : std::vector<std::string> {});
        EXPECT_EQ (view.draggedCell, nullptr);
        // A cell whose drag left the order unchanged is laid back in its own slot.
        if (c.order == identity)
        {
            EXPECT_EQ (cell.getBounds(), home);
        }
    }
}

TEST_F (ChainViewTest, LoopPairIsRepairedAtTheReleaseOfADrag)
{
    const Order identity { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    const Order rtnFirst { 0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11 };
    struct Case { const char* name; Order start; int module; std::vector<int> steps; Order after; bool sends; };
    // At release a drag of SND or RTN out of the dead zone pulls the other one next to it, SND
    // first. An order that starts with RTN first is kept through clicks, dead-zone drags and a
    // drag of another module.
    const Case cases[] = {
        { "SND dragged behind RTN takes RTN along", identity, MODULE_SND, { 300 },
          { 0, 1, 2, 5, 6, 3, 4, 7, 8, 9, 10, 11 }, true },
        { "RTN dragged in front of SND takes SND along", identity, MODULE_RTN, { -300 },
          { 0, 3, 4, 1, 2, 5, 6, 7, 8, 9, 10, 11 }, true },
        { "a click on SND after RTN changes nothing", rtnFirst, MODULE_SND, {}, rtnFirst, false },
        { "a click on RTN before SND changes nothing", rtnFirst, MODULE_RTN, {}, rtnFirst, false },
        { "a drag inside the dead zone changes nothing", rtnFirst, MODULE_SND, { 30 }, rtnFirst, false },
        { "another module released leaves RTN before SND", rtnFirst, MODULE_VOL, { -60 },
          { 0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 11, 10 }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::copy (c.start.begin(), c.start.end(), manager->getEditBuffer()->chain.order);
        auto& view = makeWideChain();
        Dragger d { *view.cells[(size_t) c.module] };
        // Pressing in the first pixel column keeps the release from selecting the module, so chain
        // records are the only ones that can be sent.
        d.press = { 0.5f, 60.0f };
        d.down();
        for (int step : c.steps)
            d.dragBy (step);
        d.up();
        // laidOutOrder is the order the cells are laid out in, checked after the repair.
        EXPECT_EQ (orderOf (view.laidOutOrder), c.after);
        EXPECT_EQ (orderOf (manager->getEditBuffer()->chain.order), c.after);
        EXPECT_EQ (sent(), c.sends ? std::vector<std::string> { chainRecord (c.after) } : std::vector<std::string> {});
        // After release every cell sits in its slot, with position i starting at x 5 + 100 i.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ (view.cells[(size_t) c.after[(size_t) i]]->getX(), 5 + 100 * i) << i;
    }
    // After the loop the unit's chain payload holds the order of the last case, which sent a
    // record; four bytes precede the 12 ids.
    const std::lock_guard<std::mutex> l (records.getLock());
    EXPECT_EQ (orderOf (records.editBuffer.payload (vr::UnitPatch::chain) + 4), cases[5].after);
}

TEST_F (ChainViewTest, ChangesOnTheUnitAreShownAndNotSentBack)
{
    auto& dly = manager->getEditBuffer()->modules[MODULE_DLY];
    dly.values[0] = 400.0f;   // Time
    dly.values[1] = 0.0f;     // Sync off
    auto& h = makeHost();
    // Drains the records sent while the host was built, so only later ones are checked.
    sent();

    // A parameter of the selected FX1.
    vr::report (rig.unit, records.turnKnob (MODULE_FX1, 0, 7.0f));
    settle();
    auto* knob = h.normalView->algorithm->knobs[0];
    // The knob holds the reported display value 7 converted to its own scale.
    EXPECT_EQ (knob->getValue(), knob->displayToValue (7.0f));

    // A module switch and a chain order: the next refresh shows them.
    fromUnit (unitReport ({ record (0x0015, { MODULE_AMP, 1, 0, 0 }) }));
    // The chain report carries the same four lead bytes as chainRecord, followed by the reversed
    // order.
    fromUnit (unitReport ({ record (0x0008, { 5, 0, 3, 9, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }) }));
    EXPECT_EQ (h.cell (MODULE_VOL).getX(), 5 + 11 * (h.chain().getCellWidth() + 5));   // until the next refresh
    // The refresh applies both reports to the cells.
    h.refresh();
    EXPECT_TRUE (h.cell (MODULE_AMP).isOn);
    EXPECT_EQ (h.cell (MODULE_VOL).getX(), 5);
    EXPECT_EQ (orderOf (h.chain().laidOutOrder), (Order { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }));
    // Waits long enough for any echo, since reports from the unit must not be sent back.
    testing_support::runFor (50);
    EXPECT_TRUE (sent().empty());

    // A "Power" switch flipped on the unit flips its knob's mode, and that value is sent.
    manager->getEditBuffer()->selectedModule = MODULE_DLY;
    h.refresh();
    // A report for DLY parameter index 1, the Sync switch set off above.
    fromUnit (unitReport ({ record (0x0005, { MODULE_DLY, 1, 0, 0, 0x01, 0x00, 0x90, 0x00, 0x00, 0x00, 0x80, 0x3F }) }));
    testing_support::runFor (50);
    // The knob value that changes with the switch is the one record that goes out; the report
    // itself is not echoed.
    EXPECT_EQ (sent(), std::vector<std::string> { write ("05 00 0C 00 09 00 00 00 01 00 90 00 00 00 80 40") });
    // The time knob now reads as a note value.
    EXPECT_EQ (h.normalView->algorithm->knobs[0]->getTextFromValue (h.normalView->algorithm->knobs[0]->getValue()), "1/4");
}

TEST_F (ChainViewTest, OutOfRangeValuesSendNothing)
{
    auto& h = makeHost();
    struct Case { const char* name; std::function<void()> act; std::function<void()> check; };
    const auto& fx1 = DataManager::getInstance()->getAlgorithms ("FX1");
    // none, stray and strayList live outside the cases so the views still hold valid pointers when
    // the checks run.
    juce::OwnedArray<AlgorithmModel> none;
    std::unique_ptr<AlgorithmModel> stray;
    juce::OwnedArray<AlgorithmModel> strayList;
    const Case cases[] = {
        { "unknown algorithm code", [&]
          {
              // The same unknown code is set in the edit buffer and in the unit's report.
              manager->getEditBuffer()->modules[MODULE_FX1].algorithmCode = 0x00107777;
              fromUnit (unitReport ({ record (0x0005, { MODULE_FX1, 0, 0, 0, 0x77, 0x77, 0x10, 0, 0, 0, 0x20, 0x41 }) }));
              h.refresh();
          }, [&]
          {
              EXPECT_EQ (h.normalView->algorithm, nullptr);
              EXPECT_EQ (h.cell (MODULE_FX1).algorithmIndex, ModuleCell::noAlgorithm);
          } },
        { "chain byte 12, then a drag", [&]
          {
              // 12 is past the last module id, 11.
              manager->getEditBuffer()->chain.order[5] = 12;
              h.refresh();
              Dragger d { h.cell (MODULE_FX1) };
              d.press = { 0.5f, 60.0f };
              d.down();
              // Two large moves that would carry FX1 far to the right if the order were whole.
              d.dragBy (200);
              d.dragBy (400);
              d.up();
          }, [&]
          {
              EXPECT_EQ (manager->getEditBuffer()->chain.order[5], 12);
              EXPECT_EQ (h.chain().chainOrder[5], 12);
              EXPECT_EQ (h.chain().chainOrder[0], 0);
              EXPECT_FALSE (h.chain().dragMoved);
              // Puts a whole order back so later cases do not start from the broken one.
              manager->getEditBuffer()->chain.order[5] = 5;
          } },
        { "empty list", [&] { h.moduleView.setAlgorithmList (none, 0); h.moduleView.timerCallback (ModuleView::keyTimerId); },
          [&] { EXPECT_EQ (h.moduleView.getNumRows(), 0); EXPECT_EQ (h.moduleView.list.getSelectedRow(), -1); } },
        { "index -2", [&] { h.moduleView.setAlgorithmList (fx1, -2); },
          [&] { EXPECT_EQ (h.moduleView.getNumRows(), 35); EXPECT_EQ (h.moduleView.list.getSelectedRow(), -1); } },
        { "unknown module name", [&]
          {
              // XYZ is not a module name; clicking row 1 and turning the stray knob from its
              // default 50 to 60 must both send nothing.
              stray = entryFromXml (R"(<Algorithm Module="XYZ" Name="Stray" Index="0" Code="1048577">
                                         <Knob Name="Level" default="50" Dmax="100" Dmin="0" idx="0" ID="0"/></Algorithm>)");
              strayList.add (entryFromXml (R"(<Algorithm Module="XYZ" Name="A" Code="1048577"/>)").release());
              strayList.add (entryFromXml (R"(<Algorithm Module="XYZ" Name="B" Code="1048578"/>)").release());
              h.moduleView.setAlgorithmList (strayList, 0);
              h.moduleView.listBoxItemClicked (1, mouseEvent (h.moduleView.list, {}, {}));
              h.normalView->setAlgorithm (stray.get());
              h.normalView->updateParamValues (manager->getEditBuffer());
              auto* knob = h.normalView->algorithm->knobs[0];
              EXPECT_EQ (knob->getValue(), 50.0);
              knob->setValue (60.0, juce::sendNotificationSync);
          }, [&] { EXPECT_EQ (h.moduleView.getModuleName(), "XYZ"); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.act();
        testing_support::runFor (20);
        // Checked for each case after 20 ms of event time, before that case's own checks.
        EXPECT_TRUE (sent().empty());
        c.check();
    }
}

TEST_F (ChainViewTest, StreamedParameterChangesWhileTheLinkCloses)
{
    manager->getEditBuffer()->selectedModule = MODULE_DLY;
    auto& h = makeHost();
    const auto dly = (uint32_t) DataManager::getInstance()->getAlgorithms ("DLY")[0]->code;
    // Builds a DLY parameter report: module, parameter index, the DLY code at offset 4 and the
    // value byte at offset 10.
    auto param = [dly] (uint8_t index, uint8_t valueByte)
    {
        vr::Bytes p { MODULE_DLY, index, 0, 0, 0, 0, 0, 0, 0, 0, valueByte, 0x3F };
        vr::put32 (p.data() + 4, dly);
        return record (0x0005, p);
    };
    // Each message changes the Sync switch and the time twice, so every one reaches the panel.
    rig.unit.startStreaming (unitReport ({ param (1, 0x80), param (0, 0x40), param (1, 0x00), param (0, 0x00) }));
    // Ten rounds of connecting, letting the stream run 30 ms and closing while reports keep
    // arriving.
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        // From the second round on, advances the rig by 26 before reconnecting.
        if (round > 0)
            rig.tick (26);
        ASSERT_TRUE (rig.connect());
        testing_support::runFor (30);
        const auto start = juce::Time::getMillisecondCounter();
        // Closing must return within two seconds while the stream runs.
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
        testing_support::runFor (10);
    }
    rig.unit.stopStreaming();
    testing_support::runFor (50);
    // After the stream stops, the panel still shows DLY's first algorithm.
    ASSERT_NE (h.normalView->algorithm, nullptr);
    EXPECT_EQ (h.normalView->algorithm->code, (int) dly);
}

TEST_F (ChainViewTest, OnlyAWholeChainOrderIsSentAtTheRelease)
{
    const Order identity { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    const Order reversed { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    // With laidOut the report goes through the unit and the event loop; otherwise only the order
    // changes, and the relayout it asks for is still pending at the release.
    struct Case { const char* name; Order reported; bool laidOut; bool sends; };
    const Case cases[] = {
        { "byte 12 in place of FX1", { 5, 1, 2, 3, 4, 12, 6, 7, 8, 9, 10, 11 }, true, false },
        { "byte 12 first", { 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, true, false },
        { "NR twice, FX1 missing", { 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, true, false },
        { "a whole order, released before it is laid out", reversed, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::copy (identity.begin(), identity.end(), manager->getEditBuffer()->chain.order);
        auto& view = makeWideChain();
        Dragger d { *view.cells[MODULE_NR] };
        d.press = { 0.5f, 60.0f };
        d.down();
        d.dragBy (-40);   // NR goes to position 4
        ASSERT_TRUE (view.dragMoved);
        ASSERT_EQ (orderOf (view.laidOutOrder), (Order { 0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11 }));
        // Drops the records sent so far, so only what the release sends is checked.
        sent();

        vr::Bytes chain { 5, 0, 3, 9 };
        for (int id : c.reported)
            chain.push_back ((uint8_t) id);
        if (c.laidOut)
        {
            fromUnit (unitReport ({ record (0x0008, chain) }));
            testing_support::runFor (20);
        }
        else
        {
            // As the manager applies the unit's record: the relayout it asks for is still queued.
            auto* reportedChain = &manager->getEditBuffer()->chain;
            std::copy (c.reported.begin(), c.reported.end(), reportedChain->order);
            // Calls the view's handler directly, without running the event loop that would lay the
            // cells out.
            view.chainOrderChanged (reportedChain);
        }
        // Both paths give the view the reported order before the release.
        ASSERT_EQ (orderOf (view.chainOrder), c.reported);
        d.up();

        // Only a whole order is sent at the release, although the drag moved NR, and the edit
        // buffer keeps what the unit reported.
        EXPECT_EQ (sent(), c.sends ? std::vector<std::string> { chainRecord (c.reported) } : std::vector<std::string> {});
        EXPECT_EQ (orderOf (manager->getEditBuffer()->chain.order), c.reported);
        EXPECT_EQ (view.draggedCell, nullptr);
        // Lets any queued relayout run before the next case replaces the view.
        testing_support::runFor (20);
    }
}
