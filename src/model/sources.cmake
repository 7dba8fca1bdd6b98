list(APPEND KORVALIN_SOURCES
    model/AlgorithmModel.cpp
    model/ConstVar.cpp
    model/DataManager.cpp
    model/DescriptionModel.cpp
    model/Drum.cpp
    model/LanguageIndex.cpp
    model/PresetManager.cpp
    model/PresetModel.cpp
    model/Records.cpp
    model/VersionText.cpp
)
