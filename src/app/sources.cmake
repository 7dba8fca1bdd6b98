list(APPEND KORVALIN_SOURCES
    app/CheckUpdate.cpp
    app/DebugLogger.cpp
    app/VersionsManager.cpp)
