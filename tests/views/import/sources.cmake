list(APPEND KORVALIN_TEST_SOURCES
    views/import/CloneImportAppTest.cpp
    views/import/IrImportAppTest.cpp
    views/import/RenameWindowsTest.cpp)
