list(APPEND KORVALIN_SOURCES
    views/main/DrumView.cpp
    views/main/ImportPreset.cpp
    views/main/MainView.cpp
    views/main/MainViewImportCommands.cpp
    views/main/MainViewPanels.cpp
    views/main/PanelSupport.cpp
    views/main/ZRCTRLView.cpp
    views/main/ZRExpWindowContent.cpp
    views/main/ZREXPSettingView.cpp
    views/main/ZRFXLOOPView.cpp
    views/main/ZRQuickKnobView.cpp
)
