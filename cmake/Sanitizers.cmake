# Sanitizer builds, chosen with KORVALIN_SANITIZE:
#   address  AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer
#   thread   ThreadSanitizer
# The flags apply to everything compiled and linked in the tree, JUCE included. Such a tree is
# meant to be built as RelWithDebInfo and is compiled at -O1 -g1 (line tables) for readable stacks at a usable
# speed; with Release, JUCE's own recommended flags would put -O3 back on JUCE.
set(KORVALIN_SANITIZER_DIR "${CMAKE_SOURCE_DIR}/tools/sanitizers")

set(korvalin_sanitize_flags)
if(KORVALIN_SANITIZE STREQUAL "address")
    # Every UndefinedBehaviorSanitizer report aborts, whatever the run-time options say.
    set(korvalin_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(KORVALIN_SANITIZE STREQUAL "thread")
    set(korvalin_sanitize_flags -fsanitize=thread)
elseif(NOT KORVALIN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "KORVALIN_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(korvalin_sanitize_flags)
    string(TOUPPER "${KORVALIN_SANITIZE}" korvalin_sanitize_kind)
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
        message(WARNING "Sanitizer builds should use CMAKE_BUILD_TYPE=RelWithDebInfo: "
                        "with Release, JUCE is compiled at -O3 without debug information.")
    endif()
    add_compile_options(${korvalin_sanitize_flags} -fno-omit-frame-pointer -O1 -g1)
    add_link_options(${korvalin_sanitize_flags})

    # Every executable of the tree gets the default run-time options and suppression files
    # compiled in, so that the tests, the editor and the tools run during the build report
    # the same way with or without the environment the scripts set.
    function(korvalin_add_sanitizer_defaults dir)
        get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "EXECUTABLE")
                target_sources(${target} PRIVATE "${KORVALIN_SANITIZER_DIR}/SanitizerDefaults.cpp")
                target_compile_definitions(${target} PRIVATE
                    KORVALIN_SANITIZE_${korvalin_sanitize_kind}=1
                    KORVALIN_SANITIZER_DIR="${KORVALIN_SANITIZER_DIR}")
            endif()
        endforeach()
        get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
        foreach(subdir IN LISTS subdirs)
            korvalin_add_sanitizer_defaults("${subdir}")
        endforeach()
    endfunction()
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}"
        CALL korvalin_add_sanitizer_defaults "${CMAKE_SOURCE_DIR}")
endif()
