list(APPEND KORVALIN_TEST_SOURCES
    views/settings/DialogSettingWindowTest.cpp
    views/settings/ExternalSettingsTest.cpp
    views/settings/FSSettingsTest.cpp
    views/settings/GlobalEQTest.cpp
    views/settings/ZREQCoordinatesViewTest.cpp
)
