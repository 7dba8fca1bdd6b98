#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "controls/ZRSwitch.h"
#include "model/UpdateUIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Page 2 of the settings window: the unit's MIDI clock and channel setup. A choice goes to
    the unit at once; the buttons show what the unit last reported. */
class MIDISettings : public ParentComponet,
                     public juce::Button::Listener,
                     public UpdateUIListener
{
public:
    enum ListButton { clockSourceButton = 0, midiInSourceButton, inputChTrsButton, inputChUsbButton,
                      outputChTrsButton, outputChUsbButton, numListButtons };

    MIDISettings();
    ~MIDISettings() override;

    void systemSettingsChanged (SystemSettingsRecord*) override;
    /** Sets the eight controls from the page's copy without sending. */
    void refresh();

    void buttonClicked (juce::Button*) override;
    /** Shows the list as a menu at the button and sends the choice under the selector. */
    void showListMenu (int selector, int position, const juce::StringArray& list, juce::Button& button);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton& getListButton (int index) { return listButtons[index]; }
    ZRSwitch& getClockOutTrsSwitch() { return clockOutTrs; }
    ZRSwitch& getClockOutUsbSwitch() { return clockOutUsb; }

private:
    /** The selector, the current value and the list of a list button. */
    int selectorOf (int index) const;
    int valueOf (int index) const;
    const juce::StringArray& listOf (int index) const;

    TextButtonLook buttonLook;
    NoBordsLookAndFeel menuLook;
    juce::TextButton listButtons[numListButtons];
    ZRSwitch clockOutTrs { "settings_btn_switch_on.png", "settings_btn_switch_off.png" };
    ZRSwitch clockOutUsb { "settings_btn_switch_on.png", "settings_btn_switch_off.png" };
    SystemSettingsRecord settings;
    juce::StringArray clockSources, midiInSources, channelNames;
    juce::Array<int> channelCodes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDISettings)
};
