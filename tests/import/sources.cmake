list(APPEND KORVALIN_TEST_SOURCES
    import/WavConvertTest.cpp)
