/*
 * Connects a VirtualUnit to a UnitRecords. plugRecords gives each record type in its table a
 * handler that passes the record to handleRecord and sends each resulting answer as a reply.
 * report sends ready-made messages unprompted.
 */
#include "virtual_unit/UnitRecordsPlug.h"

namespace virtual_unit
{
void plugRecords (vu::VirtualUnit& unit, UnitRecords& records)
{
    static const uint16_t types[] = {
        0x0000, 0x0001, 0x0002, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C,
        0x000E, 0x000F, 0x0010, 0x0013, 0x0014, 0x0015, 0x0016,
        0x1000, 0x1001, 0x1002, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A, 0x100C,
        0x100D, 0x100E, 0x100F, 0x1011, 0x1012, 0x1013, 0x1015, 0x1016,
        0x2002, 0x2003, 0x2007, 0x2008, 0x2009 };

    for (auto type : types)
    {
        // The lambda keeps a reference to records, so records must outlive the unit's use of these
        // handlers; a type missing from the table gets no handler here.
        unit.setRecordHandler (type, [&records] (vu::VirtualUnit& u, const vu::Record& r)
        {
            for (auto& answer : records.handleRecord (r.packetType, r.type, r.payload.data(), r.payload.size()))
                u.reply (answer);
        });
    }
}

void report (vu::VirtualUnit& unit, const std::vector<Bytes>& messages)
{
    for (auto& m : messages)
        unit.sendMessage (m);
}
} // namespace virtual_unit
