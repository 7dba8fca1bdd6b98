#pragma once

#include "controls/ParentComponet.h"
#include "controls/ZRGradientsCombox.h"
#include "views/chain/ModulStateChangedListener.h"

class AlgorithmModel;

/** One module of the signal chain: its picture (lit when on), a power strip on top and the
    module's algorithm list below. A click on the picture selects the module; the cell sends
    its own edits to the unit. The effects-loop cells show only their picture. */
class ModuleCell : public ParentComponet,
                   public juce::Button::Listener
{
public:
    explicit ModuleCell (const juce::String& moduleName);
    ~ModuleCell() override;

    /** Shows the module on or off (power strip picture and cell picture). */
    void setPowerState (bool on);
    /** The algorithm index of a cell that names no algorithm. */
    static constexpr int noAlgorithm = -1;

    /** Shows the algorithm at a list position; a position the firmware does not offer shows
        the first one, a negative one (a code the catalogue lacks) names none. */
    void setAlgorithmIndex (int index);
    /** The list's choice: sends the algorithm unless it is current or refused. */
    void algorithmChosen (int position);

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** True for the effects loop's send and return cells. */
    bool isLoopCell() const;
    /** The listed names: entries the unit's firmware offers, unnamed ones as "User IR" or
        "Clone". */
    juce::StringArray getListedNames() const;

    /** Adds a listener unless it is already listed. */
    void addListener (ModulStateChangedListener* listener);

    const juce::String moduleName;
    bool isOn = false;
    bool isSelected = false;
    int algorithmIndex = 0;
    juce::ImageButton powerButton;
    ZRGradientsCombox algorithmList;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    juce::Array<ModulStateChangedListener*> listeners;

private:
    /** How many entries of the module's list the unit's firmware offers. */
    int getOfferedCount() const;
    const AlgorithmModel* entryAt (int position) const;
    void showEntry (int position);
    /** Puts the name at algorithmIndex on the list's button; none names nothing. */
    void showCurrentEntry();
    void sendSelectedModule();
    template <typename Fn> void callListeners (Fn&& fn);

    /** The mouse's x in the parent at the press, for the drag distance. */
    float pressParentX = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleCell)
};
