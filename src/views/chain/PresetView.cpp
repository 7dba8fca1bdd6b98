/*
 * The patch list panel stacks a toolbar, a search bar, two column headers with a style button, and
 * the patch tree. It also keeps its own ascending list of shown patch indices, shownPatches, which
 * the previous and next buttons step through. The style menu, the search field's return and focus
 * loss, and setCurrentPreset all lead to refreshPresetList. That method refilters shownPatches and
 * then either rebuilds the tree or only refreshes its rows, as PresetManager's listRebuildPending
 * flag decides. This panel's search matches name, label, note and style name. The tree applies its
 * own filter when it builds rows.
 */
#include "views/chain/PresetView.h"

#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

// Truncates after scaling; for example, scaled(37) at scale 1.5 gives 55.
int scaled (float value)
{
    return (int) (value * uiScale());
}

// Sets the font and repaints only when it differs, so repeated resizes do not repaint the headers.
void setHeaderFont (juce::Label& label, float height)
{
    juce::Font font;
    font.setHeight (height);
    if (label.getFont() != font)
    {
        label.setFont (font);
        label.repaint();
    }
}
} // namespace

// The search bar is built with this panel as its text listener. The toolbar's addListener ignores
// a null listener. The headers start at 21 units of height; resized sets them to 19.
PresetView::PresetView (PresetControllerViewListener* listener)
{
    addAndMakeVisible (tree);
    addAndMakeVisible (searchBar);

    const auto setUpHeader = [this] (juce::Label& label, const char* text, juce::uint32 colour)
    {
        label.setText (juce::translate (text), juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setEditable (false);
        label.setColour (juce::Label::textColourId, juce::Colour (colour));
        setHeaderFont (label, 21 * uiScale());
        addAndMakeVisible (label);
    };
    setUpHeader (numberHeader, "NO.", 0xfff2f2f2);
    setUpHeader (nameHeader, "Patch Name", 0xffe5e5e5);

    styleButton.setButtonText (juce::translate ("Style"));
    styleButton.setLookAndFeel (&buttonLook);
    styleButton.addListener (this);
    addAndMakeVisible (styleButton);

    controller = std::make_unique<PresetControllerView>();
    controller->addListener (listener);
    addAndMakeVisible (*controller);

    searchBar.setBackgroundColour (juce::Colour (0xff191a1c));
    PresetManager::getInstance()->addUpdateUIListener (this);
}

PresetView::~PresetView()
{
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    // The style button drops its pointer to buttonLook. The toolbar is destroyed before the
    // remaining members.
    styleButton.removeListener (this);
    styleButton.setLookAndFeel (nullptr);
    controller.reset();
}

juce::String PresetView::styleNameOf (int style)
{
    // The raw style goes through ZRValueTrees::shownStyleIndex before it indexes the name table.
    return ConstVar::getInstance()->styleNames[ZRValueTrees::shownStyleIndex (style)];
}

juce::String PresetView::styleMenuText (int style)
{
    if (style >= 12 && style <= 19)
        return "0" + juce::String (style - 12) + " " + styleNameOf (style);
    return styleNameOf (style);
}

void PresetView::resized()
{
    const auto s = uiScale();
    // Top to bottom: a 37-unit toolbar, a 10-unit gap, the 34-unit search bar, a 10-unit gap, the
    // 34-unit headers, and the tree in the remaining height. At scale 1, the headers span y 91 to
    // 125 and the tree starts at 125.
    controller->setBounds (0, 0, getWidth(), scaled (37));
    searchBar.setBounds (scaled (10), controller->getBottom() + scaled (10), getWidth() - scaled (20), scaled (34));
    const int headerY = searchBar.getBottom() + scaled (10);
    numberHeader.setBounds (scaled (10), headerY, scaled (45), scaled (34));
    nameHeader.setBounds (numberHeader.getRight(), headerY, scaled (100), scaled (34));
    styleButton.setBounds (scaled (188), headerY, scaled (60), scaled (34));
    tree.setBounds (0, numberHeader.getBottom(), getWidth(), getHeight() - numberHeader.getBottom());
    setHeaderFont (numberHeader, 19 * s);
    setHeaderFont (nameHeader, 19 * s);
}

void PresetView::paint (juce::Graphics& g)
{
    const auto s = uiScale();
    g.setColour (juce::Colour (0xff4c4c4c));
    g.drawRoundedRectangle (searchBar.getBounds().toFloat(), 4.0f, 1.0f);
    g.setColour (juce::Colour (0xff444547));
    const auto y = (float) numberHeader.getY();
    // These two fills sit behind the number and name headers (x 10 to 185) and behind the style
    // button (x 188, 60 wide).
    g.fillRoundedRectangle (10 * s, y, 175 * s, 34 * s, 4.0f);
    g.fillRoundedRectangle (188 * s, y, 60 * s, 34 * s, 4.0f);
}

void PresetView::buttonClicked (juce::Button* button)
{
    if (button == &styleButton)
        showStyleMenu();
}

void PresetView::showStyleMenu()
{
    auto b = styleButton.getButtonText();
    // The text "Style" means no filter, so the "All" entry is ticked in that case.
    if (b == juce::translate ("Style"))
        b = juce::translate ("All");

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    const auto all = juce::translate ("All");
    // Id 1 is All and style k has id k + 2. Whichever entry's text equals the button text gets a
    // tick. A dismissed menu returns 0, which setStyleFilter treats as no filter.
    menu.addItem (1, all, true, all == b);
    for (int style = 0; style < 20; ++style)
    {
        const auto text = styleMenuText (style);
        menu.addItem (style + 2, text, true, text == b);
    }
    const auto options = juce::PopupMenu::Options()
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (scaled (20))
                             .withParentComponent (this)
                             .withTargetComponent (&styleButton);
    setStyleFilter (showPopupMenuModal (menu, options));
}

void PresetView::setStyleFilter (int r)
{
    // For example, result 14 selects style 12 and shows "00 name". Results 1 and 0 both give
    // negative filters, and any negative filter turns style filtering off.
    if (r >= 2 && r <= 21)
    {
        styleFilter = r - 2;
        styleButton.setButtonText (styleMenuText (styleFilter));
    }
    else
    {
        styleFilter = r == 1 ? -1 : -2;
        styleButton.setButtonText (juce::translate ("Style"));
    }
    // listRebuildPending makes refreshPresetList rebuild the tree rather than refresh its rows.
    PresetManager::getInstance()->listRebuildPending = 1;
    refreshPresetList();
}

void PresetView::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The list is refiltered only on return or focus loss, not on each keystroke.
    PresetManager::getInstance()->listRebuildPending = 1;
    refreshPresetList();
}

void PresetView::textEditorFocusLost (juce::TextEditor&)
{
    PresetManager::getInstance()->listRebuildPending = 1;
    refreshPresetList();
}

void PresetView::refreshPresetList()
{
    const auto t = searchBar.editor.getText();
    auto* manager = PresetManager::getInstance();
    // Patches are visited in index order, so shownPatches stays ascending, which rowOfPatch relies
    // on. Locations with no stored patch are skipped.
    shownPatches.clear();
    for (int i = 0; i < getNumPresets(); ++i)
    {
        auto* patch = manager->getPatch (i);
        if (patch == nullptr)
            continue;
        if (styleFilter >= 0 && ZRValueTrees::shownStyleIndex (patch->header.style) != styleFilter)
            continue;
        if (t.isNotEmpty()
            && ! (readPatchName (patch->header).containsIgnoreCase (t)
                  || readPatchLabel (patch->header).containsIgnoreCase (t)
                  || readPatchNote (patch->header).containsIgnoreCase (t)
                  || styleNameOf (patch->header.style).containsIgnoreCase (t)))
            continue;
        shownPatches.add (i);
    }

    // The current patch is -1 when no model is set. The tree can still skip its rebuild when
    // nothing it tracks has changed.
    const int c = currentModel != nullptr ? (int) currentModel->header.patchIndex : -1;
    if (manager->listRebuildPending != 0)
    {
        tree.rebuildTree (styleFilter, t, c);
        manager->listRebuildPending = 0;
    }
    else
    {
        tree.refreshRows (styleFilter, t, c);
    }
}

int PresetView::rowOfPatch (int patch, int direction) const
{
    // rowOfPatch finds a hidden patch's nearest neighbour in shownPatches. For example, with shown
    // patches {2, 5, 9} and patch 6 hidden, direction 1 gives row 2 (patch 9) and direction -1
    // gives row 1 (patch 5).
    const int exact = shownPatches.indexOf (patch);
    if (exact >= 0 || direction == 0)
        return exact;
    if (direction > 0)
    {
        for (int k = 0; k < shownPatches.size(); ++k)
            if (shownPatches.getUnchecked (k) > patch)
                return k;
        return -1;
    }
    for (int k = shownPatches.size(); --k >= 0;)
        if (shownPatches.getUnchecked (k) < patch)
            return k;
    return -1;
}

void PresetView::setCurrentPreset (PresetModel* m)
{
    currentModel = m;
    // A width below 2 means the panel is not laid out yet, so only the model is kept until a later
    // call.
    if (getWidth() < 2)
        return;
    refreshPresetList();
    currentRow = m != nullptr ? shownPatches.indexOf ((int) m->header.patchIndex) : -1;
    controller->updateButtonStates();
    tree.repaint();
    searchBar.setBackgroundColour (juce::Colour (0xff191a1c));
}

void PresetView::selectNextPreset()
{
    const int patch = currentModel != nullptr ? (int) currentModel->header.patchIndex : 0;
    int row = currentRow;
    // currentRow is trusted only if it still holds the current patch; otherwise the row is looked
    // up again.
    if (! juce::isPositiveAndBelow (row, shownPatches.size()) || shownPatches.getUnchecked (row) != patch)
        row = rowOfPatch (patch, 0);
    if (row < 0)
    {
        // The current patch is hidden: the next shown patch after it, if any.
        row = rowOfPatch (patch, 1);
        if (row < 0)
            return;
    }
    else if (row + 1 < shownPatches.size())
    {
        ++row;
    }
    currentRow = row;
    tree.repaint();
    sendPresetSelected();
}

void PresetView::selectPreviousPreset()
{
    const int patch = currentModel != nullptr ? (int) currentModel->header.patchIndex : 0;
    int row = currentRow;
    if (! juce::isPositiveAndBelow (row, shownPatches.size()) || shownPatches.getUnchecked (row) != patch)
        row = rowOfPatch (patch, 0);
    // If the current patch is hidden, the previous shown patch before it is used. If none exists,
    // nothing is sent.
    if (row < 0)
    {
        row = rowOfPatch (patch, -1);
        if (row < 0)
            return;
    }
    else if (row > 0)
    {
        --row;
    }
    currentRow = row;
    sendPresetSelected();
    tree.repaint();
}

void PresetView::sendPresetSelected()
{
    // Patch 0 is reported when currentRow is out of range.
    const int p = juce::isPositiveAndBelow (currentRow, shownPatches.size()) ? shownPatches.getUnchecked (currentRow) : 0;
    juce::Component::SafePointer<PresetView> self (this);
    // Listeners are called from the last added to the first. SafePointer and the jmin clamp
    // survive a listener that deletes the panel or removes listeners. The list is refreshed only
    // after every listener has run.
    for (int i = presetSelectListeners.size(); --i >= 0;)
    {
        if (self == nullptr)
            return;
        i = juce::jmin (i, presetSelectListeners.size() - 1);
        if (i < 0)
            break;
        presetSelectListeners.getUnchecked (i)->presetSelected (p);
    }
    if (self == nullptr)
        return;
    refreshPresetList();
}

void PresetView::addPresetSelectListener (PresetSelectListener* listener)
{
    if (listener != nullptr)
        presetSelectListeners.addIfNotAlreadyThere (listener);
}

void PresetView::removePresetSelectListener (PresetSelectListener* listener)
{
    presetSelectListeners.removeFirstMatchingValue (listener);
}

void PresetView::selectionChanged (const PatchSelection& selection)
{
    controller->updateSelectionButtons (selection);
}
