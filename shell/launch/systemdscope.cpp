// StartTransientUnit over QtDBus.
#include "shell/launch/systemdscope.h"

#include "shell/sessionbus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace shell {
namespace {

// One unit property: (sv).
struct TUnitProperty {
    QString name;
    QDBusVariant value;
};

// Marshals one property as the D-Bus structure (sv). A list of these then goes out as a(sv), the
// property array StartTransientUnit takes.
QDBusArgument& operator<<(QDBusArgument& arg, const TUnitProperty& p) {
    arg.beginStructure();
    arg << p.name << p.value;
    arg.endStructure();
    return arg;
}

// Never used for sending, but qDBusRegisterMetaType needs both directions.
const QDBusArgument& operator>>(const QDBusArgument& arg, TUnitProperty& p) {
    arg.beginStructure();
    arg >> p.name >> p.value;
    arg.endStructure();
    return arg;
}

// An auxiliary unit: (sa(sv)); none are sent.
struct TAuxUnit {
    QString name;
    QList<TUnitProperty> properties;
};

// Marshals an auxiliary unit as (sa(sv)), nesting the property list within it.
QDBusArgument& operator<<(QDBusArgument& arg, const TAuxUnit& u) {
    arg.beginStructure();
    arg << u.name << u.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, TAuxUnit& u) {
    arg.beginStructure();
    arg >> u.name >> u.properties;
    arg.endStructure();
    return arg;
}

}  // namespace
}  // namespace shell

// Declared outside the namespace so that QVariant::fromValue and qDBusRegisterMetaType accept
// these types.
Q_DECLARE_METATYPE(shell::TUnitProperty)
Q_DECLARE_METATYPE(shell::TAuxUnit)

namespace shell {

// Escapes the id byte by byte in UTF-8. For example, `org.foo-bar` becomes `org.foo\x2dbar`, and a
// leading `.` becomes `\x2e`. A non-ASCII character gives one `\xNN` per byte.
QString ScopeName(const QString& id, pid_t pid) {
    // As systemd-escape: "/" becomes "-"; [A-Za-z0-9:_.] stay, but a leading "."; every other
    // byte (including "-", the unit name's own separator) becomes "\xNN".
    QString escaped;
    const QByteArray bytes = id.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                           (b >= '0' && b <= '9') || b == ':' || b == '_' || (b == '.' && i > 0);
        if (b == '/')
            escaped += QLatin1Char('-');
        else if (plain)
            escaped += QLatin1Char(static_cast<char>(b));
        else
            escaped += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    // Appending the pid keeps two scopes for the same application apart.
    return QStringLiteral("app-hopscoot-%1-%2.scope").arg(escaped).arg(pid);
}

void PlaceInScope(pid_t pid, const QString& id, const QString& description) {
    const std::optional<QDBusConnection> bus = SessionBus();
    if (!bus) return;
    // The static initializer registers the types once per process, before the first call marshals
    // them.
    static const bool registered = [] {
        qDBusRegisterMetaType<TUnitProperty>();
        qDBusRegisterMetaType<QList<TUnitProperty>>();
        qDBusRegisterMetaType<TAuxUnit>();
        qDBusRegisterMetaType<QList<TAuxUnit>>();
        return true;
    }();
    (void)registered;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
        QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("StartTransientUnit"));
    call.setAutoStartService(false);  // no manager: an error comes back, nothing is started
    // PIDs goes as an array of uint32 holding just this child. The other three properties are
    // strings.
    const QList<TUnitProperty> properties = {
        {QStringLiteral("PIDs"),
         QDBusVariant(QVariant::fromValue(QList<uint>{static_cast<uint>(pid)}))},
        {QStringLiteral("Slice"), QDBusVariant(QStringLiteral("app.slice"))},
        {QStringLiteral("CollectMode"), QDBusVariant(QStringLiteral("inactive-or-failed"))},
        {QStringLiteral("Description"), QDBusVariant(description)},
    };
    // The arguments go in the order StartTransientUnit expects: unit name, mode, properties, and
    // an empty auxiliary-unit list.
    call << ScopeName(id, pid) << QStringLiteral("fail") << QVariant::fromValue(properties)
         << QVariant::fromValue(QList<TAuxUnit>());
    bus->asyncCall(call);  // the reply, or its absence, changes nothing
}

}  // namespace shell
