/*
 * Exercises the import dialog that picks target locations for a set of patch files. OwnerView
 * plays the main view's part: it builds the ImportPresetWindow, receives the chosen locations,
 * files and to-top flag, and deletes the window when the import starts or is cancelled. AlertLog
 * captures each message box, so refusals can be checked without a modal loop. Ticks are made
 * through the on-screen row cells, the All toggle or confirm(). The checks read the count label,
 * the OK button, the warning label and the selection in tick order.
 */
#include "views/main/ImportPreset.h"

#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "link/ReceivedMsgHandle.h"
#include "link/SendMsgHander.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/PresetManager.h"
#include "model/Records.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::StringArray someFiles (int count)
{
    juce::StringArray files;
    for (int i = 0; i < count; ++i)
        files.add ("/tmp/patch" + juce::String (i) + ".kpst");
    return files;
}

juce::String countText (int selected, int files)
{
    // Builds the count label's text: countText (2, 3) gives "2/3 " followed by the translated
    // "patches selected".
    return juce::String (selected) + "/" + juce::String (files) + " " + juce::translate ("patches selected");
}

/** Stands in for the main view: keeps the import window and, like the main view, closes it at
    the start of the import. */
struct OwnerView : MainViewServices
{
    std::unique_ptr<ImportPresetWindow> window;
    juce::Array<juce::uint16> importedLocations;
    juce::StringArray importedFiles;
    bool importedToTop = false;
    int imports = 0, closes = 0;

    void openImportPresetWindow (const juce::Array<int>& locations, const juce::StringArray& files) override
    {
        // Sizes follow the UI scale: at scale 1 the window is 340 wide and 450 plus the 30-pixel
        // title bar high.
        const auto s = ConstVar::getInstance()->getUiScale();
        window = std::make_unique<ImportPresetWindow> (juce::translate ("Import Preset"), juce::Colour (0xff282b2f),
                                                       *this, files, locations);
        window->setTitleBarHeight ((int) (30 * s));
        window->setResizable (false, false);
        window->centreWithSize ((int) (340 * s), (int) ((450 + 30) * s));
        window->setVisible (true);
    }

    void importPresetsToSlots (const juce::Array<juce::uint16>& locations, const juce::StringArray& files,
                               bool toTop) override
    {
        // The window is deleted before the results are stored, and with it the dialog whose OK
        // click led here, so the dialog must survive being destroyed inside its own click.
        closeChildWindows();
        importedLocations = locations;
        importedFiles = files;
        importedToTop = toTop;
        ++imports;
    }

    void closeChildWindows() override
    {
        window.reset();
        // Counts closes, so a cancel can be shown to go through the owner.
        ++closes;
    }
};

/** Notes every message box instead of showing it. */
struct AlertLog
{
    AlertLog()
    {
        // Every alert is stored and answered with 0, so no box blocks the run.
        setAlertResponder ([this] (const AlertRequest& r)
        {
            seen.push_back (r);
            return 0;
        });
    }
    ~AlertLog() { setAlertResponder ({}); }

    std::vector<AlertRequest> seen;
};

ZRPreviewIRListBoxViewCell* cellOf (ImportPreset& dialog, int row)
{
    // A row scrolled out of view has no component and gives null, because the list reuses its
    // cells.
    return dynamic_cast<ZRPreviewIRListBoxViewCell*> (dialog.getLocationList().getComponentForRowNumber (row));
}

void clickCell (ImportPreset& dialog, int row)
{
    auto* cell = cellOf (dialog, row);
    ASSERT_NE (cell, nullptr) << "row " << row << " has no cell on screen";
    const bool before = cell->isTicked();
    cell->getButton().triggerClick();
    // Waits until the row's tick flips, fetching the cell again each time in case the list rebuilt
    // it.
    ASSERT_TRUE (testing_support::runUntil ([&] { return cellOf (dialog, row)->isTicked() != before; }));
}

void clickAll (ImportPreset& dialog)
{
    const bool before = dialog.getAllToggle().getToggleState();
    dialog.getAllToggle().triggerClick();
    // The same wait, for the All toggle's state.
    ASSERT_TRUE (testing_support::runUntil ([&] { return dialog.getAllToggle().getToggleState() != before; }));
}
} // namespace

class ImportPresetTest : public ::testing::Test
{
protected:
    // Members are built in order and destroyed in reverse, so the temporary home exists before the
    // window is built and outlives it.
    testing_support::ScopedTempHome home;
    OwnerView owner;
    AlertLog alerts;
};

TEST_F (ImportPresetTest, ThreeFilesTickedAndUntickedHandOnTheLocationsInTickOrder)
{
    owner.openImportPresetWindow ({ 5, 6, 7 }, someFiles (3));
    auto& dialog = owner.window->getImportPreset();

    // In every case here, OK is enabled exactly when the ticked count equals the file count: 3 of
    // 3 here, 2 of 3 after the untick.
    EXPECT_EQ (dialog.getCountLabel().getText(), countText (3, 3));
    EXPECT_TRUE (dialog.getOkButton().isEnabled());
    EXPECT_FALSE (dialog.getWarningLabel().isVisible());
    for (int row : { 5, 6, 7 })
        EXPECT_TRUE (cellOf (dialog, row)->isTicked()) << row;
    // Only the given locations start ticked.
    EXPECT_FALSE (cellOf (dialog, 4)->isTicked());

    clickCell (dialog, 6);
    EXPECT_EQ (dialog.getCountLabel().getText(), countText (2, 3));
    EXPECT_FALSE (dialog.getOkButton().isEnabled());

    // Ticking row 6 again puts it at the end of the selection, which gives the handed-on order 5,
    // 7, 6.
    clickCell (dialog, 6);
    EXPECT_TRUE (dialog.getOkButton().isEnabled());
    // Set without notification; importedToTop shows that the toggle's state still reached the
    // owner.
    dialog.getToTopToggle().setToggleState (true, juce::dontSendNotification);

    // OK: the owner deletes the window, this dialog included, from inside the click.
    dialog.getOkButton().triggerClick();
    ASSERT_TRUE (testing_support::runUntil ([&] { return owner.imports == 1; }));
    EXPECT_EQ (owner.window, nullptr);
    EXPECT_EQ (owner.importedLocations, (juce::Array<juce::uint16> { 5, 7, 6 }));
    EXPECT_EQ (owner.importedFiles, someFiles (3));
    EXPECT_TRUE (owner.importedToTop);
    EXPECT_TRUE (alerts.seen.empty());
}

TEST_F (ImportPresetTest, CancelClosesTheWindowThroughItsOwner)
{
    owner.openImportPresetWindow ({ 1 }, someFiles (1));
    owner.window->getImportPreset().getCancelButton().triggerClick();
    ASSERT_TRUE (testing_support::runUntil ([&] { return owner.window == nullptr; }));
    EXPECT_EQ (owner.closes, 1);
    EXPECT_EQ (owner.imports, 0);
}

TEST_F (ImportPresetTest, AllSelectWithTwoFilesWarnsAndTurningItOffEmptiesTheChoice)
{
    owner.openImportPresetWindow ({ 3 }, someFiles (2));
    auto& dialog = owner.window->getImportPreset();

    // With two files, All ticks 198 locations, more than the files, so the warning shows and OK
    // stays disabled.
    clickAll (dialog);
    EXPECT_EQ (dialog.getCountLabel().getText(), countText (198, 2));
    EXPECT_TRUE (dialog.getWarningLabel().isVisible());
    EXPECT_FALSE (dialog.getOkButton().isEnabled());
    // Location 3, ticked at opening, stays first and appears once.
    EXPECT_EQ (dialog.getSelection().getFirst(), 3);   // already ticked: not added twice
    EXPECT_EQ (dialog.getSelection().size(), 198);
    for (int row : { 0, 3, 5 })
        EXPECT_TRUE (cellOf (dialog, row)->isTicked()) << row;

    // confirm() runs OK's check directly, so it can be tried while the button is disabled.
    dialog.confirm();
    ASSERT_EQ (alerts.seen.size(), 1u);
    EXPECT_EQ (alerts.seen[0].message,
               juce::translate ("The selected locations are already more than the patch files your selected."));
    EXPECT_EQ (owner.imports, 0);
    ASSERT_NE (owner.window, nullptr);   // the dialog stays open

    // Turning All off clears every tick, the initial one included.
    clickAll (dialog);
    EXPECT_TRUE (dialog.getSelection().isEmpty());
    EXPECT_EQ (dialog.getCountLabel().getText(), countText (0, 2));
    EXPECT_FALSE (dialog.getWarningLabel().isVisible());
    EXPECT_FALSE (cellOf (dialog, 3)->isTicked());
}

TEST_F (ImportPresetTest, OkRefusesAnInvalidChoice)
{
    struct Case
    {
        const char* name;
        int files;
        juce::Array<int> initial;
        bool okEnabled;
        const char* message;
    };
    // With no files and nothing ticked, OK is enabled (0 of 0), yet confirm refuses for lack of
    // locations; with four locations for three files, OK is disabled and confirm gives the
    // too-many message.
    const Case cases[] = {
        { "no files, nothing ticked", 0, {}, true,
          "Please select target locations that you want to import your patches" },
        { "more locations than files", 3, { 1, 2, 3, 4 }, false,
          "The selected locations are already more than the patch files your selected." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        alerts.seen.clear();
        owner.openImportPresetWindow (c.initial, someFiles (c.files));
        auto& dialog = owner.window->getImportPreset();

        EXPECT_EQ (dialog.getOkButton().isEnabled(), c.okEnabled);
        EXPECT_FALSE (dialog.getWarningLabel().isVisible());   // hidden until the choice changes

        dialog.confirm();
        ASSERT_EQ (alerts.seen.size(), 1u);
        EXPECT_EQ (alerts.seen[0].title, juce::translate ("Import Preset"));
        EXPECT_EQ (alerts.seen[0].message, juce::translate (c.message));
        EXPECT_EQ (alerts.seen[0].buttons, juce::StringArray (juce::translate ("OK")));
        EXPECT_EQ (owner.imports, 0);
        // A refusal leaves the window open and imports nothing.
        EXPECT_NE (owner.window, nullptr);
    }
}

TEST_F (ImportPresetTest, AllSelectWithEveryFileHandsOnTheLocationsInOrder)
{
    // 198 files with nothing ticked: OK starts disabled at 0 of 198.
    owner.openImportPresetWindow ({}, someFiles (198));
    auto& dialog = owner.window->getImportPreset();
    EXPECT_FALSE (dialog.getOkButton().isEnabled());

    clickAll (dialog);
    ASSERT_TRUE (dialog.getOkButton().isEnabled());
    dialog.getOkButton().triggerClick();
    ASSERT_TRUE (testing_support::runUntil ([&] { return owner.imports == 1; }));

    ASSERT_EQ (owner.importedLocations.size(), 198);
    // All ticks the locations in ascending order, so location i is handed on at index i.
    for (int i = 0; i < 198; ++i)
        ASSERT_EQ (owner.importedLocations[i], i);
    // The to-top toggle was never set, so false goes through.
    EXPECT_FALSE (owner.importedToTop);
}

TEST_F (ImportPresetTest, ATickSurvivesScrollingOutOfViewAndBack)
{
    owner.openImportPresetWindow ({}, someFiles (1));
    auto& dialog = owner.window->getImportPreset();
    auto& list = dialog.getLocationList();

    clickCell (dialog, 2);
    EXPECT_EQ (dialog.getSelection(), juce::Array<int> { 2 });

    // Scrolling to row 150 takes row 2 off screen and the freed cells serve the new rows, so the
    // tick must live in the selection, not in a cell.
    list.scrollToEnsureRowIsOnscreen (150);
    testing_support::runFor (50);
    EXPECT_EQ (cellOf (dialog, 2), nullptr);
    auto* reused = cellOf (dialog, 150);
    ASSERT_NE (reused, nullptr);
    EXPECT_FALSE (reused->isTicked());   // the cells are reused for rows without a tick

    list.scrollToEnsureRowIsOnscreen (0);
    testing_support::runFor (50);
    ASSERT_NE (cellOf (dialog, 2), nullptr);
    EXPECT_TRUE (cellOf (dialog, 2)->isTicked());
    // Back at the top, row 2 is ticked again from the selection while row 1 stays clear.
    EXPECT_FALSE (cellOf (dialog, 1)->isTicked());
}

TEST_F (ImportPresetTest, TheListOpensAtTheFirstChosenLocation)
{
    // The first location in the given order, 120, decides where the list opens, not the lowest
    // one, 4.
    owner.openImportPresetWindow ({ 120, 4 }, someFiles (2));
    auto& list = owner.window->getImportPreset().getLocationList();
    EXPECT_NE (list.getComponentForRowNumber (120), nullptr);
    EXPECT_EQ (list.getComponentForRowNumber (4), nullptr);
}

TEST_F (ImportPresetTest, RendersForReview)
{
    // The rows show the names of the stored patches.
    DataManager::setLanguageStep ([] (DataManager&) {});
    auto* manager = PresetManager::getInstance();
    // The push timer is stopped before the names are written into patches 0 to 3, which the rows
    // then show.
    manager->stopTimer (PresetManager::pushTimerId);
    const char* names[] = { "Clean Sky", "Crunch", "Lead 1", "Ambient Pad" };
    for (int i = 0; i < 4; ++i)
        writePatchName (manager->getPatch (i)->header, names[i]);

    owner.openImportPresetWindow ({ 1, 2, 4 }, someFiles (3));
    auto& dialog = owner.window->getImportPreset();
    // The steps leave rows 1 and 3 ticked: All on then off empties the choice before the two
    // clicks, and row 3 is also the list's selected row.
    dialog.getLocationList().selectRow (3);
    clickAll (dialog);
    clickAll (dialog);
    clickCell (dialog, 1);
    clickCell (dialog, 3);
    const auto file = testing_support::renderToPng (*owner.window, "import_preset_dialog");
    EXPECT_TRUE (file.existsAsFile());

    auto& warning = owner.window->getImportPreset();
    // All on with three files ticks 198 locations, so this render shows the warning.
    clickAll (warning);
    const auto warned = testing_support::renderToPng (*owner.window, "import_preset_dialog_warning");
    EXPECT_TRUE (warned.existsAsFile());

    // The window is closed first; only then are the manager and both message handlers deleted.
    owner.closeChildWindows();
    PresetManager::deleteInstance();
    SendMsgHander::deleteInstance();
    ReceivedMsgHandle::deleteInstance();
}
