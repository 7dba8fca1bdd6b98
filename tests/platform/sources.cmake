list(APPEND KORVALIN_TEST_SOURCES
    platform/PlatformTest.cpp
    platform/WebBrowserTest.cpp)
