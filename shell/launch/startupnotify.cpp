// Startup-notification messages: their text, their 20-byte pieces, and the broadcast over the
// program's own X connection.
#include "shell/launch/startupnotify.h"

#include "shell/xconnection.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QObject>
#include <QSet>
#include <QSysInfo>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace shell {
namespace {

// The application ends its sequence when its window maps; one that never does (no window, or no
// support after all) would leave a busy cursor for good.
constexpr int kGiveUpMs = 30000;

// This stays 0 until the first press or release, and that value goes after "_TIME" in each ID.
quint32 lastUserTime = 0;
// A start failure or the timeout calls StartupEnd for the same ID. Membership here makes sure only
// the first call sends "remove:".
QSet<QString> openSequences;  // started by this program and not ended

class TUserTimeWatch : public QObject {
  public:
    using QObject::QObject;

  protected:
    // It returns the base class result, so every event still reaches its target. Events whose
    // timestamp is 0 leave the last time unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                // On X11 the event's timestamp is the server time of the user's action.
                if (const auto t = static_cast<QInputEvent*>(event)->timestamp(); t != 0)
                    lastUserTime = static_cast<quint32>(t);
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Sends every piece as a client message to the root window with the PropertyChange mask. The first
// piece carries the BEGIN atom and the rest carry the continuation atom, so receivers can put the
// message back together by window.
void Broadcast(xcb_connection_t* c, xcb_screen_t* screen, const QByteArray& message) {
    // A window of our own names the message while its pieces travel; it is never mapped.
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::vector<xcb_atom_t> atoms =
        X11Atoms(c, {"_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO"});
    const xcb_atom_t begin = atoms[0], more = atoms[1];
    bool first = true;
    for (const QByteArray& chunk : StartupChunks(message)) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 8;
        ev.window = w;
        ev.type = first ? begin : more;
        // Copies exactly 20 bytes, which relies on StartupChunks padding every piece to that size.
        std::memcpy(ev.data.data8, chunk.constData(), sizeof ev.data.data8);
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&ev));
        first = false;
    }
    xcb_destroy_window(c, w);
    xcb_flush(c);
}

// The window manager's current desktop (_NET_CURRENT_DESKTOP), -1 when it tells none.
long CurrentDesktop(xcb_connection_t* c, xcb_window_t root) {
    auto cookie =
        xcb_get_property(c, 0, root, X11Atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    long desktop = -1;
    // Only a single 32-bit value is accepted; any other shape of the property gives -1.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        desktop = *static_cast<uint32_t*>(xcb_get_property_value(reply));
    // Also runs when there is no reply, since freeing a null pointer does nothing.
    std::free(reply);
    return desktop;
}

}  // namespace

// Builds the message as `type:` followed by ` KEY=value` pairs. For example, NAME "My App" becomes
// `NAME="My App"` and an empty value becomes `""`.
QByteArray StartupMessage(const char* type, const QList<QPair<const char*, QString>>& keys) {
    QByteArray text = QByteArray(type) + ':';
    for (const auto& [key, value] : keys) {
        QByteArray v = value.toUtf8();
        v.replace('\0', QByteArray());  // a nul would end the message
        const bool quote = v.isEmpty() || v.contains(' ') || v.contains('"') || v.contains('\\');
        if (quote) {
            // Backslashes are doubled before quotes are escaped. In the other order, the backslash
            // added in front of each quote would be doubled too.
            v.replace('\\', "\\\\");
            v.replace('"', "\\\"");
            v = '"' + v + '"';
        }
        text += ' ' + QByteArray(key) + '=' + v;
    }
    return text;
}

QList<QByteArray> StartupChunks(const QByteArray& message) {
    constexpr qsizetype kPiece = 20;
    QByteArray all = message;
    all.append('\0');
    // Pads to a whole number of 20-byte pieces. A 25-byte message plus its nul is 26 bytes, gets
    // 14 bytes of padding, and goes as two pieces. A 19-byte message plus its nul is exactly 20
    // bytes and goes as one piece.
    all.append(QByteArray((kPiece - all.size() % kPiece) % kPiece, '\0'));
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < all.size(); at += kPiece)
        chunks.append(all.mid(at, kPiece));
    return chunks;
}

void WatchUserTime(QObject* application) {
    application->installEventFilter(new TUserTimeWatch(application));
}

QString StartupBegin(const TStartupInfo& info) {
    xcb_connection_t* c = X11Connection();
    // Without X there is no ID, no timer and no entry in `openSequences`.
    if (!c) return {};
    int screenNumber = 0;
    xcb_screen_t* screen = X11Screen(c, &screenNumber);
    // The counter keeps IDs from the same process distinct when two launches share the same user
    // time.
    static int sequence = 0;
    const QString id = QStringLiteral("hopscoot-%1-%2-%3_TIME%4")
                           .arg(::getpid())
                           .arg(QSysInfo::machineHostName())
                           .arg(++sequence)
                           .arg(lastUserTime);
    QList<QPair<const char*, QString>> keys = {{"ID", id}, {"NAME", info.name}};
    if (!info.icon.isEmpty()) keys.append({"ICON", info.icon});
    if (!info.bin.isEmpty()) keys.append({"BIN", info.bin});
    keys.append({"SCREEN", QString::number(screenNumber)});
    if (const long desktop = CurrentDesktop(c, screen->root); desktop >= 0)
        keys.append({"DESKTOP", QString::number(desktop)});
    Broadcast(c, screen, StartupMessage("new", keys));
    // The ID is recorded before the timer is armed. The timer sends "remove:" only if the ID is
    // still open by then.
    openSequences.insert(id);
    QTimer::singleShot(kGiveUpMs, QCoreApplication::instance(), [id] {
        if (openSequences.contains(id)) StartupEnd(id);
    });
    return id;
}

void StartupEnd(const QString& id) {
    // Unknown IDs and IDs already ended are ignored.
    if (!openSequences.remove(id)) return;
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    Broadcast(c, X11Screen(c), StartupMessage("remove", {{"ID", id}}));
}

}  // namespace shell
