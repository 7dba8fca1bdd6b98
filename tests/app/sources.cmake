list(APPEND KORVALIN_TEST_SOURCES
    app/CheckUpdateTest.cpp
    app/DebugLoggerTest.cpp
    app/FirmwareFilesTest.cpp
    app/VersionsManagerTest.cpp)
