#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "model/UpdateUIListener.h"
#include "views/chain/PresetControllerView.h"
#include "views/chain/SearchBar.h"
#include "views/chain/ZRValueTrees.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Receives the patch chosen with the main view's previous and next buttons. */
class PresetSelectListener
{
public:
    virtual ~PresetSelectListener() = default;
    virtual void presetSelected (int patch) = 0;
};

/** The patch list panel: toolbar, search bar, column headers with the style filter, and the
    patch tree. Serves the previous and next buttons through its own list of shown patches. */
class PresetView : public ParentComponet,
                   public UpdateUIListener,
                   public juce::Button::Listener,
                   public juce::TextEditor::Listener
{
public:
    /** Registers the listener (may be null) with the toolbar. */
    explicit PresetView (PresetControllerViewListener* listener);
    ~PresetView() override;

    /** Takes the current patch; once laid out also refreshes the list and the toolbar. */
    void setCurrentPreset (PresetModel* model);
    /** Rebuilds the shown patches and brings the tree in line. */
    void refreshPresetList();
    /** Applies a style menu result: 1 all, 2 to 21 one style, anything else all. */
    void setStyleFilter (int menuResult);
    void selectNextPreset();
    void selectPreviousPreset();
    /** Reports the patch of the current row to the listeners, the last added first. */
    void sendPresetSelected();
    void addPresetSelectListener (PresetSelectListener* listener);
    void removePresetSelectListener (PresetSelectListener* listener);

    void selectionChanged (const PatchSelection& selection) override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    /** The menu text of a style: user styles 12 to 19 read "00 name" to "07 name". */
    static juce::String styleMenuText (int style);
    /** The name of a style index, clamped to the table. */
    static juce::String styleNameOf (int style);

    std::unique_ptr<PresetControllerView> controller;
    NoBordsLookAndFeel menuLook;
    TextButtonLook buttonLook;
    ZRValueTrees tree;
    SearchBar searchBar { this };
    juce::Label numberHeader, nameHeader;
    juce::TextButton styleButton;
    juce::Array<PresetSelectListener*> presetSelectListeners;
    juce::Array<int> shownPatches;
    PresetModel* currentModel = nullptr;
    int currentRow = 0;
    int styleFilter = -1;

private:
    void showStyleMenu();
    /** The current patch's position in shownPatches; hidden: the nearest shown one in the
        direction given (-1 none there). */
    int rowOfPatch (int patch, int direction) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetView)
};
