list(APPEND KORVALIN_TEST_SOURCES
    views/main/ImportPresetTest.cpp
)
