list(APPEND KORVALIN_SOURCES
    import/IrSamples.cpp
    import/WavConvert.cpp)
