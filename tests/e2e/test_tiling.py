"""The bar under tiling window managers: i3 on Xvfb, and sway (headless, with XWayland) run as an
unprivileged user. A bar the user cannot resize says so (minimum = maximum size), so both float
it at its own size, kept in step when it collapses and when it widens."""
import glob
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import BINARY, DesktopTestCase, wait_for, TIMEOUT
from test_wayland import built_with_layer_shell

NOBODY = 65534


def find(node, pred, floating=False):
    """The first node of an i3/sway tree for which `pred` holds, with whether it floats."""
    if pred(node):
        return node, floating
    for child in node.get("nodes", []):
        hit = find(child, pred, floating)
        if hit[0]:
            return hit
    for child in node.get("floating_nodes", []):
        hit = find(child, pred, True)
        if hit[0]:
            return hit
    return None, False


class BarSteps:
    """What both window managers' tests do to the bar, given how to read its tree node."""

    def rect(self):
        """Whether the bar floats, and its rectangle, from the window manager's tree."""
        node, floating = self.bar_node()
        if not node:
            return None
        r = node["rect"]
        return floating, (r["x"], r["y"], r["width"], r["height"])

    def collapse(self, x, y):
        self.xdotool("mousemove", x + 2 + 18 + 30, y + 8)  # the title label at width 101
        self.xdotool("click", "--repeat", 2, "--delay", 80, 1)

    def register(self, x, y, path):
        self.xdotool("mousemove", x + 30, y + 8)
        self.xdotool("click", 3)
        time.sleep(0.5)
        self.xdotool("key", "u", "Down", "Return")  # 登録(U) → ファイル
        wait_for(lambda: self.xdotool("search", "--onlyvisible", "--name",
                                      "登録ファイルを選択して下さい").strip(), what="file picker")
        time.sleep(0.5)
        self.xdotool("type", "--delay", 5, path)
        self.xdotool("key", "Return")


class I3Test(DesktopTestCase, BarSteps):
    wm = "i3"

    def xdotool(self, *args):
        return self.s.xdotool(*args)

    def bar_node(self):
        tree = json.loads(self.s.x("i3-msg", "-t", "get_tree"))
        return find(tree, lambda n: (n.get("window_properties") or {}).get("title") == "Hopscoot")

    def test_the_bar_floats_at_its_stored_place_and_size(self):
        ini = ("[POSITION]\ntop=200\nleft=300\n[BUTTON]\ncount=3\n[OnClick]\nBTN1=/a\nBTN2=/b\n"
               "BTN3=/c\n[Button_Name]\nBTN1=a\nBTN2=b\nBTN3=c\n")
        bar = self.s.start(self.s.install(ini=ini))
        self.s.wait_window(bar)

        rect = self.rect

        wait_for(lambda: rect() == (True, (300, 200, 101, 53)),
                 what=f"floating 101 x 53 at 300,200 (is {rect()})")
        self.collapse(300, 200)
        wait_for(lambda: rect() == (True, (300, 200, 101, 20)), what=f"collapsed (is {rect()})")
        self.collapse(300, 200)
        wait_for(lambda: rect() == (True, (300, 200, 101, 53)), what=f"expanded (is {rect()})")
        target = os.path.join(self.s.root, "fourth.txt")
        open(target, "w").close()
        self.register(300, 200, target)
        wait_for(lambda: rect() == (True, (300, 200, 131, 53)), what=f"widened (is {rect()})")


class SwayTest(unittest.TestCase, BarSteps):
    """sway refuses to run as root: it, XWayland and the bar run as an unprivileged user."""

    @classmethod
    def setUpClass(cls):
        if not BINARY or not os.path.exists(BINARY):
            raise unittest.SkipTest("HOPSCOOT_BINARY not set")
        cls.root = tempfile.mkdtemp(prefix="hopscoot-sway-")
        os.chmod(cls.root, 0o755)
        cls.runtime = os.path.join(cls.root, "runtime")
        cls.home = os.path.join(cls.root, "home")
        for d in (cls.runtime, cls.home):
            os.makedirs(d, mode=0o700)
            os.chown(d, NOBODY, NOBODY)
        config = os.path.join(cls.root, "sway.config")
        envfile = os.path.join(cls.runtime, "env")
        with open(config, "w") as f:
            # Lifts sway's 75 x 50 floor for floating windows, so the collapsed bar can be 20 high;
            # the exec line tells the test XWayland's display.
            f.write("floating_minimum_size -1 x -1\nxwayland enable\n"
                    f"exec env > {envfile}.tmp && mv {envfile}.tmp {envfile}\n")
        cls.env = {"PATH": "/usr/bin:/bin", "HOME": cls.home, "XDG_RUNTIME_DIR": cls.runtime,
                   "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                   "WLR_LIBINPUT_NO_DEVICES": "1", "LANG": "C.UTF-8",
                   "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/hopscoot-test-no-bus"}
        # A bar built with the layer shell is a native panel on sway (test_wayland); here it is
        # the XWayland window it is on compositors without one.
        if built_with_layer_shell():
            cls.env["QT_QPA_PLATFORM"] = "xcb"
        cls.sway = subprocess.Popen(cls.as_nobody(["sway", "-c", config]), env=cls.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    start_new_session=True)
        wait_for(lambda: os.path.exists(envfile), what="sway")
        with open(envfile) as f:
            started = dict(l.split("=", 1) for l in f.read().splitlines() if "=" in l)
        cls.env["WAYLAND_DISPLAY"] = started["WAYLAND_DISPLAY"]
        cls.env["DISPLAY"] = started["DISPLAY"]
        cls.env["SWAYSOCK"] = started["SWAYSOCK"]
        # XWayland starts with the first X client and admits only its own user: let root's
        # xdotool in.
        wait_for(lambda: subprocess.run(cls.as_nobody(["xhost", "+si:localuser:root"]),
                                        env=cls.env, capture_output=True).returncode == 0,
                 what="XWayland")

    @classmethod
    def tearDownClass(cls):
        os.killpg(cls.sway.pid, signal.SIGKILL)
        cls.sway.wait()
        shutil.rmtree(cls.root, ignore_errors=True)

    @staticmethod
    def as_nobody(argv):
        return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + argv

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True,
                              text=True, timeout=TIMEOUT).stdout

    def bar_node(self):
        out = subprocess.run(["swaymsg", "-t", "get_tree"], env=self.env, capture_output=True,
                             text=True).stdout
        return find(json.loads(out), lambda n: n.get("name") == "Hopscoot" and n.get("pid"))

    def test_the_bar_floats_at_its_own_size(self):
        prog = os.path.join(self.home, "prog")
        os.makedirs(prog)
        exe = os.path.join(prog, "hopscoot")
        shutil.copy2(BINARY, exe)
        with open(os.path.join(prog, "Hopscoot.ini"), "w") as f:
            f.write("[POSITION]\ntop=200\nleft=300\n[BUTTON]\ncount=3\n")
        for path in (self.home, prog, os.path.join(prog, "Hopscoot.ini")):
            os.chown(path, NOBODY, NOBODY)
        log = open(os.path.join(self.root, "bar.log"), "wb")
        self.addCleanup(log.close)
        bar = subprocess.Popen(self.as_nobody([exe]), env=self.env, cwd=self.home, stdout=log,
                               stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(lambda: (bar.poll() is None and os.killpg(bar.pid, signal.SIGKILL),
                                 bar.wait()))

        rect = self.rect

        # sway centres floating XWayland windows: the place is its own, the size is ours.
        wait_for(lambda: rect() and rect()[0] and rect()[1][2:] == (101, 53),
                 what=f"floating 101 x 53 (is {rect()})")
        x, y = rect()[1][:2]
        self.collapse(x, y)
        wait_for(lambda: rect()[1][2:] == (101, 20), what=f"collapsed (is {rect()})")
        self.collapse(*rect()[1][:2])
        wait_for(lambda: rect()[1][2:] == (101, 53), what=f"expanded (is {rect()})")
        target = os.path.join(self.home, "fourth.txt")
        open(target, "w").close()
        self.register(*rect()[1][:2], target)
        wait_for(lambda: rect()[1][2:] == (131, 53), what=f"widened (is {rect()})")
        self.assertTrue(rect()[0])


if __name__ == "__main__":
    unittest.main()
