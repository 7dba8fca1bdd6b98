list(APPEND KORVALIN_TEST_SOURCES
    views/settings/DialogSettingWindowTest.cpp
    views/settings/GlobalEQTest.cpp
    views/settings/ZREQCoordinatesViewTest.cpp
)
