list(APPEND KORVALIN_SOURCES
    views/settings/GlobalEQ.cpp
    views/settings/ZREQCoordinatesView.cpp
)
