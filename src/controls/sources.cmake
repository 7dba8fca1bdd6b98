list(APPEND KORVALIN_SOURCES
    controls/ResLoader.cpp
    controls/ViewHelpers.cpp)
