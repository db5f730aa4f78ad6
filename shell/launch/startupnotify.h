// Startup feedback for what the bar launches: the freedesktop startup-notification protocol on
// X11 (XWayland included). A launch that asks for it gets a "new:" message broadcast on the root
// window before the application starts; the application ends the sequence itself when its window
// maps, and gets the ID in DESKTOP_STARTUP_ID and XDG_ACTIVATION_TOKEN.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QObject;

namespace shell {

// One message's text: `type` ("new", "remove", ...) then each key=value, a value quoted when it
// holds a space, a double quote or a backslash (those two escaped by a backslash inside).
QByteArray StartupMessage(const char* type, const QList<QPair<const char*, QString>>& keys);

// The X client messages' payloads for `message`: 20 bytes each, the message followed by its
// terminating nul and zero padding.
QList<QByteArray> StartupChunks(const QByteArray& message);

// Remembers the X server time of each press and release the program receives, the user time that
// a startup ID carries. Installed once on the application.
void WatchUserTime(QObject* application);

// What the "new:" message says of the application being started.
struct TStartupInfo {
    QString name;  // the entry's Name
    QString icon;  // the entry's Icon
    QString bin;   // the program its Exec runs
};

// Sends "new:" for a launch and returns its ID, "..._TIME<user time>". Empty when there is no X
// display to tell (the launch then goes without feedback). The bar ends the sequence itself after
// 30 seconds, should the application never do so.
QString StartupBegin(const TStartupInfo& info);

// Sends "remove:" for `id`: the launch failed.
void StartupEnd(const QString& id);

}  // namespace shell
