// A core file that calls the system itself: the check refuses it.
#include <unistd.h>
