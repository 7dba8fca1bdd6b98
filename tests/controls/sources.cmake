list(APPEND KORVALIN_TEST_SOURCES
    controls/ControlsTest.cpp)
