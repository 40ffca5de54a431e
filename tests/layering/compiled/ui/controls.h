// A header of the window, planted for the compiled check.
#pragma once

inline int Planted() {
    return 1;
}
