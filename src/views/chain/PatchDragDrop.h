#pragma once

#include <vector>

/** One move of a stored patch: it comes to stand in front of the patch at `to` (towards the
    start it lands at `to`, towards the end at `to` - 1). */
struct PatchMove
{
    int from = 0;
    int to = 0;
    bool operator== (const PatchMove& other) const { return from == other.from && to == other.to; }
};

/** The moves that bring the patches (ascending locations) side by side, in their old order,
    in front of the patch that stands at location T. */
std::vector<PatchMove> planPatchMoves (const std::vector<int>& sortedPatches, int T);
