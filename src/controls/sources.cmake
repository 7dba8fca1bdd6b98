list(APPEND KORVALIN_SOURCES
    controls/ButtonLooks.cpp
    controls/CustomTextEditor.cpp
    controls/ResLoader.cpp
    controls/SmallWidgets.cpp
    controls/ViewHelpers.cpp
    controls/ZRGradientsCombox.cpp
    controls/ZRSliderL.cpp)
