#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "controls/VolumnLookAndFeel.h"
#include "model/UpdateUIListener.h"
#include "views/main/PanelSupport.h"

/** The effects loop of the current patch: send and return levels and the loop mode, each
    change sent to the unit at once. */
class ZRFXLOOPView : public ParentComponet,
                     public PanelOwnerWindow,
                     public juce::Button::Listener,
                     public UpdateUIListener,
                     public juce::Slider::Listener
{
public:
    ZRFXLOOPView();
    ~ZRFXLOOPView() override;

    void presetChanged (PresetModel* patch) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    /** Sends one patch setting (3 send, 4 return, 5 mode) of the current patch. */
    void sendPatchSetting (int selector, int value);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where paint draws the panel's picture. */
    juce::Rectangle<int> getPictureBounds() const;

    // Read access for tests.
    juce::Slider& getSendSlider() { return sendSlider; }
    juce::Slider& getReturnSlider() { return returnSlider; }
    juce::TextButton& getModeButton() { return modeButton; }

private:
    VolumnLookAndFeel sliderLook;
    NoBordsLookAndFeel menuLook;
    TextButtonLook buttonLook;
    juce::Slider sendSlider, returnSlider;
    juce::TextButton modeButton;
    int lastSend = 0;
    int lastReturn = 0;
    int lastMode = 0;
    juce::StringArray modeNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRFXLOOPView)
};
