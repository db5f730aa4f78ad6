// TTrayIcon: QSystemTrayIcon on XEmbed trays, our own StatusNotifierItem on StatusNotifier hosts.
#include "shell/tray/trayicon.h"

#include "shell/tray/statusnotifier.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

namespace shell {

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent) {}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::Add(const QIcon& icon, const QString& tip, QMenu* menu) {
    if (xembed_ || notifier_) return;  // already there: the add is refused without effect
    // A StatusNotifier host shows the item's exported menu itself; an XEmbed tray reports the
    // right press, and the program opens its menu at the cursor.
    if (menu && TStatusNotifier::HostRegistered())
        AddNotifier(icon, tip, menu);
    else
        AddXEmbed(icon, tip, menu);
}

void TTrayIcon::AddXEmbed(const QIcon& icon, const QString& tip, QMenu* menu) {
    xembed_ = new QSystemTrayIcon(icon, this);
    xembed_->setToolTip(tip);
    // Qt reports Trigger for a left press and Context for a right press (with no menu attached
    // the press is ours). A double click comes as Trigger then DoubleClick: only the first
    // press acts.
    connect(xembed_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) {
                if (!OnPress) return;
                if (r == QSystemTrayIcon::Trigger) OnPress(Qt::LeftButton, QCursor::pos());
                if (r == QSystemTrayIcon::Context) OnPress(Qt::RightButton, QCursor::pos());
            });
    xembed_->show();
    if (!menu) return;
    // The panel may come later (the program started at login before it). An XEmbed tray that
    // starts takes the icon by itself; a StatusNotifier host gets the item when it registers,
    // unless an XEmbed tray has the icon by then.
    hostWatch_ = new THostWatch(
        [this, icon, tip, menu = QPointer<QMenu>(menu)] {
            hostWatch_->deleteLater();
            hostWatch_ = nullptr;
            if (!xembed_ || !menu || QSystemTrayIcon::isSystemTrayAvailable()) return;
            delete xembed_;
            xembed_ = nullptr;
            AddNotifier(icon, tip, menu);
        },
        this);
}

void TTrayIcon::AddNotifier(const QIcon& icon, const QString& tip, QMenu* menu) {
    notifier_ = new TStatusNotifier(icon, tip, menu, this);
    notifier_->OnPress = [this](Qt::MouseButton b, QPoint cursor) {
        if (OnPress) OnPress(b, cursor);
    };
}

void TTrayIcon::Remove() {
    delete hostWatch_;
    hostWatch_ = nullptr;
    delete notifier_;
    notifier_ = nullptr;
    if (!xembed_) return;
    xembed_->hide();
    delete xembed_;
    xembed_ = nullptr;
}

}  // namespace shell
