# Compiles one planted source as a build does, with its dependency file, and holds what the
# compiler read to the layers (cmake/check_compiled.cmake).
# usage: cmake -DCOMPILER=<c++> -DROOT=<planted tree> -DSOURCE=<source, relative to ROOT>
#        -DSCRATCH=<folder> -P compile_and_check.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY "${SCRATCH}")
string(MAKE_C_IDENTIFIER "${SOURCE}" name)
set(depfile "${SCRATCH}/${name}.d")
execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only -MD -MF "${depfile}" -MT "${SOURCE}"
                        "-I${ROOT}" "${ROOT}/${SOURCE}" RESULT_VARIABLE code)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "${SOURCE} does not compile")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${ROOT} -DDEPFILES=${depfile}
                        -P "${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_compiled.cmake"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT code EQUAL 0)
    message(FATAL_ERROR "refused")
endif()
