/*
 * Builds labelled picture switches and numeric text fields from XML elements, multiplying every
 * pixel size by the shared UI scale. A named switch draws its text at the left with a picture
 * beside it, while an unnamed one stretches the picture over the whole component. The picture
 * follows the toggle state and, when on, a moduleName property. Both classes copy their ID into
 * the component properties under PARAM_ID.
 */
#include "controls/ZRSwitch.h"

#include "controls/ControlPictures.h"
#include "model/ConstVar.h"

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}
} // namespace

ZRSwitch::ZRSwitch (const juce::XmlElement& element)
    : onPicture ("home_btn_module_cab.png"), offPicture ("home_btn_module_off.png")
{
    name = element.getStringAttribute ("Name");
    subType = element.getStringAttribute ("SubType");
    defaultValue = element.getDoubleAttribute ("default", 0.0);
    idx = element.getIntAttribute ("idx", 0);
    ID = element.getIntAttribute ("ID", 0);
    getProperties().set (PARAM_ID, ID);
    setToggleState (true, juce::dontSendNotification);
}

ZRSwitch::ZRSwitch (const juce::String& on, const juce::String& off) : onPicture (on), offPicture (off)
{
}

ZRSwitch::~ZRSwitch() = default;

juce::Rectangle<int> ZRSwitch::getImageBounds() const
{
    // An unnamed switch has no text beside it, so the picture covers the whole component.
    if (name.isEmpty())
        return getLocalBounds();
    const auto s = uiScale();
    const auto h = getHeight();
    const auto pictureHeight = 28.0f * s;
    // The picture is centred vertically when it fits: with scale 1 and height 40, y is 6 and the
    // height 28, while a height of 20 gives y 0 and shrinks the picture to 20.
    const auto y = (float) h >= pictureHeight ? (int) (((float) h - pictureHeight) * 0.5f) : 0;
    return { (int) (76.0f * s), y, (int) (76.0f * s), (int) juce::jmin ((float) h, pictureHeight) };
}

juce::String ZRSwitch::getPictureName() const
{
    if (! getToggleState())
        return offPicture;
    // A non-empty moduleName property replaces onPicture with a per-module resource name; module
    // "Cab" gives "home_btn_module_cab_png".
    const auto module = getProperties()[moduleName].toString();
    if (module.isEmpty())
        return onPicture;
    return "home_btn_module_" + module.toLowerCase() + "_png";
}

void ZRSwitch::paint (juce::Graphics& g)
{
    const auto s = uiScale();
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (16.0f * s);
    g.drawText (name, 0, 0, (int) (80.0f * s), getHeight(), juce::Justification::centredLeft, true);

    const auto picture = getPictureName();
    // This must repeat getPictureName's test, so that a resource name goes to loadCompiledResource
    // and a file name to loadCompiledPicture.
    const bool moduleOwn = getToggleState() && getProperties()[moduleName].toString().isNotEmpty();
    const auto image = moduleOwn ? loadCompiledResource (picture) : loadCompiledPicture (picture);
    const auto area = getImageBounds();
    drawPictureStretched (g, image, area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

ZRTextEditor::ZRTextEditor (const juce::XmlElement& element) : juce::TextEditor (juce::String(), 0)
{
    name = element.getStringAttribute ("Name");
    const auto centreX = element.getIntAttribute ("CenterX", 0);
    const auto centreY = element.getIntAttribute ("CenterY", 0);
    const auto sizeW = element.getIntAttribute ("SizeW", 0);
    const auto sizeH = element.getIntAttribute ("SizeH", 0);
    Dmax = element.getDoubleAttribute ("Dmax", 0.0);
    Dmin = element.getDoubleAttribute ("Dmin", 0.0);
    // Max and Min fall back to Dmax and Dmin when the element lacks them.
    Max = element.getDoubleAttribute ("Max", Dmax);
    Min = element.getDoubleAttribute ("Min", Dmin);
    defaultValue = element.getDoubleAttribute ("default", 0.0);
    idx = element.getIntAttribute ("idx", 0);
    ID = element.getIntAttribute ("ID", 0);

    const auto s = uiScale();
    const auto w = (int) ((float) sizeW * s);
    const auto h = (int) ((float) sizeH * s);
    // CenterX and CenterY give the middle of the field: CenterX 100 and SizeW 41 at scale 1 give
    // width 41 and left edge 100 - 20 = 80, because the half width rounds down.
    setBounds ((int) ((float) centreX * s - (float) (w / 2)), (int) ((float) centreY * s - (float) (h / 2)), w, h);
    step = 1.0;
    getProperties().set (PARAM_ID, ID);
}

ZRTextEditor::~ZRTextEditor() = default;
