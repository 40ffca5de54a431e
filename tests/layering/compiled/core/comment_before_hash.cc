// A comment before the #: the line check reads no include here.
/* a */ #include "ui/controls.h"
int Use() { return Planted(); }
