# What the system-free libraries call: every symbol an archive of core/ or of the toolkit-free
# ui/ leaves undefined must be one of its own, one of the archives it builds on, or one of the
# C++ runtime's below. The include check reads the sources; this reads what the compiler made
# of them, so a call into the system through a permitted header (<string> brings std::getenv
# and std::system along) fails the build too, naming the symbol.
# With -DOBJDUMP=<objdump>, the archive is a layer's headers compiled with every inline
# function kept in a section of its own (-fkeep-inline-functions -ffunction-sections): what the
# inline functions of the program's own namespaces call is checked then, not what the standard
# library's inline code calls of the C library on its own behalf.
# usage: cmake -DNM=<nm> -DLIBRARY=<archive> [-DWITH=<archive>,...] [-DOBJDUMP=<objdump>]
#        -P check_symbols.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT NM OR NOT LIBRARY)
    message(FATAL_ERROR "check_symbols.cmake needs -DNM=<nm> -DLIBRARY=<archive>")
endif()

# The C++ runtime and the compiler's helpers, by their demangled names: allocation, exceptions
# and unwinding, type information, the memory and string primitives the compilers emit (clang
# makes a comparison for equality bcmp), <cmath>'s functions, the locks that std::mutex
# inlines, and the sanitizers' hooks.
set(runtime
    "^_Unwind_" "^__cxa_" "^__gxx_personality" "^__cxxabiv1::" "^typeinfo for " "^typeinfo name for "
    "^vtable for " "^operator (new|delete)" "^(memchr|memcmp|bcmp|memcpy|memmove|memset|strlen)$"
    "^(ceil|floor|round|lround|trunc|sqrt|cbrt|exp|exp2|log|log2|log10|pow|fabs|fmod|ldexp|frexp)[fl]?$"
    "^__popcount" "^__stack_chk_fail$" "^___?chkstk" "^pthread_(mutex|cond|rwlock)_[a-z]+$" "^pthread_once$"
    "^__tls_get_addr$" "^_GLOBAL_OFFSET_TABLE_$" "^__dso_handle$" "^__emutls_"
    "^__(asan|ubsan|lsan|sanitizer)_" "^__(mem(cpy|move|set)|strlen)_chk$"
    # <cwctype>'s case mapping, by which names are compared without regard to case.
    "^tow(upper|lower)$")
# The standard library's code, but for the parts that reach the system: files and streams,
# the clocks, the random device, the console streams and their start, the environment.
set(std_allowed "^std::")
set(std_refused
    "^std::(__cxx11::)?(filesystem|__fs)::" "^std::chrono::.*_clock::now"
    "^std::random_device" "^std::(__cxx11::)?basic_(i|o)?fstream" "^std::(__cxx11::)?basic_filebuf"
    "^std::(w?cout|w?cin|w?cerr|w?clog)$" "^std::ios_base::Init" "^std::this_thread::__sleep_for"
    "^std::(getenv|system)$")

# The lines a tool prints of an archive, as a list.
function(lines_of tool arguments archive result)
    execute_process(COMMAND "${tool}" ${arguments} "${archive}" OUTPUT_VARIABLE out
                    RESULT_VARIABLE code ERROR_QUIET)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${tool} could not read ${archive}")
    endif()
    string(REPLACE ";" "\\;" out "${out}")
    string(REPLACE "\n" ";" lines "${out}")
    set(${result} "${lines}" PARENT_SCOPE)
endfunction()

# Names that the archives define, and those each leaves open, demangled.
function(symbols archive mode result)
    lines_of("${NM}" "-C;${mode};--format=posix" "${archive}" lines)
    set(names "")
    foreach(line IN LISTS lines)
        # "name type [value size]"; an archive member's heading ends with ":" and has no type.
        string(STRIP "${line}" line)
        if(line MATCHES "^(.+) ([A-Za-z])( [0-9a-fA-F]+)*$")
            set(name "${CMAKE_MATCH_1}")
            string(REGEX REPLACE "\\(.*$" "" name "${name}")
            list(APPEND names "${name}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    set(${result} "${names}" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" with "${WITH}")
set(defined "")
foreach(archive IN LISTS LIBRARY with)
    symbols("${archive}" --defined-only names)
    list(APPEND defined ${names})
endforeach()
if(OBJDUMP)
    # The symbols that the sections of the program's own functions refer to.
    lines_of("${OBJDUMP}" "-r;-C" "${LIBRARY}" lines)
    set(open "")
    set(ours FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^RELOCATION RECORDS FOR \\[([^]]+)\\]:")
            set(ours FALSE)
            if(CMAKE_MATCH_1 MATCHES "^\\.text[.$]_ZNK?(4core|3cmd|2ui|8platform|8TfrmMain)")
                set(ours TRUE)
            endif()
        elseif(ours AND line MATCHES "^[0-9a-fA-F]+ +[A-Za-z0-9_]+ +(.+)$")
            set(name "${CMAKE_MATCH_1}")
            string(REGEX REPLACE "[-+]0x[0-9a-fA-F]+$" "" name "${name}")
            string(REGEX REPLACE "\\(.*$" "" name "${name}")
            string(STRIP "${name}" name)
            if(NOT name MATCHES "^[.$]" AND NOT name STREQUAL "")
                list(APPEND open "${name}")
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES open)
else()
    symbols("${LIBRARY}" --undefined-only open)
endif()

set(refused "")
foreach(name IN LISTS open)
    # The Windows toolchain's import thunks name the system's functions.
    string(REGEX REPLACE "^__imp_" "" plain "${name}")
    if(name IN_LIST defined OR plain IN_LIST defined)
        continue()
    endif()
    set(allowed FALSE)
    foreach(pattern IN LISTS runtime)
        if(plain MATCHES "${pattern}")
            set(allowed TRUE)
        endif()
    endforeach()
    if(plain MATCHES "${std_allowed}")
        set(allowed TRUE)
        foreach(pattern IN LISTS std_refused)
            if(plain MATCHES "${pattern}")
                set(allowed FALSE)
            endif()
        endforeach()
    endif()
    if(NOT allowed)
        list(APPEND refused "${name}")
    endif()
endforeach()
if(refused)
    get_filename_component(shown "${LIBRARY}" NAME)
    list(JOIN refused "\n  " text)
    message(FATAL_ERROR "${shown} calls what its layer may not:\n  ${text}")
endif()
