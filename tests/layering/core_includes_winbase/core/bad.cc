// A core file that includes a Windows API header beyond windows.h: the check refuses it.
#include <shellapi.h>
