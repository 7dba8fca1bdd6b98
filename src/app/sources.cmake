list(APPEND KORVALIN_SOURCES
    app/CheckUpdate.cpp
    app/ConnectionViews.cpp
    app/DefaultLookAndFeel.cpp
    app/DemoVersionTip.cpp
    app/FirmwareFiles.cpp
    app/FirmwareUpdate.cpp
    app/GetPresetsThread.cpp
    app/PresetShellModel.cpp
    app/MainComponent.cpp
    app/TavikApplication.cpp)
