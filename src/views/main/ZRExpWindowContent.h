#pragma once

#include "controls/ButtonLooks.h"
#include "controls/CustomTextEditor.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "model/PresetModel.h"
#include "model/UpdateUIListener.h"
#include "views/main/PanelSupport.h"

/** The expression pedal assignments of the current patch: three pages (EXP 1-A, EXP 1-B,
    EXP 2) of three columns, each naming a module, one of its parameters and the range the
    pedal moves it over. Every edit goes to the unit at once. */
class ZRExpWindowContent : public ParentComponet,
                           public PanelOwnerWindow,
                           public juce::Button::Listener,
                           public UpdateUIListener,
                           public juce::ComboBox::Listener
{
public:
    ZRExpWindowContent();
    ~ZRExpWindowContent() override;

    /** Shows the shown page again from the patch, when the patch manager asked for it. */
    void expAssignChanged (PresetModel* patch) override;
    /** Refills one column's lists for the module and parameter. */
    void fillRow (int column, int module, int paramIndex);
    /** Sends the target of one column of the shown page. */
    void sendExpTarget (int column, int module, int paramIndex);

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where paint draws the panel's picture. */
    juce::Rectangle<int> getPictureBounds() const;

    // Read access for tests.
    juce::TextButton& getPageButton (int page) { return *pageButtons[page]; }
    int getPageBase() const { return pageBase; }
    juce::ComboBox& getModuleList (int column) { return *moduleLists[column]; }
    juce::ComboBox& getEffectList (int column) { return *effectLists[column]; }
    juce::ComboBox& getParamList (int column) { return *paramLists[column]; }
    CustomTextEditor& getMinEditor (int column) { return *minEditors[column]; }
    CustomTextEditor& getMaxEditor (int column) { return *maxEditors[column]; }
    bool isArmed() const { return armed; }
    const PresetModel& getPatchCopy() const { return patchCopy; }

private:
    void showRange (int column, const ExpAssignRecord& entry);
    void editorEdited (juce::Component* editor, float value, int which);
    void showOff (int column);

    PresetModel patchCopy;
    NoBordsLookAndFeel listLook;
    SettingTabLookAndFeel tabLook;
    juce::StringArray pageNames;
    juce::OwnedArray<juce::TextButton> pageButtons;
    int pageBase = 0;
    juce::OwnedArray<CustomTextEditor> minEditors;
    juce::OwnedArray<CustomTextEditor> maxEditors;
    juce::OwnedArray<juce::ComboBox> moduleLists;
    juce::OwnedArray<juce::ComboBox> effectLists;
    juce::OwnedArray<juce::ComboBox> paramLists;
    bool armed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRExpWindowContent)
};
