/*
 * A list control built from an XML element whose children become its items; the slider value is
 * the chosen item's index, ranging over 0..items-1 in whole steps. Clicks and wheel turns only act
 * inside the box from getBoxBounds, which paint also uses for the box, its chevron and the current
 * item name. A click builds a popup menu of all items and shows it asynchronously. The answer
 * comes back through the static popupItemChosen, which sets the value and calls the slider
 * listeners. A wheel turn changes the value without calling those listeners.
 */
#include "controls/ZRCombox.h"

#include "model/ConstVar.h"
#include "controls/ControlPictures.h"
#include "controls/MenuChoice.h"

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}
} // namespace

ComboxItem::ComboxItem (const juce::XmlElement& element)
    : name (element.getStringAttribute ("Name")), image (element.getStringAttribute ("Image"))
{
}

ZRCombox::ZRCombox (const juce::XmlElement& element)
{
    name = element.getStringAttribute ("Name");
    idx = element.getIntAttribute ("idx", 0);
    ID = element.getIntAttribute ("ID", 0);
    // Stored as a component property so getParamId can read it from any component pointer.
    getProperties().set (PARAM_ID, ID);
    for (auto* child : element.getChildIterator())
        items.push_back (std::make_unique<ComboxItem> (*child));
    defaultValue = element.getStringAttribute ("default").getDoubleValue();
    // Read but without effect: the panel places the control.
    juce::ignoreUnused (element.getIntAttribute ("CenterX"), element.getIntAttribute ("CenterY"),
                        element.getIntAttribute ("SizeW"), element.getIntAttribute ("SizeH"));

    // With three items last is 2, giving a range of 0..2 in steps of 1.
    const auto last = (double) getNumItems() - 1.0;
    rangeValue1 = 0.0;
    rangeValue2 = last;
    rangeValue3 = last;
    rangeValue4 = 0.0;
    setRange (0.0, last, 1.0);
    setScrollWheelEnabled (true);
    // Starts on the first item without notifying anyone.
    setValue (0.0, juce::dontSendNotification);
}

ZRCombox::~ZRCombox() = default;

juce::Rectangle<int> ZRCombox::getBoxBounds() const
{
    const auto s = uiScale();
    // The box sits right of the 80-unit label column, is as wide as that column and is centred on
    // a 20-pixel line; at scale 1 and height 40 it is (80, 10, 80, 24).
    return { (int) (80.0f * s), (getHeight() - 20) / 2, (int) (80.0f * s), (int) (24.0f * s) };
}

bool ZRCombox::boxContains (juce::Point<int> p) const
{
    const auto box = getBoxBounds();
    // 2 * x is the box's right edge because the box is exactly as wide as its x offset.
    return p.x >= box.getX() && p.y >= box.getY() && p.x < 2 * box.getX() && p.y < box.getBottom();
}

void ZRCombox::mouseDown (const juce::MouseEvent& e)
{
    if (! boxContains (e.getPosition()))
        return;

    juce::PopupMenu menu;
    // Menu ids are index + 1 because id 0 reports a dismissed menu; popupItemChosen subtracts the
    // 1 again.
    for (int i = 0; i < getNumItems(); ++i)
        menu.addItem (i + 1, items[(size_t) i]->name, true, false);
    menu.setLookAndFeel (&popupLook);

    const auto box = getBoxBounds();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea (localAreaToGlobal (box))
                             .withMinimumWidth ((int) (80.0f * uiScale()))
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (getHeight());
    showMenu (menu, options);
}

void ZRCombox::showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    // The callback holds a safe reference: a control deleted meanwhile is left alone.
    SafePointer<ZRCombox> self (this);
    // popupItemChosen is static, so the callback passes the control through the SafePointer and
    // gets null if it has gone.
    showPopupMenuAsync (menu, options, [self] (int result) { popupItemChosen (result, self.getComponent()); });
}

void ZRCombox::popupItemChosen (int result, ZRCombox* control)
{
    if (control == nullptr || result <= 0)
        return;
    // Result 3 selects item index 2; the framework is told asynchronously, and the slider
    // listeners are then called directly.
    control->setValue (result - 1, juce::sendNotificationAsync);
    control->repaint();
    control->callSliderListeners();
}

void ZRCombox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! boxContains (e.getPosition()))
        return;
    auto n = (int) getValue();
    // A wheel turn up (positive deltaY) moves to the previous item, and a turn down moves to the
    // next one. The result is then clamped, so turning up on item 0 stays at 0.
    if (wheel.deltaY > 0)
        --n;
    else if (wheel.deltaY < 0)
        ++n;
    n = juce::jlimit (0, juce::jmax (0, getNumItems() - 1), n);
    setValue (n, juce::sendNotificationAsync);
    repaint();
}

juce::String ZRCombox::getCurrentItemName() const
{
    const auto i = (int) getValue();
    // A value outside the items, as with an empty list, gives an empty name rather than an
    // out-of-range read.
    if (i < 0 || i >= getNumItems())
        return {};
    return items[(size_t) i]->name;
}

void ZRCombox::paint (juce::Graphics& g)
{
    const auto s = uiScale();
    const auto h = getHeight();
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (16.0f * s);
    g.drawText (name, 0, 0, (int) (80.0f * s), h, juce::Justification::centredLeft, true);

    const auto box = getBoxBounds();
    g.setColour (juce::Colour (0xff444547));
    g.fillRoundedRectangle (box.toFloat(), 3.0f);
    g.drawRoundedRectangle ((float) box.getX() + 0.5f, (float) box.getY() + 0.5f,
                            (float) juce::jmax (box.getWidth() - 1, 0), (float) juce::jmax (box.getHeight() - 1, 0),
                            3.0f, 1.0f);

    // 2 * x is the box's right edge, so the chevron spans 7.5 to 17.5 units inside it, centred
    // vertically on the box.
    const auto right = (float) (2 * box.getX());
    const auto centre = (float) (box.getY() + box.getHeight() / 2);
    juce::Path chevron;
    chevron.startNewSubPath (right - 17.5f, centre - 2.5f);
    chevron.lineTo (right - 13.0f, centre + 2.5f);
    chevron.lineTo (right - 7.5f, centre - 2.5f);
    // Nearly transparent when the control is disabled.
    g.setColour (juce::Colours::white.withAlpha (isEnabled() ? 0.9f : 0.2f));
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (juce::Colour (0xffeabb1a));
    // The two leading spaces inset the item name from the box's left edge.
    g.drawText ("  " + getCurrentItemName(), box, juce::Justification::centredLeft, true);
}

juce::String ZRCombox::getTextFromValue (double value)
{
    // Whole-number text, since the value is an item index.
    return formatNumber (value, 0);
}
