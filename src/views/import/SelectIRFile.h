#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "import/IrSamples.h"
#include "model/ProgressThread.h"
#include "model/UpdateUIListener.h"
#include "views/import/ImportDialogParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The IR import dialog: target slot and name for a chosen WAV file, the upload of its first
    1024 samples to the unit and the wait for the unit's answer. */
class SelectIRFile : public ParentComponet,
                     public juce::Button::Listener,
                     public juce::MultiTimer,
                     public juce::Label::Listener,
                     public UpdateUIListener
{
public:
    static constexpr int CMD_WRONG_WAV_FILE = 122;
    static constexpr int answerTimerId = 6;
    static constexpr int answerTimeoutMs = 8000;

    SelectIRFile (const juce::String& title, int slot, const juce::String& filePath);
    ~SelectIRFile() override;

    /** Called when the dialog is done; may delete the dialog. */
    std::function<void()> onFinished;

    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void handleCommandMessage (int command) override;
    void timerCallback (int timerId) override;

    /** Reads the samples and sends the upload record. */
    void uploadUserIr (const juce::String& name, const juce::String& path);
    /** Fills wavHeader and sampleBytes from the file; false when it cannot be read. */
    bool readIrSamples (const juce::String& path);

    void paint (juce::Graphics&) override;
    void resized() override;

    int getSlot() const { return slot; }
    juce::TextButton& getSlotButton() { return parts.slotButton; }
    juce::TextButton& getLoadButton() { return parts.loadButton; }
    juce::TextButton& getCancelButton() { return parts.cancelButton; }
    juce::ImageButton& getCloseButton() { return parts.closeButton; }
    juce::Label& getNameField() { return parts.nameField; }
    uint32_t getByteSum() const { return byteSum; }
    const std::vector<uint8_t>& getSampleBytes() const { return sampleBytes; }
    ProgressThread* getProgressWindow() const { return progressThread.get(); }

private:
    void showSlotMenu();
    void load();
    void endProgress();

    int slot = 0;
    juce::String filePath;
    juce::String title;

    NoBordsLookAndFeel plainLook;
    TextButtonLook slotLook;

    ImportDialogParts parts;

    WavHeader wavHeader;
    std::vector<uint8_t> sampleBytes;
    uint32_t byteSum = 0;
    juce::WeakReference<ProgressThread> progressThread;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SelectIRFile)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectIRFile)
};
