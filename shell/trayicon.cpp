// TTrayIcon over QSystemTrayIcon (XEmbed trays and StatusNotifierItem hosts alike).
#include "shell/trayicon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSystemTrayIcon>

namespace shell {

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent) {}

namespace {

// Whether Qt serves the icon as a StatusNotifierItem: it does when a StatusNotifier host is
// registered with the watcher on the session bus when the first tray icon is made.
bool StatusNotifierHost() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

}  // namespace

void TTrayIcon::Add(const QIcon& icon, const QString& tip, QMenu* menu) {
    if (icon_) return;  // already there: the add is refused without effect
    // A StatusNotifier host shows the item's exported menu itself, and the application name as
    // the item's title (an XEmbed icon's window would be titled so too, so it is set only here).
    // An XEmbed tray reports the right press, and the program opens its menu at the cursor.
    const bool notifierHost = menu && StatusNotifierHost();
    if (notifierHost) QCoreApplication::setApplicationName(tip);
    icon_ = new QSystemTrayIcon(icon, this);
    icon_->setToolTip(tip);
    if (notifierHost) icon_->setContextMenu(menu);
    // Qt reports Trigger for a left press and Context for a right press (with no menu attached
    // the press is ours). A double click comes as Trigger then DoubleClick: only the first
    // press acts.
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (!OnPress) return;
        if (r == QSystemTrayIcon::Trigger) OnPress(Qt::LeftButton, QCursor::pos());
        if (r == QSystemTrayIcon::Context) OnPress(Qt::RightButton, QCursor::pos());
    });
    icon_->show();
}

void TTrayIcon::Remove() {
    if (!icon_) return;
    icon_->hide();
    delete icon_;
    icon_ = nullptr;
}

}  // namespace shell
