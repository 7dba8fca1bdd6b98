list(APPEND KORVALIN_TEST_SOURCES
    views/import/RenameWindowsTest.cpp)
