# Who may include whom. The behaviour is written once, free of any toolkit and of the system;
# the bindings, the platforms and the interpreter build on it, never the other way round. Every
# #include of the tree's code is checked against its layer's allow-list: the project's headers
# it may include, and the families of system headers it may. Anything else fails the build,
# naming the file.
# usage: cmake -DROOT=<source folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/layers.cmake")

if(NOT ROOT)
    message(FATAL_ERROR "check_layers.cmake needs -DROOT=<source folder>")
endif()

# Whether the system header name is in one of the families.
function(system_header_allowed name families result)
    set(allowed FALSE)
    foreach(family IN LISTS families)
        if(family STREQUAL "std_pure" OR family STREQUAL "std_system")
            if(name IN_LIST ${family})
                set(allowed TRUE)
            endif()
        elseif(name MATCHES "${${family}_headers}")
            set(allowed TRUE)
        endif()
    endforeach()
    set(${result} ${allowed} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/cmdlang/*" "${ROOT}/core/*" "${ROOT}/platform/*"
     "${ROOT}/ui/*" "${ROOT}/batch/*" "${ROOT}/app/*")
set(broken "")
foreach(file IN LISTS files)
    # Every file under a layer is read, whatever its name; a folder of no layer of its own is
    # held to its nearest parent's.
    get_filename_component(folder "${file}" DIRECTORY)
    layer_of("${file}" layer)
    if(layer STREQUAL "")
        list(APPEND broken "${file}: a folder of no layer (${folder})")
        continue()
    endif()
    file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*(include|include_next|import)([^A-Za-z0-9_]|$)")
    foreach(line IN LISTS includes)
        if(NOT line MATCHES "^[ \t]*#[ \t]*[a-z_]+[ \t]*([<\"])([^>\"]*)[>\"]")
            # A macro, or a line continued: what it names is known only to the compiler.
            string(REGEX REPLACE "^[ \t]*#[ \t]*[a-z_]+[ \t]*" "" shown "${line}")
            list(APPEND broken "${file}: includes ${shown}, which the check cannot read")
            continue()
        endif()
        set(kind "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        if(name MATCHES "(^|/|\\\\)\\.\\.(/|\\\\|$)")
            list(APPEND broken "${file}: includes ${kind}${name}, which climbs out of its folder")
            continue()
        endif()
        if(kind STREQUAL "\"")
            # A header beside the file, or one of the layer's own.
            if(EXISTS "${ROOT}/${folder}/${name}" AND NOT name MATCHES "/")
                continue()
            endif()
            set(allowed FALSE)
            foreach(prefix IN LISTS layer_${layer})
                string(LENGTH "${prefix}" length)
                string(SUBSTRING "${name}" 0 ${length} start)
                if(start STREQUAL prefix)
                    set(allowed TRUE)
                endif()
            endforeach()
            if(NOT allowed AND NOT name MATCHES "^velmora_version\\.h$")
                list(APPEND broken "${file}: includes \"${name}\", which its layer may not")
            endif()
        else()
            system_header_allowed("${name}" "${system_${layer}}" allowed)
            if(NOT allowed)
                list(APPEND broken "${file}: includes <${name}>, which its layer may not")
            endif()
        endif()
    endforeach()
endforeach()
if(broken)
    list(JOIN broken "\n  " text)
    message(FATAL_ERROR "Includes that cross the layers:\n  ${text}")
endif()
