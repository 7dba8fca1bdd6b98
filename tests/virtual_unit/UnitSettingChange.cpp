/*
 * Lets a setting change made on the unit update UnitRecords, then sends the report messages it
 * returns.
 */
#include "virtual_unit/UnitSettingChange.h"

#include "virtual_unit/UnitRecordsPlug.h"

namespace virtual_unit
{
void changeSettingOnUnit (vu::VirtualUnit& unit, UnitRecords& records, uint16_t selector, uint16_t value)
{
    report (unit, records.changeSetting (selector, value));
}
} // namespace virtual_unit
