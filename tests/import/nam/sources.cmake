list(APPEND KORVALIN_TEST_SOURCES
    import/nam/NamLoadTest.cpp
    import/nam/NamReferenceTest.cpp
)
# The shared reference data: beside the clone in CI.
set(KORVALIN_SHARED_DIR "${CMAKE_SOURCE_DIR}/../shared" CACHE PATH "The shared reference data (nam-reference/...)")
set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/import/nam/NamReferenceTest.cpp" PROPERTIES
    COMPILE_DEFINITIONS "KORVALIN_NAM_REFERENCE_DIR=\"${KORVALIN_SHARED_DIR}/nam-reference\"")
