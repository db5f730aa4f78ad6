// TX11WindowHints: _NET_WM_STATE through xcb.
#include "shell/x11/x11windowhints.h"

#include "shell/xconnection.h"

#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace shell {
namespace {

// Reads the window's current _NET_WM_STATE list so that new states can be added without dropping
// the others. It asks for up to 1024 32-bit units. The result is empty when the property is
// absent, has another type or format, or the reply fails.
std::vector<xcb_atom_t> States(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmState) {
    std::vector<xcb_atom_t> atoms;
    auto cookie = xcb_get_property(c, 0, w, netWmState, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        auto* data = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length comes back in bytes, so dividing by 4 gives the atom count: a 12-byte
        // value holds 3 atoms.
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    // xcb hands replies over for the caller to free, and free on null does nothing, so a failed
    // request needs no separate branch.
    std::free(reply);
    return atoms;
}

bool Contains(const std::vector<xcb_atom_t>& v, xcb_atom_t a) {
    for (xcb_atom_t x : v)
        if (x == a) return true;
    return false;
}

}  // namespace

void TX11WindowHints::SkipTaskbarAndPager(QWidget* window) {
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    const auto w = static_cast<xcb_window_t>(window->winId());
    const std::vector<xcb_atom_t> atoms =
        X11Atoms(c, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    const xcb_atom_t state = atoms[0];
    const xcb_atom_t skip[2] = {atoms[1], atoms[2]};
    if (!window->isVisible()) {
        // Unmapped: the window manager reads the property when the window is mapped.
        std::vector<xcb_atom_t> states = States(c, w, state);
        for (xcb_atom_t a : skip)
            if (!Contains(states, a)) states.push_back(a);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(states.size()), states.data());
    } else {
        // Mapped: ask the window manager, as the window-manager hints specification says.
        xcb_screen_t* screen = X11Screen(c);
        // The client message is sent to the root of the screen that DISPLAY names, with both
        // substructure masks. That is where the window manager takes state requests for mapped
        // windows.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = state;
        ev.data.data32[0] = 1;  // add
        ev.data.data32[1] = skip[0];
        ev.data.data32[2] = skip[1];
        ev.data.data32[3] = 1;  // from a normal application
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    }
    // Without the flush the request may stay in xcb's output buffer.
    xcb_flush(c);
}

}  // namespace shell
