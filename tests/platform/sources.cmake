list(APPEND KORVALIN_TEST_SOURCES
    platform/DebugLoggerTest.cpp
    platform/PlatformTest.cpp
    platform/WebBrowserTest.cpp)
