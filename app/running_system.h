// The running system, as the window takes it: made at the program's start and handed in.
#pragma once

#include "platform/system.h"
#include "ui/Velmora_Unit.h"

namespace app {

inline ui::System RunningSystem() {
    return ui::System(platform::CreateSystemPlatform(), platform::PhysicalMemory(),
                      platform::PrepareLargeBuffer);
}

} // namespace app
