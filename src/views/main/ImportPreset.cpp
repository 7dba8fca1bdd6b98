/*
 * Builds the import dialog, which lists the preset locations with a tick cell each and collects
 * the ticked locations into selection. Cells report taps through onToggle to toggleLocation, and
 * the all-select toggle rewrites selection through toggleAll. Both paths end in updateView, which
 * refreshes the count, shows the warning when more locations than files are ticked and enables OK
 * only when the two counts match. confirm checks the selection and hands the locations, the files
 * and the to-top choice to onConfirm. ImportPresetWindow holds the content as a member and routes
 * onConfirm and onCancel to its MainViewServices owner.
 */
#include "views/main/ImportPreset.h"

#include "controls/OwnDialogWindow.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "model/Records.h"

namespace
{
float uiScale()
{
    return ConstVar::getInstance()->getUiScale();
}

// Truncates toward zero: 25 at scale 1.5 gives 37.
int scaled (float value, float scale)
{
    return (int) (value * scale);
}

void setButtonPictures (juce::ImageButton& button, const juce::String& name, float normalOpacity)
{
    const auto normal = loadButtonImageNormal (name);
    // The button is not resized to the image, the images rescale with the button, and proportions
    // are kept. Normal and over share the normal picture, over at full opacity; down uses the
    // clicked picture.
    button.setImages (false, true, true,
                      normal, normalOpacity, juce::Colours::transparentBlack,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      loadButtonImageClicked (name), 1.0f, juce::Colours::transparentBlack);
}

void styleLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
}
} // namespace

// ZRPreviewIRListBoxViewCell -----------------------------------------------------------------

ZRPreviewIRListBoxViewCell::ZRPreviewIRListBoxViewCell() : button (std::make_unique<ZRImageButton>())
{
    // shownState starts at -1, so this first refreshImages always sets pictures.
    button->selected = false;
    refreshImages();
    button->onClick = [this] { toggle(); };
    addAndMakeVisible (*button);
}

ZRPreviewIRListBoxViewCell::~ZRPreviewIRListBoxViewCell()
{
    button.reset();
}

void ZRPreviewIRListBoxViewCell::toggle()
{
    // The flip comes before onToggle, so the handler reads the new tick through isTicked.
    button->selected = ! button->selected;
    refreshImages();
    if (onToggle)
        onToggle (this);
}

void ZRPreviewIRListBoxViewCell::setTicked (bool ticked)
{
    button->selected = ticked;
    refreshImages();
}

void ZRPreviewIRListBoxViewCell::refreshImages()
{
    const int state = button->selected ? 1 : 0;
    if (state == shownState)
        return;   // setting the same pictures again would only ask for another paint
    shownState = state;
    setButtonPictures (*button, button->selected ? "btn_selected" : "btn_select", 0.8f);
}

void ZRPreviewIRListBoxViewCell::paint (juce::Graphics&)
{
    // Painting rechecks the pictures; the shownState cache makes this return at once when nothing
    // changed.
    refreshImages();
}

void ZRPreviewIRListBoxViewCell::resized()
{
    const auto s = uiScale();
    button->setBounds (scaled (5, s), scaled (6, s), scaled (18, s), scaled (18, s));
}

// ImportPreset -------------------------------------------------------------------------------

ImportPreset::ImportPreset (const juce::StringArray& filesToImport, const juce::Array<int>& initialLocations)
    : files (filesToImport), selection (initialLocations)
{
    styleLabel (textLabel, juce::translate ("Please select target locations that you want to import your patches"));
    styleLabel (countLabel, {});
    styleLabel (warningLabel, juce::translate ("The selected locations are already more than the patch files your selected."));
    warningLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
    warningLabel.setJustificationType (juce::Justification::centred);
    warningLabel.setMinimumHorizontalScale (0.5f);   // the long text squeezed into its one line, not cut
    warningLabel.setVisible (false);

    // This object is the list's model; the destructor clears the model before the members go.
    locationList.setModel (this);
    locationList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    allToggle.setButtonText (juce::translate ("All Select"));
    allToggle.setToggleState (false, juce::dontSendNotification);
    allToggle.onClick = [this] { toggleAll(); };
    toTopToggle.setButtonText (juce::translate ("Import And Top"));
    toTopToggle.setToggleState (false, juce::dontSendNotification);

    setButtonPictures (okButton, "iknow", 1.0f);
    okButton.onClick = [this] { confirm(); };
    setButtonPictures (cancelButton, "patch_btn_cancel", 1.0f);
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };

    panel.addAndMakeVisible (textLabel);
    panel.addAndMakeVisible (countLabel);
    panel.addAndMakeVisible (locationList);
    panel.addAndMakeVisible (okButton);
    panel.addAndMakeVisible (cancelButton);
    addAndMakeVisible (panel);
    // The warning is added hidden to the dialog itself, not to the panel; updateView shows it when
    // needed.
    addChildComponent (warningLabel);
    addAndMakeVisible (allToggle);
    addAndMakeVisible (toTopToggle);

    // Example: 2 initial locations and 3 files give "2/3 patches selected" and a disabled OK.
    countLabel.setText (juce::String (selection.size()) + "/" + juce::String (files.size()) + " "
                            + juce::translate ("patches selected"),
                        juce::dontSendNotification);
    okButton.setEnabled (selection.size() == files.size());
}

ImportPreset::~ImportPreset()
{
    locationList.setModel (nullptr);
}

int ImportPreset::getNumRows()
{
    return getNumPresets();
}

void ImportPreset::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Rows outside the presets draw nothing.
    if (row < 0 || row >= getNumPresets())
        return;

    const auto s = uiScale();
    if (rowIsSelected)
        g.fillAll (juce::Colour (0xffebbc19));

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font (16.0f * s));
    // The location label from formatPatchLabel sits in a 35-unit column; the name follows at 70.
    g.drawText (formatPatchLabel (row), scaled (35, s), 0, scaled (35, s), height,
                juce::Justification::centredLeft);

    juce::String name;
    // The name stays empty when there is no manager or no patch at this row.
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        if (auto* patch = manager->getPatch (row))
            name = readPatchName (patch->header);
    g.drawText (name, scaled (70, s), 0, width - (scaled (52, s) + 2), height,
                juce::Justification::centredLeft);
}

juce::Component* ImportPreset::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* cell = dynamic_cast<ZRPreviewIRListBoxViewCell*> (existing);
    if (row < 0 || row >= getNumPresets())
    {
        // ListBox owns the components returned here, so an unneeded one is deleted, and rows
        // outside the presets get no component.
        delete existing;
        return nullptr;
    }
    // Any component that is not a cell is replaced. onToggle is wired only on a new cell, and
    // reused cells keep theirs.
    if (cell == nullptr)
    {
        delete existing;
        cell = new ZRPreviewIRListBoxViewCell();
        cell->onToggle = [this] (ZRPreviewIRListBoxViewCell* c) { toggleLocation (c); };
    }
    cell->setRow (row);
    // The tick is read from selection each time, since a reused cell may have shown another row.
    cell->setTicked (selection.contains (row));
    cell->refreshImages();
    // The cell ignores clicks on itself but its button still takes them, so clicks elsewhere on
    // the row reach the list.
    cell->setInterceptsMouseClicks (false, true);
    return cell;
}

void ImportPreset::updateView()
{
    countLabel.setText (juce::String (selection.size()) + "/" + juce::String (files.size()) + " "
                            + juce::translate ("patches selected"),
                        juce::dontSendNotification);
    // Example with 3 files: 4 ticks show the warning and disable OK, 3 ticks hide it and enable
    // OK, and 2 ticks hide it and keep OK disabled.
    warningLabel.setVisible (selection.size() > files.size());
    okButton.setEnabled (selection.size() == files.size());
}

void ImportPreset::toggleLocation (ZRPreviewIRListBoxViewCell* cell)
{
    if (cell == nullptr)
        return;
    // The cell has already flipped, so a ticked cell adds its row and an unticked one removes
    // every copy of it.
    if (cell->isTicked())
        selection.add (cell->getRow());
    else
        selection.removeAllInstancesOf (cell->getRow());
    updateView();
}

void ImportPreset::toggleAll()
{
    // A ToggleButton has already changed state when onClick runs; turning it off clears the whole
    // selection first.
    const bool on = allToggle.getToggleState();
    if (! on)
        selection.clear();
    for (int location = 0; location < getNumPresets(); ++location)
    {
        // Only rows with a live cell are ticked here; other rows take their tick from selection
        // when updateContent refreshes them.
        if (auto* cell = dynamic_cast<ZRPreviewIRListBoxViewCell*> (locationList.getComponentForRowNumber (location)))
            cell->setTicked (on);
        if (on)
            selection.addIfNotAlreadyThere (location);
    }
    updateView();
    locationList.updateContent();
    locationList.repaint();
}

void ImportPreset::confirm()
{
    const auto title = juce::translate ("Import Preset");
    // More ticks than files stop here with an alert, before the empty check.
    if (selection.size() > files.size())
    {
        showAlertOneButton (title, juce::translate ("The selected locations are already more than the patch files your selected."),
                            juce::translate ("OK"));
        return;
    }
    // Example: no files and no ticks leave OK enabled by updateView, since 0 equals 0, yet this
    // check still stops with the alert.
    if (selection.isEmpty())
    {
        showAlertOneButton (title, juce::translate ("Please select target locations that you want to import your patches"),
                            juce::translate ("OK"));
        return;
    }

    // The locations keep selection's order and are cut to 16 bits.
    juce::Array<juce::uint16> locations;
    for (auto location : selection)
        locations.add ((juce::uint16) location);

    // The owner closes this dialog while the call runs: everything the call needs is a local
    // copy, and nothing of this object is touched after it.
    const auto callback = onConfirm;
    const auto filesCopy = files;
    const bool toTop = toTopToggle.getToggleState();
    if (callback)
        callback (locations, filesCopy, toTop);
}

void ImportPreset::paint (juce::Graphics& g)
{
    const auto s = uiScale();
    g.fillAll (juce::Colour (0xff18191a));
    g.setColour (juce::Colour (0xff25262a));
    // Draws the rounded backdrop behind the list area.
    g.fillRoundedRectangle ((float) scaled (18, s), (float) scaled (103, s),
                            (float) (getWidth() - scaled (36, s)), (float) scaled (220, s), 5.0f * s);
}

void ImportPreset::resized()
{
    const auto s = uiScale();
    const int panelWidth = scaled (340, s);
    const int panelHeight = scaled (422, s);
    // Centres the panel: at scale 1 in a 400 by 500 dialog, the 340 by 422 panel sits at (30, 39).
    panel.setBounds ((getWidth() - panelWidth) / 2, (getHeight() - panelHeight) / 2, panelWidth, panelHeight);

    // The fonts are rebuilt on each resize so that they follow the current scale.
    const juce::Font labelFont (16.0f * s);
    textLabel.setFont (labelFont);
    countLabel.setFont (labelFont);
    warningLabel.setFont (juce::Font (14.0f * s));

    const int inner = panelWidth - scaled (54, s);
    textLabel.setBounds (scaled (27, s), scaled (14, s), inner, scaled (44, s));
    countLabel.setBounds (scaled (27, s), scaled (70, s), inner, scaled (11, s));
    locationList.setBounds (scaled (27, s), scaled (98, s), inner, scaled (210, s));
    locationList.setRowHeight (scaled (25, s));
    okButton.setBounds (scaled (181, s), scaled (368, s), scaled (80, s), scaled (26, s));
    cancelButton.setBounds (scaled (31, s), scaled (368, s), scaled (80, s), scaled (26, s));

    warningLabel.setBounds (scaled (25, s), scaled (330, s), panelWidth - scaled (50, s), scaled (15, s));
    // The toggles are children of the dialog, not of the panel, so their boxes add the panel's
    // origin.
    allToggle.setBounds (panel.getX() + scaled (27, s), panel.getY() + scaled (333, s), scaled (110, s), scaled (30, s));
    toTopToggle.setBounds (panel.getX() + scaled (157, s), panel.getY() + scaled (333, s), scaled (150, s), scaled (30, s));

    // Scrolls to the first selected location, or to row 0 when nothing is selected.
    locationList.scrollToEnsureRowIsOnscreen (selection.isEmpty() ? 0 : selection.getFirst());
}

// ImportPresetWindow -------------------------------------------------------------------------

ImportPresetWindow::ImportPresetWindow (const juce::String& title, juce::Colour background,
                                        MainViewServices& ownerView, const juce::StringArray& files,
                                        const juce::Array<int>& initialLocations)
    : juce::DocumentWindow (title, background, 0, true),
      content (files, initialLocations),
      owner (ownerView)
{
    // The content is a member, so the window must not own or delete it; the destructor detaches it
    // with clearContentComponent before the member is destroyed.
    setContentNonOwned (&content, false);
    content.onConfirm = [this] (const juce::Array<juce::uint16>& locations, const juce::StringArray& chosenFiles, bool toTop)
    {
        // Confirmed imports go to the owner's importPresetsToSlots.
        owner.importPresetsToSlots (locations, chosenFiles, toTop);
    };
    // Cancel asks the owner to close its child windows.
    content.onCancel = [this] { owner.closeChildWindows(); };
}

ImportPresetWindow::~ImportPresetWindow()
{
    clearContentComponent();
}

void ImportPresetWindow::closeButtonPressed()
{
    // Closing through the title bar goes through closeOwnDialogWindow.
    closeOwnDialogWindow (this);
}
