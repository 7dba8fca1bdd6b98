/*
 * Shows a translated tips picture stretched over the whole component, with a centred Skip button.
 * Skip only detaches the component from its parent and does not delete it, so whoever made it
 * still owns it.
 */
#include "app/DemoVersionTip.h"

#include "controls/ResLoader.h"

DemoVersionTip::DemoVersionTip()
    : skipButton (juce::translate ("Skip")),
      picture (ResLoader::getInstance()->getTranslatedImage ("default_img_tips.png"))
{
    addAndMakeVisible (skipButton);
    skipButton.addListener (this);
}

DemoVersionTip::~DemoVersionTip()
{
    skipButton.removeListener (this);
}

void DemoVersionTip::paint (juce::Graphics& g)
{
    if (picture.isValid())
        g.drawImage (picture, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void DemoVersionTip::resized()
{
    // The button is 65 px wide with its left edge at width / 2 − 32, and sits 100 px above the
    // bottom.
    skipButton.setBounds (getWidth() / 2 - 32, getHeight() - 100, 65, 32);
}

void DemoVersionTip::buttonClicked (juce::Button* button)
{
    if (button != &skipButton)
        return;
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}
