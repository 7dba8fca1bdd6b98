list(APPEND KORVALIN_TEST_SOURCES
    import/CloneAnalyserTest.cpp
    import/CloneBlockTest.cpp
    import/CloneChainTest.cpp
    import/CloneSpectralTest.cpp
    import/IrSamplesTest.cpp
    import/NamConverterTest.cpp
    import/ReferenceRecordingTest.cpp
    import/ResampleTest.cpp
    import/WavConvertTest.cpp
)
