/*
 * Shows and edits the patch's effects-loop send, return and mode. presetChanged copies the three
 * header values into the controls without notifying. Slider moves and menu picks go out through
 * sendPatchSetting, one record per change. The last* fields keep the values of the most recent
 * patch, so a slider that lands back on that value sends nothing. Drag start and end set the
 * manager's busy flag and then its changed flag.
 */
#include "views/main/ZRFXLOOPView.h"

#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"

ZRFXLOOPView::ZRFXLOOPView()
{
    // The index in modeNames is the mode value sent and read: 0 Parallel, 1 Series.
    modeNames.add (juce::translate ("Parallel"));
    modeNames.add (juce::translate ("Series"));

    for (auto* slider : { &sendSlider, &returnSlider })
    {
        slider->setRange (0.0, 100.0, 1.0);
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 30, 16);
        slider->setLookAndFeel (&sliderLook);
        slider->addListener (this);
        addAndMakeVisible (*slider);
    }

    modeButton.setButtonText (modeNames[0]);
    modeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
    modeButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));
    modeButton.setLookAndFeel (&buttonLook);
    modeButton.addListener (this);
    addAndMakeVisible (modeButton);

    PresetManager::getInstance()->addUpdateUIListener (this);
}

ZRFXLOOPView::~ZRFXLOOPView()
{
    // Looks the manager up without creating it, so destruction after the manager is gone does not
    // build a new one.
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    for (auto* slider : { &sendSlider, &returnSlider })
        slider->setLookAndFeel (nullptr);
    modeButton.setLookAndFeel (nullptr);
}

void ZRFXLOOPView::presetChanged (PresetModel* patch)
{
    if (patch == nullptr)
        return;
    lastSend = (int16_t) patch->header.loopSend;
    lastReturn = (int16_t) patch->header.loopReturn;
    lastMode = patch->header.loopMode;
    // dontSendNotification keeps these updates from reaching sliderValueChanged and being sent
    // back to the unit.
    sendSlider.setValue (lastSend, juce::dontSendNotification);
    returnSlider.setValue (lastReturn, juce::dontSendNotification);
    // A mode outside 0 to 1 gives an empty label, since StringArray's operator[] returns an empty
    // string there.
    modeButton.setButtonText (modeNames[lastMode]);
}

void ZRFXLOOPView::sliderValueChanged (juce::Slider* slider)
{
    const int v = (int) slider->getValue();
    if (slider == &sendSlider && v != lastSend)
        sendPatchSetting (PATCH_SET_LOOP_SEND, v);
    else if (slider == &returnSlider && v != lastReturn)
        sendPatchSetting (PATCH_SET_LOOP_RETURN, v);
}

void ZRFXLOOPView::sliderDragStarted (juce::Slider*)
{
    PresetManager::getInstance()->busy = 1;
}

void ZRFXLOOPView::sliderDragEnded (juce::Slider*)
{
    auto* manager = PresetManager::getInstance();
    manager->busy = 0;
    manager->changed = 1;
}

void ZRFXLOOPView::buttonClicked (juce::Button* button)
{
    if (button != &modeButton)
        return;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    // Ids start at 1 because a popup result of 0 means the menu was dismissed; the tick marks the
    // mode from the last patch.
    for (int i = 0; i < modeNames.size(); ++i)
        menu.addItem (i + 1, modeNames[i], true, i + 1 == lastMode + 1);

    const auto options = juce::PopupMenu::Options()
                             .withMaximumNumColumns (1)
                             .withMinimumWidth (modeButton.getWidth())
                             .withStandardItemHeight (25)
                             .withParentComponent (this)
                             .withTargetScreenArea (modeButton.getScreenBounds());
    // The modal loop can delete this view; the SafePointer turns null then and the result is
    // dropped. Choosing Series returns 2, so 1 is sent.
    juce::Component::SafePointer<ZRFXLOOPView> self (this);
    const int r = showPopupMenuModal (menu, options);
    if (self == nullptr || r <= 0)
        return;
    sendPatchSetting (PATCH_SET_LOOP_MODE, r - 1);
    modeButton.setButtonText (modeNames[r - 1]);
}

void ZRFXLOOPView::sendPatchSetting (int selector, int value)
{
    PatchSettingRecord record;
    record.selector = (uint16_t) selector;
    record.value = (uint16_t) value;
    PresetManager::getInstance()->setPatchSetting (&record, 1);
}

namespace
{
// Each call goes through ImageCache, so paint and getPictureBounds share one cached image; the
// name is translated so a language can have its own picture.
juce::Image fxLoopPicture()
{
    return juce::ImageCache::getFromFile (juce::File (getResourcePath() + "Background/" + juce::translate ("bg_fxloop.png")));
}
} // namespace

juce::Rectangle<int> ZRFXLOOPView::getPictureBounds() const
{
    // Passes a square of side width-10 at 5,5: for a 300 wide view that is 290 by 290.
    return panels::pictureBounds (fxLoopPicture(), 5, 5, getWidth() - 10, getWidth() - 10);
}

void ZRFXLOOPView::paint (juce::Graphics& g)
{
    panels::drawPanelPicture (g, fxLoopPicture(), getPictureBounds());
}

void ZRFXLOOPView::resized()
{
    // Positions are design pixels times the UI scale: at 1.5 the send slider sits at 123,52 with
    // size 270 by 24.
    const float s = ConstVar::getInstance()->getUiScale();
    const auto px = [s] (float v) { return (int) (v * s); };
    sendSlider.setBounds (px (82), px (35), px (180), px (16));
    returnSlider.setBounds (px (82), px (70), px (180), px (16));
    modeButton.setBounds (px (80), px (100), px (100), px (25));
    // The constructor sized the text box in design pixels, so it is set again here to follow the
    // scale.
    for (auto* slider : { &sendSlider, &returnSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, px (30), px (16));
}
