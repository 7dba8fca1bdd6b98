#pragma once

#include <cstddef>
#include <cstdint>

// One fuzz entry per executable; the replay tool links the one it replays.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
