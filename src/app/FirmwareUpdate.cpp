/*
 * Drives a firmware transfer to the unit as a state machine run by its replies. loadFirmwareFile
 * checks and parses the image, splits each part into nibbles and sends the start request. Each
 * reply is read according to updatingState and sends at most one next request, moving through part
 * select, part header, data packets and part end for parts 0, 1, 2 and 16, then finish and final.
 * Timer 2 restarts on every reply; when it expires it resends, fails or times out depending on the
 * state. Outcomes reach the owner only as posted command messages.
 */
#include "app/FirmwareUpdate.h"

#include "link/DeliveryLock.h"

#include <cstdio>

namespace
{
constexpr uint8_t kSysExId = 0x7E;
constexpr uint8_t kDeviceId = 0x48;
constexpr uint8_t kAck = 0x7F;
constexpr uint8_t kReject = 0x7E;

constexpr uint8_t kCmdStart = 0x01;
constexpr uint8_t kCmdPartHeader = 0x02;
constexpr uint8_t kCmdStillWorking = 0x03;
constexpr uint8_t kCmdData = 0x04;
constexpr uint8_t kCmdPartEnd = 0x05;
constexpr uint8_t kCmdAbort = 0x06;
constexpr uint8_t kCmdFinish = 0x07;
constexpr uint8_t kCmdFinal = 0x09;
constexpr uint8_t kCmdPartSelect = 0x7F;

constexpr int kStartReplySize = 39;
constexpr int kStatusIndex = 4;

// Sends eight values, high nibble first, each below 0x10 so every byte stays a 7-bit SysEx data
// byte; 100 becomes 0 0 0 0 0 0 6 4.
void appendNibbles32 (std::vector<uint8_t>& out, juce::uint32 value)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        out.push_back ((uint8_t) ((value >> shift) & 0x0F));
}

bool isAbort (int length, const uint8_t* b)
{
    return length == 5 && b[0] == 0xF0 && b[1] == kSysExId && b[2] == kDeviceId && b[3] == kCmdAbort && b[4] == 0xF7;
}

bool isAck (int length, const uint8_t* b)
{
    // Byte 4 follows F0, 7E, 48 and the command byte, so shorter replies never count as
    // acknowledgements.
    return length > kStatusIndex && b[kStatusIndex] == kAck;
}
} // namespace

constexpr int FirmwareUpdate::partNumbers[4];

FirmwareUpdate::FirmwareUpdate (juce::Component* ownerComponent, DataListener* model)
    : owner (ownerComponent)
{
    addDataListener (model);
    // Starts idle, so replies that arrive before loadFirmwareFile are passed over by the state
    // switch.
    reset();
}

FirmwareUpdate::~FirmwareUpdate()
{
    stopTimer (replyTimerId);
}

// 0xA3 becomes 0x0A, 0x03. Because the output is twice as long, packet counts divide nibble counts
// by 2 × packetSize.
std::vector<uint8_t> FirmwareUpdate::splitToNibbles (const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    out.reserve (size * 2);
    for (size_t i = 0; i < size; ++i)
    {
        out.push_back ((uint8_t) (data[i] >> 4));
        out.push_back ((uint8_t) (data[i] & 0x0F));
    }
    return out;
}

std::vector<uint8_t> FirmwareUpdate::nibblePairsToBytes (const uint8_t* nibbles, size_t count)
{
    std::vector<uint8_t> out;
    out.reserve (count / 2);
    for (size_t i = 0; i + 1 < count; i += 2)
        out.push_back ((uint8_t) (nibbles[i] * 16 + nibbles[i + 1]));
    return out;
}

int FirmwareUpdate::slotOf (int part)
{
    for (int i = 0; i < 4; ++i)
        if (partNumbers[i] == part)
            return i;
    return -1;
}

// Loading ------------------------------------------------------------------------------------

bool FirmwareUpdate::loadImage (const juce::File& file, juce::MemoryBlock& image)
{
    // The model name is checked for both formats before anything is sent; a rebuilt image
    // must carry it too and hold its parts inside itself.
    if (! isFirmwareFileCompatible (file))
        return false;

    // A ZRFW container is rebuilt into an FRMW image, and anything else is read raw within the
    // size bound. Either result must then pass the FRMW check.
    if (isZrfwFile (file))
    {
        image = loadZrfwImage (file);
    }
    else
    {
        if (file.getSize() > (juce::int64) kMaxFirmwareFileSize || ! file.loadFileAsData (image))
            return false;
    }
    return image.getSize() > 0 && isFirmwareImageCompatible (image.getData(), image.getSize());
}

void FirmwareUpdate::loadFirmwareFile (const juce::String& path)
{
    juce::MemoryBlock image;
    // A relative path is refused and gets the same incompatible message as an unusable file.
    if (! juce::File::isAbsolutePath (path) || ! loadImage (juce::File (path), image))
    {
        post (CMD_FIRMWARE_FILE_INCOMPATIBLE);
        return;
    }

    // Discards the nibbles, counts and timer of any earlier transfer before the new header is
    // stored.
    reset();
    header = parseFirmwareHeader (image.getData(), image.getSize());
    const auto* bytes = static_cast<const uint8_t*> (image.getData());
    for (int i = 0; i < 4; ++i)
    {
        const auto& location = header.parts[i];
        // Offsets are absolute, and isFirmwareImageCompatible has checked that each non-empty part
        // lies inside the image, so this read stays in bounds. Empty parts keep empty vectors and
        // later get zero packets.
        if (location.length > 0)
            partNibbles[i] = splitToNibbles (bytes + location.offset, location.length);
    }

    sentPackets = 0;
    // totalPackets stays 1 until the start reply sets the real count.
    totalPackets = 1;
    currentPart = 0;
    post (CMD_FIRMWARE_UPDATE_STARTED);
    sendStartRequest();
    silentPeriods = 0;
    startReplyTimer();
}

void FirmwareUpdate::reset()
{
    stopTimer (replyTimerId);
    updatingState = STATE_IDLE;
    currentPart = 0;
    for (auto& nibbles : partNibbles)
        std::vector<uint8_t>().swap (nibbles);
    packetIndex = 0;
    for (auto& count : partPackets)
        count = 0;
    silentPeriods = 0;
    startResends = 0;
    negativeReplies = 0;
    packetSize = 0;
    progress = 0.0;
}

void FirmwareUpdate::fail()
{
    reset();
    post (CMD_TRANSFER_FAILED);
}

// Replies ------------------------------------------------------------------------------------

void FirmwareUpdate::firmwareMessage (int length, const uint8_t* bytes)
{
    if (bytes == nullptr || length <= 0)
        return;

    // The reply is handled only when the lock reports it is held; otherwise it is dropped and no
    // state changes.
    const DeliveryLock lock;
    if (! lock.isLocked())
        return;
    handleReply (length, bytes);
}

void FirmwareUpdate::handleReply (int length, const uint8_t* bytes)
{
    // Any reply, even a refusal, restarts the 10 s countdown and clears the silent count.
    silentPeriods = 0;
    startReplyTimer();
    std::printf ("updatingState:%d\n", updatingState);

    // Checked before the state switch, so an abort ends the exchange in every state.
    if (isAbort (length, bytes))
    {
        fail();
        return;
    }

    switch (updatingState)
    {
        case STATE_START:
        {
            if (length < kStartReplySize || bytes[3] != kCmdStart)
            {
                fail();
                return;
            }
            // Two nibbles give the packet size in bytes. Values 2 and 0 give 32, so each packet
            // carries 64 nibbles, and a 100-byte part of 200 nibbles needs (200 + 63) / 64 = 4
            // packets.
            packetSize = (uint16_t) ((bytes[36] * 16) | bytes[37]);
            if (packetSize == 0)
            {
                fail();  // no packet count can be computed
                return;
            }
            const size_t perPacket = 2 * (size_t) packetSize;
            int total = 0;
            for (int i = 0; i < 4; ++i)
            {
                partPackets[i] = (int) ((partNibbles[i].size() + perPacket - 1) / perPacket);
                total += partPackets[i];
            }
            // Selects part 0 first, since loadFirmwareFile set currentPart to 0.
            sendPartSelect();
            totalPackets = total;
            break;
        }

        case STATE_PART_SELECT:
            // A reply without a status byte cannot acknowledge anything.
            if (length <= kStatusIndex || bytes[kStatusIndex] == kReject)
                fail();
            else
                startPart();
            break;

        case STATE_PART_HEADER:
            if (isAck (length, bytes))
            {
                sendNextPacket();
                post (CMD_FIRMWARE_UPDATE_PROGRESS);
            }
            else
            {
                fail();
            }
            break;

        case STATE_DATA:
        {
            // The counter is checked before this reply is read, so after three unacknowledged
            // packets the next reply of any kind ends the transfer.
            if (negativeReplies == 3)
            {
                fail();
                return;
            }
            // An acknowledgement moves to the next packet. A refusal leaves packetIndex unchanged,
            // so sendNextPacket resends the same packet.
            if (isAck (length, bytes))
            {
                ++packetIndex;
                negativeReplies = 0;
                const int slot = slotOf (currentPart);
                int before = 0;
                for (int i = 0; i < slot; ++i)
                    before += partPackets[i];
                // Progress adds the packets of earlier slots to this part's acknowledged ones.
                // With counts 4, 0, 2 and 3 and part 2 at packet 1, this gives 5 of 9, about 0.56.
                sentPackets = before + packetIndex;
                int all = 0;
                for (auto count : partPackets)
                    all += count;
                progress = all > 0 ? (double) sentPackets / (double) all : 0.0;
            }
            else
            {
                ++negativeReplies;
            }
            sendNextPacket();
            post (CMD_FIRMWARE_UPDATE_PROGRESS);
            break;
        }

        case STATE_PART_END:
            if (isAck (length, bytes))
            {
                // sendNextPacket has already moved currentPart to the next part, or to
                // allPartsSent after the last one.
                if (currentPart == allPartsSent)
                {
                    silentPeriods = 0;
                    sendFinishRequest();
                }
                else
                {
                    sendPartSelect();
                }
            }
            else
            {
                fail();
            }
            break;

        case STATE_FINISH:
            // An acknowledged finish sends the final message. Still-working keeps waiting, with
            // the timer already restarted above; anything else fails.
            if (length > 3 && bytes[3] == kCmdFinish)
                sendFinalMessage();
            else if (length > 3 && bytes[3] == kCmdStillWorking)
                break;
            else
                fail();
            break;

        case STATE_DONE:
            // Any reply after the final message posts finished again.
            post (CMD_TRANSFER_FINISHED);
            break;

        default:
            break;
    }
}

void FirmwareUpdate::timerCallback (int timerId)
{
    if (timerId != replyTimerId)
        return;

    switch (updatingState)
    {
        case STATE_IDLE:
            break;

        case STATE_DATA:
            // No reply to a data packet: the update is over, and a late reply finds the
            // machine idle instead of sending more firmware.
            fail();
            break;

        case STATE_START:
            // The start request is resent once per expired period, up to three times, and the
            // fourth expiry fails.
            if (startResends == 3)
            {
                fail();
            }
            else
            {
                sendStartRequest();
                ++startResends;
            }
            break;

        default:
            // Three quiet periods are counted. The fourth expiry, about 40 s after the last reply,
            // posts a timeout, and unlike fail the reset comes after the post.
            if (silentPeriods == 3)
            {
                stopTimer (replyTimerId);
                post (CMD_TRANSFER_TIMEOUT);
                reset();
            }
            else
            {
                ++silentPeriods;
            }
            break;
    }
}

// Requests -----------------------------------------------------------------------------------

void FirmwareUpdate::sendStartRequest()
{
    updatingState = STATE_START;
    send ({ kSysExId, kDeviceId, kCmdStart });
}

void FirmwareUpdate::sendPartSelect()
{
    updatingState = STATE_PART_SELECT;
    send ({ kSysExId, kDeviceId, kCmdPartSelect, (uint8_t) (currentPart & 0xFF) });
}

void FirmwareUpdate::startPart()
{
    updatingState = STATE_PART_HEADER;
    packetIndex = 0;

    int slot = slotOf (currentPart);
    // Skips empty parts from the requested one onwards. Past slot 3 no part with data remains, so
    // part end goes out with allPartsSent and its acknowledgement leads to the finish request.
    while (slot >= 0 && slot < 4 && partPackets[slot] == 0)
        ++slot;

    if (slot < 0 || slot >= 4)
    {
        currentPart = allPartsSent;
        sendPartEnd();
        return;
    }

    // An empty part is selected but gets no header: the next part with data follows at once.
    currentPart = partNumbers[slot];
    sendPartHeader();
}

void FirmwareUpdate::sendPartHeader()
{
    const int slot = slotOf (currentPart);
    updatingState = STATE_PART_HEADER;
    std::vector<uint8_t> m { kSysExId, kDeviceId, kCmdPartHeader };
    // The header gives the part's byte length and then its packet count, each as eight nibbles.
    appendNibbles32 (m, header.parts[slot].length);
    appendNibbles32 (m, (juce::uint32) partPackets[slot]);
    send (m);
}

void FirmwareUpdate::sendNextPacket()
{
    updatingState = STATE_DATA;
    const int slot = slotOf (currentPart);
    // After a part's last packet, part end is sent and currentPart moves on in sending order: 2 is
    // followed by 16, and 16 by allPartsSent.
    if (slot < 0 || packetIndex >= partPackets[slot])
    {
        packetIndex = 0;
        currentPart = slot >= 0 && slot < 3 ? partNumbers[slot + 1] : allPartsSent;
        sendPartEnd();
        return;
    }
    sendDataPacket();
}

void FirmwareUpdate::sendDataPacket()
{
    const int slot = slotOf (currentPart);
    const auto& nibbles = partNibbles[slot];
    const size_t count = 2 * (size_t) packetSize;
    // packetIndex selects the window; packet 3 of 64-nibble packets covers nibbles 192–255.
    const size_t start = (size_t) packetIndex * count;

    std::vector<uint8_t> m;
    m.reserve (count + 6);
    m.insert (m.end(), { kSysExId, kDeviceId, kCmdData, (uint8_t) (packetIndex % 128) });
    uint8_t checksum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // The last packet is padded with 0x0F nibbles to full size: the fourth packet of a
        // 200-nibble part holds 8 real nibbles and 56 padding nibbles.
        const uint8_t nibble = start + i < nibbles.size() ? nibbles[start + i] : (uint8_t) 0x0F;
        m.push_back (nibble);
        checksum = (uint8_t) (checksum + nibble);
    }
    // The 8-bit sum of the data nibbles goes out as two nibbles: a sum of 0xA3 is sent as 0x0A,
    // 0x03.
    m.push_back ((uint8_t) (checksum >> 4));
    m.push_back ((uint8_t) (checksum & 0x0F));
    updatingState = STATE_DATA;
    send (m);
}

void FirmwareUpdate::sendPartEnd()
{
    updatingState = STATE_PART_END;
    send ({ kSysExId, kDeviceId, kCmdPartEnd, 0x7B });
}

void FirmwareUpdate::sendFinishRequest()
{
    updatingState = STATE_FINISH;
    send ({ kSysExId, kDeviceId, kCmdFinish });
}

void FirmwareUpdate::sendFinalMessage()
{
    // Stopping the timer here means no timeout follows, and finished is posted without waiting for
    // a reply.
    stopTimer (replyTimerId);
    updatingState = STATE_DONE;
    const std::vector<uint8_t> m { kSysExId, kDeviceId, kCmdFinal };
    send (m);
    std::printf ("发送元数据:");
    for (auto b : m)
        std::printf ("%02x  ", b);
    std::printf ("\n");
    post (CMD_TRANSFER_FINISHED);
}

// Plumbing -----------------------------------------------------------------------------------

void FirmwareUpdate::startReplyTimer()
{
    startTimer (replyTimerId, replyTimerMs);
}

void FirmwareUpdate::send (const std::vector<uint8_t>& bytes)
{
    callDataListeners ([&bytes] (DataListener& l) { l.firmwareMessage ((int) bytes.size(), bytes.data(), 1); });
}

void FirmwareUpdate::post (int command)
{
    // The SafePointer is null once the owner has been deleted, and then nothing is posted.
    if (auto* target = owner.getComponent())
        target->postCommandMessage (command);
}
