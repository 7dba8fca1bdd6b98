#pragma once

#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "views/chain/SearchBar.h"

class AlgorithmModel;

/** The algorithm list of the selected module: a title, a search field and the algorithms the
    unit's firmware offers, the current one highlighted. Choosing a row sends it to the unit;
    a right click on a user IR or clone slot opens its import, rename and delete menu. */
class ModuleView : public ParentComponet,
                   public juce::ListBoxModel,
                   public juce::KeyListener,
                   public juce::TextEditor::Listener,
                   public juce::MultiTimer
{
public:
    static constexpr int keyTimerId = 3;
    static constexpr int keyStepMs = 250;
    /** The index that shows a list with no current row. */
    static constexpr int noCurrentRow = -2;

    ModuleView();
    ~ModuleView() override;

    /** Shows a module's list with the entry at index as current; -1 changes nothing. An
        index the firmware does not offer makes the first row current; an empty list or
        another negative index shows no current row. Nothing is sent. */
    void setAlgorithmList (const juce::OwnedArray<AlgorithmModel>& list, int index);
    /** Empties the search field (the rows follow at the next list or Return). */
    void clearSearch();
    /** The module whose list is shown ("FX1" ... "VOL"); empty before the first list. */
    const juce::String& getModuleName() const { return shownModule; }

    /** Rebuilds the rows from the offered entries whose name holds the search text. */
    void applySearchFilter();
    /** Sends the current code as the module's algorithm. */
    void sendAlgorithmChoice();
    /** True for a row that cannot be chosen: an amplifier clone the other module uses. */
    bool isRowDisabled (int row) const;
    /** A menu item chosen for the slot of code (0: none). */
    void menuCallback (int item, int code);
    void handleUserIrMenu (int item, int code);
    void handleCloneMenu (int item, int code);

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    // KeyListener, on the list
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void timerCallback (int timerId) override;

    // TextEditor::Listener, on the search field
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    void resized() override;
    void paint (juce::Graphics&) override;

    /** The title colour of a module name; white for a name outside the twelve. */
    static juce::Colour getModuleColour (const juce::String& moduleName);

    juce::ListBox list;
    juce::Label title;
    SearchBar searchBar;
    NoBordsLookAndFeel menuLook;
    const juce::OwnedArray<AlgorithmModel>* algorithms = nullptr;
    int offeredCount = 0;
    juce::StringArray rowNames;
    juce::Array<int> rowCodes;
    int currentCode = 0;
    juce::String shownModule;
    int keyDirection = 0;

private:
    /** The entry of a code among the offered ones, and its position; none when absent. */
    AlgorithmModel* findOffered (int code, int* position = nullptr) const;
    void showSlotMenu (int row, juce::Point<int> screenPosition);
    int firmware() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleView)
};
