#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/ButtonLooks.h"

#include <functional>

// The chooser shares the catalogue controls' base and the panels' menu look; until those are
// part of the build it stands on the plain slider and the V4 menu look.
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ZRBaseSlider.h"

/** A button showing the current choice; a click opens a menu of the item texts with the
    current one ticked, and a choice goes on the button and is reported asynchronously. */
class ZRGradientsCombox : public ZRBaseSlider,
                          public juce::Button::Listener
{
public:
    ZRGradientsCombox();
    ~ZRGradientsCombox() override;

    /** Shows an entry as the current one; the third text is not used. */
    void setSelectedItem (int index, const juce::String& text, const juce::String& unused);

    /** The component the menu is placed in; none puts it on the desktop. */
    void setMenuParentComponent (juce::Component* parent);

    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    juce::TextButton& getButton() { return *button; }

    juce::StringArray items;
    int selectedIndex = -1;
    /** Called with (tag, chosen index) after the click that chose it has returned. */
    std::function<void (int, short)> onItemChosen;
    int tag = 0;

protected:
    /** Runs the menu modally; the id of the chosen entry, 0 when dismissed. */
    virtual int showMenu (juce::PopupMenu& menuToShow, const juce::PopupMenu::Options& options);

private:
    std::unique_ptr<juce::TextButton> button;
    NoBordsLookAndFeel menuLook;
    TextButtonLook buttonLook;
    juce::PopupMenu menu;
    juce::Component::SafePointer<juce::Component> menuParent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRGradientsCombox)
};
