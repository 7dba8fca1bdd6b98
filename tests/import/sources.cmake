list(APPEND KORVALIN_TEST_SOURCES
    import/IrSamplesTest.cpp
    import/WavConvertTest.cpp)
