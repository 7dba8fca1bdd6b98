/*
 * A toolbar of six image buttons that turns each click into the matching
 * PresetControllerViewListener call. Every registered listener receives the call. Copy and paste
 * are enabled or disabled from three sources: the edit buffer's patch index, the list selection,
 * and the clipboard state reported through UpdateUIListener::pasteAvailable. These setters all
 * write the same two buttons, so whichever runs last decides the state. The toolbar registers with
 * PresetManager on construction and unregisters in the destructor. resized places only import,
 * export, copy and paste.
 */
#include "views/chain/PresetControllerView.h"

#include "controls/ResLoader.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/PresetManager.h"

namespace
{
// The same picture serves the normal, over and down states at different opacities, with a
// transparent overlay. The button resizes to the image and keeps its proportions. A hit-test alpha
// threshold of 0 lets any pixel count as a hit.
void setUpButton (PresetControllerView& bar, juce::ImageButton& button, const char* name,
                  const juce::String& picture, float normal, float over, float down)
{
    button.setName (name);
    bar.addAndMakeVisible (button);
    const auto image = ResLoader::getInstance()->getImage (picture);
    const juce::Colour none (0x00000000);
    button.setImages (true, true, true, image, normal, none, image, over, none, image, down, none, 0.0f);
    button.addListener (&bar);
}
} // namespace

PresetControllerView::PresetControllerView()
{
    // The four strip buttons start at 0.8 opacity and brighten to 1.0 under the mouse. Rename and
    // save start at 1.0 and dim to 0.9 over and 0.8 down.
    setUpButton (*this, importButton, "import", "preset_btn_import.png", 0.8f, 1.0f, 1.0f);
    setUpButton (*this, exportButton, "export", "preset_btn_export.png", 0.8f, 1.0f, 1.0f);
    setUpButton (*this, copyButton, "copy", "preset_btn_copy.png", 0.8f, 1.0f, 1.0f);
    setUpButton (*this, pasteButton, "paste", "preset_btn_paste.png", 0.8f, 1.0f, 1.0f);
    setUpButton (*this, renameButton, "rename", "home_btn_tools_rename.png", 1.0f, 0.9f, 0.8f);
    // The save picture's file name goes through juce::translate, so a translation file can swap
    // the image.
    setUpButton (*this, saveButton, "save", juce::translate ("home_btn_tools_save.png"), 1.0f, 0.9f, 0.8f);
    PresetManager::getInstance()->addUpdateUIListener (this);
}

PresetControllerView::~PresetControllerView()
{
    // getInstanceWithoutCreating keeps the teardown from creating the manager again just to
    // unregister.
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        manager->removeUpdateUIListener (this);
    listeners.clear();
}

void PresetControllerView::addListener (PresetControllerViewListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void PresetControllerView::removeListener (PresetControllerViewListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void PresetControllerView::updateButtonStates()
{
    const int index = PresetManager::getInstance()->getEditBuffer()->header.patchIndex;
    // With N patches, copy is disabled only while the edit buffer's patch index is N - 1, the last
    // location.
    copyButton.setEnabled (index != getNumPresets() - 1);
}

void PresetControllerView::updateSelectionButtons (const PatchSelection& selection)
{
    // Exactly one selected patch enables copy and leaves paste as it was. Any other count,
    // including none, disables both.
    if (selection.size() == 1)
    {
        copyButton.setEnabled (true);
        return;
    }
    copyButton.setEnabled (false);
    pasteButton.setEnabled (false);
}

void PresetControllerView::pasteAvailable (bool available)
{
    // Paste follows copy's current state, so pasteAvailable(true) after a multi-row selection
    // still leaves paste disabled.
    pasteButton.setEnabled (available && copyButton.isEnabled());
}

void PresetControllerView::buttonClicked (juce::Button* button)
{
    using Operation = void (PresetControllerViewListener::*) (PresetControllerView*);
    Operation operation = nullptr;
    // Save and rename are dispatched here too, even though another view places them.
    if (button == &renameButton)      operation = &PresetControllerViewListener::renamePreset;
    else if (button == &saveButton)   operation = &PresetControllerViewListener::savePreset;
    else if (button == &importButton) operation = &PresetControllerViewListener::importPreset;
    else if (button == &exportButton) operation = &PresetControllerViewListener::exportPreset;
    else if (button == &copyButton)   operation = &PresetControllerViewListener::copyPreset;
    else if (button == &pasteButton)  operation = &PresetControllerViewListener::pastePreset;
    if (operation == nullptr)
        return;

    juce::Component::SafePointer<PresetControllerView> self (this);
    // Listeners are called from the last added to the first. The SafePointer stops the loop if a
    // callback deletes the toolbar. The jmin clamp keeps i valid when a callback removes
    // listeners.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (self == nullptr)
            return;
        i = juce::jmin (i, listeners.size() - 1);
        if (i < 0)
            break;
        (listeners.getUnchecked (i)->*operation) (this);
    }
}

void PresetControllerView::resized()
{
    const auto s = ConstVar::getInstance()->getUiScale();
    const auto place = [s] (juce::Component& c, int x)
    {
        // The buttons are 31-unit squares at y 3, spaced 35 apart. At scale 1.5, import gets (168,
        // 4, 46, 46), because each coordinate is truncated after scaling.
        c.setBounds ((int) (x * s), (int) (3 * s), (int) (31 * s), (int) (31 * s));
    };
    place (importButton, 112);
    place (exportButton, 147);
    place (copyButton, 182);
    place (pasteButton, 217);
    repaint();
}

void PresetControllerView::paint (juce::Graphics& g)
{
    const auto s = ConstVar::getInstance()->getUiScale();
    g.setFont (makeScaledFont ((int) (18 * s)));
    g.setColour (juce::Colour (0xff444547));
    // The background bar is inset 10 units on each side and is 36 units tall. Only import and
    // export get an outline.
    g.fillRoundedRectangle (10 * s, 0.0f, (float) getWidth() - 20 * s, 36 * s, 4.0f);
    g.setColour (juce::Colour (0xffe5e5e5));
    g.drawText (juce::translate ("Preset"), (int) (17 * s), 0, (int) (100 * s), (int) (36 * s),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff606264));
    g.drawRoundedRectangle (importButton.getBounds().toFloat(), 4.0f, 1.0f);
    g.drawRoundedRectangle (exportButton.getBounds().toFloat(), 4.0f, 1.0f);
}
