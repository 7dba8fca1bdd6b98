#pragma once

#include "controls/NoBordsLookAndFeel.h"
#include "controls/ZRBaseSlider.h"

#include <memory>
#include <vector>

/** One choice of a list control. */
class ComboxItem : public juce::Component
{
public:
    explicit ComboxItem (const juce::XmlElement& element);

    juce::String name;
    juce::String image;
};

/** A list-valued parameter control: label, dark rounded box with the current choice and a
    chevron; a click on the box opens a menu of all choices. Its value is the item index. */
class ZRCombox : public ZRBaseSlider
{
public:
    explicit ZRCombox (const juce::XmlElement& element);
    ~ZRCombox() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    juce::String getTextFromValue (double value) override;

    /** The box holding the current choice. */
    juce::Rectangle<int> getBoxBounds() const;

    /** The menu's answer: result is the chosen entry id, 0 when dismissed. */
    static void popupItemChosen (int result, ZRCombox* control);

    int getNumItems() const { return (int) items.size(); }
    /** The name of the item at the current value; empty when there is none. */
    juce::String getCurrentItemName() const;

    juce::String name;
    std::vector<std::unique_ptr<ComboxItem>> items;

protected:
    /** Shows the built menu asynchronously, its answer going to popupItemChosen. */
    virtual void showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options);

private:
    bool boxContains (juce::Point<int> p) const;

    NoBordsLookAndFeel popupLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRCombox)
};
