list(APPEND KORVALIN_TEST_SOURCES
    link/DataListenerTest.cpp)
