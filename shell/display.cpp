// Display probes: the compositor's layer shell, an X connection, and a connect to the Wayland
// compositor's socket.
#include "shell/display.h"

#include "shell/wayland/layershell.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>

namespace shell {
namespace {

// With no DISPLAY set, no connection is tried. Otherwise a connection is opened only to learn
// whether the server answers, and closed at once.
bool XAnswers() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = c && xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

// The compositor's socket is $WAYLAND_DISPLAY, relative to $XDG_RUNTIME_DIR unless absolute.
bool WaylandAnswers() {
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty()) return false;
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return false;
        path = runtime + '/' + name;
    }
    sockaddr_un addr{};
    // sun_path must also hold the terminating zero. addr was zeroed, so copying `size` bytes
    // leaves that zero only when the path is shorter than the array.
    if (path.size() >= static_cast<qsizetype>(sizeof addr.sun_path)) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A successful connect means a compositor listens on the socket; nothing is sent.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Gives, for example, "DISPLAY=:1", or "WAYLAND_DISPLAY=(not set)" when the variable is empty.
QString Named(const char* variable) {
    const QString value = qEnvironmentVariable(variable);
    return QStringLiteral("%1=%2").arg(QString::fromLatin1(variable),
                                       value.isEmpty() ? QStringLiteral("(not set)") : value);
}

}  // namespace

DisplayChoice ChooseDisplay() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    const bool wantsX = chosen.startsWith("xcb"), wantsWayland = chosen.startsWith("wayland");
    // A platform other than X or Wayland, such as "offscreen", is taken as set, without a probe.
    if (!chosen.isEmpty() && !wantsX && !wantsWayland) return {chosen, {}};
    // Because the checks use startsWith, a user's value such as "wayland-egl" is passed on
    // unchanged rather than replaced by "wayland".
    if (!wantsX && OffersLayerShell())
        return {wantsWayland ? chosen : QByteArray("wayland"), {}, true};
    if (!wantsWayland && XAnswers()) return {wantsX ? chosen : QByteArray("xcb"), {}};
    if (!wantsX && WaylandAnswers()) return {wantsWayland ? chosen : QByteArray("wayland"), {}};

    // The problem names X when X was asked for or DISPLAY is set, and Wayland when Wayland was
    // asked for or WAYLAND_DISPLAY is set. When both apply they are joined as "cannot open the X
    // display (...), nor cannot connect to the Wayland display (...)".
    QString problem;
    if (wantsX || (!wantsWayland && !qEnvironmentVariableIsEmpty("DISPLAY")))
        problem = QStringLiteral("cannot open the X display (%1)").arg(Named("DISPLAY"));
    if (wantsWayland || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (!problem.isEmpty()) problem += QStringLiteral(", nor ");
        problem += QStringLiteral("cannot connect to the Wayland display (%1)")
                       .arg(Named("WAYLAND_DISPLAY"));
    }
    // Reached when neither platform was asked for and neither variable is set.
    if (problem.isEmpty())
        problem = QStringLiteral(
            "no display to show the bar on (DISPLAY and WAYLAND_DISPLAY are "
            "not set)");
    return {{}, problem};
}

}  // namespace shell
