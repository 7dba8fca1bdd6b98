#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "controls/VolumnLookAndFeel.h"
#include "model/ProgressThread.h"
#include "model/UpdateUIListener.h"
#include "model/UploadPreset.h"
#include "views/chain/ModuleView.h"
#include "views/chain/NormalView.h"
#include "views/chain/PresetView.h"
#include "views/chain/ScrollView.h"
#include "views/main/DrumView.h"
#include "views/main/InputNameContent.h"
#include "views/main/MainViewServices.h"
#include "views/main/PanelSupport.h"
#include "views/import/IRRenameWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AlgorithmModel;
class PresetManager;

/** The editor's main working surface while a unit is connected: the patch list, the signal
    chain, the algorithm list, the parameter panel and the drum strip, with the toolbar of
    the current patch. It redraws itself from the patch manager's edit buffer and sends
    every toolbar edit to the unit at once. */
class MainView : public ParentComponet,
                 public juce::Button::Listener,
                 public juce::Label::Listener,
                 public juce::Slider::Listener,
                 public juce::ComboBox::Listener,
                 public UpdateUIListener,
                 public juce::MultiTimer,
                 public PresetSelectListener,
                 public PresetControllerViewListener,
                 public MainViewServices,
                 public RenameAndSaveIRListener,
                 public RenameAndSaveSCListener,
                 public RenameAndSaveListener
{
public:
    enum TimerId
    {
        unusedTimerId = 14,
        importTimerId = 16,
        deleteTimerId = 17,
        selectTimerId = 18
    };

    /** The answers of the unsaved-changes question. */
    enum UnsavedAnswer { answerCancel = 0, answerChange = 1, answerSaveAndChange = 2 };

    MainView();
    ~MainView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    // UpdateUIListener
    void deviceDisconnected() override;
    void userIrStateChanged (bool ok) override;
    void cloneStateChanged (bool ok) override;
    void reselectCurrentPatch() override;
    void presetChanged (PresetModel* patch) override;
    void systemSettingsChanged (SystemSettingsRecord*) override;
    void showProgress (int timerId, int count, int periodMs) override;

    void timerCallback (int timerId) override;

    /** Makes the patch of the index current on the unit, behind a short progress display;
        the current patch again does nothing. */
    void presetSelected (int patchIndex) override;

    // PresetControllerViewListener: the patch toolbar's commands.
    void renamePreset (PresetControllerView*) override;
    void savePreset (PresetControllerView*) override;
    void importPreset (PresetControllerView*) override;
    void exportPreset (PresetControllerView*) override;
    void copyPreset (PresetControllerView*) override;
    void pastePreset (PresetControllerView*) override;
    /** The previous and next buttons: asks about unsaved edits, then moves one row. */
    void selectPreviousPreset();
    void selectNextPreset();

    /** Redraws the whole view from the edit buffer; nothing while the view is hidden. */
    void refreshPresetView();
    /** Points the view at the patch manager's edit buffer. */
    void attachEditBuffer();

    void updateModeCombo();
    void updateTempoSlider();
    void updateTempoIcon();

    /** The question asked before the current patch's unsaved edits would be left: an answer
        of unsavedAnswer values. A ticked "Don't show this again" with a remembered answer
        returns that answer without asking. */
    int askUnsavedChanges();

    /** Adds a window the view opened: it gets the dialog look and is closed by
        closeChildWindows. */
    void addChildWindow (juce::DocumentWindow* window);

    // MainViewServices
    void openImportPresetWindow (const juce::Array<int>& locations, const juce::StringArray& files) override;
    void importPresetsToSlots (const juce::Array<juce::uint16>& locations, const juce::StringArray& files,
                               bool toTop) override;
    void closeChildWindows() override;

    // User IR and clone commands: file choice, load and rename windows.
    void importUserIrRequested (int code) override;
    void importCloneRequested (int code) override;
    void renameUserIrRequested (int code) override;
    void renameCloneRequested (int code) override;
    void openLoadIrWindow (int slot, const juce::String& filePath);
    /** Opens the clone load window for the clone slot (0 to 9) and the chosen model file. */
    void openLoadCloneWindow (int slot, const juce::String& filePath);
    void openIrRenameWindow (const juce::String& name, int code);
    void openCloneRenameWindow (const juce::String& name, int code);
    void irRenameConfirmed (const juce::String& name, int slot) override;
    void irRenameCancelled() override;
    void cloneRenameConfirmed (const juce::String& name, int slot) override;
    void cloneRenameCancelled() override;

    // Patch files: export of the selected patches, import of ".prst" files.
    void exportRequested (const PatchSelection& selection) override;
    void importRequested (const PatchSelection& selection) override;
    void importPresetFiles (const PatchSelection& selection, const juce::Array<juce::File>& files) override;
    /** Reads a patch file and sends its patch to the unit as the patch of location slot;
        false after a refusal, whose message has been shown. */
    bool importPresetFile (int slot, const juce::String& path);
    /** Whether the current import batch replaces user IRs by the system's first CAB. */
    bool isUsingSystemCab() const { return useSystemCab; }
    // Patch commands: save, rename, style, copy, paste and moves, with the name and style dialogs.
    void renamePatchRequested (int location, juce::String name) override;
    void editStyleRequested (int location, juce::String name) override;
    /** Opens the name dialog for the patch: mode 0 saves the edit buffer, 1 renames. */
    void openInputNameWindow (const juce::String& title, const juce::String& confirmText, int mode, PresetModel* patch);
    void nameInputCancelled() override;
    void saveNameConfirmed (const juce::String& name, const juce::String& location) override;
    void renameConfirmed (const juce::String& name, const juce::String& location) override;
    /** Move the patch list's selection to the end, the start, one place up or one down. */
    void movePresetToBottom();
    void movePresetToTop();
    void movePresetUp();
    void movePresetDown();
    // Main menu, settings window and language.
    /** Opens the main menu at the menu button; the choice arrives in mainMenuCallback. */
    void showMainMenu();
    /** Acts on a main-menu result; nothing when the view is gone or the menu was dismissed. */
    static void mainMenuCallback (int itemId, juce::Component::SafePointer<MainView> view);
    /** Opens the settings window on a page (12 stands for page 6). */
    void openSettingsWindow (int page);
    /** Handles the firmware page's request to take the unit into its update software. */
    void handleCommandMessage (int commandId) override;

    /** The per-patch dialogs of the toolbar. */
    // Per-patch panels, each alone in a modal window titled with the current patch.
    void openExpSettingsDialog();
    void openCtrlSettingsDialog();
    void openKnobSettingsDialog();
    /** Opens the panel (owned by the new window) in a child window of the design size. */
    void openPanelWindow (const char* titleKey, juce::Component* panel, PanelOwnerWindow& owner,
                          float designWidth, float designHeight);

    // Read access for the main component and for tests.
    PresetModel* getCurrentPatch() const { return currentPatch; }
    DrumView& getDrumView() { return *drumView; }
    juce::ImageButton& getMenuButton() { return *menuButton; }
    juce::ImageButton& getPrevButton() { return prevButton; }
    juce::ImageButton& getNextButton() { return nextButton; }
    juce::ImageButton& getCtrlButton() { return *ctrlButton; }
    juce::ImageButton& getExpButton() { return *expButton; }
    juce::ImageButton& getKnobButton() { return *knobButton; }
    juce::ImageButton& getImportIrButton() { return importIrButton; }
    juce::ImageButton& getImportClone1Button() { return importClone1Button; }
    juce::ImageButton& getImportClone2Button() { return importClone2Button; }
    juce::ImageButton& getImportAmpCloneButton() { return importAmpCloneButton; }
    juce::ComboBox& getModeCombo() { return modeCombo; }
    juce::Label& getFsModeLabel() { return fsModeLabel; }
    juce::Label& getNameLabel() { return nameLabel; }
    juce::Slider& getVolumeSlider() { return volumeSlider; }
    juce::Slider& getTempoSlider() { return tempoSlider; }
    juce::ImageComponent& getTempoIcon() { return tempoIcon; }
    bool isDontShowTicked() const { return dontShowAgain; }
    int getRememberedAnswer() const { return rememberedAnswer; }
    ProgressThread* getProgressWindow() const { return progress.get(); }
    int getProgressRemaining() const { return progressRemaining; }
    int getProgressTotal() const { return progressTotal; }
    bool isNameEditing() const { return nameEditing; }
    /** The patch index the last presetChanged showed; -1 before the first. */
    int getShownPatchIndex() const { return shownPatchIndex; }
    int getNumChildWindows() const { return childWindows.size(); }
    PresetView& getPresetView() { return presetView; }
    ModuleView& getModuleView() { return moduleView; }
    NormalView& getNormalView() { return *normalView; }
    ScrollView& getScrollView() { return scrollView; }
    UpdateAllPreset& getUpdateAllPreset() { return updateAllPreset; }
    /** The algorithm the last refresh showed (null when its module's list is empty or lacks the code). */
    AlgorithmModel* getShownAlgorithm() const { return shownAlgorithm; }
    /** The list position of the shown algorithm. */
    int getShownAlgorithmIndex() const { return shownAlgorithmIndex; }

private:
    /** Asks about unsaved edits, then moves the patch list's current row by the step. */
    void moveCurrentRow (int step);
    void startProgress (int timerId, int count, int periodMs);
    void endProgress();
    void showProgressFraction();
    void postToChildWindows (int commandId);
    /** Adds the window to the child windows, sizes and centres it, shows it modally. */
    void showChildWindowModally (juce::DocumentWindow* window, float designWidth, float designHeight, float scale);
    /** The same with the window's size in pixels. */
    void showChildWindowModally (juce::DocumentWindow* window, int width, int height);
    /** Moves the selection by the patch manager's mode and selects the current patch again. */
    void moveSelection (int mode);
    void sendName (const juce::String& typed);
    /** Runs the patch-menu operation after the unsaved-changes question: "Change Patch" drops
        the edits first, "Save And Change Patch" saves them and runs it, "Cancel" stops. */
    void runAfterUnsavedQuestion (int operation, const std::function<void (PresetManager&)>& dropEdits);
    /** The end of a multi-file import 500 ms after its last file: the moves to the top and,
        when a file was refused, the early end of timer 16 with the count imported. */
    void finishPatchImport (bool refused, int imported, int count);
    bool isGlobalTempoOn() const;

    PresetModel* currentPatch = nullptr;
    std::unique_ptr<DrumView> drumView;
    juce::WeakReference<ProgressThread> progress;   // deletes itself when it ends
    int progressRemaining = 0;
    int progressTotal = 0;
    bool useSystemCab = false;
    NoBordsLookAndFeel menuLook;
    VolumnLookAndFeel sliderLook;
    NoBordsLookAndFeel comboLook;
    DocumentWindowLook dialogLook;
    juce::ImageButton importIrButton, importClone1Button, importClone2Button, importAmpCloneButton;
    std::unique_ptr<juce::ImageButton> menuButton;
    juce::Label fsModeLabel;
    juce::ComboBox modeCombo;
    juce::Slider volumeSlider, tempoSlider;
    juce::ImageComponent volumeIcon, tempoIcon;
    juce::Image volumeImage, globalTempoImage, patchTempoImage;
    std::unique_ptr<juce::ImageButton> ctrlButton, expButton, knobButton;
    juce::Array<juce::uint16> importSlots;
    bool importToTop = false;
    juce::Array<juce::Component::SafePointer<juce::Component>> childWindows;
    bool nameEditing = false;
    juce::Label nameLabel;
    juce::ImageButton prevButton, nextButton;
    PresetView presetView { this };
    ModuleView moduleView;
    std::unique_ptr<NormalView> normalView;
    ScrollView scrollView;

    UpdateAllPreset updateAllPreset { this };
    int rememberedAnswer = 0;
    bool dontShowAgain = false;
    int shownPatchIndex = -1;
    juce::Rectangle<int> moduleArea;
    AlgorithmModel* shownAlgorithm = nullptr;
    int shownAlgorithmIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};
