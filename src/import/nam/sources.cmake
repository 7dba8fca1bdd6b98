# The .nam model runner (Eigen and nlohmann-json; linked in src/CMakeLists.txt).
list(APPEND KORVALIN_SOURCES
    import/nam/NamActivations.cpp
    import/nam/NamDsp.cpp
    import/nam/NamModels.cpp
    import/nam/NamParts.cpp
    import/nam/NamWaveNet.cpp
)
