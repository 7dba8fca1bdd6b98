#pragma once

#include "controls/ParentComponet.h"
#include "model/UpdateUIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The patch list's tree view: every key press is its own; Up and Down go to onArrowKey. */
class ZRTreeView : public juce::TreeView
{
public:
    /** +1 for Down, -1 for Up, 0 for any other key. */
    std::function<void (int direction, const juce::KeyPress&)> onArrowKey;

    bool keyPressed (const juce::KeyPress&) override;
};

/** One row of the patch list (or its hidden root), drawn from a value tree node that holds
    "name" (label, name, style), "selected" and "isCurrent". */
class ZRValueTreeItem : public juce::TreeViewItem,
                        private juce::ValueTree::Listener
{
public:
    ZRValueTreeItem (juce::ValueTree node, int rowNumber);
    ~ZRValueTreeItem() override;

    const juce::ValueTree& getNode() const { return node; }
    /** Takes another node (the root item, after a rebuild). */
    void setNode (juce::ValueTree newNode);

    /** The label column as drawn: "* " in front while the current patch has unsaved edits. */
    juce::String shownLabel() const;

    /** 0 for the root item, position + 1 for a row. */
    const int rowNumber;

    std::function<void (const PatchSelection&, int position)> onRowsDropped;
    std::function<void (const juce::StringArray& files, int position)> onFilesDropped;
    std::function<void (int position)> onRowClicked;
    std::function<ZRValueTreeItem*()> rootItemProvider;
    std::function<void (int position, bool selected)> onSelectionChanged;
    std::function<void (int position)> onRightClicked;

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    int getItemHeight() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int insertIndex) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;

    /** Hands the patches of the rows to onRowsDropped with the drop position. */
    void dropSelectedRows (juce::TreeView* view, const juce::Array<juce::ValueTree>& rows, int position);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override;
    void childrenChanged (juce::ValueTree& parent);

    juce::ValueTree node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRValueTreeItem)
};

/** The patch list: one row per shown patch location with its label, name and style, the
    current patch highlighted, multiple selection, Up and Down, the patch menu and drops of
    rows (reordering) and of ".prst" files (import). */
class ZRValueTrees : public ParentComponet,
                     public juce::DragAndDropContainer,
                     public UpdateUIListener
{
public:
    ZRValueTrees();
    ~ZRValueTrees() override;

    /** Rebuilds every row when the filter, the search text, the current patch or the
        rebuild flag asks for it. */
    void rebuildTree (int styleFilter, const juce::String& searchText, int currentPatch);
    /** Refreshes the texts and flags of the existing rows. */
    void refreshRows (int styleFilter, const juce::String& searchText, int currentPatch);
    /** Asks about unsaved changes and makes the patch current. */
    void changePatch (int patch);
    /** The patches of the selected rows; also becomes the patch manager's selection set. */
    PatchSelection collectSelection();
    /** Marks the rows of the manager's selection set selected and returns them in order. */
    juce::Array<juce::ValueTree> syncSelectedRows();

    /** The patch menu of a right click at a row position. */
    void showPresetMenu (int position);
    /** Runs one patch-menu operation on the patches. */
    void performMenuAction (const PatchSelection& patches, int operation);
    /** Moves the patches so that they stand side by side in front of the drop point, after
        the unsaved-changes question when the current patch has unsaved edits. */
    void movePresets (const PatchSelection& patches, int position);
    /** The unsaved-changes question of the list and its menu: 0 "Cancel", 1 "Change Patch",
        2 "Save And Change Patch". */
    static int askAboutUnsavedChanges();

    void pasteAvailable (bool available) override;
    void presetListChanged (bool changed) override;
    void resized() override;

    /** A patch's style index as the list shows and filters it: clamped to the twenty styles. */
    static int shownStyleIndex (int style) { return juce::jlimit (0, 19, style); }
    /** The patch index of a location label ("05-B" is 13). */
    static int parsePatchLabel (const juce::String& label);
    /** Where the traces of the list go (standard output unless replaced). */
    static void setTraceSink (std::function<void (const juce::String&)> sink);
    static void trace (const juce::String& text);

    ZRTreeView treeView;
    std::unique_ptr<ZRValueTreeItem> rootItem;
    juce::Array<int> shownPatches;
    int styleFilter = -1;
    juce::String searchText;
    int currentPatch = -1;
    bool needsRebuild = true;
    bool canPaste = false;

private:
    void buildRootTree (juce::ValueTree& root);
    void removeRows();
    ZRValueTreeItem* makeItem (juce::ValueTree node, int rowNumber);
    void selectPatch (int patch);
    /** Saves the current patch on the unit and gives the unit time to store it. */
    static void saveCurrentAndWait (int current);
    void handOverSelection();
    void selectRowsQuietly (const std::function<void()>& selecting);
    int patchAt (int position) const;

    bool selectingRows = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRValueTrees)
};

/** True when the file's last four bytes, big-endian, equal the 32-bit sum of the bytes
    before them; false for files under 4 bytes, above 64 KiB or unreadable. */
bool checkPresetFileSum (const juce::String& path);
