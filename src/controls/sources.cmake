list(APPEND KORVALIN_SOURCES
    controls/ControlPictures.cpp
    controls/FileChooseLookAndFeel.cpp
    controls/KnobLookAndFeel.cpp
    controls/NoBordsLookAndFeel.cpp
    controls/ResLoader.cpp
    controls/ViewHelpers.cpp
    controls/VolumnLookAndFeel.cpp
    controls/ZRBaseSlider.cpp
    controls/ZRCombox.cpp
    controls/ZRKnob.cpp
    controls/ZRSlider.cpp
    controls/ZRSwitch.cpp)
