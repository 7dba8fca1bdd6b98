list(APPEND KORVALIN_TEST_SOURCES
    import/CloneAnalyserTest.cpp
    import/CloneBlockTest.cpp
    import/CloneChainTest.cpp
    import/CloneSpectralTest.cpp
    import/ReferenceRecordingTest.cpp
    import/ResampleTest.cpp
)
