list(APPEND KORVALIN_SOURCES
    import/WavConvert.cpp)
