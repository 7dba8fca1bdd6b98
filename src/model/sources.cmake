list(APPEND KORVALIN_SOURCES
    model/ConstVar.cpp
    model/DescriptionModel.cpp
    model/Drum.cpp
    model/LanguageIndex.cpp
    model/Records.cpp
)
