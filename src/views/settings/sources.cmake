list(APPEND KORVALIN_SOURCES
    views/settings/DialogSettingWindow.cpp
    views/settings/GlobalEQ.cpp
    views/settings/ZREQCoordinatesView.cpp
)
