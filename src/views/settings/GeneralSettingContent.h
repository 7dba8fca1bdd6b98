#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "controls/VolumnLookAndFeel.h"
#include "controls/ZRSwitch.h"
#include "model/UpdateUIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Page 0 of the settings window: the unit's input, recording and monitoring options and the
    global tempo. Every change goes to the unit at once; the page shows only what the unit
    last reported. */
class GeneralSettingContent : public ParentComponet,
                              public juce::Button::Listener,
                              public juce::Slider::Listener,
                              public UpdateUIListener
{
public:
    explicit GeneralSettingContent (juce::Component& frame);
    ~GeneralSettingContent() override;

    void systemSettingsChanged (SystemSettingsRecord*) override;
    /** Shows the page's copy of the settings and the manager's tempo without sending. */
    void refresh();

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton& getInputModeButton() { return inputMode; }
    juce::TextButton& getRecModeLeftButton() { return recModeLeft; }
    juce::TextButton& getRecModeRightButton() { return recModeRight; }
    juce::Slider& getInputLevelSlider() { return inputLevel; }
    juce::Slider& getRecLevelSlider() { return recLevel; }
    juce::Slider& getMonitorLevelSlider() { return monitorLevel; }
    juce::Slider& getTempoSlider() { return tempoSlider; }
    ZRSwitch& getNoCabLeftSwitch() { return noCabLeft; }
    ZRSwitch& getNoCabRightSwitch() { return noCabRight; }
    ZRSwitch& getAuxToUsbSwitch() { return auxToUsb; }
    ZRSwitch& getAutoCabMatchSwitch() { return autoCabMatch; }
    ZRSwitch& getGlobalTempoSwitch() { return globalTempo; }
    /** The name of the background picture the page paints now (before translation). */
    juce::String getBackgroundName() const;

private:
    /** Shows the list as a menu at the button; the chosen id, 0 when dismissed. */
    int showList (juce::TextButton& button, const juce::StringArray& list, int current);

    SystemSettingsRecord settings;
    juce::Component& frame;
    VolumnLookAndFeel sliderLook;
    TextButtonLook buttonLook;
    NoBordsLookAndFeel menuLook;

    juce::TextButton inputMode;
    juce::Slider inputLevel;
    ZRSwitch noCabLeft { "settings_btn_switch_on.png", "settings_btn_switch_off.png" };
    ZRSwitch noCabRight { "settings_btn_switch_on.png", "settings_btn_switch_off.png" };
    juce::Slider recLevel;
    juce::TextButton recModeLeft, recModeRight;
    ZRSwitch auxToUsb { "settings_btn_switch_on.png", "settings_btn_switch_off.png" };
    juce::Slider monitorLevel;
    ZRSwitch autoCabMatch { "settings_btn_switch_on.png", "settings_btn_switch_off.png" };
    ZRSwitch globalTempo { "settings_btn_switch_on.png", "settings_btn_switch_off.png" };
    juce::Slider tempoSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralSettingContent)
};
