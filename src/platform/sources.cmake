list(APPEND KORVALIN_SOURCES
    platform/DebugLogger.cpp
    platform/Platform.cpp
    platform/WebBrowser.cpp)
