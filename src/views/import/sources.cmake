list(APPEND KORVALIN_SOURCES
    views/import/IRRenameWindow.cpp
    views/import/ImportDialogParts.cpp
    views/import/LoadIRWindow.cpp
    views/import/NameRule.cpp
    views/import/SelectIRFile.cpp
    views/import/SelectSCFile.cpp)
