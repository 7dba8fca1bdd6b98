list(APPEND KORVALIN_TEST_SOURCES
    views/settings/GlobalEQTest.cpp
    views/settings/ZREQCoordinatesViewTest.cpp
)
