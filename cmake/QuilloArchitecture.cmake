# Writes the direct links of every target under src/, server/ and tools/ to target-links.txt, one
# "target|folder|link;link;..." line each, for ArchitectureTableTest, which holds the README's
# architecture table against them (the same graph cmake --graphviz draws). Included last, once
# every target exists.
function(quillo_collect_targets dir out)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        quillo_collect_targets(${sub} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

quillo_collect_targets(${PROJECT_SOURCE_DIR} quillo_all_targets)
set(quillo_links_text "")
foreach(target IN LISTS quillo_all_targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    # Qt's resource objects are part of the target that asked for them.
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY" OR target MATCHES "_resources_[0-9]+$"
       OR NOT folder MATCHES "^(src|server|tools)(/|$)")
        continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
        set(links "")
    endif()
    # A module the program loads is built with it through add_dependencies, which the graph shows too.
    get_target_property(deps ${target} MANUALLY_ADDED_DEPENDENCIES)
    foreach(dep IN LISTS deps)
        if(TARGET ${dep})
            get_target_property(dep_type ${dep} TYPE)
            if(NOT dep_type STREQUAL "UTILITY")
                list(APPEND links ${dep})
            endif()
        endif()
    endforeach()
    string(APPEND quillo_links_text "${target}|${folder}|${links}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/target-links.txt "${quillo_links_text}")

quillo_add_test(NAME ArchitectureTableTest LABEL unit
    COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md -DLINKS=${CMAKE_BINARY_DIR}/target-links.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckArchitecture.cmake)
