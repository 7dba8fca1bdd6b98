list(APPEND KORVALIN_TEST_SOURCES
    app/DebugLoggerTest.cpp)
