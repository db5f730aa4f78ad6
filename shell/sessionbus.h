// The session bus, only where the session announces one.
#pragma once

#include <QDBusConnection>

#include <optional>

namespace shell {

// The session bus connection, when DBUS_SESSION_BUS_ADDRESS names a bus or $XDG_RUNTIME_DIR/bus
// exists and the connection works; std::nullopt otherwise. Without that check the D-Bus library
// would try to start a bus of its own for the display (dbus-launch).
std::optional<QDBusConnection> SessionBus();

}  // namespace shell
