// The program's own X connection, for the few X11 requests Qt has no interface for. Shared by the
// shell's X11 pieces; nothing outside shell/ sees xcb.
#pragma once

#include <xcb/xcb.h>

#include <initializer_list>
#include <vector>

namespace shell {

// Qt's connection to the X server; null off X11 (Wayland, offscreen).
xcb_connection_t* X11Connection();

// The atom named `name`, interned (a round trip); XCB_ATOM_NONE on failure.
xcb_atom_t X11Atom(xcb_connection_t* c, const char* name);

// The atoms named `names`, in their order, interned in one round trip.
std::vector<xcb_atom_t> X11Atoms(xcb_connection_t* c, std::initializer_list<const char*> names);

// The screen the program runs on: the one DISPLAY names (":0.1" is screen 1), the first if that
// one does not exist. `number` receives its number.
xcb_screen_t* X11Screen(xcb_connection_t* c, int* number = nullptr);

}  // namespace shell
