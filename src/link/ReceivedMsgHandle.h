#pragma once

#include "link/CPackTrans.h"
#include "link/DataListener.h"
#include "link/ListenerArray.h"

#include <juce_events/juce_events.h>

#include <map>

using DataListenerList = ListenerArray<DataListener>;

/** Decodes one record (pointer to its header, its received payload length) into calls on
    the listeners. The record's full fixed payload lies inside the message. */
using RecordDecoder = void (*) (const uint8_t* record, int length, DataListenerList& listeners);

/** Turns the messages the packet layer receives into DataListener calls: each record goes to
    the decoder registered for its type, then every listener hears `messageParsed`. */
class ReceivedMsgHandle : private juce::DeletedAtShutdown,
                          public MIDIReciverListener
{
public:
    ~ReceivedMsgHandle() override;

    /** The singleton, created on first use; it registers with the packet layer. */
    static ReceivedMsgHandle* getInstance();
    static ReceivedMsgHandle* getInstanceWithoutCreating();
    static void deleteInstance();

    void addListener (DataListener* listener);
    void removeListener (DataListener* listener);

    void registerDecoder (int type, RecordDecoder decoder);
    /** Calls the decoder of the type, if any, under the table lock. */
    void dispatchRecord (int type, int length, const uint8_t* record);

    /** Parses one message under the message-manager lock; extra goes on to messageParsed.
        The walk ends at a record whose header or payload would pass the end of the message;
        a record shorter than its type's fixed length is skipped, and so are patch records
        after an address naming no patch, until the next valid address. */
    void parseMessage (const uint8_t* bytes, int size, int extra);

    // MIDIReciverListener
    void onProgramChange (const juce::uint8* bytes, int length) override;
    void onControlChange (const juce::uint8* bytes, int length) override;
    void onMessage (const juce::uint8* data, int totalLength) override;
    void onSystemReply (const juce::uint8* bytes, int length) override;
    void onFirmwareMessage (const juce::uint8* bytes, int length) override;
    void onMessageSent (int sent, int totalLength) override;

    int getNumDecoders() const;

private:
    ReceivedMsgHandle();

    DataListenerList listeners;
    std::map<int, RecordDecoder> decoders;
    juce::SpinLock tableLock;

    static ReceivedMsgHandle* instance;
};
