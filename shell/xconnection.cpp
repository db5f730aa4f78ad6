// Qt's X connection and the two look-ups every X11 request here starts with.
#include "shell/xconnection.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace shell {

xcb_connection_t* X11Connection() {
    // Returns null on any platform plugin other than xcb, before the native interface is asked
    // for.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Goes through X11Atoms, so a single name also costs one round trip.
xcb_atom_t X11Atom(xcb_connection_t* c, const char* name) { return X11Atoms(c, {name}).front(); }

std::vector<xcb_atom_t> X11Atoms(xcb_connection_t* c, std::initializer_list<const char*> names) {
    // All intern requests are sent before any reply is awaited, so n names cost one round trip,
    // not n.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* name : names)
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name));
    std::vector<xcb_atom_t> atoms;
    for (xcb_intern_atom_cookie_t cookie : cookies) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
        // A failed reply still takes its slot, as XCB_ATOM_NONE, so each atom stays at the index
        // of its name.
        atoms.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
        std::free(reply);
    }
    return atoms;
}

xcb_screen_t* X11Screen(xcb_connection_t* c, int* number) {
    int wanted = 0;
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    // The screen number is the text after the first dot that follows the last colon. "host:0.1"
    // gives 1, while ":0" or an unset DISPLAY gives 0. Text that is not a number also reads as 0.
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (colon >= 0 && dot > colon) wanted = display.mid(dot + 1).toInt();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    xcb_screen_t* first = it.data;
    // Counts the setup's screens until it reaches the wanted one. If the number is past the last
    // screen, the first screen is returned as number 0.
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
        if (i == wanted) {
            if (number) *number = i;
            return it.data;
        }
    }
    if (number) *number = 0;
    return first;
}

}  // namespace shell
