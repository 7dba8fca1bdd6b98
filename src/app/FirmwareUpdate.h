#pragma once

#include "app/FirmwareFiles.h"
#include "controls/ParentComponet.h"
#include "link/DataListener.h"
#include "model/UpdateUIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Sends the parts of a firmware file to the unit while it runs its update software.

    The exchange is F0 7E 48, command, data, F7, one request and one reply at a time, watched
    by a 10 s reply timer (timer 2). Outgoing messages go to the data listeners' firmwareMessage
    with the direction 1; replies come in through firmwareMessage (length, bytes). What happens
    is posted to the owner as command messages. */
class FirmwareUpdate : public ParentComponet,
                       public juce::MultiTimer,
                       public UpdateUIListener
{
public:
    /** The command messages posted to the owner. */
    enum Command
    {
        CMD_FIRMWARE_UPDATE_STARTED = 240,
        CMD_FIRMWARE_UPDATE_PROGRESS = 241,
        CMD_FIRMWARE_FILE_INCOMPATIBLE = 248,
        CMD_TRANSFER_FINISHED = 259,
        CMD_TRANSFER_FAILED = 260,
        CMD_TRANSFER_TIMEOUT = 261
    };

    /** updatingState: what the next reply is taken as. */
    enum State
    {
        STATE_START = 0,        // start request sent
        STATE_PART_SELECT = 1,  // part select sent
        STATE_PART_HEADER = 2,  // part header sent
        STATE_DATA = 3,         // a data packet sent
        STATE_PART_END = 4,     // part end sent
        STATE_FINISH = 5,       // finish request sent
        STATE_DONE = 7,         // final message sent
        STATE_IDLE = 8
    };

    static constexpr int replyTimerId = 2;
    static constexpr int replyTimerMs = 10000;
    /** currentPart once every part has been sent. */
    static constexpr int allPartsSent = 17;

    /** The owner receives the command messages (none when null); model is the data listener
        every outgoing message goes through. */
    FirmwareUpdate (juce::Component* owner, DataListener* model);
    ~FirmwareUpdate() override;

    /** Loads the file and starts the exchange; posts 248 and sends nothing when the file is
        not for this unit or cannot be used. */
    void loadFirmwareFile (const juce::String& path);
    /** Ends any exchange and returns to the idle state. */
    void reset();
    /** One reply from the unit, F0 and F7 included (any thread). */
    void firmwareMessage (int length, const uint8_t* bytes) override;
    void timerCallback (int timerId) override;

    // What the owner reads on 241.
    int getSentPackets() const     { return sentPackets; }
    int getTotalPackets() const    { return totalPackets; }
    double getProgress() const     { return progress; }

    int getUpdatingState() const   { return updatingState; }
    int getCurrentPart() const     { return currentPart; }
    int getPacketSize() const      { return packetSize; }
    const FirmwareFileHeader& getHeader() const { return header; }

    /** Each byte as two bytes, high nibble first. */
    static std::vector<uint8_t> splitToNibbles (const uint8_t* data, size_t size);
    /** Pairs of nibbles back to bytes (first × 16 + second); an odd last nibble is dropped. */
    static std::vector<uint8_t> nibblePairsToBytes (const uint8_t* nibbles, size_t count);

    /** The part numbers in sending order. */
    static constexpr int partNumbers[4] = { 0, 1, 2, 16 };

private:
    void post (int command);
    void send (const std::vector<uint8_t>& bytes);
    void fail();
    void startReplyTimer();

    void sendStartRequest();
    void sendPartSelect();
    void startPart();
    void sendPartHeader();
    void sendNextPacket();
    void sendDataPacket();
    void sendPartEnd();
    void sendFinishRequest();
    void sendFinalMessage();

    void handleReply (int length, const uint8_t* bytes);
    bool loadImage (const juce::File& file, juce::MemoryBlock& image);
    /** 0 to 3 for parts 0, 1, 2 and 16; -1 for anything else. */
    static int slotOf (int part);

    juce::Component::SafePointer<juce::Component> owner;

    uint16_t packetSize = 0;
    double progress = 0.0;
    int totalPackets = 1;
    int sentPackets = 0;
    int packetIndex = 0;
    int partPackets[4] {};
    int currentPart = 0;
    int updatingState = STATE_IDLE;
    int silentPeriods = 0;
    int startResends = 0;
    int negativeReplies = 0;
    std::vector<uint8_t> partNibbles[4];
    FirmwareFileHeader header;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareUpdate)
};
