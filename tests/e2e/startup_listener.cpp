// Listens on the root window for startup-notification messages, as a window manager or a taskbar
// would, and appends each one, assembled from its 20-byte pieces, as a line to the file named by
// its argument. The first line is "ready <server time>", written once it listens.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    FILE* out = std::fopen(argv[1], "a");
    if (!out) return 1;
    const Window root = DefaultRootWindow(d);
    const Atom begin = XInternAtom(d, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(d, "_NET_STARTUP_INFO", False);
    XSelectInput(d, root, PropertyChangeMask);

    // The server's time now: a property change on a window of our own carries it.
    const Window own = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, own, PropertyChangeMask);
    const unsigned char nothing = 0;
    XChangeProperty(d, own, XA_WM_NAME, XA_STRING, 8, PropModeReplace, &nothing, 0);
    XEvent e;
    do {
        XNextEvent(d, &e);
    } while (e.type != PropertyNotify || e.xproperty.window != own);
    std::fprintf(out, "ready %lu\n", e.xproperty.time);
    std::fflush(out);

    std::map<Window, std::string> partial;
    for (;;) {
        XNextEvent(d, &e);
        if (e.type != ClientMessage || e.xclient.format != 8) continue;
        const XClientMessageEvent& m = e.xclient;
        if (m.message_type == begin)
            partial[m.window].clear();
        else if (m.message_type != more || !partial.count(m.window))
            continue;
        std::string& text = partial[m.window];
        const char* data = m.data.b;
        const void* end = std::memchr(data, 0, 20);
        text.append(data, end ? static_cast<const char*>(end) - data : 20);
        if (end) {
            std::fprintf(out, "%s\n", text.c_str());
            std::fflush(out);
            partial.erase(m.window);
        }
    }
}
