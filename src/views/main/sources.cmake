list(APPEND KORVALIN_SOURCES
    views/main/ImportPreset.cpp
)
