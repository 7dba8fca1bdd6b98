/*
 * Tests the name-input dialog in save and rename modes and the patch style editor by driving their
 * buttons directly and checking what listeners, alerts and menus receive. DialogRig gives each
 * test a fresh preset manager and installs responders that record alert titles and answer popup
 * menus by item text. NotedCalls turns each listener callback into a string and can run an action,
 * used to delete a dialog while it is still notifying. Globals such as the UI scale, style names,
 * default look and feel and localised mappings are shared between tests, so tests that change them
 * put them back at the end.
 */
#include "app/DefaultLookAndFeel.h"
#include "controls/MenuChoice.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "model/ConstVar.h"
#include "model/LanguageIndex.h"
#include "model/ModelTestSupport.h"
#include "views/main/InputNameContent.h"
#include "views/main/PatchStyleEdit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Notes what the name dialog reports; optionally deletes the content when told. */
struct NotedCalls : RenameAndSaveListener
{
    // One entry per callback, in the order received: "cancel", "save <name> <location>" or "rename
    // <name> <location>".
    juce::StringArray calls;
    // Runs after the call is recorded, so a test can log listener order or destroy the dialog from
    // inside a notification.
    std::function<void()> onCall;
    void note (const juce::String& call)
    {
        calls.add (call);
        if (onCall)
            onCall();
    }
    void nameInputCancelled() override { note ("cancel"); }
    void saveNameConfirmed (const juce::String& n, const juce::String& l) override { note ("save " + n + " " + l); }
    void renameConfirmed (const juce::String& n, const juce::String& l) override { note ("rename " + n + " " + l); }
};

/** A patch manager of its own, with message boxes and menus answered by the test. */
struct DialogRig
{
    // The UI scale is reset to 1 so a scale left by an earlier test does not change layout or
    // widths here.
    DialogRig()
    {
        manager = model_tests::freshPresetManager();
        ConstVar::getInstance()->setUiScale (1.0f);
        // Each alert's title is recorded and 0 is returned at once, so no message box waits for
        // input.
        setAlertResponder ([this] (const AlertRequest& r) { alerts.add (r.title); return 0; });
        // The lists are rebuilt on every menu, so they describe only the last menu shown; the test
        // treats an empty pick as dismissing the menu.
        setPopupMenuResponder ([this] (const PopupMenuRequest& r)
        {
            menuTexts.clear();
            ticked.clear();
            for (juce::PopupMenu::MenuItemIterator it (r.menu); it.next();)
            {
                menuTexts.add (it.getItem().text);
                if (it.getItem().isTicked)
                    ticked.add (it.getItem().text);
            }
            return findMenuItemId (r.menu, pick);
        });
    }
    // The responders capture this rig, so they are removed before the rig goes away, and the
    // manager singleton is deleted so the next rig can make a fresh one.
    ~DialogRig()
    {
        setAlertResponder ({});
        setPopupMenuResponder ({});
        PresetManager::deleteInstance();
    }

    // Declared first, so the temporary home exists before the constructor body creates the manager
    // and outlives it on destruction.
    testing_support::ScopedTempHome home;
    PresetManager* manager = nullptr;
    juce::StringArray alerts, menuTexts, ticked;
    juce::String pick;
};

// Compared verbatim with the recorded alert titles, punctuation included.
const juce::String illegalWarning = "Input contains illegal characters, illegal characters are automatically ignored.";
const juce::String emptyWarning = "Name must not be empty,Please Input Name!";

// Builds a string with one character given by its code, keeping the source file ASCII.
juce::String withChar (const juce::String& before, juce::juce_wchar c, const juce::String& after)
{
    return before + juce::String::charToString (c) + after;
}
} // namespace

TEST (NameDialog, NameRuleInSaveAndRenameMode)
{
    DialogRig rig;
    // The edit buffer's index 7 is the location reported in save mode, and the target's 40 in
    // rename mode.
    rig.manager->getEditBuffer()->header.patchIndex = 7;
    PresetModel target;
    target.header.patchIndex = 40;

    // An empty reported name means no listener may be called; warnings are the alert titles in
    // order.
    struct Case { juce::String typed; juce::String reported; juce::StringArray warnings; };
    const Case cases[] = {
        { "Lead",                             "Lead",             {} },
        { withChar ("Abcd", 0xe9, "fgh"),     "Abcd",             { illegalWarning } },
        { withChar ("Abcd", 0x4e2d, "f"),     "Abcd",             { illegalWarning } },
        { withChar ("a", 127, "b"),           withChar ("a", 127, "b"), {} },
        { withChar ("", 0x4e2d, juce::String::charToString (0xe9)), {}, { illegalWarning, emptyWarning } },
        { "",                                 {},                 { emptyWarning } },
        { "ABCDEFGHIJKLMNOPQRST",             "ABCDEFGHIJKLMNOP", {} },   // a field set past its editor keeps the text
    };
    // Each case runs in both modes, with the text either set silently or with a synchronous
    // notification, so the check on confirm alone and the check at edit end are both covered.
    for (int mode : { (int) InputNameContent::saveMode, (int) InputNameContent::renameMode })
        for (bool throughEditor : { false, true })
            for (const auto& c : cases)
            {
                SCOPED_TRACE ((mode == 0 ? "save, " : "rename, ") + juce::String (throughEditor ? "typed: " : "set: ") + c.typed);
                InputNameContent content ("Heading", "Confirm", mode);
                NotedCalls noted;
                content.renameAndSaveListeners.add (&noted);
                // Only rename mode gets a target; save mode falls back to the edit buffer.
                if (mode == InputNameContent::renameMode)
                    content.targetPatch = &target;
                rig.alerts.clear();

                // The rule runs when the field's edit ends and again on confirm.
                content.nameField.setText (c.typed, throughEditor ? juce::sendNotificationSync : juce::dontSendNotification);
                content.buttonClicked (&content.confirmButton);

                EXPECT_EQ (rig.alerts, c.warnings);
                // For example, a 20-letter name in rename mode gives "rename ABCDEFGHIJKLMNOP 40":
                // cut to 16 letters, with no warning.
                const auto expected = c.reported.isEmpty() ? juce::StringArray()
                                                           : juce::StringArray (mode == 0 ? "save " + c.reported + " 7"
                                                                                          : "rename " + c.reported + " 40");
                EXPECT_EQ (noted.calls, expected);
                // When the only change is cutting to 16 characters and the text was set silently,
                // the field keeps what was set; a notified edit, or any warning, leaves the
                // cleaned text in the field.
                const bool onlyCut = c.warnings.isEmpty() && c.typed.length() > 16;
                EXPECT_EQ (content.nameField.getText(), onlyCut && ! throughEditor ? c.typed : c.reported);
            }
}

TEST (NameDialog, LocationMenuListenersAndTheEditBufferFallback)
{
    DialogRig rig;
    // The expected labels fit three slots per number: index 4 shows "02-B", and "07-B" is location
    // 19 (6 × 3 + 1).
    rig.manager->getEditBuffer()->header.patchIndex = 4;

    InputNameContent save ("Save Patch", "Confirm to save", InputNameContent::saveMode);
    EXPECT_TRUE (save.patchNumberButton.isVisible());
    EXPECT_FALSE (save.patchLabel.isVisible());
    // Save mode with no target given points at the edit buffer.
    EXPECT_EQ (save.targetPatch, rig.manager->getEditBuffer());
    EXPECT_EQ (save.patchNumberButton.getButtonText(), "02-B");

    NotedCalls first, second;
    save.renameAndSaveListeners.add (&first);
    save.renameAndSaveListeners.add (&second);
    save.nameField.setText ("Lead", juce::dontSendNotification);

    // Menu of all locations, nothing ticked; a dismissed menu keeps the location.
    rig.pick = "07-B";
    save.buttonClicked (&save.patchNumberButton);
    // 198 entries are 66 numbers times three letters, from 01-A to 66-C.
    ASSERT_EQ (rig.menuTexts.size(), 198);
    EXPECT_EQ (rig.menuTexts[0], "01-A");
    EXPECT_EQ (rig.menuTexts[197], "66-C");
    EXPECT_TRUE (rig.ticked.isEmpty());
    EXPECT_EQ (save.patchNumberButton.getButtonText(), "07-B");
    // Dismissing the menu must leave the earlier choice in place.
    rig.pick = {};
    save.buttonClicked (&save.patchNumberButton);
    EXPECT_EQ (save.patchNumberButton.getButtonText(), "07-B");
    EXPECT_EQ (save.getChosenLocation(), "19");

    // Called from the last added to the first.
    juce::StringArray order;
    first.onCall = [&] { order.add ("first"); };
    second.onCall = [&] { order.add ("second"); };
    save.buttonClicked (&save.confirmButton);
    EXPECT_EQ (order, juce::StringArray ({ "second", "first" }));
    // The saved location is the one picked from the menu, not the edit buffer's 4.
    EXPECT_EQ (first.calls, juce::StringArray ("save Lead 19"));
    // Both cancel and close report "cancel".
    save.buttonClicked (&save.cancelButton);
    save.buttonClicked (&save.closeButton);
    EXPECT_EQ (first.calls, juce::StringArray ({ "save Lead 19", "cancel", "cancel" }));

    // A listener that deletes the content stops the calls.
    auto rename = std::make_unique<InputNameContent> ("Rename", "OK", InputNameContent::renameMode);
    EXPECT_TRUE (rename->patchLabel.isVisible());
    EXPECT_FALSE (rename->patchNumberButton.isVisible());
    EXPECT_EQ (rename->patchLabel.getText(), "P");
    NotedCalls kept, deleting;
    // The deleting listener was added last, so it is called first, and kept must then hear
    // nothing.
    deleting.onCall = [&] { rename.reset(); };
    rename->renameAndSaveListeners.add (&kept);
    rename->renameAndSaveListeners.add (&deleting);
    rename->nameField.setText ("Clean", juce::dontSendNotification);
    rename->buttonClicked (&rename->confirmButton);
    EXPECT_EQ (deleting.calls, juce::StringArray ("rename Clean 4"));   // no target: the edit buffer's
    EXPECT_TRUE (kept.calls.isEmpty());
}

TEST (NameDialog, WindowWidthFitsBothButtonsInEachLanguage)
{
    struct Language { const char* code; int index; const char* confirm; };
    for (auto language : { Language { "en", 1, "Confirm to save" }, Language { "cn", 0, "\xe7\xa1\xae\xe8\xae\xa4\xe4\xbf\x9d\xe5\xad\x98" },
                           Language { "ja", 2, "\xe4\xbf\x9d\xe5\xad\x98\xe3\x81\x99\xe3\x82\x8b" } })
    {
        DialogRig rig;
        {
            // Scoped so the settings are saved and released before the look and feel reads the
            // language.
            auto settings = openSettingsFile();
            settings->getUserSettings()->setValue (kKeyLanguage, language.code);
            settings->getUserSettings()->setValue (kKeyLicense, "1.3.1");
            settings->getUserSettings()->saveIfNeeded();
        }
        DefaultLookAndFeel look;
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        // Cleared so text is measured with the new look's fonts rather than typefaces cached under
        // an earlier language.
        juce::Typeface::clearTypefaceCache();
        ASSERT_EQ (look.getLanguageIndex(), language.index);
        // Confirms the translation mappings for this language are active before widths are
        // measured.
        ASSERT_EQ (juce::translate ("Confirm to save"), juce::String (juce::CharPointer_UTF8 (language.confirm)));

        for (float s : { 0.8f, 1.0f, 1.5f })
        {
            SCOPED_TRACE (juce::String (language.code) + " " + juce::String (s));
            ConstVar::getInstance()->setUiScale (s);
            juce::Font font;
            font.setHeight (15.0f * s);
            // A button is at least max(88s, 70) wide, or padding max(28s, 20) plus the text width
            // rounded up; at s = 0.8 these give 70 and 22.
            const auto button = [&] (const char* text)
            {
                const int measured = (int) std::ceil (font.getStringWidthFloat (juce::translate (text)));
                return juce::jmax (juce::jmax ((int) (88 * s), 70), juce::jmax ((int) (28 * s), 20) + measured);
            };
            // At s = 0.8 this is max(48, 50) = 50; at s = 1.5 it is 90.
            const int margin = juce::jmax ((int) (60 * s), 50);
            // The width is at least 400s, or two margins, the gap max(16s, 12), the cancel button
            // and the wider of the two confirm buttons, so either dialog's buttons fit one shared
            // width.
            const int wanted = juce::jmax ((int) (400 * s), 2 * margin + juce::jmax ((int) (16 * s), 12) + button ("Cancel")
                                                                + juce::jmax (button ("Confirm to save"), button ("Rename Save")));
            const int width = inputNameWindowWidth (s);
            EXPECT_EQ (width, wanted);

            // Both dialogs' buttons sit inside that width, apart from each other.
            for (const char* confirm : { "Confirm to save", "Rename Save", "OK" })
            {
                // Each confirm label is laid out at the shared width; "OK" is not part of the
                // formula but must still fit the same layout.
                InputNameContent content ("Heading", juce::translate (confirm), InputNameContent::renameMode);
                content.setSize (width, (int) (200 * s));
                EXPECT_EQ (content.cancelButton.getX(), margin);
                EXPECT_EQ (content.confirmButton.getRight(), width - margin);
                EXPECT_GE (content.confirmButton.getX() - content.cancelButton.getRight(), juce::jmax ((int) (16 * s), 12)) << confirm;
                EXPECT_EQ (content.cancelButton.getWidth(), button ("Cancel"));
                // The close button sits at the top right, each value truncated after scaling: at s
                // = 1 and a width of 400 it is (360, 23, 25, 25).
                EXPECT_EQ (content.closeButton.getBounds(),
                           juce::Rectangle<int> ((int) (width - 40 * s), (int) (23 * s), (int) (25 * s), (int) (25 * s)));
            }
        }
        // Restores the shared globals so later tests start from defaults.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        ConstVar::getInstance()->setUiScale (1.0f);
    }
}

TEST (StyleDialog, ShowsBuiltInAndUserStylesAndNothingOutOfRange)
{
    DialogRig rig;
    // The style names are shared; 12 and 19 are emptied and 15 named, and only 15 is restored at
    // the end.
    auto& names = ConstVar::getInstance()->styleNames;
    names.set (12, "");
    names.set (15, "Mine");
    names.set (19, "");
    PresetModel patch;
    writePatchName (patch.header, "Shown");

    struct Case { int style; juce::String button; bool field; juce::String fieldText; };
    // Styles 12 to 19 show the style minus 12 as two digits, a space and the user name, with the
    // name field visible: 15 gives "03 Mine". Style 3 shows its name with no field.
    const Case cases[] = {
        { 3,  names[3], false, names[3] },
        { 12, "00 ",    true,  "" },
        { 15, "03 Mine", true, "Mine" },
        { 19, "07 ",    true,  "" },
        { 25, "",       false, "" },   // outside the twenty styles
    };
    PatchStyleEdit edit ("Edit Style");
    edit.setSize (400, 200);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        // One editor is reused, so every setPreset call must reset the button text and the field,
        // including for an out-of-range style.
        patch.header.style = (uint16_t) c.style;
        edit.setPreset (&patch);
        EXPECT_EQ (edit.styleButton.getButtonText(), c.button);
        EXPECT_EQ (edit.styleNameField.isVisible(), c.field);
        EXPECT_EQ (edit.styleNameField.getText(), c.fieldText);
        EXPECT_EQ (edit.nameLabel.getText(), "Shown");
    }

    // The menu lists the twenty styles and ticks the edit buffer's, or none outside them.
    for (int style : { 15, 25 })
    {
        // The tick follows the edit buffer's style, not the patch given to setPreset, which still
        // has style 25 here.
        rig.manager->getEditBuffer()->header.style = (uint16_t) style;
        edit.buttonClicked (&edit.styleButton);
        ASSERT_EQ (rig.menuTexts.size(), 20);
        EXPECT_EQ (rig.menuTexts[0], names[0]);
        EXPECT_EQ (rig.menuTexts[12], "00 ");
        EXPECT_EQ (rig.menuTexts[15], "03 Mine");
        EXPECT_EQ (rig.ticked, style == 15 ? juce::StringArray ("03 Mine") : juce::StringArray());
    }

    // The close button tells the listeners once, last added first, until the editor is gone.
    auto closing = std::make_unique<PatchStyleEdit> ("Edit Style");
    NotedCalls kept, deleting;
    deleting.onCall = [&] { closing.reset(); };
    closing->listeners.add (&kept);
    closing->listeners.add (&deleting);
    // The close button reports as "cancel"; the deleting listener runs first and stops kept from
    // being called.
    closing->buttonClicked (&closing->closeButton);
    EXPECT_EQ (deleting.calls, juce::StringArray ("cancel"));
    EXPECT_TRUE (kept.calls.isEmpty());
    // Style names 12 and 19 are left empty.
    names.set (15, "");
}

// Renders for review: the save dialog with its location menu open, the rename dialog and the
// style dialog of a user style, in the three languages.
TEST (NameDialog, RendersForReview)
{
    for (const char* language : { "en", "cn", "ja" })
    {
        DialogRig rig;
        {
            auto settings = openSettingsFile();
            settings->getUserSettings()->setValue (kKeyLanguage, language);
            settings->getUserSettings()->setValue (kKeyLicense, "1.3.1");
            settings->getUserSettings()->saveIfNeeded();
        }
        DefaultLookAndFeel look;
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        juce::Typeface::clearTypefaceCache();
        // Rendered at scale 1 only.
        const float s = 1.0f;
        writePatchName (rig.manager->getEditBuffer()->header, "Crunch Lead");
        {
            InputNameContent save (juce::translate ("Save Patch"), juce::translate ("Confirm to save"), InputNameContent::saveMode);
            save.nameField.setText ("Crunch Lead", juce::dontSendNotification);
            save.setSize (inputNameWindowWidth (s), (int) (200 * s));

            // The open menu drawn by its look below the location button, over a taller backdrop.
            rig.pick = "07-B";
            // Opening the menu fills menuTexts through the responder and, with this pick, sets the
            // button to "07-B".
            save.buttonClicked (&save.patchNumberButton);
            // Twelve entries from index 12 are drawn; "07-B" is index 19, so it is the eighth row
            // (i = 7) and drawn ticked.
            const int itemHeight = (int) (20 * s), shown = 12;
            // The image is transparent and taller by the drawn rows, so the menu can hang below
            // the dialog.
            juce::Image image (juce::Image::ARGB, save.getWidth(), save.getHeight() + itemHeight * shown, true);
            {
                juce::Graphics g (image);
                g.fillAll (juce::Colour (0xff282b2f));
                save.paintEntireComponent (g, false);
                const auto at = save.patchNumberButton.getBounds();
                NoBordsLookAndFeel menuLook;
                // The menu is drawn from the button's bottom-left corner; the extra 8 is 4 above
                // the first row and 4 below the last.
                g.setOrigin (at.getX(), at.getBottom());
                g.reduceClipRegion (0, 0, at.getWidth(), itemHeight * shown + 8);
                menuLook.drawPopupMenuBackground (g, at.getWidth(), itemHeight * shown + 8);
                for (int i = 0; i < shown; ++i)
                    menuLook.drawPopupMenuItem (g, { 0, 4 + i * itemHeight, at.getWidth(), itemHeight }, false, true,
                                                rig.menuTexts[i + 12] == "07-B", false, false, rig.menuTexts[i + 12],
                                                {}, nullptr, nullptr);
            }
            auto file = testing_support::outputFolder().getChildFile ("save-patch-dialog-menu-" + juce::String (language) + ".png");
            // Deleted first because a file output stream writes after any existing content.
            file.deleteFile();
            juce::FileOutputStream out (file);
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        {
            PresetModel target;
            target.header.patchIndex = 33;
            InputNameContent rename (juce::translate ("Rename"), juce::translate ("Rename Save"), InputNameContent::renameMode);
            // The label is set directly to the text for location 33.
            rename.patchLabel.setText (formatPatchLabel (33), juce::dontSendNotification);
            rename.nameField.setText ("Clean Verse", juce::dontSendNotification);
            rename.setSize (inputNameWindowWidth (s), (int) (200 * s));
            EXPECT_TRUE (testing_support::renderToPng (rename, "rename-dialog-" + juce::String (language)).existsAsFile());
        }
        {
            // Style 14 is given a user name for this image and emptied again afterwards.
            ConstVar::getInstance()->styleNames.set (14, "Ambient");
            PresetModel patch;
            patch.header.style = 14;
            writePatchName (patch.header, "Swell Pad");
            PatchStyleEdit edit (juce::translate ("Edit Style"));
            edit.setPreset (&patch);
            edit.setSize ((int) (400 * s), (int) (200 * s));
            EXPECT_TRUE (testing_support::renderToPng (edit, "edit-style-dialog-" + juce::String (language)).existsAsFile());
            ConstVar::getInstance()->styleNames.set (14, "");
        }
        // Restores the look and feel, fonts and translations for later tests.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }
}
