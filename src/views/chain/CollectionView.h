#pragma once

#include "controls/ParentComponet.h"
#include "model/UpdateUIListener.h"
#include "views/chain/ModulStateChangedListener.h"
#include "views/chain/ModuleCell.h"

#include <array>
#include <memory>

class PresetModel;

/** The signal chain of the shown patch: twelve cells in chain order, rearranged by dragging.
    The order goes to the unit once per drag, at the release. */
class CollectionView : public ParentComponet,
                       public ModulStateChangedListener,
                       public UpdateUIListener
{
public:
    static constexpr int numCells = 12;

    CollectionView();
    ~CollectionView() override;

    /** Shows a patch: its chain order, each module's switch and algorithm, the selected
        module. */
    void setPreset (PresetModel* patch);
    /** Frames the cell of a ModuleId; none for another id. */
    void setSelectedModule (int moduleId);

    int getCellWidth() const;
    /** Puts every cell but the skipped one in its chain slot. */
    void layoutCells (ModuleCell* skip);
    /** layoutCells, unless requirePatch is set and no patch is shown. */
    void relayout (bool requirePatch, ModuleCell* skip);

    // Dragging.
    void moduleDragStarted (ModuleCell* cell) override;
    void moduleDragged (ModuleCell* cell, int x, int distance) override;
    void moduleDragEnded (ModuleCell* cell) override;
    /** Moves the module at chain position from to position to, in the view and the shown
        patch; the other cells slide. */
    void moveModule (int from, int to, ModuleCell* skip);
    /** Sends the laid-out order with the patch's markers. */
    void sendChainOrder();

    void chainOrderChanged (ChainOrderRecord* record) override;
    void handleCommandMessage (int commandId) override;
    void resized() override;
    void paint (juce::Graphics&) override {}

    /** True when the working order names each of the twelve modules once. */
    bool isChainOrderValid() const;

    /** The cell of a ModuleId (0 to 11); none for another id. */
    ModuleCell* getCell (int moduleId) const;

    std::array<std::unique_ptr<ModuleCell>, numCells> cells;
    PresetModel* shownPreset = nullptr;
    uint8_t chainOrder[numCells] = {};
    uint8_t laidOutOrder[numCells] = {};
    uint8_t chainMarkers[2] = {};
    ModuleCell* draggedCell = nullptr;
    int dragFromPosition = -1;
    int dragLastTarget = -1;
    bool dragMoved = false;

private:
    /** The chain position whose laid-out module is the cell's; -1 when none. */
    int laidOutPositionOf (const juce::String& moduleName) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollectionView)
};
