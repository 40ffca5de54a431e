// A header of core under another ending is read as every other file.
#pragma once
#include <unistd.h>
