#pragma once

#include "controls/SmallWidgets.h"
#include "views/main/MainViewServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** One visible row of the location list: a tick button over the row. */
class ZRPreviewIRListBoxViewCell : public juce::Component
{
public:
    ZRPreviewIRListBoxViewCell();
    ~ZRPreviewIRListBoxViewCell() override;

    std::function<void (ZRPreviewIRListBoxViewCell*)> onToggle;

    /** Flips the tick, shows it and reports it through onToggle. */
    void toggle();
    void setTicked (bool ticked);
    bool isTicked() const { return button->selected; }
    /** Shows the pictures of the current tick. */
    void refreshImages();

    void setRow (int newRow) { row = newRow; }
    int getRow() const { return row; }
    ZRImageButton& getButton() { return *button; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<ZRImageButton> button;
    int row = 0;
    int shownState = -1;   // the tick whose pictures the button holds; -1 before the first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRPreviewIRListBoxViewCell)
};

/** The content of the import dialog: the stored locations with a tick each. */
class ImportPreset : public juce::Component,
                     public juce::ListBoxModel
{
public:
    using ConfirmCallback = std::function<void (const juce::Array<juce::uint16>& locations,
                                                const juce::StringArray& files, bool toTop)>;

    ImportPreset (const juce::StringArray& files, const juce::Array<int>& initialLocations);
    ~ImportPreset() override;

    std::function<void()> onCancel;
    ConfirmCallback onConfirm;

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int row, bool rowIsSelected, juce::Component* existing) override;

    void toggleAll();
    void toggleLocation (ZRPreviewIRListBoxViewCell* cell);
    void confirm();

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::Array<int>& getSelection() const { return selection; }
    juce::ListBox& getLocationList() { return locationList; }
    juce::ToggleButton& getAllToggle() { return allToggle; }
    juce::ToggleButton& getToTopToggle() { return toTopToggle; }
    juce::Button& getOkButton() { return okButton; }
    juce::Button& getCancelButton() { return cancelButton; }
    juce::Label& getCountLabel() { return countLabel; }
    juce::Label& getWarningLabel() { return warningLabel; }

    /** The holder of the labels, list and buttons. */
    class DialogBox : public juce::Component
    {
    };

private:
    void updateView();

    juce::StringArray files;
    juce::Array<int> selection;

    DialogBox panel;
    juce::Label textLabel, countLabel, warningLabel;
    juce::ListBox locationList;
    juce::ToggleButton allToggle, toTopToggle;
    juce::ImageButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportPreset)
};

/** The window of the import dialog; its owner closes it. */
class ImportPresetWindow : public juce::DocumentWindow
{
public:
    ImportPresetWindow (const juce::String& title, juce::Colour background, MainViewServices& owner,
                        const juce::StringArray& files, const juce::Array<int>& initialLocations);
    ~ImportPresetWindow() override;

    ImportPreset& getImportPreset() { return content; }
    void closeButtonPressed() override;

private:
    ImportPreset content;
    MainViewServices& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportPresetWindow)
};
