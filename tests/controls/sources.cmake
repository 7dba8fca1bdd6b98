list(APPEND KORVALIN_TEST_SOURCES
    controls/ControlsTest.cpp
    controls/LooksTest.cpp
    controls/RenderTest.cpp)
