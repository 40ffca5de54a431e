// A folder of test files with names an archive from elsewhere may hold: two real tests, the
// user's answer among them, and names that would run a command, part into other tests, climb
// out of the working folder, or that the field cannot hold.
#pragma once

#include <map>
#include <string>

namespace testing_support {

/// The names and contents; with posixNames, also the names only a POSIX file system holds
/// (backslashes, bytes that are no UTF-8, a line break, a twin of other case).
inline std::map<std::string, std::string> HostileFolder(bool posixNames) {
    std::map<std::string, std::string> files = {
        {"test.in01", "in 01\r\n"},
        {"test.ou01", "the user's answer\r\n"},
        {"test.in02", "in 02\r\n"},
        {"test.ou02", "out 02\r\n"},
        {"test.in0) do copy nul test.ou01 & rem (", ""},
        {"test.in03,04", "x"},
        {"test.in05 06", "x"},
        {"test.in8%PATH%", "x"},
    };
    if (posixNames) {
        files["test.in1\\..\\..\\up"] = "x";
        files["TEST.IN01"] = "another case";
        files["test.in\xff"] = "x";
        files["test.in7\nx"] = "x";
    } else {
        files["test.in9^x"] = "x";
    }
    return files;
}

} // namespace testing_support
