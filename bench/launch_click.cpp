// The launch benchmark's hand: clicks at (x, y) through XTest, COUNT times, and prints for each
// click the milliseconds from the button's release to the target's first instruction, read as the
// CLOCK_REALTIME stamp the target appends to OUT.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::vector<double> Stamps(const char* out) {
    std::vector<double> stamps;
    std::ifstream f(out);
    for (std::string line; std::getline(f, line);)
        stamps.push_back(std::stod(line));
    return stamps;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;  // x y count out
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), count = std::atoi(argv[3]);
    const char* out = argv[4];
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    usleep(200000);
    for (int i = 0; i < count; ++i) {
        const std::size_t before = Stamps(out).size();
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XSync(d, False);
        usleep(50000);
        const double released = Now();
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
        std::vector<double> stamps;
        for (int waited = 0; (stamps = Stamps(out)).size() == before && waited < 10000; ++waited)
            usleep(500);
        if (stamps.size() == before) {
            std::fprintf(stderr, "launch_click: no start seen\n");
            return 1;
        }
        std::printf("%.3f\n", (stamps.back() - released) * 1000);
        std::fflush(stdout);
        usleep(600000);  // past the double-click interval, the target long gone
    }
    return 0;
}
