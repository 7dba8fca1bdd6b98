list(APPEND KORVALIN_TEST_SOURCES
    model/ConstVarTest.cpp
    model/DataManagerTest.cpp
    model/OurCatalogueTest.cpp
    model/RecordsTest.cpp)
