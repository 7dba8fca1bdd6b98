list(APPEND KORVALIN_SOURCES
    model/AlgorithmModel.cpp
    model/ConstVar.cpp
    model/DataManager.cpp
    model/Records.cpp)
