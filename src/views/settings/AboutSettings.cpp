/*
 * Shows the about page: a background picture painted behind a viewport that scrolls the content
 * picture, and a button that opens a web page read from the settings. All geometry scales from a
 * 510 wide design.
 */
#include "views/settings/AboutSettings.h"

#include "controls/Launch.h"
#include "controls/ResLoader.h"
#include "model/ConstVar.h"

AboutSettings::AboutSettings()
{
    knowMore.setButtonText (juce::translate ("Know More"));
    knowMore.setName ("konw_more");
    knowMore.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff2f2f2));
    knowMore.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff2f2f2));
    knowMore.setLookAndFeel (&look);
    knowMore.addListener (this);
    addAndMakeVisible (knowMore);

    // setViewedComponent with true makes the viewport delete this component, so it is kept only as
    // a raw pointer.
    content = new juce::ImageComponent();
    content->setImage (ResLoader::getInstance()->getTranslatedImage ("settings_bg_about_content.png"),
                       juce::RectanglePlacement::centred);
    scrollArea.setViewedComponent (content, true);
    scrollArea.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    scrollArea.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff89811a));
    addAndMakeVisible (scrollArea);
}

AboutSettings::~AboutSettings()
{
    knowMore.removeListener (this);
    knowMore.setLookAndFeel (nullptr);
}

void AboutSettings::buttonClicked (juce::Button* button)
{
    // The button is recognised by the name set in the constructor.
    if (button != nullptr && button->getName() == "konw_more")
        openWebPage (readWebPageSetting (kKeyBrandPage, kDefaultBrandPage));
}

void AboutSettings::paint (juce::Graphics& g)
{
    const auto picture = ResLoader::getInstance()->getTranslatedImage ("settings_bg_about.png");
    if (! picture.isValid())
        return;
    const float s = ConstVar::getInstance()->getUiScale();
    // The int casts snap the box to whole pixels; the bottom keeps no margin while the other sides
    // keep 5*s.
    g.drawImage (picture, juce::Rectangle<float> ((float) (int) (5 * s), (float) (int) (5 * s),
                                                  (float) (int) ((float) getWidth() - 10 * s),
                                                  (float) (int) ((float) getHeight() - 5 * s)));
}

void AboutSettings::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // At width 765 the factor is 1.5: the viewport starts at 37,60 and the content is 675 high,
    // its width leaving room for the scroll bar.
    const float x = w / 510.0f;
    scrollArea.setBounds ((int) (25 * x), (int) (40 * x), (int) (w - 50 * x), (int) (h - 100 * x));
    content->setBounds (0, 0, scrollArea.getWidth() - scrollArea.getScrollBarThickness(), (int) (450 * x));
    knowMore.setBounds ((int) (w - 100 * x), (int) (h - 40 * x), (int) (80 * x), (int) (30 * x));
}
