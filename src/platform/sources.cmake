list(APPEND KORVALIN_SOURCES
    platform/Platform.cpp
    platform/WebBrowser.cpp)
