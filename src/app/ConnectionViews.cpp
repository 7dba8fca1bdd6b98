/*
 * Builds the two full-screen views shown while no unit is connected and while one is, each painted
 * from a translated picture stretched over its bounds. DisconnectedView's width sets the shared
 * interface scale, and ConnectedView lays out its update button and hint line from that scale. The
 * update button asks the user twice before it runs onUpdate.
 */
#include "app/ConnectionViews.h"

#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"

namespace
{
juce::Image translatedPicture (const char* name)
{
    return ResLoader::getInstance()->getTranslatedImage (name);
}

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    // A picture that failed to load is skipped, leaving the area unpainted.
    if (image.isValid())
        g.drawImage (image, area.toFloat(), juce::RectanglePlacement::stretchToFit);
}

bool confirmDeletingPresets (const char* title)
{
    AlertRequest request;
    request.title = juce::translate (title);
    request.message = juce::translate ("Are you sure to continue?");
    request.buttons = { juce::translate ("Cancel"), juce::translate ("Continue") };
    request.withIcon = true;
    // Cancel is button 0 and Continue is button 1, so only an explicit Continue returns true.
    return runAlert (request) == 1;
}
} // namespace

DisconnectedView::DisconnectedView()
    : background (translatedPicture ("default_bg_disconnected.png"))
{
}

void DisconnectedView::paint (juce::Graphics& g)
{
    drawStretched (g, background, getLocalBounds());
}

void DisconnectedView::resized()
{
    // Example: a width of 1800 gives a scale of 1.5, which fonts and ConnectedView's layout then
    // use.
    ConstVar::getInstance()->setUiScale ((float) ((double) getWidth() / 1200.0));
}

ConnectedView::ConnectedView()
    : background (translatedPicture ("default_bg_connected.png"))
{
    addAndMakeVisible (updateButton);
    updateButton.setName ("update");
    updateButton.addListener (this);
    const auto face = translatedPicture ("default_btn_update.png");
    updateButton.setImages (true, true, true,
                            face, 0.8f, juce::Colours::transparentBlack,
                            face, 1.0f, juce::Colours::transparentBlack,
                            face, 1.0f, juce::Colours::transparentBlack);
    updateButton.setVisible (false);

    addAndMakeVisible (hintLabel);
    hintLabel.setText (juce::translate ("If the software fails to connect for a long time, please restart your effects and connect again."),
                       juce::dontSendNotification);
    hintLabel.setJustificationType (juce::Justification::centred);
    hintLabel.setFont (makeScaledFont (12));
}

ConnectedView::~ConnectedView()
{
    updateButton.removeListener (this);
    onUpdate = nullptr;
}

void ConnectedView::paint (juce::Graphics& g)
{
    drawStretched (g, background, getLocalBounds());
}

void ConnectedView::resized()
{
    const double s = ConstVar::getInstance()->getUiScale();
    const double w = getWidth(), h = getHeight();
    // Example at scale 1 on a 1200 by 800 view: the 143 by 45 button sits at x 528, y 664, and the
    // hint line below it starts at y 709 and is 30 high.
    updateButton.setBounds ((int) ((w - 143.0 * s) * 0.5), (int) (0.83 * h), (int) (143.0 * s), (int) (45.0 * s));
    hintLabel.setBounds (0, (int) (0.83 * h + 45.0 * s), getWidth(), (int) (30.0 * s));
}

void ConnectedView::buttonClicked (juce::Button* button)
{
    if (button != &updateButton)
        return;
    if (! confirmDeletingPresets ("Update Firmware will delete user preset, are you contine?"))
        return;
    if (! confirmDeletingPresets ("It will delete user preset, are you contine?"))
        return;
    if (onUpdate)
    {
        updateButton.setVisible (false);
        // The button is hidden first so it cannot start a second update. onUpdate is copied before
        // the call, so the function stays alive if the callback replaces or clears it.
        auto callback = onUpdate;
        callback();
    }
}
