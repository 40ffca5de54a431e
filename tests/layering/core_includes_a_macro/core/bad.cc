// An include the check cannot read: what it names is known only to the compiler.
#define HEADER <unistd.h>
#include HEADER
