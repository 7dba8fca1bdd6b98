list(APPEND KORVALIN_SOURCES
    app/DebugLogger.cpp)
