# quillo_soname(<prefix> <library> [HINTS dir...]): sets <prefix>_SONAME to the SONAME of the library
# the linker would take for -l<library> (its path is cached as <prefix>_FILE). A library opened late
# is opened by this name, so it is the version the program was built against whatever SONAME the
# distribution gives it; one without a SONAME fails the configuration, not the first use.
function(quillo_soname prefix library)
    cmake_parse_arguments(S "" "" "HINTS" ${ARGN})
    find_library(${prefix}_FILE ${library} HINTS ${S_HINTS} REQUIRED)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${${prefix}_FILE} OUTPUT_VARIABLE headers)
    string(REGEX MATCH "SONAME +([^ \n]+)" soname "${headers}")
    if(NOT CMAKE_MATCH_1)
        message(FATAL_ERROR "cannot read the SONAME of ${${prefix}_FILE}")
    endif()
    set(${prefix}_SONAME ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
