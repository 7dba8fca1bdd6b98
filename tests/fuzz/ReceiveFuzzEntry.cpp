// Fuzz entry for the receive side: packet routing and reassembly.
#include "fuzz/ReceiveFuzzEntry.h"

#include "link/CPackTrans.h"
#include "link/LinkClock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace
{
class FuzzClock : public LinkClock
{
public:
    juce::int64 nowMs() override               { return 0; }
    juce::uint32 secondsSinceEpoch() override  { return seconds; }
    void sleepMs (int) override                {}
    juce::uint32 seconds = 1'700'000'000u;
};

/** Checks every report against what the packet layer promises, and reads every byte so that
    the address sanitizer sees any read past a buffer. */
class CheckingReceiver : public MIDIReciverListener
{
public:
    void onMessage (const juce::uint8* data, int totalLength) override
    {
        if (totalLength < 0 || totalLength > PACK_MAX_MESSAGE)
            std::abort();
        sink += std::accumulate (data, data + totalLength, 0u);
    }

    void onSystemReply (const juce::uint8* bytes, int length) override
    {
        if ((length != 15 && length != 16) || std::memcmp (bytes + 1, PACKET_SIGNATURE, PACKET_SIGNATURE_SIZE) != 0)
            std::abort();
        sink += std::accumulate (bytes, bytes + length, 0u);
    }

    void onFirmwareMessage (const juce::uint8* bytes, int length) override { touch (bytes, length); }
    void onProgramChange (const juce::uint8* bytes, int length) override   { touch (bytes, length); }
    void onControlChange (const juce::uint8* bytes, int length) override   { touch (bytes, length); }

    unsigned sink = 0;

private:
    void touch (const juce::uint8* bytes, int length)
    {
        if (length < 1)
            std::abort();
        sink += std::accumulate (bytes, bytes + length, 0u);
    }
};

struct FuzzSetup
{
    FuzzSetup()
    {
        // The fuzzing thread is the message thread, so the queue's lock is taken at once.
        juce::MessageManager::getInstance();
        LinkClock::install (&clock);
    }

    FuzzClock clock;
    CheckingReceiver receiver;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static FuzzSetup setup;

    // A fresh state per input, with something queued for a cancel to drop.
    auto* layer = CPackTrans::getInstance();
    layer->addListener (&setup.receiver);
    layer->resetState();
    layer->queueMessage (juce::Array<juce::uint8> { 1, 2, 3, 4 }, 4, PACK_WRITE, 0);
    setup.clock.seconds = 1'700'000'000u;

    std::size_t at = 0;
    while (at + 2 <= size)
    {
        const unsigned header = data[at] | (unsigned) (data[at + 1] << 8);
        at += 2;
        if ((header & 0x8000u) != 0)
            setup.clock.seconds += 601;
        const std::size_t length = std::min<std::size_t> (header & 0x7FFFu, size - at);
        // A copy of exactly the message's size, so that reading past it is caught.
        std::vector<juce::uint8> message (data + at, data + at + length);
        layer->receiveData (message.empty() ? nullptr : message.data(), (int) message.size());
        at += length;
    }

    if (layer->getQueueSize() > 1)
        std::abort();
    return 0;
}
