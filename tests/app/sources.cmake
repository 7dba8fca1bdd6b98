list(APPEND KORVALIN_TEST_SOURCES
    app/CheckUpdateTest.cpp
    app/DebugLoggerTest.cpp
    app/VersionsManagerTest.cpp)
