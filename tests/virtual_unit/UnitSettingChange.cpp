#include "virtual_unit/UnitSettingChange.h"

#include "virtual_unit/UnitRecordsPlug.h"

namespace virtual_unit
{
void changeSettingOnUnit (vu::VirtualUnit& unit, UnitRecords& records, uint16_t selector, uint16_t value)
{
    uint8_t payload[4];
    put16 (payload, selector);
    put16 (payload + 2, value);
    records.handleRecord (0x12, 0x1008, payload, sizeof (payload));
    Bytes message;
    appendRecord (message, 0x1008, payload, sizeof (payload));
    report (unit, { message });
}
} // namespace virtual_unit
