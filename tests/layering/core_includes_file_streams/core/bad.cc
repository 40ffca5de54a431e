// A core file that writes files itself rather than through the seam: the check refuses it.
#include <fstream>
