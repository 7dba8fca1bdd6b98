#pragma once

#include <cstddef>
#include <cstdint>

// The whole input is also parsed as one record message.
// Input layout: a run of MIDI messages as the unit's port would deliver them, each as a
// 2-byte little-endian length and then its bytes (a length past the end takes the rest).
// Bit 15 of a length moves the slot clock on by 601 s before the message.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
