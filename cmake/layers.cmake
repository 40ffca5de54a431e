# The layers of the tree and what each may build on, read by both layer checks: the one of the
# sources' lines (check_layers.cmake) and the one of what the compiler read (check_compiled.cmake).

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

# The folder whose layer a file of the tree is held to: its own, or its nearest parent's that has
# one; empty for a file of no layer.
function(layer_of file result)
    get_filename_component(owner "${file}" DIRECTORY)
    string(REPLACE "/" "_" layer "${owner}")
    while(NOT DEFINED layer_${layer} AND owner MATCHES "/")
        get_filename_component(owner "${owner}" DIRECTORY)
        string(REPLACE "/" "_" layer "${owner}")
    endwhile()
    if(NOT DEFINED layer_${layer})
        set(layer "")
    endif()
    set(${result} "${layer}" PARENT_SCOPE)
endfunction()

