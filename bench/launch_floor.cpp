// The launch benchmark's floor: a bare Xlib window that starts its argument with posix_spawn on
// every release of the left button, as quickly as a program can react to a click.
#include <X11/Xlib.h>

#include <signal.h>
#include <spawn.h>
#include <cstdlib>

extern char** environ;

int main(int argc, char** argv) {
    if (argc != 4) return 2;  // target x y
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    ::signal(SIGCHLD, SIG_IGN);  // ended targets are reaped by the kernel
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = WhitePixel(d, DefaultScreen(d));
    attrs.event_mask = ButtonPressMask | ButtonReleaseMask | ExposureMask;
    const Window w = XCreateWindow(d, DefaultRootWindow(d), std::atoi(argv[2]), std::atoi(argv[3]),
                                   40, 40, 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
    XStoreName(d, w, "launch-floor");
    XMapRaised(d, w);
    XFlush(d);
    char* const args[] = {argv[1], nullptr};
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ButtonRelease && e.xbutton.button == Button1) {
            pid_t pid;
            ::posix_spawn(&pid, argv[1], nullptr, nullptr, args, environ);
        }
    }
}
