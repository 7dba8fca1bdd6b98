#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "model/UpdateUIListener.h"
#include "views/main/PanelSupport.h"

#include <map>
#include <utility>

/** The three quick-access knobs of the current patch: one button per knob names its target,
    a click opens the menu of every target and the choice goes to the unit at once. */
class ZRQuickKnobView : public ParentComponet,
                        public PanelOwnerWindow,
                        public juce::Button::Listener,
                        public UpdateUIListener
{
public:
    /** Menu ids of the targets that are not a module parameter. */
    enum SpecialItem { patchVolumeId = 121, patchTempoId = 131, offId = 255 };

    ZRQuickKnobView();
    ~ZRQuickKnobView() override;

    void quickKnobChanged (QuickKnobRecord* record) override;
    void buttonClicked (juce::Button*) override;

    /** Shows the target menu of a knob and sends the choice. */
    void showKnobMenu (int knob, int target, int paramIndex, juce::Button* button);
    /** Names the knob's target on its button. */
    void setKnobLabel (int knob, int target, int paramIndex);
    /** Sends one knob's target. */
    void sendQuickKnob (int knob, int target, int paramIndex);

    /** The menu id of parameter paramIndex of a module: module x 10 + index + 1 for the
        indices 0 to 9, and ids above the special items for 10 and up. */
    static int itemIdFor (int module, int paramIndex);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where paint draws the panel's picture. */
    juce::Rectangle<int> getPictureBounds() const;

    // Read access for tests.
    juce::TextButton& getKnobButton (int knob) { return *buttons[knob]; }
    const QuickKnobRecord& getKnobRecord (int knob) const { return records[knob]; }

private:
    /** The module parameters of the menu last built: id -> (target, parameter index). */
    using ItemTable = std::map<int, std::pair<int, int>>;
    juce::PopupMenu buildMenu (int target, int paramIndex, ItemTable& table);

    NoBordsLookAndFeel menuLook;
    TextButtonLook buttonLook;
    std::unique_ptr<juce::TextButton> buttons[3];
    QuickKnobRecord records[3];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRQuickKnobView)
};
