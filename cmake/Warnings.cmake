# Warning flags for our own targets only; JUCE's sources are not ours to fix.
function(korvalin_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
