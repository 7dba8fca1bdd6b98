list(APPEND KORVALIN_TEST_SOURCES
    app/CheckUpdateTest.cpp
    app/DebugLoggerTest.cpp
    app/FirmwareFilesTest.cpp
    app/FirmwareExchangeTest.cpp
    app/FirmwareUpdateTest.cpp
    app/VersionsManagerTest.cpp)
