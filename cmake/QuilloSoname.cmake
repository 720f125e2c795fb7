# quillo_soname(<prefix> <library> [HINTS dir...]): sets <prefix>_SONAME to the SONAME of the library
# the linker would take for -l<library> (its path is cached as <prefix>_FILE). A library opened late
# is opened by this name, so it is the version the program was built against whatever SONAME the
# distribution gives it; one without a SONAME fails the configuration, not the first use. The name
# is cached, so the packaging sees it too.
function(quillo_soname prefix library)
    cmake_parse_arguments(S "" "" "HINTS" ${ARGN})
    find_library(${prefix}_FILE ${library} HINTS ${S_HINTS} REQUIRED)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${${prefix}_FILE} OUTPUT_VARIABLE headers)
    string(REGEX MATCH "SONAME +([^ \n]+)" soname "${headers}")
    if(NOT CMAKE_MATCH_1)
        message(FATAL_ERROR "cannot read the SONAME of ${${prefix}_FILE}")
    endif()
    set(${prefix}_SONAME ${CMAKE_MATCH_1} CACHE INTERNAL "SONAME of ${${prefix}_FILE}")
endfunction()

# quillo_soname_package(<var> <prefix>): the Debian package that holds the library quillo_soname
# found, for the package's dependencies, since shlibdeps does not see a library opened late. Where
# dpkg does not know the file, the name Debian's policy gives it (libzip.so.4: libzip4).
function(quillo_soname_package var prefix)
    get_filename_component(dir ${${prefix}_FILE} DIRECTORY)
    execute_process(COMMAND dpkg-query --search ${dir}/${${prefix}_SONAME}
                    OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND owner MATCHES "^([^:,]+)")
        set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
        return()
    endif()
    string(REGEX REPLACE "([0-9])\\.so\\." "\\1-" package ${${prefix}_SONAME}) # libfoo1.so.2: libfoo1-2
    string(REPLACE ".so." "" package ${package})
    set(${var} ${package} PARENT_SCOPE)
endfunction()
