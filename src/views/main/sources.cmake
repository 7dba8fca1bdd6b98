list(APPEND KORVALIN_SOURCES
    views/main/DrumView.cpp
    views/main/ImportPreset.cpp
    views/main/MainView.cpp
    views/main/MainViewImportCommands.cpp
    views/main/MainViewMenus.cpp
)
