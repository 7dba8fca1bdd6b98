list(APPEND KORVALIN_SOURCES
    app/CheckUpdate.cpp
    app/DebugLogger.cpp
    app/FirmwareFiles.cpp
    app/FirmwareUpdate.cpp
    app/VersionsManager.cpp)
