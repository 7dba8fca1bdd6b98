// The main view's user IR and clone commands: choosing files, the load and rename windows.
#include "views/main/MainView.h"

#include "controls/FileChoice.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/PresetManager.h"
#include "model/Records.h"
#include "views/import/IRRenameWindow.h"
#include "views/import/LoadIRWindow.h"

namespace
{
// Each user IR command code is this base plus a slot number; subtracting the base gives the slot
// handed to the load window, so the base plus 3 opens the window for slot 3.
constexpr int userIrBaseCode = 0x0A100000;
// Clone command codes follow the same rule: the code minus this base is the clone slot that
// openLoadCloneWindow receives.
constexpr int cloneBaseCode = 0x0F000000;

/** The file chosen for an import, its folder remembered under the key; an invalid file when
    nothing usable was chosen. */
juce::File chooseImportFile (const juce::String& key, const juce::String& patterns, juce::Component* parent)
{
    // The settings file is opened in an inner scope, so that object is gone before the chooser
    // runs; it is opened again afterwards to store the choice.
    juce::File start;
    {
        auto settings = openSettingsFile();
        start = juce::File (readStoredPath (*settings->getUserSettings(), key));
    }
    // An empty stored value yields a default File, so the chooser then starts in the user's
    // documents folder.
    if (start == juce::File())
        start = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // A default File from the chooser returns an invalid file with no message. Only a path that is
    // empty or no longer exists shows the alert.
    const auto chosen = runFileChooser ({ {}, start, patterns, parent });
    if (chosen == juce::File())
        return {};
    if (chosen.getFullPathName().isEmpty() || ! chosen.exists())
    {
        showAlertOneButton (juce::translate ("Wrong file path"), {}, juce::translate ("OK"));
        return {};
    }
    // The full path of the chosen file, not its folder, is stored under the key and becomes the
    // next start location.
    auto settings = openSettingsFile();
    settings->getUserSettings()->setValue (key, chosen.getFullPathName());
    settings->saveIfNeeded();
    return chosen;
}
} // namespace

void MainView::importUserIrRequested (int code)
{
    // An invalid file means nothing was chosen or the path was refused, and no window opens.
    const auto file = chooseImportFile ("irImportDir", "*.wav", this);
    if (file != juce::File())
        openLoadIrWindow (code - userIrBaseCode, file.getFullPathName());
}

void MainView::importCloneRequested (int code)
{
    const auto file = chooseImportFile ("scImportDir", "*.nam", this);
    if (file != juce::File())
        openLoadCloneWindow (code - cloneBaseCode, file.getFullPathName());
}

void MainView::renameUserIrRequested (int code)
{
    auto* data = DataManager::getInstance();
    // Index 0 and any index outside the CAB list leave the name empty. The rename window still
    // opens in that case, with an empty name.
    const int index = data->indexOfCode ("CAB", code);
    juce::String name;
    if (index >= 1 && index < data->getAlgorithms ("CAB").size())
        name = data->getAlgorithms ("CAB")[index]->name;
    openIrRenameWindow (name, code);
}

void MainView::renameCloneRequested (int code)
{
    openCloneRenameWindow (DataManager::getInstance()->getNameForCode (code), code);
}

void MainView::showChildWindowModally (juce::DocumentWindow* window, float designWidth, float designHeight, float scale)
{
    // Design sizes are scaled and then truncated, so 341 at a scale of 0.5 gives 170 pixels.
    showChildWindowModally (window, (int) (designWidth * scale), (int) (designHeight * scale));
}

void MainView::showChildWindowModally (juce::DocumentWindow* window, int width, int height)
{
    // The window is registered first so that closeChildWindows can close it. A title bar height of
    // 0 leaves the whole window to its content.
    addChildWindow (window);
    window->setResizable (false, false);
    window->setUsingNativeTitleBar (false);
    window->setTitleBarTextCentred (false);
    window->setTitleBarHeight (0);
    window->centreWithSize (width, height);
    window->setVisible (true);
    window->enterModalState (true);
}

void MainView::openLoadIrWindow (int slot, const juce::String& filePath)
{
    auto* window = new LoadIRWindow (juce::translate (" Load IR"), juce::Colour (0xff181817), slot, filePath, this);
    // The scale is the view's width over 1200. A view 1800 wide gives 1.5, which opens a window of
    // 511 by 285.
    showChildWindowModally (window, 341.0f, 190.0f, (float) getWidth() / 1200.0f);
}

void MainView::openLoadCloneWindow (int slot, const juce::String& filePath)
{
    auto* window = new LoadSCWindow (juce::translate ("Import"), juce::Colour (0xff181817), slot, filePath, this);
    showChildWindowModally (window, 341.0f, 190.0f, (float) getWidth() / 1200.0f);
}

void MainView::openIrRenameWindow (const juce::String& name, int code)
{
    auto* window = new IRRenameWindow (name, this, code, juce::Colour (0xff282b2f));
    // This window takes the global UI scale, while the clone rename window scales by the view's
    // width.
    showChildWindowModally (window, 400.0f, 160.0f, ConstVar::getInstance()->getUiScale());
}

void MainView::openCloneRenameWindow (const juce::String& name, int code)
{
    auto* window = new SCRenameWindow (name, this, code, juce::Colour (0xff282b2f));
    showChildWindowModally (window, 400.0f, 160.0f, (float) getWidth() / 1200.0f);
}

void MainView::irRenameConfirmed (const juce::String& name, int slot)
{
    UserIrNameRecord record;
    // Only the low 16 bits of the slot fit the record's index.
    record.index = (uint16_t) (slot & 0xffff);
    writeName16 (record, name);
    // A single record is sent, and then the child windows, the rename window among them, are
    // closed.
    PresetManager::getInstance()->setUserIrName (&record, 1);
    closeChildWindows();
}

void MainView::cloneRenameConfirmed (const juce::String& name, int slot)
{
    CloneNameRecord record;
    record.index = (uint16_t) (slot & 0xffff);
    writeName16 (record, name);
    PresetManager::getInstance()->setCloneName (&record, 1);
    closeChildWindows();
}

// Cancelling sends nothing and only closes the child windows.
void MainView::irRenameCancelled()
{
    closeChildWindows();
}

void MainView::cloneRenameCancelled()
{
    closeChildWindows();
}
