#pragma once

#include "virtual_unit/UnitRecords.h"
#include "virtual_unit/VirtualUnit.h"

namespace virtual_unit
{
/** Lets the unit's record layer answer the editor: every record type it takes gets a
    handler that applies or answers it; the greeting stays with the unit itself. */
void plugRecords (vu::VirtualUnit& unit, UnitRecords& records);

/** Sends the reports of a change made on the unit. */
void report (vu::VirtualUnit& unit, const std::vector<Bytes>& messages);
} // namespace virtual_unit
