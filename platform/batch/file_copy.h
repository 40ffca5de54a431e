// Copying file contents, by the kernel where it can.
#pragma once

#include <string>

namespace batch {

/// Appends the content of the file at source to the open descriptor out. In ASCII mode the
/// source ends at its first Ctrl-Z. Gives 0 or the errno of the failure.
int AppendFileTo(int out, const std::string &source, bool ascii);

} // namespace batch
