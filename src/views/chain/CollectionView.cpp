/*
 * Shows the twelve chain modules as draggable cells and keeps two orders: chainOrder, the working
 * order that drags and the unit's reports rewrite, and laidOutOrder, the order the cells last took
 * on screen, which is the one sent. setPreset copies a patch's order, switches and algorithms into
 * the cells. During a drag, each ModuleCell callback moves the dragged module through moveModule,
 * which also rewrites the shown patch's order. The release puts a send/return pair found in the
 * wrong order back together and sends once. Chain-order reports are taken only mid-drag; their
 * layout is posted as a command message.
 */
#include "views/chain/CollectionView.h"

#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/PresetManager.h"
#include "model/PresetModel.h"

#include <cmath>

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

// Command id posted by chainOrderChanged and matched in handleCommandMessage.
constexpr int relayoutCommand = 1;
} // namespace

// Both orders start as 0 to 11, so each cell's array index equals its module id, and every cell
// reports its press, drags and release to this view.
CollectionView::CollectionView()
{
    for (int id = 0; id < numCells; ++id)
    {
        chainOrder[id] = laidOutOrder[id] = (uint8_t) id;
        cells[(size_t) id] = std::make_unique<ModuleCell> (moduleNameForId (id));
        cells[(size_t) id]->addListener (this);
        addAndMakeVisible (*cells[(size_t) id]);
    }
    PresetManager::getInstance()->addUpdateUIListener (this);
}

// Unregisters from the manager before the cells are destroyed.
CollectionView::~CollectionView()
{
    PresetManager::getInstance()->removeUpdateUIListener (this);
    for (auto& cell : cells)
        cell.reset();
}

ModuleCell* CollectionView::getCell (int moduleId) const
{
    // The range check turns any byte from 12 up, such as one the unit sent, into null.
    return moduleId >= 0 && moduleId < numCells ? cells[(size_t) moduleId].get() : nullptr;
}

// A permutation check on bytes: an order with two 3s fails at the second 3, and any byte from 12
// to 255 fails at once.
bool CollectionView::isChainOrderValid() const
{
    bool seen[numCells] = {};
    for (auto id : chainOrder)
    {
        if (id >= numCells || seen[id])
            return false;
        seen[id] = true;
    }
    return true;
}

int CollectionView::getCellWidth() const
{
    // One twelfth of the width, integer-divided first, minus a scaled 5-pixel gap; e.g. width 1200
    // at scale 1 gives 100 - 5 = 95.
    return (int) ((float) (getWidth() / 12) - 5.0f * uiScale());
}

void CollectionView::layoutCells (ModuleCell* skip)
{
    const auto s = uiScale();
    const int w = getCellWidth();
    const int gap = (int) (5.0f * s);
    // Position i starts at gap + i * (w + gap); with w 95 and gap 5, position 2 starts at 205. A
    // position whose byte names no module keeps its previous laidOutOrder entry, and the skipped
    // cell keeps the bounds the dragger gave it.
    for (int i = 0; i < numCells; ++i)
    {
        const int id = chainOrder[i];
        const int found = indexOfModuleName (moduleNameForId (id));
        if (found < 0)
            continue;   // no module: the position stays empty
        laidOutOrder[i] = (uint8_t) id;
        auto* cell = cells[(size_t) found].get();
        if (cell != skip)
            cell->setBounds (gap + i * (w + gap), (int) (3.0f * s), w, (int) (120.0f * s));
    }
}

void CollectionView::relayout (bool requirePatch, ModuleCell* skip)
{
    if (requirePatch && shownPreset == nullptr)
        return;
    layoutCells (skip);
}

void CollectionView::setPreset (PresetModel* patch)
{
    shownPreset = patch;
    if (patch == nullptr)
        return;

    auto* catalogue = DataManager::getInstance();
    for (int i = 0; i < numCells; ++i)
    {
        // The byte comes straight from the patch; getCell rejects anything from 12 up before
        // modules[id] is read.
        const int id = patch->chain.order[i];
        chainOrder[i] = (uint8_t) id;
        auto* cell = getCell (id);
        if (cell == nullptr)
            continue;   // kept as the unit sent it, shown as an empty position
        const auto& module = patch->modules[id];
        const int index = catalogue->indexOfCode (cell->moduleName, (int) module.algorithmCode);
        cell->setPowerState (module.enabled != 0);
        cell->setAlgorithmIndex (index);   // a code the catalogue lacks names no algorithm
        cell->repaint();
    }

    // During a drag the dragged cell's place is left alone; the markers are kept for
    // sendChainOrder.
    if (draggedCell == nullptr)
        relayout (false, nullptr);
    chainMarkers[0] = patch->chain.marker1;
    chainMarkers[1] = patch->chain.marker2;
    setSelectedModule (patch->selectedModule);
}

void CollectionView::setSelectedModule (int moduleId)
{
    const auto name = moduleNameForId (moduleId);
    for (auto& cell : cells)
    {
        // Matches by name: the cell with the id's name is framed, every other cell is cleared, and
        // all repaint.
        cell->isSelected = cell->moduleName == name;
        cell->repaint();
    }
}

int CollectionView::laidOutPositionOf (const juce::String& moduleName) const
{
    // Searches the laid-out order, because the drag starts from the cell's on-screen slot.
    for (int i = 0; i < numCells; ++i)
        if (moduleNameForId (laidOutOrder[i]) == moduleName)
            return i;
    return -1;
}

void CollectionView::moduleDragStarted (ModuleCell* cell)
{
    draggedCell = cell;
    dragFromPosition = dragLastTarget = -1;
    // dragMoved stays false until a move happens, which is how moduleDragEnded tells a plain click
    // from a drag.
    dragMoved = false;
}

void CollectionView::moduleDragged (ModuleCell* cell, int x, int distance)
{
    draggedCell = cell;
    const int from = laidOutPositionOf (cell->moduleName);
    // When the cell has no laid-out slot, the previous dragFromPosition is kept.
    if (from >= 0)
        dragFromPosition = from;

    const int w = getCellWidth();
    // E.g. with w 95, rightward travel under 47.5 pixels moves nothing; leftward travel has no
    // dead zone.
    if (distance > 0 && (double) distance < (double) w / 2.0)
        return;   // dead zone: the cell follows the mouse, nothing moves yet
    // An order holding a byte that names no module is the unit's: it is not rearranged.
    if (! isChainOrderValid())
        return;

    const int gap = (int) (5.0f * uiScale());
    int target = 0;
    // A cell pushed to the right edge while moving right goes to the last slot. Otherwise, past
    // half a cell, the target is the slot before the first whose left edge minus 0.3w lies right
    // of x: with w 95, gap 5 and x 150, thresholds are -23.5, 76.5 and 176.5, so k is 2 and the
    // target 1.
    if (x + cell->getWidth() >= getX() + getWidth() && distance > 0)
    {
        target = 11;
    }
    else if (std::abs ((double) x) > (double) w / 2.0)
    {
        for (int k = 0; k <= 12; ++k)
        {
            const double threshold = (double) (gap + k * (w + gap)) - 0.3 * (double) w;
            if (threshold > (double) x)
            {
                target = juce::jmax (0, k - 1);
                break;
            }
        }
    }

    // After moveModule, dragFromPosition equals the target, so further steps over the same slot
    // move nothing.
    if (target != dragLastTarget || dragFromPosition != target)
    {
        dragLastTarget = target;
        moveModule (dragFromPosition, target, cell);
        dragMoved = true;
    }
}

void CollectionView::moveModule (int from, int to, ModuleCell* skip)
{
    // Rotates the span by one: from 1 to 4 on 0 1 2 3 4 gives 0 2 3 4 1; from 4 to 1 shifts the
    // others right. The shown patch gets the same order, and the next drag step starts from to.
    if (from < 0 || from >= numCells || to < 0 || to >= numCells)
        return;

    const uint8_t moved = chainOrder[from];
    if (from < to)
        for (int i = from; i < to; ++i)
            chainOrder[i] = chainOrder[i + 1];
    else
        for (int i = from; i > to; --i)
            chainOrder[i] = chainOrder[i - 1];
    chainOrder[to] = moved;

    if (shownPreset != nullptr)
        std::copy (std::begin (chainOrder), std::end (chainOrder), shownPreset->chain.order);
    relayout (true, skip);
    dragFromPosition = to;
}

void CollectionView::moduleDragEnded (ModuleCell* cell)
{
    // Only a drag that rearranged a whole chain is repaired and sent: a plain click leaves the
    // view and the unit alike, and an order the unit damaged during the drag stays its own.
    const bool send = dragMoved && isChainOrderValid();
    if (send)
    {
        // An order the unit reported during the drag may not be laid out yet.
        layoutCells (cell);
        // Finds the first send and return cells. If send lies after return, the partner is moved
        // beside the released cell, so send ends directly before return; releasing any other cell
        // repairs nothing.
        int sndPos = -1, rtnPos = -1;
        for (int i = 0; i < numCells; ++i)
        {
            const auto name = moduleNameForId (laidOutOrder[i]).toLowerCase();
            if (name == "snd" && sndPos < 0)
                sndPos = i;
            else if (name == "rtn" && rtnPos < 0)
                rtnPos = i;
        }
        const auto released = cell->moduleName.toLowerCase();
        if (sndPos >= 0 && rtnPos >= 0 && sndPos > rtnPos)
        {
            if (released == "snd")
                moveModule (rtnPos, sndPos, nullptr);
            else if (released == "rtn")
                moveModule (sndPos, rtnPos, nullptr);
        }
    }

    // Cleared before sending, so reports that follow are no longer copied in by chainOrderChanged.
    draggedCell = nullptr;
    if (send)
        sendChainOrder();
    // Also places the released cell, snapping it into its slot.
    layoutCells (nullptr);
}

void CollectionView::sendChainOrder()
{
    if (shownPreset == nullptr)
        return;
    // One record with laidOutOrder, not chainOrder, and the markers from the last setPreset.
    ChainOrderRecord record;
    record.patchIndex = shownPreset->header.patchIndex;
    record.marker1 = chainMarkers[0];
    record.marker2 = chainMarkers[1];
    std::copy (std::begin (laidOutOrder), std::end (laidOutOrder), record.order);
    PresetManager::getInstance()->setChainOrder (&record, 1);
}

void CollectionView::chainOrderChanged (ChainOrderRecord* record)
{
    // Outside a drag the report is ignored here; inside one the order is copied at once and laid
    // out later, when the posted command is handled.
    if (draggedCell == nullptr || record == nullptr)
        return;
    std::copy (std::begin (record->order), std::end (record->order), chainOrder);
    postCommandMessage (relayoutCommand);
}

void CollectionView::handleCommandMessage (int commandId)
{
    if (commandId == relayoutCommand && shownPreset != nullptr)
        relayout (true, nullptr);
}

void CollectionView::resized()
{
    // No layout during a drag, so the dragged cell is not snapped back.
    if (draggedCell == nullptr && shownPreset != nullptr)
        layoutCells (nullptr);
}
