#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/VolumnLookAndFeel.h"
#include "model/Records.h"
#include "model/UpdateUIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The drum-machine strip of the main view: pattern menu, play/stop, sync, level and tempo.
    Every user action goes to the unit at once; what the strip shows follows the unit's
    reports, applied later through the strip's own command messages. */
class DrumView : public juce::Component,
                 public juce::Button::Listener,
                 public juce::Slider::Listener,
                 public UpdateUIListener
{
public:
    enum Command
    {
        CMD_DRUM_PLAY_STATE = 161,
        CMD_DRUM_PATTERN = 162,
        CMD_DRUM_LEVEL = 163,
        CMD_DRUM_TEMPO = 164,
        CMD_DRUM_SYNC = 165
    };

    static constexpr int numPatterns = 100;
    static constexpr int numCategories = 8;

    DrumView();
    ~DrumView() override;

    // UpdateUIListener
    void drumSettingsChanged (DrumSettingsRecord* record) override;
    void drumPlayChanged (DrumPlayRecord* record) override;

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    /** Shows the stop picture for state 1, else the play picture. */
    void setPlayState (int state);
    /** Shows the sync-on picture for state 1, else the sync-off picture. */
    void setSyncState (int state);
    /** Shows the pattern menu synchronously and sends the chosen pattern. */
    void showPatternMenu();

    /** The category names of the menu, in menu order. */
    static const juce::StringArray& categoryNames();
    /** All pattern names in pattern-number order. */
    const juce::StringArray& getPatternNames() const { return patternNames; }
    /** The pattern name of a number; the first name for a number outside 0 to 99. */
    juce::String patternNameFor (int patternNumber) const;

    int getHeldPlayState() const { return heldPlayState; }
    int getHeldSyncState() const { return heldSyncState; }
    const DrumSettingsRecord& getHeldSettings() const { return heldDrumSettings; }
    juce::ImageButton& getPlayButton() { return *playButton; }
    juce::ImageButton& getSyncButton() { return *syncButton; }
    juce::TextButton& getPatternButton() { return patternButton; }
    juce::Slider& getLevelSlider() { return levelSlider; }
    juce::Slider& getTempoSlider() { return tempoSlider; }
    /** The file name of the picture each button shows now. */
    const juce::String& getPlayPicture() const { return playPicture; }
    const juce::String& getSyncPicture() const { return syncPicture; }

private:
    void sendDrumParam (uint16_t selector, int value);
    void sendDrumControl (int value);
    void showHeldPattern();

    int heldPlayState = 0;
    int heldSyncState = 0;
    DrumSettingsRecord heldDrumSettings;
    juce::StringArray patternNames;
    std::array<juce::StringArray, numCategories> categoryPatterns;
    VolumnLookAndFeel sliderLook;
    NoBordsLookAndFeel menuLook;
    TextButtonLook buttonLook;
    std::unique_ptr<juce::ImageButton> playButton;
    juce::TextButton patternButton;
    std::unique_ptr<juce::ImageButton> syncButton;
    juce::Slider levelSlider;
    juce::Slider tempoSlider;
    juce::String playPicture, syncPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumView)
};
