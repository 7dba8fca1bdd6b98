/*
 * Shows and edits the unit's general settings: input mode and level, the no-cab switches,
 * recording level and modes, aux to USB, monitor level, auto cab match and the global tempo. A
 * system-settings push is copied into the page, and refresh sets every control from that copy
 * without notifications, taking the tempo from the manager instead. User edits go straight out
 * through settings_send: list choices by index, toggles as 1 or 0, slider values as integers, and
 * the tempo with its on state. Layout places each control relative to the one above, in units of
 * width / 510.
 */
#include "views/settings/GeneralSettingContent.h"

#include "controls/MenuChoice.h"
#include "controls/ResLoader.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "model/Records.h"
#include "views/settings/SettingsSend.h"

namespace
{
// Each list index is both the stored value shown and the value sent; names are translated only
// when displayed.
const juce::StringArray inputModes { "A.GT", "E.GT", "Line" };
const juce::StringArray recModes { "Dry", "Effect" };

juce::String listText (const juce::StringArray& list, int index)
{
    return juce::isPositiveAndBelow (index, list.size()) ? juce::translate (list[index]) : juce::String();
}

// Sliders move in whole steps only; the 40 by 16 text box set here is rescaled in resized.
void setUpSlider (juce::Slider& slider, VolumnLookAndFeel& look, double low, double high, const juce::String& suffix)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 16);
    slider.setRange (low, high, 1.0);
    slider.setTextValueSuffix (suffix);
    slider.setLookAndFeel (&look);
}
} // namespace

using settings_send::sendSystemParam;
using settings_send::sendTempo;

GeneralSettingContent::GeneralSettingContent (juce::Component& frameToUse) : frame (frameToUse)
{
    juce::ignoreUnused (frame);
    // Fully transparent fills let the page picture show through the list buttons.
    for (auto* button : { &inputMode, &recModeLeft, &recModeRight })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));
        button->setLookAndFeel (&buttonLook);
    }
    setUpSlider (inputLevel, sliderLook, -20.0, 20.0, "dB");
    setUpSlider (recLevel, sliderLook, -20.0, 20.0, "dB");
    setUpSlider (monitorLevel, sliderLook, -20.0, 20.0, "dB");
    setUpSlider (tempoSlider, sliderLook, 40.0, 250.0, {});

    juce::Component* children[] = { &inputMode, &inputLevel, &noCabLeft, &noCabRight, &recLevel, &recModeLeft,
                                     &recModeRight, &auxToUsb, &monitorLevel, &autoCabMatch, &globalTempo,
                                     &tempoSlider };
    // Each child is attached to the listener that matches its type: buttons to buttonClicked,
    // sliders to sliderValueChanged.
    for (auto* child : children)
    {
        addAndMakeVisible (child);
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->addListener (this);
        else if (auto* slider = dynamic_cast<juce::Slider*> (child))
            slider->addListener (this);
    }
    // Stays hidden until refresh or the global tempo switch turns it on.
    tempoSlider.setVisible (false);
    PresetManager::getInstance()->addUpdateUIListener (this);
}

GeneralSettingContent::~GeneralSettingContent()
{
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    for (auto* slider : { &inputLevel, &recLevel, &monitorLevel, &tempoSlider })
        slider->setLookAndFeel (nullptr);
    for (auto* button : { &inputMode, &recModeLeft, &recModeRight })
        button->setLookAndFeel (nullptr);
}

void GeneralSettingContent::systemSettingsChanged (SystemSettingsRecord* record)
{
    // A null push leaves the controls as they are.
    if (record == nullptr)
        return;
    copySystemSettingsRecord (settings, *record);
    refresh();
}

void GeneralSettingContent::refresh()
{
    // The tempo comes from the manager, not from the pushed record.
    const auto& tempo = PresetManager::getInstance()->tempo;
    inputMode.setButtonText (listText (inputModes, settings.inputMode));
    // No notifications, so refilling does not send the values back to the unit.
    inputLevel.setValue (settings.inputLevel, juce::dontSendNotification);
    // Only a stored 1 shows a switch as on.
    noCabLeft.setToggleState (settings.noCabLeft == 1, juce::dontSendNotification);
    noCabRight.setToggleState (settings.noCabRight == 1, juce::dontSendNotification);
    recLevel.setValue (settings.recLevel, juce::dontSendNotification);
    recModeLeft.setButtonText (listText (recModes, settings.recModeLeft));
    recModeRight.setButtonText (listText (recModes, settings.recModeRight));
    auxToUsb.setToggleState (settings.auxToUsb == 1, juce::dontSendNotification);
    monitorLevel.setValue (settings.monitorLevel, juce::dontSendNotification);
    autoCabMatch.setToggleState (settings.autoCabMatch == 1, juce::dontSendNotification);
    globalTempo.setToggleState (tempo.tempoOn == 1, juce::dontSendNotification);
    tempoSlider.setValue (tempo.tempo, juce::dontSendNotification);
    tempoSlider.setVisible (tempo.tempoOn == 1);
    repaint();
}

int GeneralSettingContent::showList (juce::TextButton& button, const juce::StringArray& list, int current)
{
    juce::PopupMenu menu;
    // Ids are index + 1, so a current of 1 ticks "Effect" at id 2; a current outside the list
    // ticks none.
    for (int i = 0; i < list.size(); ++i)
        menu.addItem (i + 1, juce::translate (list[i]), true, current + 1 == i + 1);
    menu.setLookAndFeel (&menuLook);
    // The menu sits on the button's screen area and is at least as wide, with rows 25 units times
    // the UI scale.
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (button.getScreenBounds())
                             .withMinimumWidth (button.getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight ((int) (25.0f * ConstVar::getInstance()->getUiScale()))
                             .withParentComponent (this);
    return showPopupMenuModal (menu, options);
}

void GeneralSettingContent::buttonClicked (juce::Button* button)
{
    if (button == &inputMode)
    {
        const int r = showList (inputMode, inputModes, settings.inputMode);
        if (r > 0)
        {
            inputMode.setButtonText (listText (inputModes, r - 1));
            sendSystemParam (SYS_INPUT_MODE, r - 1);
        }
    }
    else if (button == &recModeLeft || button == &recModeRight)
    {
        auto& b = *static_cast<juce::TextButton*> (button);
        const bool left = button == &recModeLeft;
        const int r = showList (b, recModes, left ? settings.recModeLeft : settings.recModeRight);
        // Only ids 1 and 2 are taken; any other result leaves the button and the unit unchanged.
        if (r == 1 || r == 2)
        {
            b.setButtonText (listText (recModes, r - 1));
            sendSystemParam (left ? SYS_REC_MODE_LEFT : SYS_REC_MODE_RIGHT, r - 1);
        }
    }
    else if (button == &noCabLeft || button == &noCabRight || button == &auxToUsb || button == &autoCabMatch)
    {
        // Sends the toggle state as read after the click, 1 for on and 0 for off.
        const int selector = button == &noCabLeft ? SYS_NO_CAB_LEFT
                           : button == &noCabRight ? SYS_NO_CAB_RIGHT
                           : button == &auxToUsb ? SYS_AUX_TO_USB : SYS_AUTO_CAB_MATCH;
        sendSystemParam (selector, button->getToggleState() ? 1 : 0);
    }
    else if (button == &globalTempo)
    {
        const bool on = globalTempo.getToggleState();
        // The current slider tempo goes out with the on/off state, clamped to 40 to 250.
        const int tempo = juce::jlimit (40, 250, (int) tempoSlider.getValue());
        sendTempo (on, tempo);
        // Repainting lets the background, which depends on this switch, be chosen again.
        tempoSlider.setVisible (on);
        repaint();
    }
}

void GeneralSettingContent::sliderValueChanged (juce::Slider* slider)
{
    // Values are truncated to int, which changes nothing with step 1, so -7 dB sends -7; the tempo
    // slider sends only while the global tempo switch is on.
    const int value = (int) slider->getValue();
    if (slider == &inputLevel)
        sendSystemParam (SYS_INPUT_LEVEL, value);
    else if (slider == &recLevel)
        sendSystemParam (SYS_REC_LEVEL, value);
    else if (slider == &monitorLevel)
        sendSystemParam (SYS_MONITOR_LEVEL, value);
    else if (slider == &tempoSlider && globalTempo.getToggleState())
        sendTempo (true, value);
}

void GeneralSettingContent::sliderDragStarted (juce::Slider*)
{
    // Marks the manager busy for the length of a drag; sliderDragEnded clears it and marks the
    // settings changed.
    PresetManager::getInstance()->busy = 1;
}

void GeneralSettingContent::sliderDragEnded (juce::Slider*)
{
    auto* manager = PresetManager::getInstance();
    manager->busy = 0;
    manager->changed = 1;
}

juce::String GeneralSettingContent::getBackgroundName() const
{
    // The tempo background is used only while the switch is on and its picture loads; otherwise
    // the page uses settings_bg_1.
    if (globalTempo.getToggleState()
        && ResLoader::getInstance()->getTranslatedImage ("settings_bg_2.png").isValid())
        return "settings_bg_2.png";
    return "settings_bg_1.png";
}

void GeneralSettingContent::paint (juce::Graphics& g)
{
    const auto picture = ResLoader::getInstance()->getTranslatedImage (getBackgroundName());
    if (! picture.isValid())
        return;
    // Drawn stretched into the page less an 8-unit margin, with each edge truncated to whole
    // pixels.
    const float u = (float) ((double) getWidth() / 510.0);
    g.drawImage (picture, juce::Rectangle<float> ((float) (int) (8 * u), (float) (int) (8 * u),
                                                  (float) (int) ((float) getWidth() - 16 * u),
                                                  (float) (int) ((float) getHeight() - 16 * u)));
}

void GeneralSettingContent::resized()
{
    const float u = (float) ((double) getWidth() / 510.0);
    // x and y arrive as pixels already scaled by the caller, while width and height are design
    // units scaled here.
    auto at = [u] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds ((int) x, (int) y, (int) (w * u), (int) (h * u));
    };
    // At width 510 (u = 1) inputMode sits at (178, 50) and is 85 by 25; at width 1020 it sits at
    // (356, 100) and is 170 by 50.
    at (inputMode, 178 * u, 50 * u, 85, 25);
    // Every other control is placed from inputMode's x or from the bottom of the one above, so
    // moving one row moves all rows below it.
    const float imX = (float) inputMode.getX();
    at (inputLevel, imX - 5 * u, (float) inputMode.getBottom() + 16 * u, 240, 16);
    at (noCabLeft, imX, (float) inputLevel.getBottom() + 20 * u, 60, 22);
    at (noCabRight, (float) noCabLeft.getRight() + 160 * u, (float) noCabLeft.getY(), 60, 22);
    at (recLevel, imX - 5 * u, (float) noCabLeft.getBottom() + 62 * u, 240, 16);
    at (recModeLeft, imX, (float) recLevel.getBottom() + 16 * u, 75, 25);
    // Right-hand controls line up with noCabRight, which sits 160 units right of noCabLeft.
    at (recModeRight, (float) noCabRight.getX(), (float) recModeLeft.getY(), 75, 25);
    at (auxToUsb, imX, (float) recModeLeft.getBottom() + 15 * u, 60, 22);
    at (monitorLevel, imX - 5 * u, (float) auxToUsb.getBottom() + 15 * u, 240, 16);
    at (autoCabMatch, imX, (float) monitorLevel.getBottom() + 56 * u, 60, 22);
    at (globalTempo, imX, (float) autoCabMatch.getBottom() + 50 * u, 60, 22);
    at (tempoSlider, imX - 5 * u, (float) globalTempo.getBottom() + 14 * u, 240, 16);
    // Text boxes are rescaled here, replacing the fixed 40 by 16 from setUpSlider.
    for (auto* slider : { &inputLevel, &recLevel, &monitorLevel, &tempoSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, (int) (40 * u), (int) (16 * u));
}
