// TTrayIcon: QSystemTrayIcon on XEmbed trays, our own StatusNotifierItem on StatusNotifier hosts.
#include "shell/tray/trayicon.h"

#include "shell/tray/statusnotifier.h"
#include "shell/xconnection.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <cstdlib>

namespace shell {
namespace {

// Whether an XEmbed tray holds the screen's tray selection: then it has (or takes) our icon.
// (QSystemTrayIcon::isSystemTrayAvailable also says yes for a StatusNotifier host, from Qt 6.5.)
bool XEmbedTrayThere() {
    xcb_connection_t* c = X11Connection();
    if (!c) return false;
    int screen = 0;
    X11Screen(c, &screen);
    const xcb_atom_t selection =
        X11Atom(c, QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(screen)).constData());
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    free(reply);
    return owned;
}

}  // namespace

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
            if (!xembed_ || !menu || XEmbedTrayThere()) return;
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
