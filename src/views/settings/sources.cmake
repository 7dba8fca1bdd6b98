list(APPEND KORVALIN_SOURCES
    views/settings/AboutSettings.cpp
    views/settings/CustomFilenameComponent.cpp
    views/settings/DialogSettingWindow.cpp
    views/settings/ExternalSettings.cpp
    views/settings/FSSettings.cpp
    views/settings/FootswitchFunctions.cpp
    views/settings/GeneralSettingContent.cpp
    views/settings/GlobalEQ.cpp
    views/settings/MIDISettings.cpp
    views/settings/SettingsSend.cpp
    views/settings/SettingsWindow.cpp
    views/settings/SettingView.cpp
    views/settings/UpdateFirmwareContent.cpp
    views/settings/ZREQCoordinatesView.cpp
)
