#pragma once

#include "controls/ButtonLooks.h"
#include "controls/ParentComponet.h"
#include "model/UpdateUIListener.h"
#include "views/main/PanelSupport.h"

#include <functional>

/** One module's tile in the CTRL panel: the module's picture, lit when the module is on, and
    a select mark that adds the module to the selected CTRL or takes it out. */
class ZRCTRLModuleItem : public juce::Component,
                         public juce::Button::Listener
{
public:
    explicit ZRCTRLModuleItem (const juce::String& moduleName);

    /** Called with the new selected flag and the module name when the user clicks the mark. */
    std::function<void (bool, const juce::String&)> onToggle;

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Sets the mark's pictures from the selected flag and places it. */
    void updateSelectMark();

    const juce::String& getModuleName() const { return moduleName; }
    juce::ImageButton& getSelectMark() { return selectMark; }
    /** The picture the tile draws: lit or dark by the on flag. */
    juce::String getPictureName() const;

    bool selected = false;
    bool on = false;

private:
    juce::String moduleName;
    juce::ImageButton selectMark;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRCTRLModuleItem)
};

/** The CTRL footswitch functions of the current patch: one tab per CTRL and one tile per
    module; a tile's mark puts the module into the selected CTRL's mask or takes it out, and
    the mask goes to the unit at once. */
class ZRCTRLView : public ParentComponet,
                   public PanelOwnerWindow,
                   public juce::Button::Listener,
                   public UpdateUIListener
{
public:
    ZRCTRLView();
    ~ZRCTRLView() override;

    void presetChanged (PresetModel* patch) override;
    void ctrlTargetChanged (int ctrlIndex, CtrlTargetRecord* record) override;
    void buttonClicked (juce::Button*) override;

    /** Switches the selected CTRL's tab on and the others off, without notification. */
    void selectTab();
    /** Puts the module into the selected CTRL's mask or takes it out, and sends the mask. */
    void toggleModule (bool selected, const juce::String& moduleName);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The panel's picture: with a frame for the CTRL 4 tab when that tab is shown. */
    juce::String getPictureName() const;
    /** Where paint draws the picture. */
    juce::Rectangle<int> getPictureBounds() const;

    // Read access for tests.
    juce::TextButton& getTab (int index) { return *tabs[index]; }
    ZRCTRLModuleItem& getTile (int moduleId) { return *tiles[moduleId]; }
    int getSelectedCtrl() const { return selectedCtrl; }
    const CtrlTargetRecord& getCtrlCopy() const { return ctrlCopy; }

private:
    /** Takes the record into the copy and shows its mask on the tiles. */
    void showCtrlRecord (const CtrlTargetRecord& record);

    CtrlTargetRecord ctrlCopy;
    SettingTabLookAndFeel tabLook;
    std::unique_ptr<juce::TextButton> tabs[4];
    int selectedCtrl = 0;
    juce::OwnedArray<ZRCTRLModuleItem> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRCTRLView)
};
