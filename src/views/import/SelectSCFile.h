#pragma once

#include "controls/ButtonLooks.h"
#include "controls/NoBordsLookAndFeel.h"
#include "controls/ParentComponet.h"
#include "import/CloneBlock.h"
#include "model/ProgressThread.h"
#include "model/UpdateUIListener.h"
#include "views/import/ImportDialogParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

/** The clone import dialog: target clone slot and name for a chosen ".nam" model, the model
    run and analysis on a worker thread behind a progress bar, the upload of the finished block
    and the wait for the unit's answer. */
class SelectSCFile : public ParentComponet,
                     public juce::Button::Listener,
                     public juce::MultiTimer,
                     public juce::Label::Listener,
                     public UpdateUIListener
{
public:
    static constexpr int answerTimerId = 6;
    static constexpr int conversionTimeoutMs = 180000;
    static constexpr int answerTimeoutMs = 8000;
    static constexpr int cloneBaseCode = 0x0F000000;

    /** Slots 0 to 4 are group 0, slots 5 to 9 group 1. */
    SelectSCFile (const juce::String& title, int slot, const juce::String& filePath);
    ~SelectSCFile() override;

    /** Called when the dialog is done; may delete the dialog. */
    std::function<void()> onFinished;

    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void handleCommandMessage (int command) override;
    void timerCallback (int timerId) override;
    void deviceDisconnected() override;

    /** Sends the upload form under the name and starts the wait for the unit's answer. */
    void uploadCloneData (const juce::String& name, const CloneBlock& uploadForm);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The clone slot the upload goes to: group x 5 + index. */
    int getCloneSlot() const { return group * 5 + index; }
    int getGroup() const { return group; }
    int getIndex() const { return index; }
    juce::TextButton& getSlotButton() { return parts.slotButton; }
    juce::TextButton& getLoadButton() { return parts.loadButton; }
    juce::TextButton& getCancelButton() { return parts.cancelButton; }
    juce::ImageButton& getCloseButton() { return parts.closeButton; }
    juce::Label& getNameField() { return parts.nameField; }
    uint32_t getByteSum() const { return byteSum; }
    ProgressThread* getProgressWindow() const { return progressThread.get(); }
    /** The cancel flag of the latest run. */
    std::shared_ptr<std::atomic<bool>> getCancelFlag() const { return cancelFlag; }

    /** Conversions still running in this process, of any dialog. */
    static int runningConversions();
    /** Seams for tests, called on the worker thread: after each model block, and with the
        finished block before it is checked. Set them only while no conversion runs. */
    struct WorkerHooks
    {
        std::function<void()> afterModelBlock;
        std::function<void (CloneBlock&)> beforeBlockCheck;
    };
    static WorkerHooks& workerHooks();

private:
    /** What a worker needs, copied when its thread is made; the dialog pointer is only read
        in the jobs posted to the message thread. */
    struct Run
    {
        juce::Component::SafePointer<SelectSCFile> dialog;
        std::shared_ptr<std::atomic<bool>> cancel;
        int number = 0;
        juce::String inputPath, outputPath, modelPath;
    };

    static void conversionJob (const Run& run);
    static void runConversion (const Run& run);
    static void onConversionProgress (const Run& run, CloneBlock& block, std::atomic<int>& lastPercent,
                                      int done, int total);
    /** Posts job to the dialog of the run; dropped when the dialog is gone or has started
        another run. */
    static void post (const Run& run, std::function<void (SelectSCFile&)> job);

    void applyConversionProgress (float fraction);
    void onConversionDone (const CloneBlock& uploadForm);
    void showWrongNamFile();
    void abortImport();

    void showSlotMenu();
    void load();
    void stopProgress();
    void cancelRun();

    int group = 0;
    int index = 0;
    juce::String filePath;
    juce::String title;

    NoBordsLookAndFeel plainLook;
    TextButtonLook slotLook;
    ImportDialogParts parts;

    uint32_t byteSum = 0;
    juce::WeakReference<ProgressThread> progressThread;
    std::shared_ptr<std::atomic<bool>> cancelFlag = std::make_shared<std::atomic<bool>> (false);
    int runNumber = 0;
    /** From Load until the run's block is sent or the run ends. */
    bool converting = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SelectSCFile)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectSCFile)
};
