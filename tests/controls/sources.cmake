list(APPEND KORVALIN_TEST_SOURCES
    controls/CustomTextEditorTest.cpp
    controls/LooksRenderTest.cpp
    controls/ViewHelpersTest.cpp
    controls/ZRGradientsComboxTest.cpp
    controls/ZRSliderLTest.cpp
)
