list(APPEND KORVALIN_TEST_SOURCES
    views/settings/AboutSettingsTest.cpp
    views/settings/DialogSettingWindowTest.cpp
    views/settings/GeneralSettingContentTest.cpp
    views/settings/ExternalSettingsTest.cpp
    views/settings/FSSettingsTest.cpp
    views/settings/GlobalEQTest.cpp
    views/settings/MIDISettingsTest.cpp
    views/settings/SettingsPagesRenderTest.cpp
    views/settings/UpdateFirmwareContentTest.cpp
    views/settings/ZREQCoordinatesViewTest.cpp
)
