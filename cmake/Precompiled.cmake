# The framework's headers make up most of what every file of ours parses; each target parses
# them once into a precompiled header. KORVALIN_PCH=OFF compiles without.
option(KORVALIN_PCH "Precompile the framework's headers for each target" ON)

function(korvalin_precompile_headers target)
    if(KORVALIN_PCH)
        target_precompile_headers(${target} PRIVATE
            <juce_gui_basics/juce_gui_basics.h>
            <juce_audio_formats/juce_audio_formats.h>
            ${ARGN})
        # Lets ccache take files that use the precompiled header.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -fpch-preprocess)
        endif()
    endif()
endfunction()
