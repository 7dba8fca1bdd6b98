list(APPEND KORVALIN_TEST_SOURCES
    controls/ViewHelpersTest.cpp)
