#pragma once

// Global settings changed on the unit itself, as its own controls would change them.

#include "virtual_unit/UnitRecords.h"
#include "virtual_unit/VirtualUnit.h"

namespace virtual_unit
{
/** The unit applies a system parameter to its global state and reports it to the editor as a
    SystemParamRecord {selector, value}. */
void changeSettingOnUnit (vu::VirtualUnit& unit, UnitRecords& records, uint16_t selector, uint16_t value);
} // namespace virtual_unit
