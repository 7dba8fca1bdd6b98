list(APPEND KORVALIN_SOURCES
    model/ConstVar.cpp
    model/Records.cpp)
