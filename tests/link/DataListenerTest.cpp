/*
 * Checks that a listener which overrides nothing accepts every DataListener call through the base
 * defaults, with real records, a byte buffer and empty lists. It also checks that an override of
 * messageParsed gets its own list, which it may move from without touching the caller's.
 */
#include "link/DataListener.h"

#include <gtest/gtest.h>

namespace
{
struct Silent : DataListener {};

/** Counts the list sizes it is handed and owns the lists. */
struct Keeper : DataListener
{
    void messageParsed (int size, int index, int location, juce::Array<int> types, int extra) override
    {
        kept = std::move (types);
        seen = { size, index, location, extra };
    }
    juce::Array<int> kept;
    std::array<int, 4> seen {};
};
} // namespace

TEST (DataListener, DefaultsAcceptEveryCall)
{
    Silent s;
    DataListener& l = s;
    PatchHeaderRecord h;
    SavePatchRecord save;
    UserIrDataRecord ir;
    const uint8_t bytes[] = { 1, 2 };
    l.helloReceived (1);
    l.patchSaved (&save, 0);
    l.setPatchHeader (&h, 0);
    l.firmwareMessage (2, bytes, 0);
    l.messageParsed (24, 17, 1, juce::Array<int> { 0, 5 }, 0);
    l.presetMenuAction ({ 1, 2 }, 3);
    l.importPresetFiles ({ 1 }, {});
    l.uploadPreset (bytes, 2, 3, 1);
    l.sendUserIrData (&ir);

    // An override owns its own copy of the list.
    Keeper k;
    juce::Array<int> types { 0x0000, 0x0005 };
    static_cast<DataListener&> (k).messageParsed (24, 17, 1, types, 1);
    EXPECT_EQ (k.kept, types);
    EXPECT_EQ (k.seen, (std::array<int, 4> { 24, 17, 1, 1 }));
    // The list is passed by value, so Keeper moves from its copy and the caller's two entries
    // remain.
    EXPECT_EQ (types.size(), 2);
}
