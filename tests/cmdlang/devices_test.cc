// The device names, as the interpreter and the program's looks at the folder both read them.
#include <gtest/gtest.h>

#include "cmdlang/devices.h"

namespace {

// Runs cmd::IsDeviceName over a table of names and checks both its answer and the flag it writes:
// con.in counts as a device, nul.txt also sets the flag, and COM0, COM10 and NULL do neither.
TEST(DeviceNames, StandForTheDeviceWithAnyExtensionAndCase) {
    const struct {
        const char *part;
        bool device, nul;
    } cases[] = {
        {"CON", true, false},       {"con.in", true, false},   {"NUL", true, true},
        {"nul.txt", true, true},    {"PRN", true, false},      {"aux", true, false},
        {"COM1", true, false},      {"lpt9.out", true, false}, {"CONIN$", true, false},
        {"conout$.x", true, false}, {"CON .in", true, false},  {"COM0", false, false},
        {"COM10", false, false},    {"CONSOLE", false, false}, {"CO", false, false},
        {"test.in", false, false},  {"", false, false},        {"NULL", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.part);
        // Starting from the opposite of the expected value makes a call that leaves the flag
        // unwritten fail.
        bool nul = !c.nul;
        EXPECT_EQ(cmd::IsDeviceName(c.part, &nul), c.device);
        EXPECT_EQ(nul, c.nul);
    }
}

} // namespace
