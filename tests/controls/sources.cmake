list(APPEND KORVALIN_TEST_SOURCES
    controls/ControlsTest.cpp
    controls/CustomTextEditorTest.cpp
    controls/LooksRenderTest.cpp
    controls/LooksTest.cpp
    controls/PicturesTest.cpp
    controls/RenderTest.cpp
    controls/ResLoaderTest.cpp
    controls/ViewHelpersTest.cpp
    controls/ZRGradientsComboxTest.cpp
    controls/ZRSliderLTest.cpp
)
