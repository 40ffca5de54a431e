// A comment between the # and its keyword.
#/* a */include "ui/controls.h"
int Use() { return Planted(); }
