list(APPEND KORVALIN_SOURCES
    model/AlgorithmModel.cpp
    model/ConstVar.cpp
    model/DataManager.cpp
    model/DescriptionModel.cpp
    model/Drum.cpp
    model/LanguageIndex.cpp
    model/PresetFile.cpp
    model/PresetManager.cpp
    model/PresetModel.cpp
    model/ProgressThread.cpp
    model/RequestPreset.cpp
    model/UploadPreset.cpp
    model/Records.cpp
    model/VersionText.cpp
    model/VersionsManager.cpp
)
