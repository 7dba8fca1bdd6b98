list(APPEND KORVALIN_TEST_SOURCES
    model/ConstVarTest.cpp
    model/VersionTextTest.cpp)
