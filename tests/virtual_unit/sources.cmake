list(APPEND KORVALIN_TEST_SOURCES
    virtual_unit/VirtualUnit.cpp
    virtual_unit/VirtualUnitPorts.cpp)
