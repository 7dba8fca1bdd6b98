/*
 * Shows and edits which modules each CTRL footswitch of the current patch switches. The view owns
 * four tabs, one ZRCTRLModuleItem per module id, and ctrlCopy, its working copy of the selected
 * CTRL's record. Choosing a tab loads that CTRL from the edit buffer, and the manager's
 * ctrlTargetChanged reports for the selected CTRL overwrite the copy; presetChanged lights the
 * tiles by their module's enabled flag. A click on a tile's mark reaches toggleModule through
 * onToggle, which changes one mask bit in ctrlCopy and sends the whole record with setCtrlTarget.
 */
#include "views/main/ZRCTRLView.h"

#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "link/ZRMIDIDeviceManager.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"

#include <cstdio>

namespace
{
/** The mask bit of each ModuleId; -1 for SND and RTN, which no CTRL switches. */
constexpr int maskBit[12] = { 0, 1, 2, -1, -1, 5, 6, 7, 8, 9, 10, 11 };
/** The modules with a tile, in the order of their places. */
constexpr int tiledModules[10] = { 0, 1, 2, 5, 6, 7, 8, 9, 10, 11 };

// Valid only for ids 0 to 11, the size of maskBit; it returns false for SND and RTN.
bool hasTile (int moduleId)
{
    return maskBit[moduleId] >= 0;
}

// Closes the gap left by SND and RTN: ids 0 to 2 keep their place and ids 5 to 11 take places 3 to
// 9, so module 7 gets place 5.
int placeOf (int moduleId)
{
    return moduleId < 3 ? moduleId : moduleId - 2;
}
} // namespace

// ZRCTRLModuleItem -----------------------------------------------------------------------------

ZRCTRLModuleItem::ZRCTRLModuleItem (const juce::String& name) : moduleName (name)
{
    addAndMakeVisible (selectMark);
    selectMark.addListener (this);
}

void ZRCTRLModuleItem::buttonClicked (juce::Button*)
{
    // The flag flips before onToggle runs, so the callback receives the new state.
    selected = ! selected;
    if (onToggle)
        onToggle (selected, moduleName);
    repaint();
    updateSelectMark();
}

juce::String ZRCTRLModuleItem::getPictureName() const
{
    return "home_module_icon_" + moduleName.toLowerCase() + (on ? "_on.png" : "_off.png");
}

void ZRCTRLModuleItem::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff26282b));
    const auto picture = ResLoader::getInstance()->getImage (getPictureName());
    if (! picture.isValid())
        return;
    // The picture fills the width less 5 pixels at a 5 to 4 aspect and is centred, so a 72 by 60
    // tile draws it 67 by 53 at 2, 3.
    const int f = getWidth() - 5;
    g.drawImage (picture, (getWidth() - f) / 2, (getHeight() - f * 4 / 5) / 2, f, f * 4 / 5,
                 0, 0, picture.getWidth(), picture.getHeight());
}

void ZRCTRLModuleItem::resized()
{
    updateSelectMark();
}

void ZRCTRLModuleItem::updateSelectMark()
{
    const juce::String name = selected ? "btn_selected" : "btn_select";
    const auto normal = loadButtonImageNormal (name);
    // The mark is not resized to the picture; it scales the picture to its bounds, keeping
    // proportions, with the normal state at 0.8 opacity, the hover state at full, and the pressed
    // state using the clicked picture.
    selectMark.setImages (false, true, true,
                          normal, 0.8f, juce::Colours::transparentBlack,
                          normal, 1.0f, juce::Colours::transparentBlack,
                          loadButtonImageClicked (name), 1.0f, juce::Colours::transparentBlack, 0.0f);
    const float s = ConstVar::getInstance()->getUiScale();
    selectMark.setBounds ((int) (2 * s), (int) (2 * s), (int) (16 * s), (int) (16 * s));
}

// ZRCTRLView -----------------------------------------------------------------------------------

ZRCTRLView::ZRCTRLView()
{
    initCtrlTargetRecord (ctrlCopy);
    tabLook.textHeight = 18.0f;

    const auto* devices = ZRMIDIDeviceManager::getInstanceWithoutCreating();
    // The fourth tab is shown unless a device manager exists and reports the default variant.
    const bool fourthShown = devices == nullptr || ! devices->isDefaultVariant();
    const juce::String tabTexts[4] = { juce::translate ("CTRL 1"), juce::translate ("CTRL 2"),
                                       juce::translate ("CTRL 3"), juce::translate ("CTRL 4") };
    for (int i = 0; i < 4; ++i)
    {
        // All four buttons are created even when the fourth stays hidden, because selectTab,
        // resized and getPictureName use tabs[3] without checking it.
        tabs[i] = std::make_unique<juce::TextButton> (tabTexts[i]);
        if (i == 3 && ! fourthShown)
            continue;
        auto& tab = *tabs[i];
        tab.setClickingTogglesState (true);
        tab.setRadioGroupId (12345);
        tab.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff2f2f2));
        tab.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
        tab.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        tab.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff444547));
        tab.setLookAndFeel (&tabLook);
        tab.addListener (this);
        addAndMakeVisible (tab);
    }

    selectedCtrl = 0;
    selectTab();

    auto* manager = PresetManager::getInstance();
    manager->changed = 1;

    // Every module id gets a tile so that a tile's index equals its module id, which presetChanged
    // and getTile rely on; SND and RTN tiles are never made visible.
    for (int m = 0; m < 12; ++m)
    {
        auto* tile = tiles.add (new ZRCTRLModuleItem (moduleNameForId (m)));
        tile->onToggle = [this] (bool selected, const juce::String& name) { toggleModule (selected, name); };
        if (hasTile (m))
            addAndMakeVisible (tile);
    }
    // Registered only after the tiles exist, since the manager's callbacks index into them.
    manager->addUpdateUIListener (this);

    // Until the unit reports it, the selected CTRL is as the edit buffer holds it.
    if (auto* patch = manager->getEditBuffer())
        showCtrlRecord (patch->ctrls[selectedCtrl]);
}

ZRCTRLView::~ZRCTRLView()
{
    for (auto& tab : tabs)
        if (tab != nullptr)
            tab->setLookAndFeel (nullptr);
    for (auto& tab : tabs)
        tab.reset();
    // getInstanceWithoutCreating keeps teardown from creating a manager just to unregister.
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    tiles.clear();
}

void ZRCTRLView::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < 4; ++i)
    {
        if (button != tabs[i].get())
            continue;
        selectedCtrl = i;
        selectTab();
        auto* manager = PresetManager::getInstance();
        manager->changed = 1;
        // The new tab's CTRL at once, so that a toggle before the next report acts on it.
        if (auto* patch = manager->getEditBuffer())
            showCtrlRecord (patch->ctrls[selectedCtrl]);
    }
}

void ZRCTRLView::ctrlTargetChanged (int ctrlIndex, CtrlTargetRecord* record)
{
    // Reports for other CTRLs are dropped; those CTRLs are read from the edit buffer when their
    // tab is chosen.
    if (ctrlIndex != selectedCtrl || record == nullptr)
        return;
    showCtrlRecord (*record);
}

void ZRCTRLView::showCtrlRecord (const CtrlTargetRecord& record)
{
    mergeCtrlTargetRecord (ctrlCopy, record);
    selectTab();
    for (const int m : tiledModules)
    {
        // Tiles are looked up by name; since they were created in id order, this finds tile m.
        const int tileIndex = indexOfModuleName (moduleNameForId (m));
        if (tileIndex < 0)
            continue;
        auto& tile = *tiles[tileIndex];
        // A mask of 0x40 has bit 6 set, so module 6, whose maskBit is 6, is marked selected and
        // module 5 is not.
        tile.selected = ((ctrlCopy.moduleMask >> maskBit[m]) & 1u) != 0;
        tile.updateSelectMark();
        tile.repaint();
    }
}

void ZRCTRLView::presetChanged (PresetModel* patch)
{
    if (patch == nullptr)
        return;
    for (int i = 0; i < tiles.size(); ++i)
    {
        // Tile i follows modules[i], which relies on the tiles being in module-id order; the
        // select mark is refreshed along with the lit picture.
        tiles[i]->on = patch->modules[i].enabled != 0;
        tiles[i]->updateSelectMark();
        tiles[i]->repaint();
    }
}

void ZRCTRLView::toggleModule (bool selected, const juce::String& name)
{
    // Starts from ctrlCopy so that the other modules' bits stay as last shown; a name that matches
    // no tiled module leaves the mask unchanged, but the record is still sent.
    uint32_t mask = ctrlCopy.moduleMask;
    const int m = indexOfModuleName (name);
    if (m >= 0 && hasTile (m))
    {
        // For module 8, maskBit 8 gives bit 0x100.
        const uint32_t bit = 1u << maskBit[m];
        mask = selected ? (mask | bit) : (mask & ~bit);
    }
    ctrlCopy.moduleMask = mask;

    const auto bitOf = [mask] (int b) { return (int) ((mask >> b) & 1u); };
    // Writes the ten tiled modules' bits to standard output, in tile order.
    std::printf ("ctrlTarget%d :FX1 %d-Fx2 %d-AMP %d-NR %d-CAB %d-EQ %d-MOD %d-DLY %d-RVB %d-VOL %d\n",
                 (int) ctrlCopy.index, bitOf (0), bitOf (1), bitOf (2), bitOf (5), bitOf (6), bitOf (7),
                 bitOf (8), bitOf (9), bitOf (10), bitOf (11));

    // ctrlCopy goes to the manager whole, with the index it last took from a record.
    PresetManager::getInstance()->setCtrlTarget (&ctrlCopy, 1);
}

void ZRCTRLView::selectTab()
{
    for (int i = 0; i < 4; ++i)
        tabs[i]->setToggleState (i == selectedCtrl, juce::dontSendNotification);
}

juce::String ZRCTRLView::getPictureName() const
{
    return tabs[3]->isVisible() ? "preset_bg_ctrl4.png" : "preset_bg_ctrl.png";
}

// The picture keeps the size it has in the one-panel window (a panel 498 wide, 168 high or,
// with the CTRL 4 tab, 218 high) in every host, so that its frames stay around the tabs and tiles.
juce::Rectangle<int> ZRCTRLView::getPictureBounds() const
{
    const auto picture = ResLoader::getInstance()->getImage (getPictureName());
    if (! picture.isValid())
        return {};
    const float s = ConstVar::getInstance()->getUiScale();
    const auto px = [s] (float v) { return (int) (v * s); };
    return { px (8), px (8), px (482), px (tabs[3]->isVisible() ? 202.0f : 152.0f) };
}

void ZRCTRLView::paint (juce::Graphics& g)
{
    panels::drawPanelPicture (g, ResLoader::getInstance()->getImage (getPictureName()), getPictureBounds());
}

void ZRCTRLView::resized()
{
    const float s = ConstVar::getInstance()->getUiScale();
    const auto px = [s] (float v) { return (int) (v * s); };
    // The fourth tab sits at design y 165, apart from the 40-unit spacing of the first three.
    const int tabY[4] = { 20, 60, 100, 165 };
    for (int i = 0; i < 4; ++i)
        tabs[i]->setBounds (px (20), px ((float) tabY[i]), px (60), px (29));
    for (int m = 0; m < tiles.size(); ++m)
    {
        if (! hasTile (m))
            continue;
        const int l = placeOf (m);
        // Tiles form five columns of 72 by 60 design units with 3-unit gaps from x 108, so place 4
        // lands at x 408, y 23 and place 5 at x 108, y 86.
        tiles[m]->setBounds (px ((float) (105 + 3 + (l % 5) * (72 + 3))), px ((float) (20 + 3 + (l / 5) * (60 + 3))),
                             px (72), px (60));
    }
}
