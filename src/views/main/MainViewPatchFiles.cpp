// The main view's patch files: export of the selected patches and import of ".prst" files
// into the current patch or into chosen locations.
#include "views/main/MainView.h"

#include "controls/FileChoice.h"
#include "controls/ViewHelpers.h"
#include "model/AlgorithmModel.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/PresetFile.h"
#include "model/PresetManager.h"
#include "platform/Platform.h"
#include "views/chain/ZRValueTrees.h"
#include "views/main/ImportPreset.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kCloneFirstCode = 0x0F000000, kCloneLastCode = 0x0F000009;
// Characters that exportRequested replaces with '_' in a file name, after asking first.
const char* const kFileNameReplaced = "\\/:*?\"<>|";

PresetManager* manager()
{
    // Unlike getInstance, this never creates the manager, so every caller here checks for null.
    return PresetManager::getInstanceWithoutCreating();
}

void tellImport (const juce::String& message)
{
    showAlertOneButton (juce::translate ("Import Preset"), message, juce::translate ("OK"));
}

bool askContinue (const juce::String& title, const juce::String& message)
{
    // True only when the second button, "Continue", is chosen; every other result counts as no.
    return showAlertTwoButtons (title, message, juce::translate ("Cancel"), juce::translate ("Continue")) == 1;
}

/** The starting folder of a chooser: the stored folder, else the documents folder. */
juce::File storedFolderOrDocuments (const juce::String& key)
{
    juce::String stored;
    {
        // The settings handle lives only inside this block, so it goes out of scope before the
        // File is built.
        auto settings = openSettingsFile();
        stored = readStoredPath (*settings->getUserSettings(), key);
    }
    // An empty stored path falls back to the platform's documents folder.
    return stored.isNotEmpty() ? juce::File (stored) : platform::getDocumentsFolder();
}

void storeFolder (const juce::String& key, const juce::File& folder)
{
    auto settings = openSettingsFile();
    settings->getUserSettings()->setValue (key, folder.getFullPathName());
    // Saved straight away so the next chooser with the same key starts in this folder.
    settings->saveIfNeeded();
}

bool isUserIrCode (uint32_t code)
{
    // Strictly above the floor, so the floor code itself is not a user IR.
    return code > kUserIrCodeFloor;
}

bool isCloneCode (uint32_t code)
{
    return code >= kCloneFirstCode && code <= kCloneLastCode;
}

/** True when a stored patch of the selection matches the test. */
template <typename Test>
bool anySelectedPatch (const PatchSelection& selection, Test&& test)
{
    auto* presets = PresetManager::getInstanceWithoutCreating();
    // Indexes with no stored patch, or no manager at all, are skipped, so an empty selection gives
    // false.
    for (int index : selection)
        if (auto* patch = presets != nullptr ? presets->getPatch (index) : nullptr)
            if (test (*patch))
                return true;
    return false;
}

/** The first entry of the CAB list with its default values. */
SystemCab firstSystemCab()
{
    SystemCab cab;
    const auto& list = DataManager::getInstance()->getAlgorithms ("CAB");
    // With an empty CAB list the record stays default-constructed and valid is not set to true.
    if (auto* first = list.isEmpty() ? nullptr : list.getFirst())
    {
        cab.valid = true;
        cab.code = (uint32_t) first->code;
        std::copy (std::begin (first->defaults), std::end (first->defaults), std::begin (cab.values));
    }
    return cab;
}

/** True when the unit lists the user impulse response the record names, with the same slot
    word, value word and name. */
bool isUnitsUserIr (const UserIrInfoRecord& record)
{
    auto* catalogue = DataManager::getInstance();
    // The slot is turned into a CAB code by adding the user IR base; a code missing from the CAB
    // catalogue means the unit does not hold this IR.
    const int code = ConstVar::getInstance()->getUserIrCodeBase() + record.slot;
    if (catalogue->indexOfCode ("CAB", code) < 0)
        return false;
    const auto unit = catalogue->makeUserIrInfoRecord (code);
    // The name is compared byte for byte over the whole array, so the padding after the text must
    // match too.
    return unit.slot == record.slot && unit.value == record.value
        && std::memcmp (unit.name, record.name, sizeof (unit.name)) == 0;
}
} // namespace

// Export -------------------------------------------------------------------------------------

void MainView::exportPreset (PresetControllerView*)
{
    // "Change Patch" selects the current patch again, which drops the edits.
    runAfterUnsavedQuestion (1, [] (PresetManager& presets)
    {
        SystemParamRecord record;
        record.selector = SYS_CURRENT_PATCH;
        record.value = (uint16_t) presets.getCurrentPatch();
        presets.setSystemParam (&record, 1);
    });
}

void MainView::runAfterUnsavedQuestion (int operation, const std::function<void (PresetManager&)>& dropEdits)
{
    auto* presets = manager();
    if (presets == nullptr)
        return;
    // With no unsaved edits the operation runs at once, without asking anything.
    if (presets->editBufferModified != 0)
    {
        const int answer = askUnsavedChanges();
        if (answer == answerCancel)
            return;
        if (answer == answerSaveAndChange)
        {
            // The save answer runs action 7 and then the operation, keeping the edits; only the
            // remaining non-cancel answer calls dropEdits before the operation.
            presets->presetMenuAction ({}, 7);
            presets->presetMenuAction ({}, operation);
            return;
        }
        dropEdits (*presets);
    }
    presets->presetMenuAction ({}, operation);
}

void MainView::exportRequested (const PatchSelection& selection)
{
    const auto title = juce::translate ("Export Preset");
    if (showAlertTwoButtons (title, juce::translate ("All exported patches will be stored as a \".prst\" file. Click \"OK\" to enter select an export directory.\n Note: Make sure to save all changes before exporting. Unsaved changes won't be exported. "),
                             juce::translate ("Cancel"), juce::translate ("OK")) != 1)
        return;

    // The chooser starts in the last export folder; a default File back from it means it was
    // dismissed.
    const auto folder = runFolderChooser ({ {}, storedFolderOrDocuments (kKeyExportFilePath), {}, this });
    if (folder == juce::File())
        return;
    // A chosen path that is empty or does not exist gets a warning, and any child windows are
    // closed.
    if (folder.getFullPathName().isEmpty() || ! platform::pathExists (folder.getFullPathName()))
    {
        showAlertOneButton (juce::translate ("warning"), juce::translate ("Wrong file path."), juce::translate ("OK"));
        closeChildWindows();
        return;
    }
    // The folder is remembered only after it has passed the checks above.
    storeFolder (kKeyExportFilePath, folder);

    // Each warning is asked once for the whole selection, and Cancel ends the export before any
    // file is written.
    if (anySelectedPatch (selection, [] (const PresetModel& p) { return isUserIrCode (p.modules[MODULE_CAB].algorithmCode); })
        && ! askContinue (title, juce::translate ("The patches you selected contain 3rd party IR files, which won't be exported.")))
        return;
    if (anySelectedPatch (selection, [] (const PresetModel& p)
                         {
                             return isCloneCode (p.modules[MODULE_FX1].algorithmCode) || isCloneCode (p.modules[MODULE_FX2].algorithmCode)
                                 || isCloneCode (p.modules[MODULE_AMP].algorithmCode);
                         })
        && ! askContinue (title, juce::translate ("The patches you selected contain .nam files, which won't be exported.")))
        return;

    // Collects the names of files whose write failed; the loop goes on past a failure, so one bad
    // write does not stop the rest.
    juce::StringArray failed;
    for (int index : selection)
    {
        // The manager is fetched again for each patch, and indexes with no stored patch are
        // skipped without notice.
        auto* presets = manager();
        auto* patch = presets != nullptr ? presets->getPatch (index) : nullptr;
        if (patch == nullptr)
            continue;

        const auto label = formatPatchLabel (index);
        // The file name is the patch label, a space and the patch name.
        auto fileName = label + " " + readPatchName (patch->header);
        if (fileName.containsAnyOf (kFileNameReplaced))
        {
            // Cancel ends the whole export here; files already written for earlier patches stay on
            // disk.
            if (showAlertTwoButtons (title, label + "\n" + juce::translate ("this characters will replace to '_'."), juce::translate ("Cancel"), juce::translate ("OK")) != 1)
                return;
            // Every listed character becomes '_', so "A/B:C" turns into "A_B_C".
            for (auto c : juce::String (kFileNameReplaced))
                fileName = fileName.replaceCharacter (c, '_');
        }

        const auto file = folder.getChildFile (fileName + ".prst");
        // "OK" keeps the old file until the new one is written whole.
        if (file.exists()
            && showAlertTwoButtons (title, juce::translate ("File already exists, replace or not?") + "\n" + file.getFileNameWithoutExtension(),
                                    juce::translate ("Cancel"), juce::translate ("OK")) != 1)
            return;

        // The index is narrowed to int16_t for the write; a false result only adds the file name
        // to the failure list.
        if (! writePresetFile (file.getFullPathName(), (int16_t) index))
            failed.add (file.getFileName());
        // A 5 ms pause separates successive file writes.
        platform::sleepMs (5);
    }

    // A single summary alert ends the export: either success, or the names that could not be
    // written.
    if (failed.isEmpty())
        showAlertOneButton (title, juce::translate ("Export success!") + "\n", juce::translate ("OK"));
    else
        showAlertOneButton (title, juce::translate ("These patch files could not be written:") + "\n" + failed.joinIntoString ("\n"), juce::translate ("OK"));
}

// Import: choosing and checking files ----------------------------------------------------------

void MainView::importPreset (PresetControllerView*)
{
    // Import uses operation 0; dropping the edits here means loading the current patch again and
    // marking the manager changed.
    runAfterUnsavedQuestion (0, [] (PresetManager& presets)
    {
        presets.loadPatch (presets.getCurrentPatch());
        presets.changed = 1;
    });
}

void MainView::importRequested (const PatchSelection&)
{
    if (showAlertTwoButtons (juce::translate ("Import Preset"), juce::translate ("Please select a patch file (with a \".prst\" suffix)."),
                             juce::translate ("Cancel"), juce::translate ("OK")) != 1)
        return;

    // Several .prst files can be picked, starting in the last import folder; the parent folder of
    // the first file is the one stored.
    const auto files = runFilesChooser ({ {}, storedFolderOrDocuments (kKeyImportFilePath), "*.prst", this });
    if (files.isEmpty())
        return;
    storeFolder (kKeyImportFilePath, files.getFirst().getParentDirectory());

    // Every file's checksum is checked before anything is imported, so one bad file stops the
    // whole import.
    for (auto& file : files)
        if (! checkPresetFileSum (file.getFullPathName()))
        {
            tellImport (juce::translate ("The patches you selected include error file"));
            return;
        }

    if (auto* presets = manager())
        presets->importPresetFiles ({}, files);
}

void MainView::importPresetFiles (const PatchSelection& selection, const juce::Array<juce::File>& files)
{
    // The system-CAB choice is reset for each batch, and importPresetFile reads it for every file
    // of the batch.
    useSystemCab = false;
    bool otherVersion = false, userIrAsked = false;

    juce::StringArray paths;
    for (auto& file : files)
    {
        juce::MemoryBlock data;
        PresetFileHeader header;
        const auto* bytes = static_cast<const uint8_t*> (data.getData());
        auto status = PresetFileStatus::errorFile;
        if (readPresetFileBytes (file, data))
        {
            // The byte pointer is taken again after the read, because only then does the block
            // hold the file's bytes.
            bytes = static_cast<const uint8_t*> (data.getData());
            status = readPresetFileHeader (bytes, data.getSize(), header);
        }
        // Each file is read and its header checked before any import starts; a wrong file gets its
        // own message, and any other failure gets the generic one.
        if (status == PresetFileStatus::wrongFile)
        {
            tellImport (juce::translate ("Wrong preset file. Please make sure this file is compatible with your device."));
            return;
        }
        if (status != PresetFileStatus::ok)
        {
            tellImport (juce::translate ("The patches you selected include error file"));
            return;
        }

        // A different format version only sets a flag; the question about it comes once, after all
        // files are checked.
        if (header.formatVersion() != kPresetFileFormatVersion)
            otherVersion = true;

        // A file with two parts carries a user IR record, and that record's checksum must match or
        // the batch stops.
        if (header.partCount() == 2 && ! userIrAsked)
        {
            UserIrInfoRecord userIr;
            bool sumMatches = false;
            if (! readPresetFileUserIr (bytes, data.getSize(), userIr, sumMatches) || ! sumMatches)
            {
                tellImport (juce::translate ("The patches you selected include error file"));
                return;
            }
            // The question is asked at most once per batch and only for an IR the unit does not
            // list; userIrAsked is set only when it is asked, so later two-part files are still
            // checked until then.
            if (! isUnitsUserIr (userIr))
            {
                // The first button, "Use System First IR", returns 0 and sets useSystemCab for
                // every file of the batch.
                useSystemCab = showAlertTwoButtons (juce::translate ("Import Preset"),
                                                    juce::translate ("The imported preset(s) contains user-defined IR, which may be different from your custom IR. Do you need to use the system default CAB algorithm?"),
                                                    juce::translate ("Use System First IR"), juce::translate ("Use User IR")) == 0;
                userIrAsked = true;
            }
        }
        paths.add (file.getFullPathName());
    }

    if (otherVersion && ! askContinue (juce::translate ("Import Preset"), juce::translate ("The patches you selected contain other versions preset,would you continue?")))
        return;

    // A single file replaces the current patch after a question, and the patch is loaded again
    // only when its import succeeded.
    if (paths.size() == 1)
    {
        if (! askContinue (juce::translate ("Import Preset"), juce::translate ("The patch you selected will replace current preset,would you continue?")))
            return;
        auto* presets = manager();
        if (presets == nullptr || ! importPresetFile (presets->getCurrentPatch(), paths[0]))
            return;
        presets->loadPatch (presets->getCurrentPatch());
        presets->changed = 1;
        tellImport (juce::translate ("Import success!") + "\n");
        return;
    }
    // Several files go to the import dialog, with the selection as its initial locations; an empty
    // path list does nothing.
    if (paths.size() > 1)
    {
        juce::Array<int> locations;
        for (int index : selection)
            locations.add (index);
        openImportPresetWindow (locations, paths);
    }
}

// Import: the dialog and the transfer -----------------------------------------------------------

void MainView::openImportPresetWindow (const juce::Array<int>& locations, const juce::StringArray& files)
{
    const float s = ConstVar::getInstance()->getUiScale();
    auto* window = new ImportPresetWindow (juce::translate ("Import Preset"), juce::Colour (0xff282b2f), *this, files, locations);
    addChildWindow (window);
    // 340 × 450 design units times the scale, plus 30 unscaled pixels for the height; at scale 1.5
    // that is 510 × 705.
    window->centreWithSize ((int) (340.0f * s), (int) (450.0f * s) + 30);
    window->setTitleBarTextCentred (true);
    window->setResizable (false, false);
    window->setUsingNativeTitleBar (false);
    window->setTitleBarHeight ((int) (30.0f * s));
    window->setVisible (true);
    // The true argument lets the window take keyboard focus as it goes modal.
    window->enterModalState (true);
}

bool MainView::importPresetFile (int slot, const juce::String& path)
{
    // The message thread lock is held for the whole call, including any alert it shows.
    const juce::MessageManagerLock lock;
    auto* presets = manager();
    if (presets == nullptr)
        return false;

    juce::MemoryBlock data;
    DeviceMessage blob;
    auto status = PresetFileStatus::errorFile;
    // Only an absolute path that reads successfully is prepared; the slot and the system-CAB
    // choice go into the blob, with the first CAB entry's defaults only when that choice was made.
    if (juce::File::isAbsolutePath (path) && readPresetFileBytes (juce::File (path), data))
        status = preparePresetBlob (static_cast<const uint8_t*> (data.getData()), data.getSize(), slot, useSystemCab,
                                    useSystemCab ? firstSystemCab() : SystemCab(), blob);
    if (status != PresetFileStatus::ok)
    {
        // A multi-file import's progress must not run on, and end in success, while the
        // refusal is read.
        stopTimer (importTimerId);
        tellImport (status == PresetFileStatus::wrongFile
                        ? juce::translate ("Wrong preset file. Please make sure this file is compatible with your device.")
                        : juce::translate ("The patches you selected include error file"));
        return false;
    }
    // The upload happens only for an ok status, and it is the only path that returns true.
    presets->uploadPreset (blob.getRawDataPointer(), blob.size(), slot, 1);
    return true;
}

void MainView::importPresetsToSlots (const juce::Array<juce::uint16>& slots, const juce::StringArray& files, bool toTop)
{
    // The import dialog is closed first, then progress starts on the import timer with one step
    // per slot.
    closeChildWindows();
    if (manager() == nullptr)
        return;
    startProgress (importTimerId, slots.size(), 1080);

    auto sorted = files;
    // Files are sorted with String::compare, so the i-th slot gets the i-th file in sorted order,
    // not the dialog's order; for example, "b.prst" and "a.prst" sent to slots 7 and 9 put a into
    // 7.
    std::sort (sorted.begin(), sorted.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    // Extra slots or extra files are ignored: 3 slots and 2 files import 2.
    const int count = juce::jmin (slots.size(), sorted.size());
    int imported = 0;
    // The loop stops at the first refused file, so files after it are never tried;
    // importPresetFile has already stopped the timer and shown the reason.
    while (imported < count && importPresetFile (slots[imported], sorted[imported]))
        ++imported;

    const bool refused = imported < count;
    if (refused)
        stopTimer (importTimerId);
    // Only the slots that actually received a file are kept for the move to the top.
    importSlots.clearQuick();
    for (int i = 0; i < imported; ++i)
        importSlots.add (slots[i]);
    importToTop = toTop;

    juce::Component::SafePointer<MainView> self (this);
    // The rest runs 500 ms later; the safe pointer skips it if the view has been deleted by then.
    juce::Timer::callAfterDelay (500, [self, refused, imported, count]
    {
        if (auto* view = self.getComponent())
            view->finishPatchImport (refused, imported, count);
    });
}

void MainView::finishPatchImport (bool refused, int imported, int count)
{
    auto* presets = manager();
    if (presets == nullptr)
        return;

    if (importToTop)
    {
        // Each move shifts the patches between its two places by one.
        auto places = importSlots;
        // The i-th imported patch moves to place i, and later places between i and its old place
        // shift up by one; for example, {5, 3} moves 5 to 0, turns 3 into 4, then moves 4 to 1.
        for (int i = 0; i < places.size(); ++i)
        {
            const int from = places[i];
            presets->movePatch (from, i, 1);
            for (int j = i + 1; j < places.size(); ++j)
                if (places[j] >= i && places[j] < from)
                    places.set (j, (juce::uint16) (places[j] + 1));
        }
    }
    importSlots.clearQuick();
    importToTop = false;

    if (! refused)
        return;   // timer 16 ends the transfer
    // After a refusal, progress ends here, the busy flag is cleared, the current patch is loaded
    // again and the count is shown, for example "2/3".
    endProgress();
    presets->busy = 0;
    presets->loadPatch (presets->getCurrentPatch());
    presets->changed = 1;
    tellImport (juce::translate ("Not every patch was imported. Patches imported:") + " " + juce::String (imported) + "/" + juce::String (count));
}
