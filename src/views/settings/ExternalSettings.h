#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "model/Records.h"
#include "model/UpdateUIListener.h"
#include "views/settings/DialogSettingWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The external pedal and switch page of the settings window: what is plugged into the
    EXP 2 / FS jack and the tap functions of the external footswitches. On device variants
    other than the default one it also offers the per-patch CTRL/EXP dialog and the functions
    of the variant's own footswitches. Every choice goes to the unit at once; the page shows
    what the manager pushes. */
class ExternalSettings : public ParentComponet,
                         public juce::Button::Listener,
                         public UpdateUIListener
{
public:
    ExternalSettings();
    ~ExternalSettings() override;

    void systemSettingsChanged (SystemSettingsRecord*) override;
    void presetChanged (PresetModel*) override;

    void buttonClicked (juce::Button*) override;
    /** Opens the per-patch CTRL/EXP dialog on its EXP tab and runs it modally. */
    void openCtrlExpDialog();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The picture the page draws for its stored mode: a compiled-in picture name on the
        default variant, a resource-folder path on the others. */
    juce::String getPictureName() const;

    juce::TextButton& getModeButton() { return modeButton; }
    juce::TextButton& getFs1TapButton() { return fs1TapButton; }
    juce::TextButton& getFs2TapButton() { return fs2TapButton; }
    juce::ImageButton& getSetButton() { return setButton; }
    /** The second set, shown on the other variants (0 to 2). */
    juce::TextButton& getAltButton (int i) { return *altButtons.getUnchecked (i); }
    /** The CTRL/EXP dialogs opened from the page that still exist. */
    juce::Array<DialogSettingWindow*> getOpenDialogs() const;

private:
    int storedMode() const { return (int16_t) settings.exp2Mode; }
    void refresh();
    void applyVisibility();
    void showFunctionMenu (juce::TextButton& button, int selector, int storedCode);
    int runMenu (juce::PopupMenu& menu, juce::Button& target);

    SystemSettingsRecord settings;
    int patchIndex = 0;
    juce::String patchName;
    juce::StringArray modeNames;
    juce::HashMap<int, juce::String> functionNames { 101 };

    TextButtonLook buttonLook;
    NoBordsLookAndFeel menuLook;
    DocumentWindowLook windowLook;
    juce::Array<juce::Component::SafePointer<DialogSettingWindow>> dialogs;

    juce::TextButton modeButton, fs1TapButton, fs2TapButton;
    juce::ImageButton setButton;
    juce::OwnedArray<juce::TextButton> altButtons;
    bool laidOutForDefault = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalSettings)
};
