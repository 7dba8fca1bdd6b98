list(APPEND KORVALIN_TEST_SOURCES
    virtual_unit/VirtualUnit.cpp
    virtual_unit/VirtualUnitPorts.cpp
    virtual_unit/UnitRecords.cpp
    virtual_unit/UnitRecordsPlug.cpp
    virtual_unit/UnitRecordsTest.cpp
    virtual_unit/UnitSettingChange.cpp
    virtual_unit/UnitSettingChangeTest.cpp
    virtual_unit/UnitUpdateSoftware.cpp)
