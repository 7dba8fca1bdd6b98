list(APPEND KORVALIN_TEST_SOURCES
    virtual_unit/UnitRecords.cpp
    virtual_unit/UnitRecordsTest.cpp)
