list(APPEND KORVALIN_TEST_SOURCES
    views/main/DrumViewTest.cpp
    views/main/ExpPanelTest.cpp
    views/main/ImportPresetTest.cpp
    views/main/MainViewMenusTest.cpp
    views/main/MainViewTest.cpp
    views/main/MenuRowsTest.cpp
    views/main/PatchFilesTest.cpp
    views/main/PatchCommandsTest.cpp
    views/main/PatchDialogsTest.cpp
    views/main/PanelPicturesTest.cpp
    views/main/PanelRendersTest.cpp
    views/main/PanelsTest.cpp
    views/main/ReviewRendersTest.cpp
    views/main/WordsFitTest.cpp
)
