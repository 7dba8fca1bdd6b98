# Starts the editor without a display: it must say so on standard error and exit non-zero.
#   cmake -DEDITOR=<editor> -DHOME_DIR=<empty folder> -P NoDisplayCheck.cmake
file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}")
execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY "HOME=${HOME_DIR}" "${EDITOR}"
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET TIMEOUT 30)
if(result EQUAL 0 OR NOT result MATCHES "^[0-9]+$")
    message(FATAL_ERROR "editor without a display ended with: ${result}\n${errors}")
endif()
if(NOT errors MATCHES "no display found")
    message(FATAL_ERROR "no message on standard error, got:\n${errors}")
endif()
message(STATUS "exit ${result}: ${errors}")
