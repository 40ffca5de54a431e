// The running system itself: its platform, and what the program asks of the machine beside
// the seam (memory, the display, the process's start).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

/// The real system's services.
std::unique_ptr<Platform> CreateSystemPlatform(QuestionHandler question = {});

/// Gives the process what a Windows process always has (COMSPEC); call once at start.
void PrepareProcess();

/// Tells the system that a fresh buffer of this size is about to be filled once, front to
/// back, so it can back it with large pages.
void PrepareLargeBuffer(void *data, std::size_t size);

/// True when a window can be shown: a desktop session whose display answers, or a Qt platform
/// other than X11 and Wayland chosen with QT_QPA_PLATFORM.
bool DisplayAvailable();
/// Why no window can be shown, in a few words; empty when one can.
std::string DisplayProblem();

/// The machine's physical memory in bytes, or 0 when it cannot be read.
std::uint64_t PhysicalMemory();

} // namespace platform
