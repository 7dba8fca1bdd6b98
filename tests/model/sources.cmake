list(APPEND KORVALIN_TEST_SOURCES
    model/ConstVarTest.cpp
    model/DataFilesTest.cpp
    model/DataManagerTest.cpp
    model/DescriptionModelTest.cpp
    model/DrumTest.cpp
    model/LanguageFilesTest.cpp
    model/LanguageIndexTest.cpp
    model/OurCatalogueTest.cpp
    model/PresetFileTest.cpp
    model/PresetManagerTest.cpp
    model/PresetModelTest.cpp
    model/TransferJobsTest.cpp
    model/RecordsTest.cpp
    model/VersionTextTest.cpp
    model/VersionsManagerTest.cpp
)
