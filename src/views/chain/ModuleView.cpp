/*
 * Shows one module's algorithm list with a search filter and sends the chosen algorithm to the
 * unit. setAlgorithmList keeps the module's catalogue entries by address with the count the
 * firmware offers. applySearchFilter rebuilds the parallel rowNames and rowCodes arrays from them,
 * and currentCode, the chosen code with 0 for none, is what selection and highlight follow across
 * filters. Clicks and up/down keys, taken through a timer, change currentCode and send it,
 * skipping rows greyed because another module uses that clone. A right click on a CAB user IR
 * slot, or on a clone slot of FX1, FX2 or AMP, opens a menu to import, rename or delete its file.
 */
#include "views/chain/ModuleView.h"

#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/PresetManager.h"
#include "model/VersionText.h"

#include <cstdio>

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

// The IR items and the clone items each form a run of consecutive ids, which the range checks in
// menuCallback rely on.
enum MenuItem
{
    itemImportIr = 1, itemRenameIr, itemDeleteIr,
    itemImportClone, itemRenameClone, itemDeleteClone
};

bool isCloneModule (const juce::String& module)
{
    // Only these three modules get clone menus; names are compared case-sensitively.
    return module == "FX1" || module == "FX2" || module == "AMP";
}

bool isCloneCode (int code)
{
    const int base = ConstVar::getInstance()->getCloneCodeBase();
    // Clone codes form the half-open range from base to base plus count.
    return code >= base && code < base + ConstVar::getInstance()->getCloneCount();
}
} // namespace

ModuleView::ModuleView() : searchBar (this)
{
    const auto s = uiScale();
    addAndMakeVisible (list);
    list.setRowHeight (juce::jmax (1, (int) (34.0f * s)));
    list.setModel (this);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    // Up and down keys on the list reach keyPressed.
    list.addKeyListener (this);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff89811a));
    addAndMakeVisible (searchBar);
    addAndMakeVisible (title);
    title.setText (TRANS ("Module"), juce::dontSendNotification);
}

ModuleView::~ModuleView()
{
    // The timer is stopped and the list detached before the members go, so no callback reaches a
    // dying model.
    stopTimer (keyTimerId);
    list.removeKeyListener (this);
    list.setModel (nullptr);
}

int ModuleView::firmware() const
{
    return (int) PresetManager::getInstance()->firmwareVersion;
}

juce::Colour ModuleView::getModuleColour (const juce::String& moduleName)
{
    // Lower-cased first, so the match ignores case; an unknown module is white.
    const int index = moduleKeys.indexOf (moduleName.toLowerCase());
    return index >= 0 ? moduleColours[index] : juce::Colours::white;
}

void ModuleView::setAlgorithmList (const juce::OwnedArray<AlgorithmModel>& entries, int index)
{
    // -1 means no change, and the whole call is ignored.
    if (index == -1)
        return;

    algorithms = &entries;
    // The module comes from the first entry, so an empty array shows the default title.
    shownModule = entries.isEmpty() ? juce::String() : entries.getUnchecked (0)->module;
    offeredCount = getOfferedAlgorithmCount (shownModule, entries.size(), firmware());

    rowNames.clear();
    rowCodes.clearQuick();
    for (int i = 0; i < offeredCount; ++i)
    {
        rowNames.add (getListedAlgorithmName (*entries.getUnchecked (i)));
        rowCodes.add (entries.getUnchecked (i)->code);
    }

    // An empty list or a negative index leaves no row current.
    currentCode = 0;
    if (index >= 0 && offeredCount > 0)
    {
        // E.g. index 30 with 25 offered selects row 0 and its code.
        if (index >= offeredCount)
            index = 0;
        list.selectRow (index);
        currentCode = rowCodes[index];
    }
    else
    {
        list.deselectAllRows();
    }

    applySearchFilter();
    list.updateContent();

    title.setColour (juce::Label::textColourId, getModuleColour (shownModule));
    title.setText (shownModule.isEmpty() ? TRANS ("Module") : juce::translate (shownModule), juce::dontSendNotification);
}

void ModuleView::clearSearch()
{
    // Empties the editor and notifies its listeners.
    searchBar.editor.setText ({}, true);
}

void ModuleView::applySearchFilter()
{
    const auto text = searchBar.editor.getText();
    rowNames.clear();
    rowCodes.clearQuick();
    if (algorithms != nullptr)
    {
        for (int i = 0; i < juce::jmin (offeredCount, algorithms->size()); ++i)
        {
            const auto* entry = algorithms->getUnchecked (i);
            const auto name = getListedAlgorithmName (*entry);
            // Case-insensitive substring match over offered entries only; empty text keeps every
            // one.
            if (text.isEmpty() || name.containsIgnoreCase (text))
            {
                rowNames.add (name);
                rowCodes.add (entry->code);
            }
        }
    }

    list.repaint();
    list.updateContent();
    // Selection is restored by code, not row: if three rows remain and the current code is the
    // second, row 1 is selected; if it is filtered out, nothing is.
    const int current = currentCode != 0 ? rowCodes.indexOf (currentCode) : -1;
    if (! rowCodes.isEmpty() && current >= 0)
        list.selectRow (current);
    else
        list.deselectAllRows();
}

AlgorithmModel* ModuleView::findOffered (int code, int* position) const
{
    if (algorithms == nullptr)
        return nullptr;
    for (int i = 0; i < juce::jmin (offeredCount, algorithms->size()); ++i)
    {
        // The position is the catalogue index, which is the unfiltered row.
        if (algorithms->getUnchecked (i)->code == code)
        {
            if (position != nullptr)
                *position = i;
            return algorithms->getUnchecked (i);
        }
    }
    return nullptr;
}

void ModuleView::sendAlgorithmChoice()
{
    ModuleAlgorithmRecord record;
    record.module = (uint8_t) moduleIdForName (shownModule);
    // The 32-bit code goes with the module's id.
    record.algorithmCode = (uint32_t) currentCode;
    if (indexOfModuleName (shownModule) < 0)
        return;   // not one of the twelve modules: it would edit FX1 on the unit
    PresetManager::getInstance()->setModuleAlgorithm (&record, 1);
}

bool ModuleView::isRowDisabled (int row) const
{
    if (row < 0 || row >= rowCodes.size())
        return false;
    // Below firmware 1.2.0 no row is disabled; from then on, a row whose clone code
    // isCloneUsedElsewhere reports for another module is.
    if (firmware() < versionToInt ("1.2.0"))
        return false;
    return PresetManager::getInstance()->isCloneUsedElsewhere (shownModule, rowCodes[row]);
}

int ModuleView::getNumRows()
{
    return rowNames.size();
}

void ModuleView::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (row < 0 || row >= rowNames.size())
        return;
    // The current code's row is shaded whatever the list's own selection.
    if (rowCodes[row] == currentCode)
    {
        g.setColour (juce::Colour (0xff444547));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
    }
    g.setColour (isRowDisabled (row) ? juce::Colour (0xff595f69) : juce::Colour (0xfff2f2f2));
    g.setFont (makeScaledFont (12));
    // The text box reaches 50 pixels past the row on both sides and is centred vertically, so the
    // text stays centred in the row.
    g.drawText (rowNames[row], 4, -50, juce::jmax (0, width - 8), juce::jmax (0, height + 100),
                juce::Justification::centredLeft, true);
}

void ModuleView::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Disabled rows ignore right clicks too.
    if (row < 0 || row >= rowCodes.size() || isRowDisabled (row))
        return;

    const int code = rowCodes[row];
    // A new code is sent before the menu opens, so a right click also chooses the row.
    if (code != currentCode)
    {
        currentCode = code;
        list.repaint();
        sendAlgorithmChoice();
    }

    if (e.mods.isPopupMenu())
        showSlotMenu (row, e.getScreenPosition());
}

void ModuleView::showSlotMenu (int row, juce::Point<int> screenPosition)
{
    const int code = rowCodes[row];
    int position = -1;
    const auto* entry = findOffered (code, &position);
    if (entry == nullptr)
        return;

    const bool oldFirmware = firmware() < versionToInt ("1.1.1");
    juce::PopupMenu menu;
    // Rename and delete need slotState 0, except below firmware 1.1.1, where they are always
    // enabled.
    if (shownModule == "CAB" && position >= ConstVar::getInstance()->getFirstUserIrIndex())
    {
        const bool filled = oldFirmware || entry->slotState == 0;
        menu.addItem (itemImportIr, TRANS ("Import IR"), true);
        menu.addItem (itemRenameIr, TRANS ("IR Rename"), filled);
        menu.addItem (itemDeleteIr, TRANS ("IR Delete"), filled);
    }
    else if (firmware() >= versionToInt ("1.2.0") && isCloneCode (code) && isCloneModule (shownModule))
    {
        const bool filled = entry->slotState == 0;
        menu.addItem (itemImportClone, TRANS ("Import .nam File"), true);
        menu.addItem (itemRenameClone, TRANS ("Rename .nam File"), filled);
        menu.addItem (itemDeleteClone, TRANS ("Delete .nam File"), filled);
    }
    else
    {
        return;
    }

    menu.setLookAndFeel (&menuLook);
    const auto options = juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 });
    // The code, not the row, is captured, since the rows may be rebuilt before the choice returns;
    // a result for a view already gone is dropped.
    const SafePointer<ModuleView> self (this);
    showPopupMenuAsync (menu, options, [self, code] (int item)
    {
        if (self != nullptr)
            self->menuCallback (item, code);
    });
}

void ModuleView::menuCallback (int item, int code)
{
    // A dismissed menu returns 0, which matches neither range.
    if (item >= itemImportIr && item <= itemDeleteIr)
        handleUserIrMenu (item, code);
    else if (item >= itemImportClone && item <= itemDeleteClone)
        handleCloneMenu (item, code);
}

void ModuleView::handleUserIrMenu (int item, int code)
{
    auto* manager = PresetManager::getInstance();
    if (item == itemImportIr)
    {
        manager->importUserIr (code);
    }
    else if (item == itemRenameIr)
    {
        manager->renameUserIr (code);
    }
    else if (item == itemDeleteIr)
    {
        // Deletion goes on only when the dialog returns 1; the record carries the low 16 bits of
        // the code with selector 23.
        if (showAlertTwoButtons (TRANS ("Delete IR File"), TRANS ("Are you sure to delete this IR File?"),
                                 TRANS ("Cancel"), TRANS ("Delete")) != 1)
            return;
        SystemParamRecord record;
        record.selector = 23;
        record.value = (uint16_t) (code & 0xFFFF);
        manager->setSystemParam (&record, 1);
        // Named after the record: the manager empties the slot's name when it takes it.
        for (auto* entry : DataManager::getInstance()->getAlgorithms ("CAB"))
        {
            if (entry->code == code)
            {
                entry->name = getDeletedUserIrName (code);
                // slotState 1 disables this slot's rename and delete items on firmware from 1.1.1.
                entry->slotState = 1;
                break;
            }
        }
        applySearchFilter();
    }
}

void ModuleView::handleCloneMenu (int item, int code)
{
    // shownModule may have changed while the menu was open.
    if (! isCloneModule (shownModule))
        return;
    auto* manager = PresetManager::getInstance();
    if (item == itemImportClone)
    {
        manager->importClone (code);
    }
    else if (item == itemRenameClone)
    {
        manager->renameClone (code);
    }
    else if (item == itemDeleteClone)
    {
        if (showAlertTwoButtons (TRANS ("Delete .nam File"), TRANS ("Are you sure to delete this .nam File?"),
                                 TRANS ("Cancel"), TRANS ("Delete")) != 1)
            return;
        // The local name is changed before the record with selector 43 goes out.
        DataManager::getInstance()->renameUserItem (getDeletedCloneName (code), code);
        SystemParamRecord record;
        record.selector = 43;
        record.value = (uint16_t) (code & 0xFFFF);
        manager->setSystemParam (&record, 1);
        applySearchFilter();
    }
}

bool ModuleView::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // One direction is held until the timer fires, and later presses are ignored; returning false
    // leaves the key unconsumed.
    if (keyDirection != 0)
        return false;
    if (key == juce::KeyPress::upKey)
        keyDirection = 1;
    else if (key == juce::KeyPress::downKey)
        keyDirection = -1;
    else
        return false;
    startTimer (keyTimerId, keyStepMs);
    return false;
}

void ModuleView::timerCallback (int timerId)
{
    if (timerId != keyTimerId)
        return;
    // One-shot: the timer stops itself and the pending direction is cleared.
    stopTimer (keyTimerId);

    const int direction = keyDirection;
    keyDirection = 0;
    const int n = rowCodes.size();
    if (direction == 0 || n == 0)
        return;

    // Starts from the current code's row, or the list's selected row when no code is current.
    int row = rowCodes.indexOf (currentCode);
    if (currentCode == 0 || row < 0)
        row = list.getSelectedRow();
    const int step = direction < 0 ? 1 : -1;
    if ((step > 0 && row >= n - 1) || (step < 0 && row <= 0))
        return;

    // Up steps toward row 0, down toward the end, skipping disabled rows: with rows 0 to 4, the
    // current row 2 and row 3 disabled, down chooses row 4; if every row that way is disabled,
    // nothing changes.
    for (int r = row + step; r >= 0 && r < n; r += step)
    {
        if (isRowDisabled (r))
            continue;
        currentCode = rowCodes[r];
        std::printf ("row:%d,effectCode: %08X\n", r, (unsigned) currentCode);
        list.updateContent();
        list.repaint();
        sendAlgorithmChoice();
        return;
    }
}

void ModuleView::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return applies the filter.
    applySearchFilter();
}

void ModuleView::resized()
{
    const auto s = uiScale();
    const int x0 = (int) (15.0f * s);
    const int w = (int) ((float) getWidth() - 15.0f * s);
    // In scaled pixels: title 40 high at 5, search bar 34 high at 45, list from 82 to the bottom;
    // at scale 2 the list starts at 164.
    title.setBounds (x0, (int) (5.0f * s), w, (int) (40.0f * s));
    title.setFont (makeScaledFont (18));
    searchBar.setBounds (x0, (int) (45.0f * s), w, (int) (34.0f * s));
    const auto font = searchBar.editor.getFont().withHeight (juce::jlimit (0.1f, 10000.0f, 16.0f * s));
    searchBar.editor.applyFontToAllText (font);
    list.setBounds (x0, (int) (82.0f * s), w, (int) ((float) getHeight() - 82.0f * s));
    list.setRowHeight (juce::jmax (1, (int) (34.0f * s)));
}

void ModuleView::paint (juce::Graphics& g)
{
    // Only the search bar's backing is painted.
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRoundedRectangle (searchBar.getBounds().toFloat(), 4.0f);
}
