/*
 * Builds the main view: toolbar, preset list, patch name, volume and tempo sliders, module chain,
 * algorithm list, parameter panel and import buttons. User edits become records handed to the
 * PresetManager, which is looked up without creating it, so handlers do nothing once it is gone.
 * Notifications from the manager lead to refreshPresetView, which attaches the edit buffer and
 * pushes it into every subview. Patch selection shows a progress window that a timer closes, one
 * timer id per job. Dialogs registered here are kept as child windows, closed before each progress
 * run and on destruction.
 */
#include "views/main/MainView.h"

#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/AlgorithmModel.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/MainCommand.h"
#include "model/PresetManager.h"
#include "model/VersionText.h"
#include "views/chain/ModuleCell.h"
#include "views/main/ImportPreset.h"
#include "views/main/ViewPictures.h"

namespace
{
// Never creates the manager, so handlers that run during or after its teardown see null and
// return.
PresetManager* manager()
{
    return PresetManager::getInstanceWithoutCreating();
}

void setToolPicture (juce::ImageButton& button, const juce::String& fileName)
{
    setButtonPicture (button, ResLoader::getInstance()->getImage (fileName), 1.0f, 0.9f, 0.8f);
}

void setImportPicture (juce::ImageButton& button, const juce::String& fileName)
{
    // The file name goes through translate first, so a language can supply its own picture.
    setButtonPicture (button, ResLoader::getInstance()->getImage (juce::translate (fileName)), 1.0f, 0.8f, 1.0f);
}

// Highest patch index; presetChanged disables Next there.
constexpr int lastPatchIndex = kNumPatches - 1;
} // namespace

MainView::MainView()
{
    menuButton = std::make_unique<juce::ImageButton>();
    ctrlButton = std::make_unique<juce::ImageButton>();
    expButton = std::make_unique<juce::ImageButton>();
    knobButton = std::make_unique<juce::ImageButton>();

    menuButton->setName ("set");
    addAndMakeVisible (*menuButton);
    setToolPicture (*menuButton, "home_btn_menu.png");
    menuButton->addListener (this);

    drumView = std::make_unique<DrumView>();
    addAndMakeVisible (*drumView);

    modeCombo.setEditableText (false);
    modeCombo.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff444547));
    modeCombo.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff444547));
    modeCombo.setColour (juce::ComboBox::textColourId, juce::Colour (0xffeabb1a));
    modeCombo.setLookAndFeel (&comboLook);
    modeCombo.addListener (this);
    modeCombo.addItem (juce::translate ("Preset Mode"), 1);
    modeCombo.addItem (juce::translate ("Stomp Mode"), 2);
    modeCombo.getRootMenu()->setLookAndFeel (&menuLook);
    addAndMakeVisible (modeCombo);
    // Shows the manager's footswitch mode, if the manager exists yet.
    updateModeCombo();

    addAndMakeVisible (fsModeLabel);
    fsModeLabel.setText (juce::translate ("FS Mode"), juce::dontSendNotification);
    fsModeLabel.setJustificationType (juce::Justification::centredRight);
    fsModeLabel.setColour (juce::Label::textColourId, juce::Colours::white);

    addAndMakeVisible (presetView);
    presetView.addPresetSelectListener (this);

    addAndMakeVisible (nameLabel);
    nameLabel.setText ("Preset Name ", juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setEditable (true, false, false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.addListener (this);

    // Each name is the key that buttonClicked matches to choose the action.
    const std::pair<juce::ImageButton*, const char*> toolButtons[] = {
        { &prevButton, "pre" }, { &nextButton, "next" }, { ctrlButton.get(), "fs" },
        { expButton.get(), "exp_set" }, { knobButton.get(), "knob_set" } };
    const char* const toolPictures[] = { "home_btn_tools_previous.png", "home_btn_tools_next.png",
                                         "home_btn_tools_ctrl.png", "home_btn_tools_exp.png",
                                         "home_btn_tools_knob.png" };
    for (size_t i = 0; i < std::size (toolButtons); ++i)
    {
        auto& button = *toolButtons[i].first;
        button.setName (toolButtons[i].second);
        addAndMakeVisible (button);
        setToolPicture (button, toolPictures[i]);
        button.addListener (this);
    }

    addAndMakeVisible (volumeSlider);
    volumeSlider.setRange (0.0, 100.0, 1.0);
    addAndMakeVisible (tempoSlider);
    tempoSlider.setRange (40.0, 250.0, 1.0);
    for (auto* slider : { &volumeSlider, &tempoSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, true, 30, 12);
        slider->setLookAndFeel (&sliderLook);
        slider->addListener (this);
    }

    for (auto* icon : { &volumeIcon, &tempoIcon })
    {
        addAndMakeVisible (*icon);
        icon->setInterceptsMouseClicks (false, false);
    }

    volumeImage = ResLoader::getInstance()->getImage ("home_btn_vol.png");
    globalTempoImage = ResLoader::getInstance()->getImage ("home_btn_tempo.png");
    patchTempoImage = ResLoader::getInstance()->getImage ("home_btn_bpm.png");
    volumeIcon.setImage (volumeImage);
    updateTempoIcon();

    addAndMakeVisible (presetView.controller->renameButton);
    addAndMakeVisible (presetView.controller->saveButton);

    addAndMakeVisible (scrollView);
    addAndMakeVisible (moduleView);

    const auto& fx1 = DataManager::getInstance()->getAlgorithms ("FX1");
    // An empty FX1 list leaves the panel without an algorithm.
    const AlgorithmModel* first = fx1.isEmpty() ? nullptr : fx1.getFirst();
    normalView = std::make_unique<NormalView> (first);
    normalView->setAlgorithm (first);
    normalView->updateParamValues (currentPatch);
    addAndMakeVisible (*normalView);

    const std::pair<juce::ImageButton*, const char*> importButtons[] = {
        { &importIrButton, "import_ir" }, { &importClone1Button, "import_sc1" },
        { &importClone2Button, "import_sc2" }, { &importAmpCloneButton, "import_sc_amp" } };
    for (auto& [button, name] : importButtons)
    {
        button->setName (name);
        addAndMakeVisible (*button);
        setImportPicture (*button, button == &importIrButton ? "home_btn_import_ir.png" : "home_btn_import_nam.png");
        button->addListener (this);
        // Hidden until refreshPresetView shows the one that matches the shown module.
        button->setVisible (false);
    }

    // The edit buffer becomes currentPatch before the chain view is given it.
    attachEditBuffer();
    PresetManager::getInstance()->addUpdateUIListener (this);
    scrollView.getCollectionView().setPreset (currentPatch);
}

MainView::~MainView()
{
    // Notifications are cut off first; then child windows close, timers stop and the progress
    // window ends before currentPatch is dropped.
    presetView.removePresetSelectListener (this);
    if (auto* presets = manager())
        presets->removeUpdateUIListener (this);
    closeChildWindows();
    for (int id : { unusedTimerId, importTimerId, deleteTimerId, selectTimerId })
        stopTimer (id);
    endProgress();
    currentPatch = nullptr;

    // The looks are detached before the view's members are destroyed, so no component is left
    // pointing at one.
    modeCombo.getRootMenu()->setLookAndFeel (nullptr);
    modeCombo.setLookAndFeel (nullptr);
    volumeSlider.setLookAndFeel (nullptr);
    tempoSlider.setLookAndFeel (nullptr);
}

// Layout and painting --------------------------------------------------------------------------

void MainView::resized()
{
    // The design width is 1200, so an 1800-wide view gives scale 1.5. The scale is stored in
    // ConstVar, where the name dialog reads it too.
    const float s = (float) getWidth() / 1200.0f;
    ConstVar::getInstance()->setUiScale (s);
    const auto px = [s] (float v) { return scaledPixels (v, s); };

    menuButton->setBounds (px (1156), px (14), px (34), px (34));
    drumView->setBounds (px (526), px (14), px (620), px (34));
    // modeCombo and fsModeLabel are placed leftward from the drum view, so they move with it.
    modeCombo.setBounds (drumView->getX() - px (125), px (14), px (115), px (34));
    fsModeLabel.setBounds (modeCombo.getX() - px (160), px (14), px (150), px (34));

    presetView.setBounds (0, px (75), px (265), getHeight() - px (60));
    // One toolbar row at the preset view's top; each control is placed right of the one before it.
    const int row = presetView.getY();
    nameLabel.setBounds (presetView.getRight() + px (15), row, px (180), px (37));
    prevButton.setBounds (nameLabel.getRight() + px (5), row, px (37), px (37));
    nextButton.setBounds (prevButton.getRight() + px (5), row, px (37), px (37));
    expButton->setBounds (nextButton.getRight() + px (10), row, px (45), px (37));
    ctrlButton->setBounds (expButton->getRight() + px (8), row, px (45), px (37));
    knobButton->setBounds (ctrlButton->getRight() + px (8), row, px (45), px (37));
    volumeIcon.setBounds (knobButton->getRight() + px (14), row, px (65), px (37));
    volumeSlider.setBounds (volumeIcon.getRight() + px (4), row + px (13), px (120), px (12));
    tempoIcon.setBounds (volumeSlider.getRight() + px (10), row, px (34), px (37));
    tempoSlider.setBounds (tempoIcon.getRight() + px (4), row + px (13), px (120), px (12));
    presetView.controller->renameButton.setBounds (px (1090), row, px (45), px (37));
    presetView.controller->saveButton.setBounds (px (1145), row, px (45), px (37));

    scrollView.setBounds (presetView.getRight() + px (10), nameLabel.getBottom() + px (10),
                          px (1200) - presetView.getRight(), px (140));
    moduleView.setBounds (scrollView.getX() + px (10), scrollView.getBottom(), px (240),
                          getHeight() - scrollView.getBottom() - px (20));
    // Kept for paint, which draws the panel background from this corner.
    moduleArea = moduleView.getBounds();
    normalView->setBounds (moduleView.getRight() + px (10), scrollView.getBottom(),
                           getWidth() - moduleView.getRight() - px (20), moduleView.getHeight());
    for (auto* button : { &importIrButton, &importClone1Button, &importClone2Button, &importAmpCloneButton })
        button->setBounds (normalView->getRight() - px (110), normalView->getY() + px (20), px (80), px (26));

    const juce::Font labelFont (18.0f * s);
    for (auto* label : { &fsModeLabel, &nameLabel })
        if (label->getFont() != labelFont)
        {
            label->setFont (labelFont);
            label->repaint();
        }
    for (auto* slider : { &volumeSlider, &tempoSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, true, px (30), px (20));

    // Fills the subviews after every resize; refreshPresetView returns at once while the view is
    // hidden.
    refreshPresetView();
}

void MainView::paint (juce::Graphics& g)
{
    const float s = (float) getWidth() / 1200.0f;
    g.drawImage (ResLoader::getInstance()->getImage ("bg.png"), getLocalBounds().toFloat(),
                 juce::RectanglePlacement::stretchToFit);

    g.setColour (juce::Colour (0xff303233));
    // Dark strip behind the volume and tempo controls, from 4 pixels left of the volume icon to 8
    // scaled pixels past the tempo slider.
    g.fillRoundedRectangle ((float) (volumeIcon.getX() - 4), (float) volumeIcon.getY(),
                            (float) (tempoSlider.getRight() - volumeIcon.getX()) + 8.0f * s,
                            (float) scaledPixels (37, s), 4.0f);

    g.setColour (juce::Colour (0xff666666));
    g.drawRoundedRectangle (nameLabel.getBounds().toFloat().reduced (1.0f), 1.0f, 1.0f);

    g.setColour (juce::Colour (0xff1a1a1a));
    // Divider between the volume slider and the tempo icon.
    const float lineX = (float) tempoIcon.getX() - 5.0f * s;
    g.drawLine (lineX, (float) tempoIcon.getY() + 7.0f * s, lineX, (float) tempoIcon.getY() + 30.0f * s, 1.0f);

    g.setColour (juce::Colour (0xff3d3e42));
    g.fillRect (scaledPixels (1082, s), tempoIcon.getY(), 2, scaledPixels (37, s));

    g.setColour (juce::Colour (0xff272829));
    // Panel from the module list's corner to 10 scaled pixels short of the right and bottom edges.
    g.fillRoundedRectangle ((float) moduleArea.getX(), (float) moduleArea.getY(),
                            (float) getWidth() - 10.0f * s - (float) moduleArea.getX(),
                            (float) getHeight() - 10.0f * s - (float) moduleArea.getY(), 4.0f);
}

// Toolbar --------------------------------------------------------------------------------------

void MainView::buttonClicked (juce::Button* button)
{
    // Clicks are routed by button name, except Next, which is matched by pointer.
    auto* presets = manager();
    if (button == nullptr || presets == nullptr)
        return;
    const auto name = button->getName();

    if (name == "set")
    {
        showMainMenu();
    }
    else if (name == "import_ir")
    {
        presets->importUserIr (ConstVar::getInstance()->getUserIrCodeBase());
    }
    else if (name == "import_sc1")
    {
        presets->importClone (ConstVar::getInstance()->getCloneCodeBase());
    }
    else if (name == "import_sc2")
    {
        // The second clone slot is the clone code base plus 5.
        presets->importClone (ConstVar::getInstance()->getCloneCodeBase() + 5);
    }
    else if (name == "import_sc_amp")
    {
        if (auto* editBuffer = presets->getEditBuffer())
        {
            // Imports into the algorithm code of modules[2] when that is an amp clone code, else
            // into the same code as the second clone button.
            const int ampCode = (int) editBuffer->modules[2].algorithmCode;
            presets->importClone (PresetManager::isAmpCloneCode (ampCode) ? ampCode
                                                                         : ConstVar::getInstance()->getCloneCodeBase() + 5);
        }
    }
    else if (name == "exp_set")
    {
        openExpSettingsDialog();
    }
    else if (name == "fs")
    {
        openCtrlSettingsDialog();
    }
    else if (name == "knob_set")
    {
        openKnobSettingsDialog();
    }
    else if (name == "pre")
    {
        selectPreviousPreset();
    }
    else if (button == &nextButton)
    {
        selectNextPreset();
    }
}


bool MainView::isGlobalTempoOn() const
{
    auto* presets = manager();
    return presets != nullptr && presets->tempo.tempoOn != 0;
}

void MainView::sliderValueChanged (juce::Slider* slider)
{
    auto* presets = manager();
    if (presets == nullptr)
        return;
    const int value = (int) slider->getValue();

    // With global tempo on, the tempo slider writes the global tempo record, limited to 40–250;
    // otherwise either slider writes a patch setting with its whole-number value.
    if (slider == &tempoSlider && isGlobalTempoOn())
    {
        TempoRecord record;
        record.tempo = (uint16_t) juce::jlimit (40, 250, value);
        record.tempoOn = 1;
        record.byte3 = 0;
        presets->setTempo (&record, 1);
    }
    else if (slider == &tempoSlider || slider == &volumeSlider)
    {
        PatchSettingRecord record;
        record.selector = slider == &volumeSlider ? PATCH_SET_VOLUME : PATCH_SET_TEMPO;
        record.value = (uint16_t) value;
        presets->setPatchSetting (&record, 1);
    }
}

void MainView::sliderDragStarted (juce::Slider*)
{
    // busy stays 1 for the whole drag and is cleared when the drag ends.
    if (auto* presets = manager())
        presets->busy = 1;
}

void MainView::sliderDragEnded (juce::Slider*)
{
    if (auto* presets = manager())
        presets->busy = 0;
}

void MainView::comboBoxChanged (juce::ComboBox* combo)
{
    // A mode the selector has no item for clears the selection: nothing goes to the unit then.
    const int id = combo->getSelectedId();
    auto* presets = manager();
    // Only the two items reach the unit: id 1 sends 0, id 2 sends 1.
    if (combo != &modeCombo || id <= 0 || presets == nullptr)
        return;
    SystemParamRecord record;
    record.selector = SYS_FS_MODE;
    record.value = (uint16_t) (id - 1);
    presets->setSystemParam (&record, 1);
}

void MainView::labelTextChanged (juce::Label* label)
{
    if (label != &nameLabel)
        return;
    // The message manager stays locked while the name is cleaned, written back and sent.
    const juce::MessageManagerLock lock;
    sendName (nameLabel.getText());
}

void MainView::sendName (const juce::String& typed)
{
    // Legal means code points 32 to 127, and the text from the first other character on is
    // dropped, so "Ab\tCd" becomes "Ab". At most 16 characters are then kept, and an empty result
    // becomes "DefaultName".
    const auto isLegal = [] (juce::juce_wchar c) { return c >= 32 && c <= 127; };
    int firstIllegal = -1;
    for (int i = 0; i < typed.length(); ++i)
        if (! isLegal (typed[i]))
        {
            firstIllegal = i;
            break;
        }

    if (firstIllegal >= 0)
        showAlertOneButton (juce::translate ("Input contains illegal characters, illegal characters are automatically ignored."),
                            {}, juce::translate ("OK"));

    auto name = firstIllegal >= 0 ? typed.substring (0, firstIllegal) : typed;
    name = name.substring (0, 16);
    if (name.isEmpty())
        name = "DefaultName";

    // Set without notification, so labelTextChanged is not called again.
    nameLabel.setText (name, juce::dontSendNotification);

    auto* presets = manager();
    if (presets == nullptr || currentPatch == nullptr)
        return;
    PatchNameRecord record;
    record.index = currentPatch->header.patchIndex;
    record.unused = 0;
    writeName16 (record, name);
    presets->setPatchName (&record, 1);
}

void MainView::editorShown (juce::Label* label, juce::TextEditor&)
{
    // While nameEditing is set, refreshPresetView leaves the label alone, so a refresh does not
    // overwrite text being typed.
    if (label == &nameLabel)
        nameEditing = true;
}

void MainView::editorHidden (juce::Label* label, juce::TextEditor&)
{
    if (label == &nameLabel)
        nameEditing = false;
}

void MainView::updateModeCombo()
{
    auto* presets = manager();
    if (presets == nullptr)
        return;
    // Read as signed 16-bit, so any value other than 0 or 1, negative ones included, selects no
    // item.
    const int mode = (int16_t) presets->systemSettings.fsMode;
    // Only modes 0 and 1 have an item; any other shows none.
    modeCombo.setSelectedId (mode == 0 || mode == 1 ? mode + 1 : 0, juce::sendNotificationAsync);
}

void MainView::updateTempoSlider()
{
    auto* presets = manager();
    if (presets == nullptr)
        return;
    // Shows the global tempo when it is on, otherwise the patch's own; with neither available the
    // slider keeps its value.
    if (isGlobalTempoOn())
        tempoSlider.setValue (presets->tempo.tempo, juce::dontSendNotification);
    else if (currentPatch != nullptr)
        tempoSlider.setValue (currentPatch->header.tempo, juce::dontSendNotification);
}

void MainView::updateTempoIcon()
{
    // Each icon is reset and repainted only when its picture differs; the tempo icon picks the
    // global or the patch picture.
    if (volumeImage.isValid() && volumeIcon.getImage() != volumeImage)
    {
        volumeIcon.setImage (volumeImage);
        volumeIcon.repaint();
    }
    const auto& wanted = isGlobalTempoOn() ? globalTempoImage : patchTempoImage;
    if (tempoIcon.getImage() != wanted)
    {
        tempoIcon.setImage (wanted);
        tempoIcon.repaint();
    }
}

// Child windows ------------------------------------------------------------------------------

void MainView::addChildWindow (juce::DocumentWindow* window)
{
    if (window == nullptr)
        return;
    // Kept as a safe pointer, so closeChildWindows and postToChildWindows skip windows already
    // deleted.
    childWindows.add (window);
    window->setLookAndFeel (&dialogLook);
}

void MainView::closeChildWindows()
{
    if (! childWindows.isEmpty())
    {
        // Copied first: deleting a window may call back into this list.
        auto windows = childWindows;
        childWindows.clear();
        childWindows.minimiseStorageOverheads();
        for (auto& window : windows)
            if (auto* w = window.getComponent())
                delete w;
    }
    // Stopped even when no window was open.
    updateAllPreset.stop();
}

void MainView::postToChildWindows (int commandId)
{
    for (auto& window : childWindows)
        if (auto* w = window.getComponent())
            w->postCommandMessage (commandId);
    // The view itself gets the same command as each live child window.
    postCommandMessage (commandId);
}

// Notifications ------------------------------------------------------------------------------

void MainView::deviceDisconnected() {}

void MainView::userIrStateChanged (bool ok)
{
    // Both transfer kinds map to the same finished or failed command.
    postToChildWindows (ok ? CMD_TRANSFER_FINISHED : CMD_TRANSFER_FAILED);
}

void MainView::cloneStateChanged (bool ok)
{
    postToChildWindows (ok ? CMD_TRANSFER_FINISHED : CMD_TRANSFER_FAILED);
}

void MainView::reselectCurrentPatch()
{
    // Sends the current index again as the current patch.
    auto* presets = manager();
    if (presets == nullptr || currentPatch == nullptr)
        return;
    SystemParamRecord record;
    record.selector = SYS_CURRENT_PATCH;
    record.value = currentPatch->header.patchIndex;
    presets->setSystemParam (&record, 1);
}

void MainView::systemSettingsChanged (SystemSettingsRecord*)
{
    updateTempoSlider();
    updateTempoIcon();
}

void MainView::presetChanged (PresetModel* patch)
{
    if (patch == nullptr)
        return;
    const int index = patch->header.patchIndex;
    // The edit buffer keeps its identity: the index shown last tells a patch change.
    if (index != shownPatchIndex)
        moduleView.clearSearch();
    shownPatchIndex = index;
    currentPatch = patch;
    // Prev is off at index 0, and Next is off at the last index.
    prevButton.setEnabled (index != 0);
    nextButton.setEnabled (index != lastPatchIndex);
    refreshPresetView();
}

// Patch change -------------------------------------------------------------------------------

void MainView::attachEditBuffer()
{
    if (auto* presets = manager())
        currentPatch = presets->getEditBuffer();
}

void MainView::presetSelected (int patchIndex)
{
    auto* presets = manager();
    // Choosing the patch already shown sends nothing.
    if (presets == nullptr || (currentPatch != nullptr && patchIndex == currentPatch->header.patchIndex))
        return;
    SystemParamRecord record;
    record.selector = SYS_CURRENT_PATCH;
    record.value = (uint16_t) patchIndex;
    presets->setSystemParam (&record, 1);
    moduleView.clearSearch();
    // Count 0 means the 200 ms timer ends the progress window at its first tick.
    showProgress (selectTimerId, 0, 200);
}

int MainView::askUnsavedChanges()
{
    // A remembered answer is reused only while "Don't show this again" stays ticked. Cancel clears
    // the tick, so a Cancel is never reused and the question comes back.
    if (rememberedAnswer != 0 && dontShowAgain)
        return rememberedAnswer;

    AlertRequest question;
    question.title = juce::translate ("Save Preset");
    question.message = juce::translate ("The current preset has changed,do you want to save?");
    question.buttons = { juce::translate ("Cancel"), juce::translate ("Change Patch"),
                         juce::translate ("Save And Change Patch") };
    question.toggleText = juce::translate ("Don't show this again");
    question.toggleState = &dontShowAgain;
    const int answer = runAlert (question);

    rememberedAnswer = answer;
    if (answer == answerCancel)
        dontShowAgain = false;
    return answer;
}

void MainView::selectPreviousPreset()
{
    moveCurrentRow (-1);
}

void MainView::selectNextPreset()
{
    moveCurrentRow (1);
}

void MainView::moveCurrentRow (int step)
{
    auto* presets = manager();
    if (presets == nullptr)
        return;
    if (presets->editBufferModified != 0)
    {
        const int answer = askUnsavedChanges();
        if (answer == answerCancel)
            return;
        if (answer == answerSaveAndChange)
            presets->presetMenuAction ({}, 7);
    }
    if (step < 0)
        presetView.selectPreviousPreset();
    else
        presetView.selectNextPreset();
    presetView.repaint();
}

// Refresh ----------------------------------------------------------------------------------

void MainView::refreshPresetView()
{
    // A hidden view skips the whole refresh, the edit buffer lookup included.
    if (! isVisible())
        return;
    attachEditBuffer();
    auto* presets = manager();
    auto* catalogue = DataManager::getInstance();
    if (presets == nullptr || currentPatch == nullptr)
        return;

    const int selected = currentPatch->selectedModule;
    const auto moduleName = moduleNameForId (selected);
    // A selected module outside 0–11 reads code 0.
    const int code = juce::isPositiveAndBelow (selected, 12) ? (int) currentPatch->modules[selected].algorithmCode : 0;

    const auto& list = catalogue->getAlgorithms (moduleName);
    const int fw = (int) presets->firmwareVersion;
    const int count = getOfferedAlgorithmCount (moduleName, list.size(), fw);
    int index = catalogue->indexOfCode (moduleName, code);
    // A known code the firmware does not offer shows the first entry. A code the catalogue
    // lacks (a newer firmware's) shows none, so that no edit goes out under another's code.
    if (index >= count)
        index = 0;
    shownAlgorithm = index >= 0 && index < list.size() ? list.getUnchecked (index) : nullptr;
    shownAlgorithmIndex = shownAlgorithm != nullptr ? index : -1;

    if (! nameEditing)
        nameLabel.setText (readPatchName (currentPatch->header), juce::dontSendNotification);
    volumeSlider.setValue (currentPatch->header.volume, juce::dontSendNotification);
    updateTempoSlider();

    // The search is cleared when the selected module differs from the module view's.
    if (selected != indexOfModuleName (moduleView.getModuleName()))
        moduleView.clearSearch();

    const juce::String shownModule = list.isEmpty() ? juce::String() : list.getFirst()->module;
    // The clone import buttons need firmware at least equal to the value of "1.2.0".
    const bool clones = fw >= versionToInt ("1.2.0");
    importIrButton.setVisible (shownModule == "CAB");
    importClone1Button.setVisible (shownModule == "FX1" && clones);
    importClone2Button.setVisible (shownModule == "FX2" && clones);
    importAmpCloneButton.setVisible (shownModule == "AMP" && clones);

    // Without a shown algorithm the module's rows show none current, and there is no panel.
    moduleView.setAlgorithmList (list, shownAlgorithm != nullptr ? shownAlgorithmIndex : ModuleView::noCurrentRow);

    auto& chain = scrollView.getCollectionView();
    for (auto& cell : chain.cells)
        if (cell != nullptr)
            cell->algorithmList.setMenuParentComponent (this);
    chain.setPreset (currentPatch);

    updateModeCombo();
    presetView.setCurrentPreset (currentPatch);

    normalView->setVisible (shownAlgorithm != nullptr);
    normalView->setAlgorithm (shownAlgorithm);
    normalView->updateParamValues (currentPatch);

    updateTempoIcon();
    repaint();
}

// Progress ---------------------------------------------------------------------------------

void MainView::showProgress (int timerId, int count, int periodMs)
{
    juce::Component::SafePointer<MainView> self (this);
    // Runs later on the message loop; the safe pointer turns the call into nothing if the view is
    // deleted first.
    juce::MessageManager::callAsync ([self, timerId, count, periodMs]
    {
        if (auto* view = self.getComponent())
            view->startProgress (timerId, count, periodMs);
    });
}

void MainView::startProgress (int timerId, int count, int periodMs)
{
    // Child windows close first, so the progress window is the only dialog.
    closeChildWindows();
    startTimer (timerId, periodMs);
    progressTotal = count;
    progressRemaining = count;
    endProgress();   // a display still open gives way to the new one
    auto* window = new ProgressThread (this, juce::translate ("Updating..."), false);
    window->showCount = false;
    progress = window;
    window->launchThread();
    // Only the import job marks the manager busy, and its timer clears the flag at the end.
    if (timerId == importTimerId)
        if (auto* presets = manager())
            presets->busy = 1;
}

void MainView::endProgress()
{
    if (auto* window = progress.get())
    {
        // Cleared before threadComplete, so a call made during it finds no window.
        progress = nullptr;
        window->threadComplete (true);
    }
}

void MainView::showProgressFraction()
{
    if (auto* window = progress.get())
        if (progressTotal > 0)
            window->fraction = (float) (progressTotal - progressRemaining) / (float) progressTotal;
}

void MainView::timerCallback (int timerId)
{
    switch (timerId)
    {
        case importTimerId:
        {
            // While hidden, the import count does not advance.
            if (! isVisible())
                return;
            // A count of 0 or less ends at the first tick.
            if (--progressRemaining > 0)
            {
                showProgressFraction();
                return;
            }
            stopTimer (importTimerId);
            endProgress();
            if (auto* presets = manager())
            {
                presets->busy = 0;
                // After an import the manager reloads the current patch and is marked changed
                // before the success alert.
                presets->loadPatch (presets->getCurrentPatch());
                presets->changed = 1;
            }
            showAlertOneButton (juce::translate ("Import Preset"), juce::translate ("Import success!"),
                                juce::translate ("OK"));
            break;
        }
        case deleteTimerId:
            // Counts down like import, but also while hidden and without reloading.
            if (--progressRemaining > 0)
            {
                showProgressFraction();
                return;
            }
            stopTimer (deleteTimerId);
            endProgress();
            break;
        case selectTimerId:
            // The select job always ends at its first tick.
            stopTimer (selectTimerId);
            endProgress();
            break;
        default:
            break;
    }
}
