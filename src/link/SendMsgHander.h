#pragma once

#include "link/CPackTrans.h"
#include "model/Records.h"

#include <juce_events/juce_events.h>

/** One operation per kind of message the editor sends. Every operation does nothing by
    default. */
class SendMsgListener
{
public:
    virtual ~SendMsgListener() {}

    virtual void requestStatus() {}                                                          // 1
    virtual void requestGlobalData() {}                                                      // 2
    virtual void requestTempo() {}                                                           // 3
    virtual void closeDevice() {}                                                            // 4
    virtual void softwareJump() {}                                                           // 5
    virtual void reservedSlot6() {}                                                          // 6 (unused)
    virtual void requestDrumPlay() {}                                                        // 7
    virtual void requestFootswitch (int /*recordIndex*/) {}                                  // 8
    virtual void requestUserIrInfo (int /*slot*/) {}                                         // 9
    virtual void requestCloneInfo (int /*slot*/) {}                                          // 10
    virtual void requestEditBuffer (int /*patchIndex*/) {}                                   // 11
    virtual void requestPatch (int /*patchIndex*/) {}                                        // 12
    virtual void requestStyleName (int /*styleIndex*/) {}                                    // 13
    virtual void sendPatchRecords (const juce::Array<juce::uint8>& /*bytes*/, int /*length*/,
                                   int /*patchIndex*/, int /*location*/) {}                  // 14
    virtual void sendPatchRecordsMerged (const juce::Array<juce::uint8>& /*bytes*/, int /*length*/,
                                         int /*patchIndex*/, int /*location*/, int /*mergeId*/) {} // 15
    virtual void sendRecords (const juce::Array<juce::uint8>& /*bytes*/, int /*length*/,
                              int /*mergeId*/) {}                                            // 16
    virtual void sendRawSysEx (const juce::Array<juce::uint8>& /*bytes*/, int /*length*/) {} // 17
    virtual void uploadPatch (const juce::Array<juce::uint8>& /*bytes*/, int /*length*/,
                              int /*patchIndex*/) {}                                         // 18
    virtual void savePatch (int /*patchIndex*/, const juce::String& /*name*/) {}             // 19
};

/** Drives the packet layer's send pump: its run starts a 10 ms timer and returns; each tick,
    on the message thread, is one pump step. */
class SendMsgThread : public juce::Thread,
                      public juce::Timer
{
public:
    SendMsgThread();
    ~SendMsgThread() override;

    void run() override;
    void timerCallback() override;

    /** How long stopping waits for run() to return. */
    static constexpr int threadStopWaitMs = 2000;
};

/** Builds every message the editor sends and queues it in the packet layer, or hands it to
    MIDIManager at once (the software jump, raw firmware messages). */
class SendMsgHander : private juce::DeletedAtShutdown,
                      public SendMsgListener
{
public:
    ~SendMsgHander() override;

    /** The singleton, created (with its send thread started) on first use. */
    static SendMsgHander* getInstance();
    static SendMsgHander* getInstanceWithoutCreating();
    static void deleteInstance();

    void requestStatus() override;
    void requestGlobalData() override;
    void requestTempo() override;
    void closeDevice() override;
    void softwareJump() override;
    void requestDrumPlay() override;
    void requestFootswitch (int recordIndex) override;
    void requestUserIrInfo (int slot) override;
    void requestCloneInfo (int slot) override;
    void requestEditBuffer (int patchIndex) override;
    void requestPatch (int patchIndex) override;
    void requestStyleName (int styleIndex) override;
    void sendPatchRecords (const juce::Array<juce::uint8>& bytes, int length, int patchIndex, int location) override;
    void sendPatchRecordsMerged (const juce::Array<juce::uint8>& bytes, int length, int patchIndex,
                                 int location, int mergeId) override;
    void sendRecords (const juce::Array<juce::uint8>& bytes, int length, int mergeId) override;
    void sendRawSysEx (const juce::Array<juce::uint8>& bytes, int length) override;
    void uploadPatch (const juce::Array<juce::uint8>& bytes, int length, int patchIndex) override;
    void savePatch (int patchIndex, const juce::String& name) override;

    /** The queue id of a mergeable message: one per target (record type, selector or value
        index, patch location and index), 0 when the message must not merge. A message merges
        only when the caller asks for it (a non-zero id) and it is one record. */
    static juce::uint32 targetMergeId (const juce::uint8* message, int length, int location,
                                       int patchIndex, int callerId);

    SendMsgThread& getThread() { return thread; }

private:
    SendMsgHander();

    SendMsgThread thread;
    static SendMsgHander* instance;
};

// Record-to-bytes encoders: each appends the record, header first.
void addressRecordToBytes (juce::Array<juce::uint8>& out, const PresetAddressRecord& r);
void rangeRecordToBytes (juce::Array<juce::uint8>& out, const PresetRangeRecord& r);
void recordHeaderToBytes (juce::Array<juce::uint8>& out, const RecordHeader& r);
void drumPlayRecordToBytes (juce::Array<juce::uint8>& out, const DrumPlayRecord& r);
