#pragma once

// The patch list against the virtual unit: a patch manager linked to the unit's record layer,
// every stored patch named alike on both sides, message boxes and popup menus answered by the
// test, and helpers that click rows, press keys and read what reached the unit.

#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "harness/Harness.h"
#include "link/LinkTestSupport.h"
#include "model/PresetManager.h"
#include "views/chain/PresetView.h"
#include "virtual_unit/UnitRecords.h"

#include <deque>
#include <string>
#include <vector>

namespace juce
{
inline void PrintTo (const StringArray& a, std::ostream* os) { *os << "[" << a.joinIntoString ("|") << "]"; }
inline void PrintTo (const Array<int>& a, std::ostream* os)
{
    StringArray s;
    for (int v : a)
        s.add (String (v));
    PrintTo (s, os);
}
} // namespace juce

namespace patch_list_test
{
/** One answered message box. */
struct SeenAlert
{
    juce::String title, message;
    juce::StringArray buttons;
    bool hadToggle = false;
};

/** One answered popup menu: its item texts and which of them were enabled or ticked. */
struct SeenMenu
{
    juce::StringArray texts;
    std::vector<bool> enabled, ticked;
};

/** A toolbar listener that notes its calls, in order. */
struct ToolbarCalls : PresetControllerViewListener
{
    juce::StringArray calls;
    juce::String tag;
    std::function<void (PresetControllerView*)> onCall;
    void note (const char* what, PresetControllerView* bar)
    {
        calls.add (tag + what);
        if (onCall)
            onCall (bar);
    }
    void renamePreset (PresetControllerView* b) override { note ("rename", b); }
    void savePreset (PresetControllerView* b) override   { note ("save", b); }
    void importPreset (PresetControllerView* b) override { note ("import", b); }
    void exportPreset (PresetControllerView* b) override { note ("export", b); }
    void copyPreset (PresetControllerView* b) override   { note ("copy", b); }
    void pastePreset (PresetControllerView* b) override  { note ("paste", b); }
};

/** The name both sides give a location at the start: "P000" to "P197". */
juce::String startName (int location);

class PatchListRig
{
public:
    explicit PatchListRig (int currentPatch = 5);
    ~PatchListRig();

    /** Makes the patch current on both sides as the unit would report it. */
    void makeCurrent (int patch);
    /** Gives a stored patch a style (editor side). */
    void setStyle (int patch, int style);

    /** Pumps the send queue and returns the records that reached the unit since the last
        call, as text: "move F T", "commit", "select P", "save P", "upload P", or the hex type. */
    std::vector<std::string> unitLog();
    /** The stored patch names at the unit, location by location. */
    juce::StringArray unitNames();
    /** The stored patch names in the editor, location by location. */
    juce::StringArray editorNames();

    /** Clicks a row of the tree (0-based) with the given modifiers, as the mouse does. */
    void clickRow (int row, juce::ModifierKeys mods);
    void pressKey (int keyCode);
    /** The tree's row labels, in order. */
    juce::StringArray rowLabels();

    /** Answers for the next message boxes (0 when none is left), and the toggle to tick. */
    std::deque<int> alertAnswers;
    bool tickToggle = false;
    std::vector<SeenAlert> alerts;
    /** The answer for the next popup menus, by item text ("" dismisses). */
    std::deque<juce::String> menuPicks;
    std::vector<SeenMenu> menus;
    std::function<void (const PopupMenuRequest&)> onMenu;

    testing_support::ScopedTempHome home;
    virtual_unit::UnitRecords records;
    link_test::LinkRig rig;
    PresetManager* manager = nullptr;
    ToolbarCalls toolbarCalls;
    std::unique_ptr<PresetView> view;
};
} // namespace patch_list_test
