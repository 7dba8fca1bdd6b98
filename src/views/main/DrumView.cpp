/*
 * Builds the drum strip's controls and keeps them in step with the drum unit through
 * PresetManager. User actions on the play, sync and pattern buttons and on the two sliders send
 * records to the manager at once and change the local picture or text straight away. Reports from
 * the unit arrive through drumSettingsChanged and drumPlayChanged, which copy the values into held
 * fields and post command messages. handleCommandMessage later applies those held values to the
 * controls. The pattern tables below define pattern numbers by position, so the menu, the button
 * text and the numbers sent all depend on their order.
 */
#include "views/main/DrumView.h"

#include "controls/MenuChoice.h"
#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "views/main/ViewPictures.h"

namespace
{
// Pattern numbers are positions across these tables taken in order: rock holds 0 to 29, blues 30
// to 39, funk 40 to 46, jazz 47 to 53, pop 54 to 61, electronic 62 to 68, world 69 to 89 and
// metronome 90 to 99, which makes 100 names; the constructor checks that count against
// numPatterns.
const char* const rockPatterns[] = { "Rock 1", "Rock 2", "Rock 3", "Rock 4", "Rock 5", "Classic Rock 1",
    "Classic Rock 2", "Classic Rock 3", "Hard Rock", "Garage Rock", "Prog Rock", "Surf Rock", "Rock5/4",
    "Post Rock 1", "Post Rock 2", "Post Rock 3", "Punk 1", "Punk 2", "Punk 3", "Punk 4", "EMO", "Grunge",
    "New Wave", "Post Punk 1", "Post Punk 2", "Hardcore", "Metal 1", "Metal 2", "Nu-Metal 1", "Nu-Metal 2" };
const char* const bluesPatterns[] = { "Blues 1", "Blues 2", "Blues 3", "Blues 4", "Swing", "Shuffle",
    "Shuffle 3/4", "Bluegrass", "Country", "Folk" };
const char* const funkPatterns[] = { "Funk 1", "Funk 2", "Funk 3", "Funk 4", "Jazz Funk 1", "Jazz Funk 2",
    "Jazz Funk 3" };
const char* const jazzPatterns[] = { "Jazz 1", "Jazz 2", "Jazz 3", "Jazz 4", "Bossa Nova 1", "Bossa Nova 2",
    "Fusion" };
const char* const popPatterns[] = { "Pop 1", "Pop 2", "Pop 3", "Hip Hop 1", "Hip Hop 2", "Hip Hop 3",
    "Hip Hop Rock", "Pub" };
const char* const electronicPatterns[] = { "Electro1", "Electro2", "Electronic Pop", "Techno", "Trip-Hop",
    "Break Beat", "Drum&Bass" };
const char* const worldPatterns[] = { "Latin 1", "Latin 2", "Latin 3", "Latin Pop 1", "Latin Pop 2", "Samba",
    "Tango", "Beguine", "Ska", "Polka", "Waltz", "Reggae 1", "Reggae 2", "Mazuke", "Musette", "March 1",
    "March 2", "March 3", "New Age 1", "New Age 2", "World" };
const char* const metronomePatterns[] = { "1/4", "2/4", "3/4", "4/4", "5/4", "6/4", "7/4", "6/8", "7/8", "9/8" };

// N is deduced from the array itself, so the count passed to StringArray always matches the list.
template <size_t N>
juce::StringArray listOf (const char* const (&names)[N])
{
    return juce::StringArray (names, (int) N);
}

float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

// Returns null rather than creating the manager, so callers such as the destructor skip their work
// when the manager is gone.
PresetManager* manager()
{
    return PresetManager::getInstanceWithoutCreating();
}
} // namespace

const juce::StringArray& DrumView::categoryNames()
{
    // The order must match the tables in categoryPatterns, because showPatternMenu labels submenu
    // c with entry c.
    static const juce::StringArray names { "Rock", "Blues", "Funk", "Jazz", "Pop", "Electronic", "World", "Metronome" };
    return names;
}

DrumView::DrumView()
{
    // The held record starts with only its type and length set; drumSettingsChanged fills in the
    // other fields.
    heldDrumSettings.type = REC_DRUM_SETTINGS;
    heldDrumSettings.length = 8;

    categoryPatterns = { listOf (rockPatterns), listOf (bluesPatterns), listOf (funkPatterns), listOf (jazzPatterns),
                         listOf (popPatterns), listOf (electronicPatterns), listOf (worldPatterns),
                         listOf (metronomePatterns) };
    // Flattening the categories in order gives patternNames, in which the index equals the pattern
    // number.
    for (auto& category : categoryPatterns)
        patternNames.addArray (category);
    jassert (patternNames.size() == numPatterns);

    // Both sliders share the style, look and listener; only their ranges differ.
    for (auto* slider : { &levelSlider, &tempoSlider })
    {
        addAndMakeVisible (*slider);
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 30, 15);
        slider->setLookAndFeel (&sliderLook);
        slider->addListener (this);
    }
    // Whole steps with level 0 to 100 and tempo 40 to 250 mean the int casts in sliderValueChanged
    // lose nothing, and the values fit in 16 bits.
    levelSlider.setRange (0.0, 100.0, 1.0);
    tempoSlider.setRange (40.0, 250.0, 1.0);

    syncButton = std::make_unique<juce::ImageButton>();
    addAndMakeVisible (*syncButton);
    syncPicture = "home_btn_durm_sync_off.png";
    setButtonPicture (*syncButton, ResLoader::getInstance()->getImage (syncPicture), 1.0f, 0.9f, 0.8f);
    syncButton->addListener (this);

    addAndMakeVisible (patternButton);
    patternButton.addListener (this);
    // A colour with zero alpha makes the button's fill invisible in both the off and the on
    // states.
    patternButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
    patternButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));
    patternButton.setLookAndFeel (&buttonLook);

    auto* presets = PresetManager::getInstance();
    // The first text comes from the stored drumPlayStyleEx property; a number outside 0 to 99
    // shows the first name.
    patternButton.setButtonText (patternNameFor (presets->drum.getIntProperty ("drumPlayStyleEx")));

    playButton = std::make_unique<juce::ImageButton>();
    addAndMakeVisible (*playButton);
    // setPlayState also places the play button, so the button has bounds before the first resized.
    setPlayState (presets->drum.getIntProperty ("drumState"));
    playButton->repaint();
    playButton->addListener (this);

    // From here on, the manager's reports reach drumSettingsChanged and drumPlayChanged; the
    // destructor removes this listener.
    presets->addUpdateUIListener (this);
}

DrumView::~DrumView()
{
    // Unregisters only if the manager still exists. The looks are then detached from the controls
    // before the members holding them are destroyed.
    if (auto* presets = manager())
        presets->removeUpdateUIListener (this);
    levelSlider.setLookAndFeel (nullptr);
    tempoSlider.setLookAndFeel (nullptr);
    patternButton.setLookAndFeel (nullptr);
}

juce::String DrumView::patternNameFor (int patternNumber) const
{
    // Example: 40 gives "Funk 1", while 100 or -1 gives "Rock 1".
    return juce::isPositiveAndBelow (patternNumber, numPatterns) ? patternNames[patternNumber] : patternNames[0];
}

// Reports from the unit -----------------------------------------------------------------------

void DrumView::drumSettingsChanged (DrumSettingsRecord* record)
{
    // A null record changes nothing and posts nothing.
    if (record == nullptr)
        return;
    heldDrumSettings.type = record->type;
    // The length is forced to 8 whatever the record says, as in the constructor.
    heldDrumSettings.length = 8;
    heldDrumSettings.pattern = record->pattern;
    heldDrumSettings.tempo = record->tempo;
    heldDrumSettings.level = record->level;
    heldDrumSettings.sync = record->sync;
    // Each field is posted as its own command message, so the controls change later on the message
    // thread; if another report lands first, the handlers read the newer held values.
    for (int command : { CMD_DRUM_TEMPO, CMD_DRUM_PATTERN, CMD_DRUM_LEVEL, CMD_DRUM_SYNC })
        postCommandMessage (command);
}

void DrumView::drumPlayChanged (DrumPlayRecord* record)
{
    if (record == nullptr)
        return;
    // Only the held state changes here; the picture follows when CMD_DRUM_PLAY_STATE is handled.
    heldPlayState = record->playState;
    postCommandMessage (CMD_DRUM_PLAY_STATE);
}

void DrumView::showHeldPattern()
{
    patternButton.setButtonText (patternNameFor ((int) heldDrumSettings.pattern));
}

void DrumView::handleCommandMessage (int commandId)
{
    // Each case reads only held fields, so no record pointer is needed when the message is
    // handled.
    switch (commandId)
    {
        // A play-state report also refreshes the pattern text from the held pattern.
        case CMD_DRUM_PLAY_STATE:
            setPlayState (heldPlayState);
            showHeldPattern();
            break;
        case CMD_DRUM_PATTERN:
            showHeldPattern();
            break;
        case CMD_DRUM_LEVEL:
            // dontSendNotification keeps the unit's own value from reaching sliderValueChanged and
            // being sent back to it as a new parameter.
            levelSlider.setValue (heldDrumSettings.level, juce::dontSendNotification);
            break;
        case CMD_DRUM_TEMPO:
            tempoSlider.setValue (heldDrumSettings.tempo, juce::dontSendNotification);
            break;
        case CMD_DRUM_SYNC:
            // heldSyncState is the value the sync button toggles from on its next click.
            heldSyncState = heldDrumSettings.sync;
            setSyncState (heldSyncState);
            break;
        default:
            break;
    }
}

// User actions ---------------------------------------------------------------------------------

void DrumView::sendDrumParam (uint16_t selector, int value)
{
    DrumParamRecord record;
    record.selector = selector;
    // The value is cut to 16 bits; slider values (0 to 250), pattern numbers (0 to 99) and sync (0
    // or 1) all fit.
    record.value = (uint16_t) value;
    // Sends a single record; with no manager, nothing is sent.
    if (auto* presets = manager())
        presets->setDrumParam (&record, 1);
}

void DrumView::sendDrumControl (int value)
{
    DrumControlRecord record;
    record.selector = DRUM_CTL_PLAY;
    record.value = (uint16_t) value;
    if (auto* presets = manager())
        presets->setDrumControl (&record, 1);
}

void DrumView::buttonClicked (juce::Button* button)
{
    if (button == playButton.get())
    {
        // The next state comes from heldPlayState, which only drumPlayChanged updates; the picture
        // switches at once, without waiting for the unit's report.
        const int next = heldPlayState == 1 ? 0 : 1;
        sendDrumControl (next);
        setPlayState (next);
    }
    else if (button == &patternButton)
    {
        showPatternMenu();
    }
    else if (button == syncButton.get())
    {
        // As with play, heldSyncState stays at the unit's last report, and only the picture
        // changes here.
        const int next = heldSyncState == 0 ? 1 : 0;
        sendDrumParam (DRUM_SYNC, next);
        setSyncState (next);
    }
}

void DrumView::sliderValueChanged (juce::Slider* slider)
{
    // Every change, including each step of a drag, sends the slider's whole-number value.
    if (slider == &levelSlider)
        sendDrumParam (DRUM_LEVEL, (int) slider->getValue());
    else if (slider == &tempoSlider)
        sendDrumParam (DRUM_TEMPO, (int) slider->getValue());
}

void DrumView::sliderDragStarted (juce::Slider*)
{
    // The manager's busy flag stays at 1 for the length of a slider drag.
    if (auto* presets = manager())
        presets->busy = 1;
}

void DrumView::sliderDragEnded (juce::Slider*)
{
    if (auto* presets = manager())
    {
        // On release, busy is cleared and changed is set to 1.
        presets->busy = 0;
        presets->changed = 1;
    }
}

void DrumView::showPatternMenu()
{
    // The tick picture marks the category that holds the current pattern, and it is used only if
    // the file exists.
    const juce::File tickFile (getResourcePath() + "Background/" + juce::translate ("select_on.png"));
    // The current pattern is the held one from the unit's last report, not the button text.
    const int current = (int) heldDrumSettings.pattern;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    // patternNumber runs on across categories, so each item id is the pattern number plus 1. Ids
    // start at 1 because PopupMenu uses 0 for a dismissed menu; for example, "Funk 1" is pattern
    // 40 with id 41.
    int patternNumber = 0;
    for (int c = 0; c < numCategories; ++c)
    {
        juce::PopupMenu category;
        category.setLookAndFeel (&menuLook);
        bool holdsCurrent = false;
        for (auto& name : categoryPatterns[(size_t) c])
        {
            const bool isCurrent = patternNumber == current;
            holdsCurrent = holdsCurrent || isCurrent;
            category.addItem (patternNumber + 1, name, true, isCurrent);
            ++patternNumber;
        }
        // Only the category holding the current pattern gets the tick icon.
        if (holdsCurrent)
            menu.addSubMenu (categoryNames()[c], category, true,
                             tickFile.existsAsFile() ? juce::Drawable::createFromImageFile (tickFile) : nullptr,
                             true);
        else
            menu.addSubMenu (categoryNames()[c], category, true);
    }

    const auto options = juce::PopupMenu::Options()
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (25)
                             .withTargetComponent (&patternButton);
    // The menu runs modally; if the strip is deleted meanwhile, the SafePointer becomes null and
    // the method returns without touching any member.
    juce::Component::SafePointer<DrumView> self (this);
    const int result = showPopupMenuModal (menu, options);
    if (self == nullptr)
        return;
    // Result 41 sends pattern 40 and shows "Funk 1" at once. Any other result, such as 0 from a
    // dismissed menu, puts back the held pattern's name.
    if (result >= 1 && result <= numPatterns)
    {
        sendDrumParam (DRUM_PATTERN, result - 1);
        patternButton.setButtonText (patternNames[result - 1]);
    }
    else
    {
        showHeldPattern();
    }
}

// Pictures and layout --------------------------------------------------------------------------

void DrumView::setPlayState (int state)
{
    playPicture = state == 1 ? "home_btn_drum_stop.png" : "home_btn_drum_play.png";
    setButtonPicture (*playButton, ResLoader::getInstance()->getImage (playPicture), 1.0f, 0.9f, 0.8f);
    const auto s = uiScale();
    // Uses the same box that resized gives the play button.
    playButton->setBounds (scaledPixels (589, s), scaledPixels (5, s), scaledPixels (26, s), scaledPixels (26, s));
}

void DrumView::setSyncState (int state)
{
    syncPicture = state == 1 ? "home_btn_durm_sync_on.png" : "home_btn_durm_sync_off.png";
    setButtonPicture (*syncButton, ResLoader::getInstance()->getImage (syncPicture), 1.0f, 0.9f, 0.8f);
    const auto s = uiScale();
    // Uses the same box that resized gives the sync button.
    syncButton->setBounds (scaledPixels (390, s), scaledPixels (7, s), scaledPixels (34, s), scaledPixels (24, s));
}

void DrumView::paint (juce::Graphics& g)
{
    const auto s = uiScale();
    const auto box = [s] (float x, float y, float w, float h)
    {
        // Each box is given in unscaled units and passed through scaledPixels with the current UI
        // scale.
        return juce::Rectangle<int> (scaledPixels (x, s), scaledPixels (y, s), scaledPixels (w, s), scaledPixels (h, s));
    };
    const auto left = juce::Justification::centredLeft;

    g.fillAll (juce::Colour (0xff2f2f2f));
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (18.0f * s);
    g.drawText (juce::translate ("Drum"), box (12, 4, 50, 26), left, true);
    g.setFont (16.0f * s);
    g.drawText (juce::translate ("VOL"), box (75, 5, 33, 26), left, true);
    g.drawText (juce::translate ("BPM"), box (200, 5, 33, 26), left, true);
    g.drawText (juce::translate ("Sync"), box (360, 5, 33, 26), left, true);
    g.setColour (juce::Colour (0xff1a1a1a));
    // Draws a vertical divider at x 65, between the title and the VOL label.
    g.drawLine ((float) scaledPixels (65, s), (float) scaledPixels (7, s), (float) scaledPixels (65, s),
                (float) scaledPixels (28, s), 1.0f);
}

void DrumView::resized()
{
    const auto s = uiScale();
    const auto place = [s] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds (scaledPixels (x, s), scaledPixels (y, s), scaledPixels (w, s), scaledPixels (h, s));
    };
    place (levelSlider, 100, 12, 100, 12);
    place (tempoSlider, 250, 12, 100, 12);
    place (*syncButton, 390, 7, 34, 24);
    place (patternButton, 440, 5, 138, 26);
    place (*playButton, 589, 5, 26, 26);
    // The text boxes are resized with the scale, since the constructor set them to a fixed 30 by
    // 15.
    for (auto* slider : { &levelSlider, &tempoSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, scaledPixels (30, s), scaledPixels (15, s));
}
