/*
 * Exercises the patch commands of the main view against the virtual unit: save, save-and-change,
 * rename, the style editor, copy and paste, and the four moves. Each command is checked on both
 * sides, in the records the unit receives and stores and in the PresetManager's copy. Popup menus
 * and alerts are answered through MenuAnswers and the rig's alertAnswer, which are set before the
 * command runs. Unit state is read under the records lock, because the unit side writes it from
 * another thread. showPatch and waits on the unit being idle keep each step from starting before
 * the previous round trip has finished.
 */
#include "views/main/MainViewTestSupport.h"

#include "controls/MenuChoice.h"
#include "model/ConstVar.h"
#include "views/main/PatchDialogWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

using app_test::AppRig;
using main_view_test::awaitRecords;
using main_view_test::clearReceived;
using main_view_test::receivedRecords;
using main_view_test::showMainView;
namespace vr = virtual_unit;

namespace
{
PresetManager& presets()
{
    return *PresetManager::getInstance();
}

/** The open dialog window of the type, if any. */
template <typename Window>
Window* openDialog()
{
    // Searches from the top-most desktop component down and returns the first window of the type.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<Window*> (desktop.getComponent (i)))
            return window;
    return nullptr;
}

/** Answers popup menus with the item of the text ("" dismisses) and notes what they offered. */
struct MenuAnswers
{
    MenuAnswers()
    {
        // Each request clears ticked and refills it from the menu's top-level items only, since
        // the iterator is not asked to recurse. It then answers with the item whose text is pick.
        setPopupMenuResponder ([this] (const PopupMenuRequest& r)
        {
            ticked.clear();
            for (juce::PopupMenu::MenuItemIterator it (r.menu); it.next();)
                if (it.getItem().isTicked)
                    ticked.add (it.getItem().text);
            return findMenuItemId (r.menu, pick);
        });
    }
    ~MenuAnswers() { setPopupMenuResponder ({}); }

    juce::String pick;
    juce::StringArray ticked;
};

/** A name record's hex text: type, length 20, the location, 0 and the 16 name bytes. */
juce::String nameRecordHex (uint16_t type, int location, const juce::String& name)
{
    // Hexes the raw bytes of the record struct, in the same form receivedRecords gives.
    NameRecord20 r;
    r.type = type;
    r.index = (uint16_t) location;
    writeName16 (r, name);
    return juce::String::toHexString (&r, (int) sizeof (r)).toUpperCase();
}

juce::String selectHex (int location)
{
    // The location is written low byte first, so 33 ends in "21 00".
    const uint8_t bytes[] = { 0x08, 0x10, 0x04, 0x00, 0x00, 0x00, (uint8_t) location, (uint8_t) (location >> 8) };
    return juce::String::toHexString (bytes, 8).toUpperCase();
}

juce::String unitName (AppRig& rig, int location)
{
    // The lock is held because the unit side writes the stored patches.
    const std::lock_guard<std::mutex> l (rig.records.getLock());
    const auto* field = rig.records.stored[(size_t) location].payload (vr::UnitPatch::header) + 16;
    // strnlen stops at 16, so a full 16-character name with no terminator, such as
    // "ABCDEFGHIJKLMNOP", is read whole.
    return juce::String (juce::CharPointer_UTF8 ((const char*) field), (size_t) strnlen ((const char*) field, 16));
}

/** Selects the patch and waits until the view shows it. */
bool showPatch (AppRig& rig, MainView& view, int patch)
{
    view.presetSelected (patch);
    // All three conditions must hold: the view shows the patch, the unit has it current, and no
    // progress window remains. Anything less lets the next command overlap the switch.
    return rig.waitFor ([&] { return view.getCurrentPatch()->header.patchIndex == patch
                                     && rig.records.currentPatch() == patch
                                     && view.getProgressWindow() == nullptr; }, 5000);
}

/** Clicks the content's button as the mouse does and runs the loop until the dialog of the
    type has gone (or the time-out passed). */
template <typename Window>
bool clickAndAwaitClose (juce::Button& button, AppRig& rig)
{
    // waitFor returns false on a time-out, so callers wrap this in ASSERT_TRUE.
    button.triggerClick();
    return rig.waitFor ([] { return openDialog<Window>() == nullptr; }, 3000);
}
} // namespace

TEST (PatchCommands, SaveStoresTheEditBufferUnderTheNameOnBothSides)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    MenuAnswers menus;
    ASSERT_TRUE (showPatch (rig, *view, 1));
    // Patch 1's name is kept to check, after each save, that the source patch was not renamed.
    const auto nameOfSource = readPatchName (presets().getPatch (1)->header);

    struct Case { const char* location; int index; juce::String name; };
    // The locations run 5 = "02-C" and 6 = "03-A". The second name is 16 characters, which fills
    // the name field with no terminator.
    for (const auto& c : { Case { "02-C", 5, "Lead" }, Case { "03-A", 6, "ABCDEFGHIJKLMNOP" } })
    {
        SCOPED_TRACE (c.name);
        clearReceived (rig);
        vr::Bytes unitBuffer;
        {
            const std::lock_guard<std::mutex> l (rig.records.getLock());
            // A copy of the unit's edit buffer taken before the save. Its module bytes must later
            // equal the saved location's.
            unitBuffer.assign (rig.records.editBuffer.records.begin(), rig.records.editBuffer.records.end());
        }
        // The patch number button starts at this location until the menu picks another.
        const int from = presets().getEditBuffer()->header.patchIndex;

        view->getPresetView().controller->saveButton.triggerClick();
        ASSERT_TRUE (rig.waitFor ([] { return openDialog<InputNameWindow>() != nullptr; }, 3000));
        auto* window = openDialog<InputNameWindow>();
        auto& content = window->getContent();
        EXPECT_EQ (window->getName(), "Save Patch");
        EXPECT_EQ (window->getWidth(), inputNameWindowWidth (1.0f));
        EXPECT_EQ (window->getHeight(), 200);
        EXPECT_TRUE (window->isCurrentlyModal());
        EXPECT_EQ (content.getMode(), (int) InputNameContent::saveMode);
        EXPECT_EQ (content.confirmButton.getButtonText(), "Confirm to save");
        EXPECT_EQ (content.patchNumberButton.getButtonText(), formatPatchLabel (from));
        EXPECT_EQ (content.nameField.getText(), readPatchName (presets().getEditBuffer()->header));

        // The menu answer picks the target location when the patch number button opens its menu.
        menus.pick = c.location;
        content.patchNumberButton.triggerClick();
        ASSERT_TRUE (rig.waitFor ([&] { return content.patchNumberButton.getButtonText() == c.location; }, 2000));
        content.nameField.setText (c.name, juce::sendNotificationSync);
        ASSERT_TRUE (clickAndAwaitClose<InputNameWindow> (content.confirmButton, rig));
        EXPECT_EQ (view->getNumChildWindows(), 0);

        // The record, then the selection of the saved location.
        EXPECT_EQ (awaitRecords (rig, REC_SAVE_PATCH, 1), juce::StringArray (nameRecordHex (REC_SAVE_PATCH, c.index, c.name)));
        ASSERT_TRUE (rig.waitFor ([&] { return rig.records.currentPatch() == c.index; }));
        EXPECT_TRUE (receivedRecords (rig, REC_SYSTEM_PARAM).contains (selectHex (c.index)));
        // Waiting for the unit to go idle means its confirmation has arrived and been handled
        // before anything is compared.
        ASSERT_TRUE (rig.waitFor ([&] { return rig.unit.isIdle(); }, 10000));   // the unit's confirmation handled
        testing_support::runFor (100);

        // The unit holds its edit buffer there under the name.
        EXPECT_EQ (unitName (rig, c.index), c.name);
        {
            const std::lock_guard<std::mutex> l (rig.records.getLock());
            const auto& stored = rig.records.stored[(size_t) c.index].records;
            // Bytes 4 to 5 of the stored record hold its location.
            EXPECT_EQ (vr::get16 (stored.data() + 4), c.index);
            // The comparison starts at module 0 because the header differs (name and location);
            // the module data must match the snapshot byte for byte.
            EXPECT_TRUE (std::equal (stored.begin() + (long) vr::UnitPatch::module (0), stored.end(),
                                     unitBuffer.begin() + (long) vr::UnitPatch::module (0)));
        }
        // The editor: the location current, holding the edit buffer under the name.
        EXPECT_EQ (presets().getCurrentPatch(), c.index);
        auto* buffer = presets().getEditBuffer();
        EXPECT_EQ (buffer->header.patchIndex, c.index);
        EXPECT_EQ (readPatchName (buffer->header), c.name);
        EXPECT_EQ (presets().getPatch (c.index)->serialize(), buffer->serialize());
        EXPECT_EQ (readPatchName (presets().getPatch (1)->header), nameOfSource);
        // Going back to patch 1 makes the second case save from the same source.
        ASSERT_TRUE (showPatch (rig, *view, 1));
    }
}

// Save and change: the unit confirms the save after the switch to the next patch; the saved
// location keeps what was saved and the edit buffer stays the next patch.
TEST (PatchCommands, SaveAndChangeKeepsTheSavedPatchWhenTheUnitConfirmsLate)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    writePatchName (presets().getPatch (10)->header, "Ten");
    writePatchName (presets().getPatch (11)->header, "Eleven");
    // Patch 11's volume is 31, so an overwrite of the edit buffer by the late confirmation would
    // show.
    presets().getPatch (11)->header.volume = 31;
    ASSERT_TRUE (showPatch (rig, *view, 10));

    // Volume 57 marks the edit buffer of patch 10. Setting editBufferModified makes the next
    // button ask, and alertAnswer picks save and change.
    view->getVolumeSlider().setValue (57.0, juce::sendNotificationSync);
    presets().editBufferModified = 1;
    rig.alertAnswer = MainView::answerSaveAndChange;
    clearReceived (rig);
    view->getNextButton().triggerClick();

    ASSERT_EQ (awaitRecords (rig, REC_SAVE_PATCH, 1).size(), 1);
    ASSERT_TRUE (rig.waitFor ([&] { return rig.records.currentPatch() == 11 && view->getProgressWindow() == nullptr; }));
    // The unit's confirmation has come back and been handled.
    ASSERT_TRUE (rig.waitFor ([&] { return rig.unit.isIdle(); }, 10000));
    testing_support::runFor (100);

    auto* saved = presets().getPatch (10);
    EXPECT_EQ (saved->header.patchIndex, 10);
    EXPECT_EQ (saved->header.volume, 57);
    EXPECT_EQ (readPatchName (saved->header), "Ten");
    auto* buffer = presets().getEditBuffer();
    EXPECT_EQ (buffer->header.patchIndex, 11);
    EXPECT_EQ (readPatchName (buffer->header), "Eleven");
    EXPECT_EQ (buffer->header.volume, 31);
    EXPECT_EQ (presets().getCurrentPatch(), 11);
    {
        const std::lock_guard<std::mutex> l (rig.records.getLock());
        // Bytes 4 to 5 of the unit's stored header hold the volume.
        EXPECT_EQ (vr::get16 (rig.records.stored[10].payload (vr::UnitPatch::header) + 4), 57);
    }
    // Cleared so that later alerts in this rig are not answered with save and change.
    rig.alertAnswer = 0;
}

TEST (PatchCommands, RenameFromTheToolbarAndTheListMenuAndLeavingSendsNothing)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    writePatchName (presets().getPatch (33)->header, "Old Name");
    // Patch 20 is current, so the toolbar case renames the current patch while the list case
    // renames another.
    ASSERT_TRUE (showPatch (rig, *view, 20));

    struct Case { const char* name; std::function<void()> open; int location; const char* confirm; juce::String typed; };
    // Menu action 2 on {33} opens the rename dialog for patch 33 from the list. The confirm text
    // differs between the two ways in.
    const Case cases[] = {
        { "toolbar", [&] { view->getPresetView().controller->renameButton.triggerClick(); }, 20, "OK", "Clean" },
        { "list menu", [&] { presets().presetMenuAction ({ 33 }, 2); }, 33, "Rename Save", "Crunch Lead" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearReceived (rig);
        const auto before = readPatchName (presets().getPatch (c.location)->header);
        c.open();
        ASSERT_TRUE (rig.waitFor ([] { return openDialog<InputNameWindow>() != nullptr; }, 3000));
        auto& content = openDialog<InputNameWindow>()->getContent();
        EXPECT_EQ (openDialog<InputNameWindow>()->getName(), "Rename");
        EXPECT_EQ (content.getMode(), (int) InputNameContent::renameMode);
        EXPECT_EQ (content.patchLabel.getText(), formatPatchLabel (c.location));
        EXPECT_EQ (content.confirmButton.getButtonText(), c.confirm);
        EXPECT_EQ (content.nameField.getText(), before);

        content.nameField.setText (c.typed, juce::sendNotificationSync);
        ASSERT_TRUE (clickAndAwaitClose<InputNameWindow> (content.confirmButton, rig));
        EXPECT_EQ (awaitRecords (rig, REC_PATCH_NAME, 1), juce::StringArray (nameRecordHex (REC_PATCH_NAME, c.location, c.typed)));
        EXPECT_TRUE (rig.waitFor ([&] { return unitName (rig, c.location) == c.typed; }));
        EXPECT_EQ (readPatchName (presets().getPatch (c.location)->header), c.typed);
        // The edit buffer takes the new name only when the renamed location is current. For 33 it
        // keeps "Clean" from the toolbar case.
        EXPECT_EQ (readPatchName (presets().getEditBuffer()->header), c.location == 20 ? c.typed : juce::String ("Clean"));
    }

    // The content's close button, the window's close button and Escape send nothing.
    clearReceived (rig);
    // Opens the rename dialog for the current patch, types a name that must never be sent, and
    // leaves it the given way. It returns false if no dialog opened.
    const auto leave = [&] (const std::function<void (InputNameWindow&)>& how)
    {
        view->renamePreset (nullptr);
        auto* window = openDialog<InputNameWindow>();
        if (window == nullptr)
            return false;
        window->getContent().nameField.setText ("Never Sent", juce::sendNotificationSync);
        how (*window);
        return true;
    };
    ASSERT_TRUE (leave ([] (InputNameWindow& w) { w.getContent().closeButton.triggerClick(); }));
    EXPECT_TRUE (rig.waitFor ([] { return openDialog<InputNameWindow>() == nullptr; }));
    ASSERT_TRUE (leave ([] (InputNameWindow& w) { w.getContent().cancelButton.triggerClick(); }));
    EXPECT_TRUE (rig.waitFor ([] { return openDialog<InputNameWindow>() == nullptr; }));
    // The window's close button removes it at once, so no wait is needed.
    ASSERT_TRUE (leave ([] (InputNameWindow& w) { w.closeButtonPressed(); }));
    EXPECT_EQ (openDialog<InputNameWindow>(), nullptr);
    // Escape reports the key handled but only hides the window.
    ASSERT_TRUE (leave ([] (InputNameWindow& w) { EXPECT_TRUE (w.escapeKeyPressed()); }));
    ASSERT_NE (openDialog<InputNameWindow>(), nullptr);   // hidden, kept until the view closes its windows
    EXPECT_FALSE (openDialog<InputNameWindow>()->isVisible());
    EXPECT_FALSE (openDialog<InputNameWindow>()->isCurrentlyModal());
    view->closeChildWindows();
    EXPECT_EQ (openDialog<InputNameWindow>(), nullptr);
    // None of the four ways sent a name record, and no save record reached the unit either.
    EXPECT_TRUE (awaitRecords (rig, REC_PATCH_NAME, 0).isEmpty());
    EXPECT_TRUE (receivedRecords (rig, REC_SAVE_PATCH).isEmpty());
    EXPECT_EQ (readPatchName (presets().getEditBuffer()->header), "Clean");
}

TEST (PatchCommands, StyleDialogChoosesStylesAndNamesUserStyles)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    MenuAnswers menus;
    // The style names are shared with other tests, so the ones set here are cleared at the end.
    auto& names = ConstVar::getInstance()->styleNames;
    names.set (12, "Twelve");
    names.set (15, "Mine");
    ASSERT_TRUE (showPatch (rig, *view, 20));
    // Both the stored patch and the edit buffer use style 15, so the dialog's view does not depend
    // on which one it reads.
    presets().getPatch (20)->header.style = 15;
    presets().getEditBuffer()->header.style = 15;

    clearReceived (rig);
    // Menu action 3 opens the style editor.
    presets().presetMenuAction ({ 20 }, 3);
    ASSERT_TRUE (rig.waitFor ([] { return openDialog<EditStyleWindow>() != nullptr; }, 3000));
    auto* window = openDialog<EditStyleWindow>();
    auto& edit = window->getContent();
    EXPECT_EQ (window->getName(), "Edit Style");
    EXPECT_EQ (window->getBounds().getWidth(), 400);
    EXPECT_EQ (window->getHeight(), 200);
    EXPECT_EQ (edit.titleText, "Edit Style");
    EXPECT_EQ (edit.getShownPreset(), presets().getEditBuffer());
    // Style 15 shows as "03 Mine". As a user style, it also shows the name field.
    EXPECT_EQ (edit.styleButton.getButtonText(), "03 Mine");
    EXPECT_TRUE (edit.styleNameField.isVisible());
    EXPECT_EQ (edit.nameLabel.getText(), readPatchName (presets().getPatch (20)->header));

    // The ticked style again: nothing. Another: selector 2 with its index.
    menus.pick = "03 Mine";
    edit.styleButton.triggerClick();
    testing_support::runFor (100);
    EXPECT_EQ (menus.ticked, juce::StringArray ("03 Mine"));
    EXPECT_TRUE (awaitRecords (rig, REC_PATCH_SETTING, 0).isEmpty());
    // "00 Twelve" is style 12, so the record ends "0C 00" (0x0C is 12).
    menus.pick = "00 Twelve";
    edit.styleButton.triggerClick();
    EXPECT_EQ (awaitRecords (rig, REC_PATCH_SETTING, 1), juce::StringArray ("06 00 04 00 02 00 0C 00"));
    EXPECT_EQ (presets().getEditBuffer()->header.style, 12);
    EXPECT_EQ (edit.getShownPreset(), presets().getEditBuffer());
    EXPECT_EQ (edit.styleButton.getButtonText(), "00 Twelve");
    // Bytes 8 to 9 of the unit's edit buffer header hold the style.
    EXPECT_TRUE (rig.waitFor ([&] { const std::lock_guard<std::mutex> l (rig.records.getLock());
                                    return vr::get16 (rig.records.editBuffer.payload (vr::UnitPatch::header) + 8) == 12; }));

    // The user style's name, and one cut at a character above 127 after the warning.
    struct NameCase { juce::String typed; juce::String sent; bool warned; };
    // 0xE9 is above 127, so the text is cut there and "cd" after it is lost too. A warning alert
    // is raised, and the field shows only "Ab".
    const NameCase cases[] = {
        { "Sevenly", "Sevenly", false },
        { "Ab" + juce::String::charToString (0xe9) + "cd", "Ab", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sent);
        clearReceived (rig);
        rig.alerts.clear();
        edit.styleNameField.setText (c.typed, juce::sendNotificationSync);
        // The name record goes to style 12, the style the edit buffer now uses.
        EXPECT_EQ (awaitRecords (rig, REC_STYLE_NAME, 1), juce::StringArray (nameRecordHex (REC_STYLE_NAME, 12, c.sent)));
        EXPECT_EQ (rig.alertTitles(), c.warned ? juce::StringArray (juce::translate ("Input contains illegal characters, illegal characters are automatically ignored."))
                                               : juce::StringArray());
        EXPECT_EQ (edit.styleNameField.getText(), c.sent);
        EXPECT_EQ (edit.styleButton.getButtonText(), "00 " + c.sent);
        EXPECT_TRUE (rig.waitFor ([&] { const std::lock_guard<std::mutex> l (rig.records.getLock());
                                        return juce::String ((const char*) rig.records.styleNames[12].data(), 16).trimCharactersAtEnd (juce::String::charToString (0)) == c.sent; }));
    }

    // The editor's close button closes the window, sending nothing.
    clearReceived (rig);
    ASSERT_TRUE (clickAndAwaitClose<EditStyleWindow> (edit.closeButton, rig));
    EXPECT_EQ (view->getNumChildWindows(), 0);
    EXPECT_TRUE (rig.unit.receivedMessages().empty());
    // Cleared so later tests see no user names.
    names.set (12, "");
    names.set (15, "");
}

TEST (PatchCommands, StyleDialogShowsAndRenamesTheEditBuffersStyle)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    MenuAnswers menus;
    auto& names = ConstVar::getInstance()->styleNames;
    names.set (15, "Mine");
    // The name of built-in style 3 is kept to check that renaming style 15 leaves it untouched.
    const auto builtIn3 = names[3];

    struct Case
    {
        const char* name;
        int stored, edited;
        juce::String button;
        bool field;
    };
    // The stored patch and the edit buffer use different styles. The dialog must follow the edit
    // buffer in both directions.
    const Case cases[] = {
        { "user style stored, built-in edited", 15, 3, builtIn3, false },
        { "built-in stored, user style edited", 3, 15, "03 Mine", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (showPatch (rig, *view, 20));
        presets().getPatch (20)->header.style = (uint16_t) c.stored;
        presets().getEditBuffer()->header.style = (uint16_t) c.edited;

        presets().presetMenuAction ({ 20 }, 3);
        ASSERT_TRUE (rig.waitFor ([] { return openDialog<EditStyleWindow>() != nullptr; }, 3000));
        auto& edit = openDialog<EditStyleWindow>()->getContent();
        EXPECT_EQ (edit.getShownPreset(), presets().getEditBuffer());
        EXPECT_EQ (edit.styleButton.getButtonText(), c.button);
        EXPECT_EQ (edit.styleNameField.isVisible(), c.field);

        // The menu ticks the style the button shows; dismissing it sends nothing.
        clearReceived (rig);
        // An empty pick dismisses the menu.
        menus.pick = {};
        edit.styleButton.triggerClick();
        testing_support::runFor (100);
        // The menu ticks exactly the style the button shows.
        EXPECT_EQ (menus.ticked, juce::StringArray (c.button));

        if (c.field)
        {
            EXPECT_EQ (edit.styleNameField.getText(), "Mine");
            edit.styleNameField.setText ("Lead", juce::sendNotificationSync);
            EXPECT_EQ (awaitRecords (rig, REC_STYLE_NAME, 1), juce::StringArray (nameRecordHex (REC_STYLE_NAME, 15, "Lead")));
            // Only style 15's name changes, and the button follows it at once.
            EXPECT_EQ (names[15], "Lead");
            EXPECT_EQ (names[3], builtIn3);
            EXPECT_EQ (edit.styleButton.getButtonText(), "03 Lead");
        }
        // Neither a dismissed menu nor a rename sends a patch setting.
        EXPECT_TRUE (receivedRecords (rig, REC_PATCH_SETTING).isEmpty());
        ASSERT_TRUE (clickAndAwaitClose<EditStyleWindow> (edit.closeButton, rig));
    }
    names.set (15, "");
}

TEST (PatchCommands, CopyThenPasteAsksBeforeCoveringTheCurrentPatch)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    writePatchName (presets().getPatch (10)->header, "Source");
    writePatchName (presets().getPatch (33)->header, "Target");
    presets().getPatch (10)->header.volume = 77;
    ASSERT_TRUE (showPatch (rig, *view, 10));
    // Copying the current patch 10 fills the clipboard with it.
    view->copyPreset (nullptr);
    ASSERT_NE (presets().getClipboard(), nullptr);
    EXPECT_EQ (readPatchName (presets().getClipboard()->header), "Source");
    ASSERT_TRUE (showPatch (rig, *view, 33));
    const auto unitBefore = unitName (rig, 33);

    // Cancel: nothing changes anywhere.
    clearReceived (rig);
    rig.alerts.clear();
    // An answer of 0 cancels the alert. The message names the target by its label, so 33 shows as
    // "12-A".
    rig.alertAnswer = 0;
    view->pastePreset (nullptr);
    ASSERT_EQ (rig.alerts.size(), 1u);
    EXPECT_EQ (rig.alerts[0].title, "Paste Preset");
    EXPECT_EQ (rig.alerts[0].message, "Are you sure to cover 12-A Target");
    EXPECT_EQ (rig.alerts[0].buttons, juce::StringArray ({ "Cancel", "OK" }));
    // 300 ms gives any stray message time to arrive before the unit is checked for none.
    testing_support::runFor (300);
    EXPECT_TRUE (rig.unit.receivedMessages().empty());
    EXPECT_EQ (readPatchName (presets().getClipboard()->header), "Source");
    EXPECT_EQ (readPatchName (presets().getPatch (33)->header), "Target");
    EXPECT_EQ (unitName (rig, 33), unitBefore);

    // OK: the clipboard goes to 33 at the unit and becomes the edit buffer.
    rig.alertAnswer = 1;
    view->pastePreset (nullptr);
    ASSERT_TRUE (rig.waitFor ([&] { return unitName (rig, 33) == "Source"; }));
    testing_support::runFor (200);
    {
        const auto blob = presets().getClipboard()->serialize();
        const std::lock_guard<std::mutex> l (rig.records.getLock());
        const auto& stored = rig.records.stored[33].records;
        // The whole stored record must equal the clipboard's serialized bytes, so those bytes
        // carry location 33 at bytes 4 to 5 as well.
        EXPECT_TRUE (std::equal (stored.begin(), stored.end(), blob.begin()));
        EXPECT_EQ (vr::get16 (stored.data() + 4), 33);
        // Volume 77 travels from patch 10 to location 33.
        EXPECT_EQ (vr::get16 (rig.records.stored[33].payload (vr::UnitPatch::header) + 4), 77);
    }
    EXPECT_EQ (readPatchName (presets().getPatch (33)->header), "Source");
    EXPECT_EQ (presets().getEditBuffer()->header.patchIndex, 33);
    EXPECT_EQ (presets().getEditBuffer()->header.volume, 77);
    rig.alertAnswer = 0;
}

// The move operations, which no button or menu reaches, called directly.
TEST (PatchCommands, MovesReorderBothSidesAndReselectTheCurrentPatch)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    // Starting at patch 100 shows how each move shifts the current patch.
    ASSERT_TRUE (showPatch (rig, *view, 100));

    // Gives each location the name "Pnnn" on both sides and clears the move log and commit count.
    // This runs before each case, because every case reorders the patches.
    const auto nameAll = [&]
    {
        const std::lock_guard<std::mutex> l (rig.records.getLock());
        for (int i = 0; i < kNumPatches; ++i)
        {
            const auto name = "P" + juce::String (i).paddedLeft ('0', 3);
            writePatchName (presets().getPatch (i)->header, name);
            auto* field = rig.records.stored[(size_t) i].payload (vr::UnitPatch::header) + 16;
            std::memset (field, 0, 16);
            // "Pnnn" is 4 bytes, and the rest of the field was zeroed just above.
            std::memcpy (field, name.toRawUTF8(), 4);
        }
        rig.records.moves.clear();
        rig.records.orderCommits = 0;
    };

    enum Where { top, bottom, up, down };
    struct Case { const char* name; void (MainView::*move)(); Where where; std::vector<int> selection;
                  std::vector<std::pair<int, int>> moves; };
    // Each pair is (from, to) as the unit logged it. Down and bottom move the block's last patch
    // first; up and top move its first patch first.
    const Case cases[] = {
        { "up, one",      &MainView::movePresetUp,       up,     { 40 },         { { 40, 39 } } },
        { "up, three",    &MainView::movePresetUp,       up,     { 40, 41, 42 }, { { 40, 39 }, { 41, 40 }, { 42, 41 } } },
        { "down, one",    &MainView::movePresetDown,     down,   { 40 },         { { 40, 42 } } },
        { "down, three",  &MainView::movePresetDown,     down,   { 40, 41, 42 }, { { 42, 44 }, { 41, 43 }, { 40, 42 } } },
        { "top, one",     &MainView::movePresetToTop,    top,    { 40 },         { { 40, 0 } } },
        { "top, three",   &MainView::movePresetToTop,    top,    { 40, 41, 42 }, { { 40, 0 }, { 41, 1 }, { 42, 2 } } },
        { "bottom, one",  &MainView::movePresetToBottom, bottom, { 40 },         { { 40, 198 } } },
        { "bottom, three", &MainView::movePresetToBottom, bottom, { 40, 41, 42 }, { { 42, 198 }, { 41, 197 }, { 40, 196 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        nameAll();
        const int current = presets().getCurrentPatch();
        clearReceived (rig);
        PatchSelection selection;
        for (int i : c.selection)
            selection.insert (i);
        presets().setSelection (selection);

        // The expected order: the selection as one block, taken out and put back in its place.
        std::vector<int> rest, order;
        for (int i = 0; i < kNumPatches; ++i)
            if (std::find (c.selection.begin(), c.selection.end(), i) == c.selection.end())
                rest.push_back (i);
        const int first = c.selection.front();
        // The insert point is 0 for top, the end of rest for bottom, first - 1 for up and first +
        // 1 for down. For example, "down, three" removes 40 to 42, inserts at 41, and the block
        // ends up at 41 to 43.
        const long at = c.where == top ? 0 : c.where == bottom ? (long) rest.size()
                      : c.where == up ? first - 1 : first + 1;
        order = rest;
        order.insert (order.begin() + at, c.selection.begin(), c.selection.end());
        // For example, "bottom, one" removes 40, which shifts 100 to 99. Appending 40 at the end
        // leaves it there, so 99 is expected to become current.
        const int currentAfter = (int) (std::find (order.begin(), order.end(), current) - order.begin());

        (view->*c.move)();
        // Up and down are expected to show a progress window; top and bottom are not checked for
        // one.
        const bool progress = c.where == up || c.where == down;
        if (progress)
        {
            EXPECT_TRUE (rig.waitFor ([&] { return view->getProgressWindow() != nullptr; }, 2000));
        }
        // The move is complete only after the unit counts two order commits.
        ASSERT_TRUE (rig.waitFor ([&] { const std::lock_guard<std::mutex> l (rig.records.getLock());
                                        return rig.records.orderCommits == 2; }));
        // The view must reselect the current patch at its new location.
        EXPECT_TRUE (rig.waitFor ([&] { return receivedRecords (rig, REC_SYSTEM_PARAM).contains (selectHex (currentAfter)); }));
        EXPECT_TRUE (rig.waitFor ([&] { return view->getProgressWindow() == nullptr; }, 3000));
        testing_support::runFor (100);

        EXPECT_EQ (presets().getCurrentPatch(), currentAfter);
        juce::StringArray expected, unitSide, editorSide;
        for (int i = 0; i < kNumPatches; ++i)
        {
            expected.add ("P" + juce::String (order[(size_t) i]).paddedLeft ('0', 3));
            unitSide.add (unitName (rig, i));
            editorSide.add (readPatchName (presets().getPatch (i)->header));
        }
        EXPECT_EQ (unitSide, expected);
        EXPECT_EQ (editorSide, expected);
        // The lock stays held to the end of the iteration, so the final reads see a stable move
        // log.
        const std::lock_guard<std::mutex> l (rig.records.getLock());
        EXPECT_EQ (rig.records.moves, c.moves);
        EXPECT_EQ (rig.records.orderCommits, 2);
    }
}
