// The desktop's session bus, which the toolkit's accessibility connects to.
#pragma once

#include <QtGlobal>

namespace app {

/// Where no session bus is named, the toolkit would have one started for it (D-Bus's
/// autolaunch), which outlives the program: none is started, and the program goes without.
inline void NoSessionBusOfItsOwn() {
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace app
