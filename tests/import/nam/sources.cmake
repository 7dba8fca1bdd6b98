list(APPEND KORVALIN_TEST_SOURCES
    import/nam/NamLoadTest.cpp
    import/nam/NamReferenceTest.cpp
)
