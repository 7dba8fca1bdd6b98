/*
 * Shows the patch list as a juce TreeView with a hidden root holding one flat row per shown patch.
 * Each row is backed by a ValueTree node holding a three-entry name array (label, name, style
 * name) and selected and isCurrent flags. rebuildTree recreates the nodes and items from
 * PresetManager under the style and search filters, while refreshRows rewrites the existing nodes
 * in place. Both run inside selectRowsQuietly, so selecting rows from code does not call
 * handOverSelection. Items report clicks, drops and selection changes through callbacks installed
 * by makeItem, and parsePatchLabel recovers each row's patch from its label.
 */
#include "views/chain/ZRValueTrees.h"

#include "controls/ButtonLooks.h"
#include "controls/ViewHelpers.h"
#include "link/LinkClock.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "model/VersionText.h"

#include <cstdio>

namespace
{
const juce::Identifier kItem ("Item"), kName ("name"), kSelected ("selected"), kIsCurrent ("isCurrent");

float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

juce::String styleNameFor (int style)
{
    const auto& names = ConstVar::getInstance()->styleNames;
    return names[ZRValueTrees::shownStyleIndex (style)];
}

juce::String columnText (const juce::ValueTree& node, int column)
{
    // The name property holds a var array. A missing array, or an index past its end, yields an
    // empty string, because juce::Array::operator[] returns a default var.
    if (auto* columns = node[kName].getArray())
        return (*columns)[column].toString();
    return {};
}

std::function<void (const juce::String&)>& traceSink()
{
    // A function-local static, so every instance shares one sink. It stays empty until
    // setTraceSink is called.
    static std::function<void (const juce::String&)> sink;
    return sink;
}
} // namespace

// ZRTreeView ----------------------------------------------------------------------------------

bool ZRTreeView::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // Only the up and down keys give a direction; any other key reports 0. Every key is consumed.
    const int direction = code == juce::KeyPress::downKey ? 1 : code == juce::KeyPress::upKey ? -1 : 0;
    if (onArrowKey)
        onArrowKey (direction, key);
    return true;
}

// ZRValueTreeItem -----------------------------------------------------------------------------

ZRValueTreeItem::ZRValueTreeItem (juce::ValueTree n, int row)
    : rowNumber (row), node (std::move (n))
{
    // The item listens to its node so that property changes repaint the row.
    node.addListener (this);
}

ZRValueTreeItem::~ZRValueTreeItem()
{
    node.removeListener (this);
}

void ZRValueTreeItem::setNode (juce::ValueTree newNode)
{
    // The listener moves from the old node to the new one.
    node.removeListener (this);
    node = std::move (newNode);
    node.addListener (this);
}

bool ZRValueTreeItem::mightContainSubItems()
{
    return node.getNumChildren() > 0;
}

juce::String ZRValueTreeItem::getUniqueName() const
{
    return node[kName].toString();
}

int ZRValueTreeItem::getItemHeight() const
{
    return (int) (35 * uiScale());
}

void ZRValueTreeItem::paintItem (juce::Graphics& g, int, int height)
{
    const auto s = uiScale();
    const bool current = (int) node[kIsCurrent] == 1;
    // A selected row gets two rounded fills that line up with the header rectangles above the
    // list.
    if ((int) node[kSelected] == 1)
    {
        g.setColour (juce::Colour (0xff444547));
        g.fillRoundedRectangle (0.0f, 1.0f, 175 * s, 32 * s, 4.0f);
        g.fillRoundedRectangle (178 * s, 1.0f, 60 * s, 32 * s, 4.0f);
    }

    g.setColour (current ? juce::Colour (0xffebbc19) : juce::Colour (0xffe5e5e5));
    juce::Font font;
    // The jlimit keeps the font height at least 0.1 when the scale is 0.
    font.setHeight (juce::jlimit (0.1f, 10000.0f, 17 * s));
    g.setFont (font);

    const auto label = shownLabel();
    const auto column = [&] (const juce::String& text, float x, float width)
    {
        // Each column is inset 2 pixels on both sides. The columns start at 5, 55 and 182 scaled
        // units.
        drawFittedLine (g, text, { (int) (x + 2), 0, (int) (width - 4), height }, juce::Justification::centredLeft);
    };
    column (label, 5 * s, 45 * s);
    column (columnText (node, 1), 55 * s, 125 * s);
    column (columnText (node, 2), 182 * s, 60 * s);
}

juce::String ZRValueTreeItem::shownLabel() const
{
    const auto label = columnText (node, 0);
    // The current row gets a "* " prefix while the edit buffer has unsaved changes.
    if ((int) node[kIsCurrent] == 1 && PresetManager::getInstance()->editBufferModified != 0)
        return "* " + label;
    return label;
}

void ZRValueTreeItem::itemClicked (const juce::MouseEvent& e)
{
    ZRValueTrees::trace ("itemClicked\n");
    const auto& mods = e.mods;
    const bool left = mods.isLeftButtonDown();
    const bool shiftOrCtrl = mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown();
    const bool alt = mods.isAltDown();

    // Rows are numbered from 1, hence rowNumber - 1. A plain left click on a non-current row
    // selects it alone and reports it. A left click with alt reports the row, even the current
    // one, without touching the selection.
    if (left && ! shiftOrCtrl && ! alt)
    {
        if ((int) node[kIsCurrent] != 1)
        {
            setSelected (true, true);
            if (onRowClicked)
                onRowClicked (rowNumber - 1);
        }
    }
    else if (left && alt)
    {
        if (onRowClicked)
            onRowClicked (rowNumber - 1);
    }

    // A right click opens the menu unless the left button is also held with shift, ctrl or
    // command.
    if (mods.isRightButtonDown() && ! (left && shiftOrCtrl) && onRightClicked)
        onRightClicked (rowNumber - 1);
}

void ZRValueTreeItem::itemSelectionChanged (bool isNowSelected)
{
    ZRValueTrees::trace (juce::String::formatted ("itemSelectionChanged:%d--%d\n", rowNumber - 1, (int) isNowSelected));
    // The flag is stored in the node, so rebuildTree and collectSelection can read it. The current
    // row is always reported as selected.
    node.setProperty (kSelected, isNowSelected ? 1 : 0, nullptr);
    if (auto* view = getOwnerView())
        view->repaint();
    if (onSelectionChanged)
        onSelectionChanged (rowNumber - 1, (int) node[kIsCurrent] == 1 ? true : isNowSelected);
}

void ZRValueTreeItem::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    if (getOwnerView() != nullptr)
        repaintItem();
}

void ZRValueTreeItem::childrenChanged (juce::ValueTree& parent)
{
    // Only changes to this item's own children resync the item and open it.
    if (parent != node)
        return;
    treeHasChanged();
    if (! isOpen())
        setOpen (true);
}

void ZRValueTreeItem::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)         { childrenChanged (parent); }
void ZRValueTreeItem::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) { childrenChanged (parent); }
void ZRValueTreeItem::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)          { childrenChanged (parent); }

// ZRValueTrees --------------------------------------------------------------------------------

ZRValueTrees::ZRValueTrees()
{
    addAndMakeVisible (treeView);
    treeView.setMultiSelectEnabled (true);
    // A hidden root with no indent makes the tree a flat list. The root is item 0, so row items
    // start at 1.
    treeView.setRootItemVisible (false);
    treeView.setIndentSize (0);
    treeView.setDefaultOpenness (true);
    treeView.getViewport()->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff89811a));

    juce::ValueTree root (kItem);
    root.setProperty (kName, juce::Array<juce::var> { "Root Value Tree" }, nullptr);
    root.setProperty (kSelected, 0, nullptr);
    root.setProperty (kIsCurrent, 0, nullptr);
    rootItem.reset (makeItem (root, 0));
    treeView.setRootItem (rootItem.get());

    treeView.onArrowKey = [this] (int direction, const juce::KeyPress&)
    {
        if (direction == 0)
            return;
        // Arrow keys step the edit buffer's index by one, not the shown row. For example, with the
        // current patch at 5, down asks for 6 even when 6 is filtered out, as long as 6 lies
        // within the shown range.
        changePatch (PresetManager::getInstance()->getEditBuffer()->header.patchIndex + direction);
    };
    PresetManager::getInstance()->addUpdateUIListener (this);
}

ZRValueTrees::~ZRValueTrees()
{
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    // Raising selectingRows keeps the items' teardown from calling handOverSelection. The root is
    // detached from the tree view before it is deleted.
    selectingRows = true;
    rootItem->clearSubItems();
    treeView.setRootItem (nullptr);
    rootItem.reset();
}

void ZRValueTrees::setTraceSink (std::function<void (const juce::String&)> sink)
{
    traceSink() = std::move (sink);
}

void ZRValueTrees::trace (const juce::String& text)
{
    if (auto& sink = traceSink())
        sink (text);
    else
        std::fputs (text.toRawUTF8(), stdout);
}

int ZRValueTrees::parsePatchLabel (const juce::String& label)
{
    const auto parts = splitAtChar (label, '-');
    const int bank = parts[0].getIntValue();
    const auto letter = parts[1];
    const int slot = letter == "B" ? 1 : letter == "C" ? 2 : letter == "D" ? 3 : 0;
    // Bank and letter become an index; for example, "2-C" gives (2 - 1) * 3 + 2 = 5. Any letter
    // other than B, C or D counts as 0.
    return (bank - 1) * 3 + slot;
}

ZRValueTreeItem* ZRValueTrees::makeItem (juce::ValueTree node, int rowNumber)
{
    // The item is raw; addSubItem or rootItem takes ownership. Dropped files are imported with an
    // empty first argument.
    auto* item = new ZRValueTreeItem (std::move (node), rowNumber);
    item->onRowsDropped = [this] (const PatchSelection& patches, int position) { movePresets (patches, position); };
    item->onFilesDropped = [] (const juce::StringArray& files, int)
    {
        juce::Array<juce::File> list;
        for (auto& f : files)
            list.add (juce::File (f));
        PresetManager::getInstance()->importPresetFiles ({}, list);
    };
    item->onRowClicked = [this] (int position)
    {
        // A row index outside shownPatches is ignored.
        if (juce::isPositiveAndBelow (position, shownPatches.size()))
            changePatch (shownPatches.getUnchecked (position));
    };
    item->rootItemProvider = [this] { return rootItem.get(); };
    item->onSelectionChanged = [this] (int, bool)
    {
        if (! selectingRows)
            handOverSelection();
    };
    item->onRightClicked = [this] (int position) { showPresetMenu (position); };
    return item;
}

void ZRValueTrees::handOverSelection()
{
    // The row marks are pushed to the manager first. Then one PatchSelectRecord with
    // kPatchSelectAll and selected 0 is sent.
    collectSelection();
    PatchSelectRecord r;
    r.patchIndex = kPatchSelectAll;
    r.selected = 0;
    PresetManager::getInstance()->setPatchSelected (&r, 1);
    needsRebuild = true;
}

void ZRValueTrees::selectRowsQuietly (const std::function<void()>& selecting)
{
    // The previous value is restored, so nested quiet sections keep the flag raised until the
    // outermost one ends.
    const bool was = selectingRows;
    selectingRows = true;
    selecting();
    selectingRows = was;
}

void ZRValueTrees::buildRootTree (juce::ValueTree& root)
{
    root = juce::ValueTree (kItem);
    root.setProperty (kName, juce::Array<juce::var> { "Root Value Tree" }, nullptr);
    root.setProperty (kSelected, 0, nullptr);
    root.setProperty (kIsCurrent, 0, nullptr);
    shownPatches.clear();

    auto* manager = PresetManager::getInstance();
    for (int i = 0; i < getNumPresets(); ++i)
    {
        const bool current = i == currentPatch;
        // The current patch is read from the edit buffer, so unsaved edits show in its row. Here
        // the search matches the name only.
        auto* patch = current ? manager->getEditBuffer() : manager->getPatch (i);
        if (patch == nullptr)
            continue;
        const int style = shownStyleIndex (patch->header.style);
        const auto name = readPatchName (patch->header);
        const int index = patch->header.patchIndex;
        if (styleFilter >= 0 && style != styleFilter)
            continue;
        if (searchText.isNotEmpty() && ! name.containsIgnoreCase (searchText))
            continue;

        juce::ValueTree row (kItem);
        row.setProperty (kName, juce::Array<juce::var> { formatPatchLabel (index), name, styleNameFor (style) }, nullptr);
        // The current row is always marked selected; other rows take the patch's own mark.
        row.setProperty (kSelected, current ? 1 : (int) patch->getSelectedMark(), nullptr);
        row.setProperty (kIsCurrent, current ? 1 : 0, nullptr);
        root.appendChild (row, nullptr);
        shownPatches.add (index);
    }
}

void ZRValueTrees::removeRows()
{
    // The items are deleted first, so none still listens to a node while the old root's children
    // are removed.
    rootItem->clearSubItems();
    auto oldRoot = rootItem->getNode();
    oldRoot.removeAllChildren (nullptr);
}

void ZRValueTrees::rebuildTree (int f, const juce::String& t, int c)
{
    // The rebuild is skipped when the filter, search text and current patch are unchanged and
    // needsRebuild is false.
    if (f == styleFilter && t == searchText && c == currentPatch && ! needsRebuild)
        return;
    needsRebuild = false;
    styleFilter = f;
    searchText = t;
    currentPatch = c;

    selectRowsQuietly ([&]
    {
        removeRows();
        juce::ValueTree root;
        buildRootTree (root);
        rootItem->setNode (root);

        ZRValueTreeItem* remembered = nullptr;
        for (int k = 0; k < root.getNumChildren(); ++k)
        {
            auto child = root.getChild (k);
            auto* item = makeItem (child, k + 1);
            rootItem->addSubItem (item);
            // setSelected without deselecting others adds each marked row to the tree view's
            // selection. The current patch's row is then scrolled into view.
            if ((int) child[kSelected] == 1)
                item->setSelected (true, false);
            if (parsePatchLabel (columnText (child, 0)) == c)
                remembered = item;
        }
        if (remembered != nullptr)
            treeView.scrollToKeepItemVisible (remembered);
    });
}

void ZRValueTrees::refreshRows (int f, const juce::String& t, int c)
{
    styleFilter = f;
    searchText = t;
    currentPatch = c;
    // With no rows, only the filter values are stored, for the next rebuild.
    if (rootItem->getNumSubItems() == 0)
        return;

    auto* manager = PresetManager::getInstance();
    auto* editBuffer = manager->getEditBuffer();
    juce::TreeViewItem* visible = nullptr;
    selectRowsQuietly ([&]
    {
        for (int k = 0; k < rootItem->getNumSubItems(); ++k)
        {
            auto* item = dynamic_cast<ZRValueTreeItem*> (rootItem->getSubItem (k));
            if (item == nullptr)
                continue;
            auto node = item->getNode();
            const int p = parsePatchLabel (columnText (node, 0));
            const bool current = p == editBuffer->header.patchIndex;
            auto* patch = current ? editBuffer : manager->getPatch (p);
            if (patch == nullptr)
                continue;

            node.setProperty (kName, juce::Array<juce::var> { columnText (node, 0), readPatchName (patch->header),
                                                             styleNameFor (patch->header.style) }, nullptr);
            // A patch marked 1 is added to the tree view's selection. The node's flag is rewritten
            // from the mark either way, and the current row is forced to 1.
            if (patch->getSelectedMark() == 1)
                item->setSelected (true, false);
            node.setProperty (kSelected, current ? 1 : (int) patch->getSelectedMark(), nullptr);
            node.setProperty (kIsCurrent, current ? 1 : 0, nullptr);
            if (p == c)
                visible = item;
        }
    });
    if (visible != nullptr)
        treeView.scrollToKeepItemVisible (visible);
    repaint();
}

PatchSelection ZRValueTrees::collectSelection()
{
    PatchSelection selection;
    for (int k = 0; k < rootItem->getNumSubItems(); ++k)
        if (auto* item = dynamic_cast<ZRValueTreeItem*> (rootItem->getSubItem (k)))
            if ((int) item->getNode()[kSelected] != 0)
                selection.insert (parsePatchLabel (columnText (item->getNode(), 0)));
    // Each call overwrites the manager's selection with the rows' flags.
    PresetManager::getInstance()->setSelection (selection);
    return selection;
}

// Works the other way from collectSelection: the manager's selection is written into every row's
// flag, and the selected nodes are returned.
juce::Array<juce::ValueTree> ZRValueTrees::syncSelectedRows()
{
    const auto& selection = PresetManager::getInstance()->getSelection();
    juce::Array<juce::ValueTree> rows;
    for (int k = 0; k < rootItem->getNumSubItems(); ++k)
    {
        auto* item = dynamic_cast<ZRValueTreeItem*> (rootItem->getSubItem (k));
        if (item == nullptr)
            continue;
        auto node = item->getNode();
        const bool selected = selection.count (parsePatchLabel (columnText (node, 0))) > 0;
        node.setProperty (kSelected, selected ? 1 : 0, nullptr);
        if (selected)
            rows.add (node);
    }
    return rows;
}

void ZRValueTrees::changePatch (int p)
{
    // The request is rejected outside the first-to-last range of shown patches. For example, with
    // shown patches {3, 4, 8}, patch 6 passes and patch 9 is rejected.
    if (shownPatches.isEmpty() || p < shownPatches.getFirst() || p > shownPatches.getLast())
        return;
    trace ("change patch : " + juce::String (p));

    auto* manager = PresetManager::getInstance();
    const int current = manager->getEditBuffer()->header.patchIndex;
    if (p == current)
        return;

    if (manager->editBufferModified != 0)
    {
        // Answer 0 runs action 8 and stops. Answer 2 saves the current patch first. Any other
        // answer goes straight on to selecting.
        const int answer = askAboutUnsavedChanges();
        if (answer == 0)
        {
            manager->presetMenuAction ({}, 8);
            return;
        }
        if (answer == 2)
            saveCurrentAndWait (current);
    }
    selectPatch (p);
}

int ZRValueTrees::askAboutUnsavedChanges()
{
    return showAlertThreeButtons (juce::translate ("Save Preset"),
                                  juce::translate ("The current preset has changed,do you want to save?"),
                                  juce::translate ("Cancel"), juce::translate ("Change Patch"),
                                  juce::translate ("Save And Change Patch"));
}

void ZRValueTrees::saveCurrentAndWait (int current)
{
    PresetManager::getInstance()->presetMenuAction ({ current }, 7);
    // The 300 ms pause runs before selectPatch sends the selection message.
    LinkClock::get().sleepMs (300);
}

void ZRValueTrees::selectPatch (int p)
{
    SystemParamRecord r;
    r.selector = 0;
    r.value = (uint16_t) p;
    PresetManager::getInstance()->setSystemParam (&r, 1);
    // needsRebuild makes the next rebuildTree show the new current patch.
    needsRebuild = true;
}

int ZRValueTrees::patchAt (int position) const
{
    return juce::isPositiveAndBelow (position, shownPatches.size()) ? shownPatches.getUnchecked (position) : -1;
}

void ZRValueTrees::pasteAvailable (bool available)
{
    canPaste = available;
}

void ZRValueTrees::presetListChanged (bool changed)
{
    // The OR keeps an earlier pending rebuild from being cleared.
    needsRebuild = needsRebuild || changed;
}

void ZRValueTrees::resized()
{
    const auto s = uiScale();
    const int inset = (int) (10 * s);
    // The tree is inset 10 units on all sides, with 22 + 4 more below, each rounded separately. At
    // scale 1.5 that is 15 and 39, so a height of 500 leaves 431.
    const int bottom = (int) (22 * s) + (int) (4 * s);
    treeView.setBounds (inset, inset, juce::jmax (0, getWidth() - 2 * inset),
                        juce::jmax (0, getHeight() - 2 * inset - bottom));
}
