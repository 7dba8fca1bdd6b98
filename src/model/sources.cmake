list(APPEND KORVALIN_SOURCES
    model/ConstVar.cpp
    model/VersionText.cpp)
