list(APPEND KORVALIN_SOURCES
    app/CheckUpdate.cpp
    app/DebugLogger.cpp
    app/FirmwareFiles.cpp
    app/VersionsManager.cpp)
