#pragma once

#include "controls/ParentComponet.h"
#include "model/ProgressThread.h"
#include "model/UpdateUIListener.h"

#include <juce_events/juce_events.h>

/** Prepares the upload of one stored patch: its blob as nibble bytes followed by the eight
    nibbles of their CRC-32, counted in 64-byte blocks. Nothing carries the stream to the
    unit yet: a prepared job ends with 261 to its owner when its timer finds no transfer. */
class UploadOnePreset : public ParentComponet,
                        public UpdateUIListener,
                        public juce::MultiTimer
{
public:
    static constexpr int timerId = 8;

    explicit UploadOnePreset (juce::Component* owner);
    ~UploadOnePreset() override;

    /** Builds the stream of the stored patch and starts the transfer timer. */
    void prepare (int patchIndex);
    void timerCallback (int id) override;
    void handleCommandMessage (int commandId) override;

    /** The upload stream of a blob: each byte as high then low nibble, then the CRC-32 of
        those nibble bytes as eight nibbles, most significant first. */
    static juce::Array<uint8_t> makeStream (const uint8_t* blob, int length);

    const juce::Array<uint8_t>& getStream() const { return stream; }
    int getBlockCount() const { return blockCount; }
    int getBlockSize() const { return blockSize; }
    int getStreamLength() const { return streamLength; }
    int getPatch() const { return patch; }

private:
    void post (int command);

    juce::Array<uint8_t> stream;
    int patch = -1;
    int state = 3;
    int blockCount = 0;
    int streamLength = 0;
    int blockSize = 64;
    int retries = 0;
    juce::Component::SafePointer<juce::Component> owner;
};

/** Walks the stored patches with one UploadOnePreset at a time and shows the progress. No
    entry point starts a run yet. */
class UpdateAllPreset : public juce::Component,
                        public UpdateUIListener,
                        public juce::MultiTimer
{
public:
    static constexpr int timerId = 7;

    explicit UpdateAllPreset (juce::Component* owner);
    ~UpdateAllPreset() override;

    void handleCommandMessage (int commandId) override;
    void timerCallback (int id) override;
    void stop();

    int getCount() const { return count; }
    bool isRunning() const { return running; }
    UploadOnePreset* getUpload() const { return upload.get(); }
    /** Gives the run a progress window and a total, as a start would. */
    void setProgressWindow (ProgressThread* window, int runTotal) { progress = window; total = runTotal; }
    void setCount (int value) { count = value; }

private:
    void post (int command);
    void endProgress (bool cancelled);

    int count = 0;
    int total = 0;
    int retries = 0;
    juce::WeakReference<ProgressThread> progress;
    std::unique_ptr<UploadOnePreset> upload;
    juce::Component::SafePointer<juce::Component> owner;
    bool running = false;
};
