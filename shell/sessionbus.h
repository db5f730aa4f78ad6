// The session bus, only where the session announces one.
#pragma once

#include <QDBusConnection>

#include <optional>

namespace shell {

// The session bus connection, when DBUS_SESSION_BUS_ADDRESS names a bus or $XDG_RUNTIME_DIR/bus
// exists and the connection works; std::nullopt otherwise. Without that check the D-Bus library
// would try to start a bus of its own for the display (dbus-launch). A connection the bus dropped
// (or a bus that was restarted) is replaced by a new one at the next call: whoever registered
// objects on the old one registers them again (the bus's local Disconnected signal tells).
std::optional<QDBusConnection> SessionBus();

}  // namespace shell
