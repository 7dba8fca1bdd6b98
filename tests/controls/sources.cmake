list(APPEND KORVALIN_TEST_SOURCES
    controls/ResLoaderTest.cpp
    controls/PicturesTest.cpp)
