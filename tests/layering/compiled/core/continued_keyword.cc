// The keyword cut by a continued line.
#inc\
lude "ui/controls.h"
int Use() { return Planted(); }
