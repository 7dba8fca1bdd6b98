list(APPEND KORVALIN_SOURCES
    import/CloneAnalyser.cpp
    import/CloneBlock.cpp
    import/CloneChain.cpp
    import/CloneSpectral.cpp
    import/CloneUpload.cpp
    import/IrSamples.cpp
    import/NamConverter.cpp
    import/RealFft.cpp
    import/Resample.cpp
    import/WavConvert.cpp
)
