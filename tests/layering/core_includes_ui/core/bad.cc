// A core file that reaches into a binding: the check refuses it.
#include "ui/qt/main_window.h"
