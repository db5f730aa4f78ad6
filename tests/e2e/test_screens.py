"""Never lost: the bar and its version window stay where the user can reach them, on any layout of
monitors. A stored place beyond every monitor, a monitor that goes away while the bar is on it,
a bar moved off every monitor and brought forward again, and the version window at the screen's
edges."""
import os
import time
import unittest

from harness import DesktopTestCase, Session, wait_for, TIMEOUT


def inside(geometry, area):
    x, y, w, h = geometry
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


class StartTest(DesktopTestCase):
    def start_at(self, left, top):
        ini = f"[POSITION]\ntop={top}\nleft={left}\n"
        exe = self.s.install(folder=f"prog{left}_{top}", ini=ini)
        bar = self.s.start(exe)
        return bar, self.s.wait_window(bar), ini

    def test_a_place_beyond_every_monitor_comes_onto_the_screen(self):
        for left, top in ((2500, 1500), (-500, -400), (-99999, -99999), (1020, 300)):
            with self.subTest(left=left, top=top):
                bar, win, ini = self.start_at(left, top)
                wait_for(lambda: inside(self.s.geometry(win), (0, 0, 1024, 768)),
                         what="the bar whole on the screen")
                time.sleep(0.3)
                self.assertTrue(inside(self.s.geometry(win), (0, 0, 1024, 768)))
                folder = f"prog{left}_{top}"
                self.assertEqual(self.read_ini(folder).decode(), ini)  # nothing written for it
                bar.terminate()
                self.assertEqual(bar.wait(TIMEOUT), 0)
                # The normal save at the end stores where the bar is.
                self.assertNotIn(f"left={left}\n", self.read_ini(folder).decode())

    def test_a_place_the_user_can_still_reach_is_kept_exactly(self):
        for left, top in ((-50, -10), (950, 740), (-60, 300)):
            with self.subTest(left=left, top=top):
                bar, win, _ = self.start_at(left, top)
                wait_for(lambda: self.s.geometry(win)[:2] == (left, top), what="the stored place")
                time.sleep(0.3)
                self.assertEqual(self.s.geometry(win)[:2], (left, top))
                bar.terminate()
                self.assertEqual(bar.wait(TIMEOUT), 0)

    def test_bringing_the_bar_forward_brings_it_back_onto_the_screen(self):
        bar, win, _ = self.start_at(100, 100)
        time.sleep(0.5)  # a move in the bar's first quarter second is taken for a window manager's
        # Off every monitor (openbox leaves a 10 × 5 corner of it on the screen).
        self.s.xdotool("windowmove", win, 3000, 2000)
        wait_for(lambda: self.s.geometry(win)[0] > 1000, what="moved away")
        second = self.s.start(os.path.join(self.s.root, "prog100_100", "hopscoot"))  # again
        self.assertEqual(second.wait(TIMEOUT), 0)
        wait_for(lambda: inside(self.s.geometry(win), (0, 0, 1024, 768)), timeout=2,
                 what="the bar back on the screen")

    def client_and_title_bar(self, wid):
        """The window's client area, and the title bar above it (the frame's top, as wide as
        the frame), from what xwininfo says of the client and the frame's extents."""
        values = {}
        for line in self.s.x("xwininfo", "-id", wid, "-frame").splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        left, top = int(values["Relative upper-left X"]), int(values["Relative upper-left Y"])
        width = int(values["Width"])
        return (x, y), (x - left, y - top, width + 2 * left, top)

    def test_the_version_windows_title_bar_stays_on_the_screen(self):
        bar_w, bar_h = 101, 53
        for left, top in ((0, 0), (1024 - bar_w, 0), (0, 768 - bar_h), (1024 - bar_w, 768 - bar_h),
                          (400, 300)):
            with self.subTest(left=left, top=top):
                self.s.close()
                self.s = Session(self.desktop)  # each row its own folders and guard
                self.addCleanup(self.s.close)
                bar, win, _ = self.start_at(left, top)
                wait_for(lambda: self.s.geometry(win)[:2] == (left, top), what="the bar placed")
                self.s.xdotool("mousemove", left + 30, top + 8)
                self.s.xdotool("click", 3)
                time.sleep(0.4)
                self.s.xdotool("key", "v")  # Ver情報(V)
                wid = wait_for(lambda: self.s.x("xdotool", "search", "--onlyvisible", "--name",
                                                "^Ver情報$").split(), what="version window")[0]
                if (left, top) == (400, 300):  # where the user can reach it: centred, exactly
                    expected = (left + (bar_w - 209) // 2, top + (bar_h - 131) // 2)
                    wait_for(lambda: self.client_and_title_bar(wid)[0] == expected,
                             what=f"the version window at {expected}")
                    time.sleep(0.3)
                    self.assertEqual(self.client_and_title_bar(wid)[0], expected)
                else:
                    wait_for(lambda: inside(self.client_and_title_bar(wid)[1], (0, 0, 1024, 768)),
                             timeout=2, what="the title bar on the screen")
                    title = self.client_and_title_bar(wid)[1]
                    # Moved by the least amount: the title bar touches the edge it was over.
                    self.assertTrue(title[0] == 0 or title[1] == 0 or
                                    title[0] + title[2] == 1024, title)
                self.s.xdotool("key", "alt+F4")


class LayoutChangeTest(DesktopTestCase):
    size = "2048x768"  # two monitors of 1024 × 768, side by side, defined with RandR

    def setUp(self):
        super().setUp()
        self.s.x("xrandr", "--setmonitor", "left", "1024/270x768/200+0+0", "screen")
        self.s.x("xrandr", "--setmonitor", "right", "1024/270x768/200+1024+0", "none")
        self.assertIn("right", self.s.x("xrandr", "--listmonitors"))
        self.addCleanup(self.s.x, "xrandr", "--delmonitor", "right")

    def test_a_monitor_going_away_brings_the_bar_onto_the_remaining_one(self):
        exe = self.s.install(ini="[POSITION]\ntop=100\nleft=1500\n")
        bar = self.s.start(exe)
        win = self.s.wait_window(bar)
        wait_for(lambda: self.s.geometry(win)[:2] == (1500, 100), what="the bar on the right")
        self.s.x("xrandr", "--delmonitor", "right")
        wait_for(lambda: inside(self.s.geometry(win), (0, 0, 1024, 768)), timeout=2,
                 what="the bar on the left monitor")


if __name__ == "__main__":
    unittest.main()
