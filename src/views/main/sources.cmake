list(APPEND KORVALIN_SOURCES
    views/main/DrumView.cpp
    views/main/ImportPreset.cpp
    views/main/InputNameContent.cpp
    views/main/MainView.cpp
    views/main/MainViewImportCommands.cpp
    views/main/MainViewPatchFiles.cpp
    views/main/MainViewPatchCommands.cpp
    views/main/PatchDialogWindows.cpp
    views/main/PatchStyleEdit.cpp
    views/main/MainViewMenus.cpp
)
