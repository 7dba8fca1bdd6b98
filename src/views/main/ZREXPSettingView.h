#pragma once

#include "controls/SmallWidgets.h"
#include "model/UpdateUIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZRCTRLView;
class ZRExpWindowContent;
class ZRQuickKnobView;
class ZRFXLOOPView;

/** The per-patch settings of the current patch behind a column of tabs: CTRL footswitches,
    expression pedal, quick-access knobs and effects loop, one panel shown at a time. Its
    window's title follows the current patch. */
class ZREXPSettingView : public juce::Component,
                         public juce::Button::Listener,
                         public UpdateUIListener
{
public:
    enum Tab { ctrlTab = 0, expTab = 1, knobTab = 2, fxLoopTab = 3, numTabs = 4 };

    ZREXPSettingView();
    ~ZREXPSettingView() override;

    /** The window that shows the view; its title is kept in line with the current patch. */
    void setOwnerWindow (juce::Component* window);
    /** Makes the tab of the index current and shows its panel alone. */
    void showTab (int index);
    /** Marks the tab of the index selected and the others not, without changing the panel. */
    void selectTab (int index);

    void buttonClicked (juce::Button*) override;
    void presetChanged (PresetModel* patch) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Read access for tests.
    int getCurrentTab() const { return currentTab; }
    ZRTabButton& getTab (int index) { return *tabs[index]; }
    juce::Component& getPanel (int index) { return *panels[index]; }
    ZRCTRLView& getCtrlView();
    ZRExpWindowContent& getExpView();
    ZRQuickKnobView& getKnobView();
    ZRFXLOOPView& getFxLoopView();

private:
    std::unique_ptr<ZRTabButton> tabs[numTabs];
    std::unique_ptr<juce::Component> panels[numTabs];
    int currentTab = 0;
    juce::Component::SafePointer<juce::Component> ownerWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZREXPSettingView)
};
