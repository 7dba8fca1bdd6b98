/*
 * Drives the MIDI page: six list buttons (clock source, MIDI-in source, and input and output
 * channel for TRS and USB) and two clock-out switches. The page keeps its own copy of the system
 * settings, refilled by systemSettingsChanged, and shows only that copy. Clicks send one system
 * parameter and change nothing on the page itself. selectorOf, valueOf and listOf join a button
 * index to its selector, current value and list. Channel lists pair each name with a code in
 * channelCodes, while the source lists are indexed by the value itself.
 */
#include "views/settings/MIDISettings.h"

#include "controls/MenuChoice.h"
#include "controls/ResLoader.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "model/Records.h"
#include "views/settings/SettingsSend.h"

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

bool isSourceSelector (int selector)
{
    return selector == SYS_MIDI_IN_SOURCE || selector == SYS_CLOCK_SOURCE;
}

bool isInputChannelSelector (int selector)
{
    return selector == SYS_INPUT_CH_TRS || selector == SYS_INPUT_CH_USB;
}
} // namespace

MIDISettings::MIDISettings()
{
    // Gives every button a defined value before the first report arrives.
    initSystemSettingsRecord (settings);
    for (auto* text : { "Internal", "DIN Only", "USB Only", "External", "Mixed" })
        clockSources.add (juce::translate (text));
    for (auto* text : { "DIN Only", "USB Only", "Mixed" })
        midiInSources.add (juce::translate (text));
    channelNames.add (juce::translate ("OFF"));
    channelNames.add (juce::translate ("Omni"));
    // channelCodes runs parallel to channelNames: index 0 holds -1 (OFF), index 1 holds 0 (Omni),
    // and index n + 1 holds channel n.
    channelCodes.add (-1);
    channelCodes.add (0);
    for (int channel = 1; channel <= 16; ++channel)
    {
        channelNames.add (juce::String (channel));
        channelCodes.add (channel);
    }

    for (auto& button : listButtons)
    {
        addAndMakeVisible (button);
        button.addListener (this);
        // Fully transparent fill in both toggle states.
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));
        button.setLookAndFeel (&buttonLook);
    }
    for (auto* sw : { &clockOutTrs, &clockOutUsb })
    {
        addAndMakeVisible (sw);
        sw->addListener (this);
    }
    PresetManager::getInstance()->addUpdateUIListener (this);
}

MIDISettings::~MIDISettings()
{
    // getInstanceWithoutCreating keeps teardown from creating a manager just to unregister from
    // it.
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    for (auto& button : listButtons)
        button.setLookAndFeel (nullptr);
}

int MIDISettings::selectorOf (int index) const
{
    // The order must match the button indices with the two sources first: refresh treats indices
    // up to midiInSourceButton as sources, and resized pairs the buttons in this order.
    static const int selectors[numListButtons] = { SYS_CLOCK_SOURCE, SYS_MIDI_IN_SOURCE, SYS_INPUT_CH_TRS,
                                                   SYS_INPUT_CH_USB, SYS_OUTPUT_CH_TRS, SYS_OUTPUT_CH_USB };
    return selectors[index];
}

int MIDISettings::valueOf (int index) const
{
    switch (index)
    {
        case clockSourceButton:  return settings.clockSource;
        case midiInSourceButton: return settings.midiInSource;
        case inputChTrsButton:   return settings.inputChTrs;
        case inputChUsbButton:   return settings.inputChUsb;
        case outputChTrsButton:  return settings.outputChTrs;
        // Covers the last button and any other index.
        default:                 return settings.outputChUsb;
    }
}

const juce::StringArray& MIDISettings::listOf (int index) const
{
    return index == clockSourceButton ? clockSources : index == midiInSourceButton ? midiInSources : channelNames;
}

void MIDISettings::systemSettingsChanged (SystemSettingsRecord* record)
{
    if (record == nullptr)
        return;
    copySystemSettingsRecord (settings, *record);
    refresh();
}

void MIDISettings::refresh()
{
    for (int i = 0; i < numListButtons; ++i)
    {
        const int value = valueOf (i);
        // Sources show list[value] directly, while channels look up the value's code. outputChTrs
        // 5, for example, finds index 6 and shows "5", and -1 shows "OFF"; a value outside the
        // list shows empty text.
        const int position = i <= midiInSourceButton ? value : channelCodes.indexOf (value);
        listButtons[i].setButtonText (juce::isPositiveAndBelow (position, listOf (i).size()) ? listOf (i)[position]
                                                                                              : juce::String());
    }
    // A switch shows on only for the value 1.
    clockOutTrs.setToggleState (settings.clockOutTrs == 1, juce::dontSendNotification);
    clockOutUsb.setToggleState (settings.clockOutUsb == 1, juce::dontSendNotification);
}

void MIDISettings::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < numListButtons; ++i)
    {
        if (button == &listButtons[i])
        {
            // The source buttons use the same lookup: their position is the value plus 1.
            showListMenu (selectorOf (i), channelCodes.indexOf (valueOf (i)), listOf (i), listButtons[i]);
            return;
        }
    }
    // Sends the switch's state as it stands after the click, as 1 or 0.
    if (button == &clockOutTrs || button == &clockOutUsb)
        settings_send::sendSystemParam (button == &clockOutTrs ? SYS_CLOCK_OUT_TRS : SYS_CLOCK_OUT_USB,
                                        button->getToggleState() ? 1 : 0);
}

void MIDISettings::showListMenu (int selector, int position, const juce::StringArray& list, juce::Button& button)
{
    const bool source = isSourceSelector (selector);
    juce::PopupMenu menu;
    for (int i = 0; i < list.size(); ++i)
    {
        // The input channel menus leave out OFF, so an input channel can't be set to OFF here. Ids
        // stay i + 1, so r - 1 still indexes the full list.
        if (i == 0 && isInputChannelSelector (selector))
            continue;
        // Sources arrive with position = value + 1. A clock source of 2 gives position 3, which
        // ticks item 2, "USB Only"; a source value of -1 gives position 0 and ticks nothing.
        const bool ticked = source ? (i + 1 == position) : (i == position);
        menu.addItem (i + 1, list[i], true, position >= 0 && ticked);
    }
    menu.setLookAndFeel (&menuLook);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&button)
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight ((int) (25.0f * uiScale()));
    const int r = showPopupMenuModal (menu, options);
    // 0 means the menu was dismissed; ids outside the list are ignored as well.
    if (r <= 0 || r > list.size())
        return;
    // Picking "Omni" in a channel menu returns id 2 and sends channelCodes[1], which is 0. Picking
    // "External" for clock source returns id 4 and sends 3.
    const int value = source ? r - 1 : channelCodes[r - 1];
    settings_send::sendSystemParam (selector, value);
}

void MIDISettings::paint (juce::Graphics& g)
{
    const auto picture = ResLoader::getInstance()->getTranslatedImage ("settings_bg_midi.png");
    // A width of 0 would divide by zero in the height below.
    if (! picture.isValid() || picture.getWidth() <= 0)
        return;
    const float s = uiScale();
    const int width = (int) ((float) getWidth() - 10 * s);
    // The height keeps the picture's proportions at the component's full width: a 400 x 300
    // picture on a page 600 wide draws 450 high.
    const int height = picture.getHeight() * getWidth() / picture.getWidth();
    g.drawImage (picture, juce::Rectangle<float> (5.0f, 5.0f, (float) width, (float) height));
}

void MIDISettings::resized()
{
    const float s = uiScale();
    const int left = (int) (140 * s), right = (int) (340 * s);
    const int listW = (int) (80 * s), switchW = (int) (60 * s), h = (int) (22 * s);
    int y = (int) (44 * s);
    // Rows 0 to 2 put buttons 0/1, 2/3 and 4/5 left and right; row 3 holds the two switches. At
    // scale 1 the rows start at y 44, 78, 112 and 146.
    for (int row = 0; row < 4; ++row)
    {
        if (row < 3)
        {
            listButtons[2 * row].setBounds (left, y, listW, h);
            listButtons[2 * row + 1].setBounds (right, y, listW, h);
        }
        else
        {
            clockOutTrs.setBounds (left, y, switchW, h);
            clockOutUsb.setBounds (right, y, switchW, h);
        }
        y = (int) ((float) y + (float) h + 12 * s);
    }
}
