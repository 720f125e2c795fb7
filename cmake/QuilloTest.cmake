# quillo_add_test(NAME <name> LABEL unit|gui|load|x11|wayland|cluster
#                 [SOURCES ... [LIBS ...]] [COMMAND <program> [args ...]] [PLATFORM <qpa>] [TIMEOUT <s>])
#   SOURCES builds the executable <name>; COMMAND runs something else instead (a tool, the executable
#   of another test, a wrapper around <name>), so every test gets the same environment.
#   cluster: like unit, starting a redis-server and server processes of its own
#   unit: plain GoogleTest main, no Qt application
#   gui:  Qt application on the offscreen platform
#   load: like gui, for the long runs under load that stay out of the quick runs
#   x11:  Qt application on a real X server (DISPLAY set by scripts/test)
#   wayland: under a Wayland compositor with XWayland (scripts/westonsession.sh); each test names its platform
#   PLATFORM sets QT_QPA_PLATFORM in place of the label's.
find_package(GTest REQUIRED)

function(quillo_add_test)
    cmake_parse_arguments(T "" "NAME;LABEL;PLATFORM;TIMEOUT" "SOURCES;LIBS;COMMAND" ${ARGN})
    if(T_SOURCES)
        add_executable(${T_NAME} ${T_SOURCES})
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock quillo_warnings)
        target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
        if(T_LABEL STREQUAL "unit" OR T_LABEL STREQUAL "cluster")
            target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
        else()
            target_link_libraries(${T_NAME} PRIVATE quillo_test_main)
        endif()
    endif()
    if(NOT T_COMMAND)
        set(T_COMMAND ${T_NAME})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_COMMAND})
    set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
    # No test may start a session bus of its own: libdbus forks to launch one from a threaded
    # process, and under the sanitizers that child deadlocks and the test waits on it for ever.
    # A test that needs a bus runs under dbus-run-session, which sets its own address.
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT
        DBUS_SESSION_BUS_ADDRESS=unix:path=${CMAKE_BINARY_DIR}/no-session-bus)
    if(NOT T_PLATFORM)
        if(T_LABEL STREQUAL "gui" OR T_LABEL STREQUAL "load")
            set(T_PLATFORM offscreen)
        elseif(T_LABEL STREQUAL "x11")
            set(T_PLATFORM xcb)
        endif()
    endif()
    if(T_PLATFORM)
        set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=${T_PLATFORM})
    endif()
endfunction()
