/*
 * Takes an IR import from Load to the unit's answer. load checks the path and name, asks before
 * covering an occupied slot, marks the preset manager busy, opens a progress window and uploads.
 * Every outcome returns as a command message: a bad file, the window ending, the unit's success or
 * failure, or the 8-second time-out. The success case writes the name and checksum into the
 * matching CAB entry before onFinished.
 */
#include "views/import/SelectIRFile.h"

#include "controls/MenuChoice.h"
#include "controls/ViewHelpers.h"
#include "model/ConstVar.h"
#include "model/DataManager.h"
#include "model/MainCommand.h"
#include "model/PresetManager.h"
#include "views/import/NameRule.h"

namespace
{
// Added to the zero-based slot to form the user IR code, both for the record asked of DataManager
// and for finding the CAB entry after success.
constexpr int userIrBaseCode = 0x0A100000;

juce::String slotText (int slot)
{
    // Slots are zero-based but shown from 1: slot 2 reads "User IR 3".
    return juce::translate ("User IR") + " " + juce::String (slot + 1);
}
} // namespace

SelectIRFile::SelectIRFile (const juce::String& titleText, int slotNumber, const juce::String& path)
    : slot (slotNumber), filePath (path), title (titleText)
{
    parts.build (*this, plainLook, slotLook, "IR Code:", "IR Name:", filePath, *this, *this);
    parts.slotButton.setButtonText (slotText (slot));

    PresetManager::getInstance()->addUpdateUIListener (this);
}

SelectIRFile::~SelectIRFile()
{
    stopTimer (answerTimerId);
    endProgress();
    PresetManager::getInstance()->removeUpdateUIListener (this);
    parts.release (*this, *this);
}

void SelectIRFile::paint (juce::Graphics& g)
{
    ImportDialogParts::paintTitle (g, title);
}

void SelectIRFile::resized()
{
    parts.layout (getWidth());
}

void SelectIRFile::labelTextChanged (juce::Label* label)
{
    if (label != &parts.nameField)
        return;
    irname::applyWhileTyping (parts.nameField);
}

void SelectIRFile::buttonClicked (juce::Button* button)
{
    if (button == &parts.slotButton)
        showSlotMenu();
    else if (button == &parts.loadButton)
        load();
    else if (button == &parts.cancelButton || button == &parts.closeButton)
    {
        if (onFinished)
            onFinished();
    }
}

void SelectIRFile::showSlotMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&plainLook);
    // Item ids run 1 to 15 and map to slots 0 to 14; picking "User IR 3" (id 3) sets slot 2.
    for (int n = 1; n <= 15; ++n)
        menu.addItem (n, juce::translate ("User IR") + " " + juce::String (n));
    juce::Component::SafePointer<SelectIRFile> safe (this);
    showPopupMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&parts.slotButton), [safe] (int id)
    {
        // The menu answers asynchronously: the SafePointer drops a result that arrives after the
        // dialog is deleted, and id 0 (menu dismissed) is ignored.
        if (safe == nullptr || id < 1 || id > 15)
            return;
        safe->slot = id - 1;
        safe->parts.slotButton.setButtonText (slotText (safe->slot));
    });
}

void SelectIRFile::load()
{
    if (! parts.checkPathAndName (filePath))
        return;
    const auto name = parts.nameField.getText();
    const auto info = DataManager::getInstance()->makeUserIrInfoRecord (userIrBaseCode + slot);
    // A state of 0 leads to the cover question; only an answer of 1 goes on with the load.
    if (info.state == 0)
    {
        if (showAlertTwoButtons (juce::translate ("Load"), juce::translate ("Are you sure to cover IR "),
                                 juce::translate ("Cancel"), juce::translate ("Load")) != 1)
            return;
    }

    // busy stays 1 until the next command message reaches this dialog, which clears it whatever
    // the command is.
    PresetManager::getInstance()->busy = 1;
    auto* window = new ProgressThread (this, juce::translate ("Loading...."), false);
    progressThread = window;
    window->launchThread();
    uploadUserIr (name, filePath);
}

void SelectIRFile::uploadUserIr (const juce::String& name, const juce::String& path)
{
    if (! readIrSamples (path))
    {
        // postCommandMessage delivers later, so the bad file is handled through
        // handleCommandMessage after this call returns.
        postCommandMessage (CMD_WRONG_WAV_FILE);
        return;
    }
    const auto record = irfile::makeUserIrDataRecord (slot, name, sampleBytes);
    byteSum = record.checksum;
    PresetManager::getInstance()->sendUserIrData (&record);
    startTimer (answerTimerId, answerTimeoutMs);
}

bool SelectIRFile::readIrSamples (const juce::String& path)
{
    return irfile::readIrSamples (path, wavHeader, sampleBytes);
}

void SelectIRFile::endProgress()
{
    if (auto* window = progressThread.get())
    {
        // The reference is dropped before threadComplete and again after, so progressThread is
        // null on return whether or not a window was alive.
        progressThread = nullptr;
        window->threadComplete (true);
    }
    progressThread = nullptr;
}

void SelectIRFile::handleCommandMessage (int command)
{
    PresetManager::getInstance()->busy = 0;
    switch (command)
    {
        case CMD_WRONG_WAV_FILE:
            endProgress();
            stopTimer (answerTimerId);
            showAlertOneButton (juce::translate ("Wrong Wav file!"), {}, juce::translate ("OK"));
            break;
        case CMD_PROGRESS_FINISHED:
        case CMD_PROGRESS_CANCELLED:
            progressThread = nullptr;
            stopTimer (answerTimerId);
            break;
        case CMD_TRANSFER_FINISHED:
        {
            endProgress();
            stopTimer (answerTimerId);
            showAlertOneButton (juce::translate ("Load success!"), {}, juce::translate ("OK"));
            // Only the first CAB entry whose code matches the slot is updated; when none matches,
            // the success alert still shows and the dialog still finishes.
            for (auto* entry : DataManager::getInstance()->getAlgorithms ("CAB"))
                if (entry->code == userIrBaseCode + slot)
                {
                    entry->name = parts.nameField.getText();
                    entry->slotValue = byteSum;
                    entry->slotState = 0;
                    break;
                }
            // onFinished comes last because it may delete the dialog.
            if (onFinished)
                onFinished();
            break;
        }
        case CMD_TRANSFER_FAILED:
            endProgress();
            stopTimer (answerTimerId);
            showAlertOneButton (juce::translate ("Update error!"), {}, juce::translate ("OK"));
            break;
        case CMD_TRANSFER_TIMEOUT:
        {
            stopTimer (answerTimerId);
            endProgress();
            ImportDialogParts::showImportTimeout();
            break;
        }
        default:
            break;
    }
}

void SelectIRFile::timerCallback (int timerId)
{
    if (timerId != answerTimerId)
        return;
    // Stopped on its first tick, then reported through the same command path as the unit's
    // answers, so each wait gives one time-out.
    stopTimer (answerTimerId);
    postCommandMessage (CMD_TRANSFER_TIMEOUT);
}
