list(APPEND KORVALIN_TEST_SOURCES
    views/import/IrImportAppTest.cpp
    views/import/RenameWindowsTest.cpp)
