/*
 * Drives the drum strip of the shown main view against the virtual unit. Unit reports go in
 * through reportDrumSettings, which waits until the PresetManager holds them and one more manager
 * push has reached the strip. Each check then compares what the strip shows with the records it
 * sent back. Popup menus never open on screen: ScopedMenuAnswer installs a responder that inspects
 * the built menu and returns the item id a user would pick. The tests cover the pattern menu, the
 * play and sync buttons, slider edits and drags, a strip built from stored tree properties, and a
 * strip deleted while its menu is up.
 */
#include "views/main/MainViewTestSupport.h"

#include "controls/MenuChoice.h"

#include <gtest/gtest.h>

using app_test::AppRig;
using main_view_test::awaitRecords;
using main_view_test::clearReceived;
using main_view_test::receivedRecords;
using main_view_test::showMainView;
using main_view_test::unitReports;

namespace
{
// Installs a popup-menu responder for its own lifetime and clears it on destruction, so an answer
// never leaks into a later menu; the responder returns an item id, and these tests return 0 for a
// dismissed menu.
struct ScopedMenuAnswer
{
    explicit ScopedMenuAnswer (PopupMenuResponder responder) { setPopupMenuResponder (std::move (responder)); }
    ~ScopedMenuAnswer() { setPopupMenuResponder ({}); }
};

/** The unit reports its drum settings; the strip shows them after the manager's next push. */
void reportDrumSettings (AppRig& rig, DrumView& drum, int pattern, int tempo, int level, int sync)
{
    // The pattern goes out as two little-endian bytes and tempo, level and sync as one byte each,
    // so 34 becomes 34, 0, and a tempo, level or sync above 255 would wrap.
    unitReports (rig, REC_DRUM_SETTINGS, { (uint8_t) pattern, (uint8_t) (pattern >> 8), (uint8_t) tempo, 0,
                                           (uint8_t) level, 0, (uint8_t) sync, 0 });
    auto* manager = PresetManager::getInstance();
    // Waits up to 3000 ms for both pattern and sync to be held, so a report still in flight cannot
    // satisfy the later checks.
    ASSERT_TRUE (rig.waitFor ([&] { return manager->drumSettings.pattern == pattern && manager->drumSettings.sync == sync; }, 3000));
    testing_support::runFor (600);   // the manager's next push
    // The held pattern, not the button text, proves the push reached the strip; callers check the
    // text themselves.
    ASSERT_EQ (drum.getHeldSettings().pattern, pattern);
}

/** The category entries of a menu that carry a tick, and the ticked items. */
juce::StringArray tickedEntries (const juce::PopupMenu& menu)
{
    juce::StringArray ticked;
    // The second argument makes the iterator walk submenus too, so both a ticked category and the
    // ticked pattern inside it are collected; an item with an image gets "+icon" appended, which
    // is how the category's icon is checked.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text + (it.getItem().image != nullptr ? "+icon" : ""));
    return ticked;
}
} // namespace

TEST (DrumStrip, PatternMenuSendsTheChosenPatternAndADismissedMenuNothing)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    auto& drum = view->getDrumView();
    reportDrumSettings (rig, drum, 34, 120, 50, 0);
    EXPECT_EQ (drum.getPatternButton().getButtonText(), "Swing");

    struct Case { const char* choice; const char* record; const char* shown; };
    const Case cases[] = {
        { "Swing", "01 10 04 00 00 00 22 00", "Swing" },
        { "9/8",   "01 10 04 00 00 00 63 00", "9/8" },
        { "",      nullptr,                   "Swing" },   // dismissed: the held pattern again
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choice);
        // Each case restarts from pattern 34 and then clears the received records, so neither the
        // report's own traffic nor an earlier case's choice is counted.
        reportDrumSettings (rig, drum, 34, 120, 50, 0);
        clearReceived (rig);
        juce::StringArray ticks;
        int itemCount = 0;
        // The answer runs when the button builds its menu: it records the ticks and counts every
        // item without a submenu before picking.
        ScopedMenuAnswer answer ([&] (const PopupMenuRequest& r)
        {
            ticks = tickedEntries (r.menu);
            for (juce::PopupMenu::MenuItemIterator it (r.menu, true); it.next();)
                itemCount += it.getItem().subMenu == nullptr ? 1 : 0;
            // An empty choice answers 0, which the strip must treat as a dismissed menu.
            return juce::String (c.choice).isEmpty() ? 0 : findMenuItemId (r.menu, c.choice);
        });
        drum.getPatternButton().triggerClick();
        testing_support::runFor (50);
        EXPECT_EQ (itemCount, 100);
        // The held pattern (34, "Swing") ticks its category, with the icon, and its own entry.
        EXPECT_EQ (ticks, juce::StringArray ({ "Blues+icon", "Swing" }));
        // Expects one record for a real choice and none for a dismissal, which also leaves the
        // button on the held pattern.
        const auto sent = awaitRecords (rig, REC_DRUM_PARAM, c.record != nullptr ? 1 : 0);
        EXPECT_EQ (sent, c.record != nullptr ? juce::StringArray (c.record) : juce::StringArray());
        EXPECT_EQ (drum.getPatternButton().getButtonText(), c.shown);
    }
}

TEST (DrumStrip, PlaySyncAndSlidersFollowTheUnitAndSendOnlyUserEdits)
{
    AppRig rig;
    auto* view = showMainView (rig);
    ASSERT_NE (view, nullptr);
    auto& drum = view->getDrumView();

    // Playing as the unit reports: two clicks before its next report both ask to stop.
    unitReports (rig, REC_DRUM_PLAY, { 1, 0, 0, 0, 0, 0 });
    ASSERT_TRUE (rig.waitFor ([&] { return drum.getPlayPicture() == "home_btn_drum_stop.png"; }));
    clearReceived (rig);
    // The held play state stays 1 until the unit reports again, so both clicks ask to stop even
    // though the first one already flips the picture to play.
    drum.buttonClicked (&drum.getPlayButton());
    EXPECT_EQ (drum.getPlayPicture(), "home_btn_drum_play.png");
    drum.buttonClicked (&drum.getPlayButton());
    EXPECT_EQ (awaitRecords (rig, REC_DRUM_CONTROL, 2),
               juce::StringArray ({ "11 10 04 00 00 00 00 00", "11 10 04 00 00 00 00 00" }));
    unitReports (rig, REC_DRUM_PLAY, { 0, 0, 0, 0, 0, 0 });
    // Only the unit's report of 0 moves the held state; after it the picture stays on play.
    ASSERT_TRUE (rig.waitFor ([&] { return drum.getHeldPlayState() == 0; }));
    testing_support::runFor (50);
    EXPECT_EQ (drum.getPlayPicture(), "home_btn_drum_play.png");

    // A report sets the sliders and the sync picture without sending anything back.
    struct Report { int sync; const char* picture; };
    // Sync 1 and sync 2 each have their own picture; pattern 7 must show "Classic Rock 3" while no
    // parameter record goes out.
    for (auto r : { Report { 1, "home_btn_durm_sync_on.png" }, Report { 2, "home_btn_durm_sync_off.png" } })
    {
        SCOPED_TRACE (r.sync);
        clearReceived (rig);
        reportDrumSettings (rig, drum, 7, 130, 60, r.sync);
        EXPECT_EQ (drum.getSyncPicture(), r.picture);
        EXPECT_EQ (drum.getTempoSlider().getValue(), 130.0);
        EXPECT_EQ (drum.getLevelSlider().getValue(), 60.0);
        EXPECT_EQ (drum.getPatternButton().getButtonText(), "Classic Rock 3");
        EXPECT_TRUE (awaitRecords (rig, REC_DRUM_PARAM, 0).isEmpty());
    }

    // Sync from the held state 2 (not 0) asks for off; the held state stays until the report.
    clearReceived (rig);
    drum.buttonClicked (&drum.getSyncButton());
    // The click sends its request, but neither the held sync state nor its picture changes before
    // the unit answers.
    EXPECT_EQ (drum.getHeldSyncState(), 2);
    EXPECT_EQ (drum.getSyncPicture(), "home_btn_durm_sync_off.png");
    EXPECT_EQ (awaitRecords (rig, REC_DRUM_PARAM, 1), juce::StringArray ("01 10 04 00 03 00 00 00"));

    // A value typed into the tempo box is limited to the slider's range.
    clearReceived (rig);
    juce::Label* box = nullptr;
    // The slider's text box is a Label child; the last Label found is the one edited.
    for (auto* child : drum.getTempoSlider().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);
    box->showEditor();
    if (auto* editor = box->getCurrentTextEditor())
        editor->setText ("300");
    // Passing false keeps the typed text, so the label commits 300 and the slider limits it before
    // the record is sent.
    box->hideEditor (false);
    EXPECT_EQ (awaitRecords (rig, REC_DRUM_PARAM, 1), juce::StringArray ("01 10 04 00 02 00 FA 00"));

    // A drag holds the manager's pushes back and asks for one when it ends.
    auto* manager = PresetManager::getInstance();
    // busy goes from 0 to 1 at drag start and back to 0 at drag end, with changed set to 1; both
    // setValue calls happen while busy is held.
    drum.sliderDragStarted (&drum.getLevelSlider());
    EXPECT_EQ (manager->busy, 1);
    drum.getLevelSlider().setValue (61.0, juce::sendNotificationSync);
    drum.getLevelSlider().setValue (62.0, juce::sendNotificationSync);
    drum.sliderDragEnded (&drum.getLevelSlider());
    EXPECT_EQ (manager->busy, 0);
    EXPECT_EQ (manager->changed, 1);
}

TEST (DrumStrip, NewStripShowsTheDrumHolderOrItsFirstPattern)
{
    AppRig rig;
    ASSERT_NE (showMainView (rig), nullptr);
    auto& tree = PresetManager::getInstance()->drum.getTree();

    struct Case { const char* pattern; const char* state; const char* shown; const char* picture; };
    // A missing pattern, or one out of range (100, with 100 names held), falls back to the first
    // pattern "Rock 1"; drumState "1" shows the stop picture, while a missing one or "2" shows
    // play.
    const Case cases[] = {
        { nullptr, nullptr, "Rock 1", "home_btn_drum_play.png" },
        { "34",    "1",     "Swing",  "home_btn_drum_stop.png" },
        { "100",   "2",     "Rock 1", "home_btn_drum_play.png" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        // Properties are cleared before each case, and the strip is built only after they are set,
        // because these checks read what a new DrumView shows at construction.
        tree.removeAllProperties (nullptr);
        if (c.pattern != nullptr)
            tree.setProperty ("drumPlayStyleEx", c.pattern, nullptr);
        if (c.state != nullptr)
            tree.setProperty ("drumState", c.state, nullptr);
        DrumView strip;
        EXPECT_EQ (strip.getPatternButton().getButtonText(), c.shown);
        EXPECT_EQ (strip.getPlayPicture(), c.picture);
        EXPECT_EQ (strip.getPatternNames().size(), 100);
    }
}

TEST (DrumStrip, AStripClosedWhileItsMenuIsOpenSendsNothing)
{
    AppRig rig;
    ASSERT_NE (showMainView (rig), nullptr);
    auto strip = std::make_unique<DrumView>();
    // The raw pointer is taken first because the responder resets the unique_ptr, and
    // showPatternMenu must still reach the strip.
    auto* shownStrip = strip.get();
    clearReceived (rig);
    int menus = 0;
    {
        ScopedMenuAnswer answer ([&] (const PopupMenuRequest& r)
        {
            ++menus;
            const int chosen = findMenuItemId (r.menu, "9/8");
            // The responder picks "9/8" and then deletes the strip before returning, so the strip
            // must not act on the answer once its menu returns.
            strip.reset();   // the strip goes while its menu is up
            return chosen;
        });
        shownStrip->showPatternMenu();
    }
    // The menu was shown exactly once.
    EXPECT_EQ (menus, 1);

    // A later drum edit is the first drum record the unit sees.
    DrumParamRecord tempo;
    tempo.selector = DRUM_TEMPO;
    tempo.value = 100;
    // The responder is gone by now; exactly one REC_DRUM_PARAM record is expected, so the deleted
    // strip's "9/8" choice produced none.
    PresetManager::getInstance()->setDrumParam (&tempo, 1);
    EXPECT_EQ (awaitRecords (rig, REC_DRUM_PARAM, 1), juce::StringArray ("01 10 04 00 02 00 64 00"));
}
