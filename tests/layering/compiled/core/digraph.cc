// The digraph of the #.
%:include "ui/controls.h"
int Use() { return Planted(); }
