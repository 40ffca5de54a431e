# Who may include whom. The behaviour is written once, free of any toolkit and of the system;
# the bindings, the platforms and the interpreter build on it, never the other way round. Every
# #include of the tree's code is checked against its layer's allow-list: the project's headers
# it may include, and the families of system headers it may. Anything else fails the build,
# naming the file.
# usage: cmake -DROOT=<source folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

# The C++ standard library without the parts that reach the system: files and streams on them
# (<fstream>, <filesystem>, <iostream>, <cstdio>), the environment, signals and processes
# (<cstdlib>, <csignal>), the clocks and the locale (<chrono>, <ctime>, <clocale>, <locale>),
# and <random>'s device. Threads and their locks stay: they spread work, they reach nothing.
set(std_pure algorithm any array atomic bit bitset cassert cctype cfloat charconv climits cmath
    compare concepts condition_variable cstddef cstdint cstring cuchar cwchar cwctype deque
    exception functional initializer_list iterator limits list map memory mutex new numbers
    numeric optional queue ranges set span sstream stack stdexcept string string_view
    system_error thread tuple type_traits typeinfo unordered_map unordered_set utility variant
    vector)
# The standard library's parts that reach the system.
set(std_system cerrno chrono clocale csignal cstdio cstdlib ctime filesystem fstream iostream
    istream locale ostream random)
# POSIX and Linux headers, the Windows API's, and the toolkit's, as patterns.
set(posix_headers "^(unistd|fcntl|dirent|poll|signal|strings|spawn|dlfcn|pwd|termios)\\.h$|^(sys|linux)/")
set(windows_headers "^(windows|windowsx|commctrl|uxtheme|vsstyle|oleacc|objbase|psapi|shellapi|shlobj|shobjidl|winbase|winuser|processthreadsapi|winver)\\.h$")
set(qt_headers "^Q[A-Za-z]*(/|$)|^Qt[A-Za-z]*/")
# The X protocol's client library, under the toolkit on Linux.
set(xcb_headers "^xcb/")

# Each layer: the project's headers it may include (prefixes), and the system's families.
# The ground floor: the rules of the batch language that every layer shares (cmd's syntax, the
# console's words and marks, devices and names), which includes nothing of ours.
set(layer_cmdlang "cmdlang/")
set(system_cmdlang std_pure)
set(layer_core "cmdlang/;core/;platform/platform.h")
set(system_core std_pure)
set(layer_platform "cmdlang/;platform/platform.h;platform/system.h;platform/command_line.h")
set(system_platform std_pure)
set(layer_platform_posix "cmdlang/;platform/platform.h;platform/system.h;platform/command_line.h;platform/script_bytes.h;platform/posix/;batch/paths.h;platform/run_channel.h")
set(system_platform_posix std_pure std_system posix)
set(layer_platform_windows "cmdlang/;platform/platform.h;platform/system.h;platform/command_line.h;platform/script_bytes.h;platform/windows/")
set(system_platform_windows std_pure std_system windows)
set(layer_batch "cmdlang/;batch/")
set(system_batch std_pure std_system posix)
set(layer_ui "cmdlang/;ui/controls.h;ui/widgets.h;ui/field/;ui/Velmora_Unit.h;core/;platform/platform.h")
set(system_ui std_pure)
# The field: its kinds, its text and the long edit, free of the window and of any toolkit.
set(layer_ui_field "cmdlang/;ui/field/")
set(system_ui_field std_pure)
set(layer_ui_qt "${layer_ui};ui/qt/;platform/run_channel.h;platform/posix/child_process.h")
# The Linux console window watches its interpreter with POSIX calls; the main window reads the
# window manager's frame from X.
set(system_ui_qt std_pure std_system qt posix xcb)
set(layer_ui_win32 "${layer_ui};ui/win32/;platform/windows/wide.h")
set(system_ui_win32 std_pure std_system windows)
# The programs' starts make the running system and hand it to the window.
set(layer_app "cmdlang/;app/;ui/;core/;platform/;batch/")
set(system_app std_pure std_system posix windows qt)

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
    set(owner "${folder}")
    string(REPLACE "/" "_" layer "${owner}")
    while(NOT DEFINED layer_${layer} AND owner MATCHES "/")
        get_filename_component(owner "${owner}" DIRECTORY)
        string(REPLACE "/" "_" layer "${owner}")
    endwhile()
    if(NOT DEFINED layer_${layer})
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
