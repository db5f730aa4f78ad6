// The session bus: our own connection to it, made again when the bus dropped the old one.
#include "shell/sessionbus.h"

#include <QFileInfo>

namespace shell {
namespace {

int generation = 0;  // connections lost so far

QString ConnectionName() { return QStringLiteral("hopscoot-session-%1").arg(generation); }

}  // namespace

std::optional<QDBusConnection> SessionBus() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        !QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus")))
        return std::nullopt;
    QDBusConnection bus(ConnectionName());
    if (bus.isConnected()) return bus;
    // Never made, or lost (the bus went, or dropped us): a new connection, under a new name, as a
    // connection once lost never comes back under its own.
    QDBusConnection::disconnectFromBus(ConnectionName());
    ++generation;
    bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName());
    if (!bus.isConnected()) return std::nullopt;
    return bus;
}

}  // namespace shell
