list(APPEND KORVALIN_TEST_SOURCES
    model/ConstVarTest.cpp
    model/DataFilesTest.cpp
    model/DescriptionModelTest.cpp
    model/DrumTest.cpp
    model/LanguageFilesTest.cpp
    model/LanguageIndexTest.cpp
    model/RecordsTest.cpp
)
