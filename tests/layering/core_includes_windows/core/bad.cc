// A core file that includes the Windows API: the check refuses it.
#include <windows.h>
