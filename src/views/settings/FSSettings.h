#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "model/Records.h"
#include "model/UpdateUIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The setting field of the footswitch record that function button 0 to 7 edits; 0 for any
    other button number. */
int footswitchFieldForButton (int button);

/** The footswitch page of the settings window: the mode being edited, its Bank Sel. Mode and
    Display Mode, the eight footswitch functions and the reset of the mode's settings. Every
    choice goes to the unit at once; the page shows what the manager pushes. */
class FSSettings : public ParentComponet,
                   public juce::Button::Listener,
                   public UpdateUIListener
{
public:
    FSSettings();
    ~FSSettings() override;

    void footswitchChanged (FootswitchRecord*, bool isCurrentMode) override;
    void systemSettingsChanged (SystemSettingsRecord*) override;

    void buttonClicked (juce::Button*) override;
    /** The function popup of button 0 to 7, the item with `tickedId` (code + 1) ticked. */
    void showFunctionMenu (int button, int tickedId, juce::Button& target);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The footswitch mode being edited. */
    int getMode() const { return mode; }
    juce::TextButton& getModeButton (int m) { return *modeButtons.getUnchecked (m); }
    juce::TextButton& getBankSelButton() { return bankSelButton; }
    juce::TextButton& getDisplayModeButton() { return displayModeButton; }
    juce::TextButton& getFunctionButton (int i) { return *functionButtons.getUnchecked (i); }
    juce::ImageButton& getResetButton() { return resetButton; }

private:
    /** Mode selectors exist for modes 0 and 1 only; footswitch records for 0 to 2. */
    bool modeHasSelectors() const { return mode == 0 || mode == 1; }
    bool modeHasRecord() const { return mode >= 0 && mode < kNumFootswitchRecords; }
    void updateEnabling();
    void clickMode (int m);
    /** Shows the manager's footswitch record of the page's mode. */
    void refillFromManager();
    int showListMenu (const juce::StringArray& items, int current, juce::Button& target);

    SettingTabLookAndFeel modeLook;
    TextButtonLook buttonLook;
    NoBordsLookAndFeel menuLook;

    int mode = 0;
    juce::OwnedArray<juce::TextButton> modeButtons;
    juce::TextButton bankSelButton, displayModeButton;
    juce::OwnedArray<juce::TextButton> functionButtons;
    juce::ImageButton resetButton;

    FootswitchRecord footswitch;
    int bankSelValue = 0, displayValue = 0;
    juce::StringArray modeNames, bankSelNames, displayNames;
    juce::HashMap<int, juce::String> functionNames { 101 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FSSettings)
};
