"""The bar as a native Wayland panel: sway (headless, run as an unprivileged user) offers the layer
shell, so a bar built with layer-shell-qt is a layer surface at its stored place, read off the
compositor's own screenshots (grim). A virtual pointer of the test's own drags and collapses it.
Skipped where the bar is built without the layer shell (Debian 12)."""
import glob
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import BINARY, TIMEOUT, wait_for

NOBODY = 65534
POINTER = os.environ.get("VIRTUAL_POINTER", "")
WIDTH, HEIGHT = 1280, 800  # each output's


def built_with_layer_shell():
    if not BINARY or not os.path.exists(BINARY):
        return False
    out = subprocess.run(["readelf", "-d", BINARY], capture_output=True, text=True).stdout
    return "libLayerShellQtInterface" in out


def as_nobody(argv):
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + argv


@unittest.skipUnless(built_with_layer_shell() and POINTER and shutil.which("grim"),
                     "the bar is built without the layer shell")
class LayerShellTest(unittest.TestCase):
    """Two outputs side by side, HEADLESS-1 at (0,0) and HEADLESS-2 at (1280,0)."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="hopscoot-wayland-")
        os.chmod(cls.root, 0o755)
        cls.runtime = os.path.join(cls.root, "runtime")
        os.makedirs(cls.runtime, mode=0o700)
        os.chown(cls.runtime, NOBODY, NOBODY)
        config = os.path.join(cls.root, "sway.config")
        envfile = os.path.join(cls.runtime, "env")
        with open(config, "w") as f:
            # XWayland is there, as on a desktop: the bar must choose the native way itself. The
            # cursor hides between the test's moves, so that screenshots show the bar alone.
            f.write(f"output HEADLESS-1 resolution {WIDTH}x{HEIGHT} position 0 0\n"
                    f"output HEADLESS-2 resolution {WIDTH}x{HEIGHT} position {WIDTH} 0\n"
                    "xwayland enable\nseat * hide_cursor 100\n"
                    f"exec env > {envfile}.tmp && mv {envfile}.tmp {envfile}\n")
        cls.env = {"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": cls.runtime,
                   "WLR_BACKENDS": "headless", "WLR_HEADLESS_OUTPUTS": "2",
                   "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1", "LANG": "C.UTF-8",
                   "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/hopscoot-test-no-bus"}
        cls.sway = subprocess.Popen(as_nobody(["sway", "-c", config]), env=cls.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    start_new_session=True)
        wait_for(lambda: os.path.exists(envfile), what="sway")
        with open(envfile) as f:
            started = dict(l.split("=", 1) for l in f.read().splitlines() if "=" in l)
        for var in ("WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK"):
            cls.env[var] = started[var]
        cls.pointer = subprocess.Popen(as_nobody([POINTER, str(2 * WIDTH), str(HEIGHT)]),
                                       env=cls.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True, start_new_session=True)
        assert cls.pointer.stdout.readline().strip() == "ok"

    @classmethod
    def tearDownClass(cls):
        for p in (cls.pointer, cls.sway):
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
        shutil.rmtree(cls.root, ignore_errors=True)

    def start(self, ini):
        """Starts a copy of the bar of its own with these settings."""
        self.home = tempfile.mkdtemp(prefix="home-", dir=self.root)
        os.chmod(self.home, 0o755)
        self.prog = os.path.join(self.home, "prog")
        os.makedirs(self.prog)
        exe = os.path.join(self.prog, "hopscoot")
        shutil.copy2(BINARY, exe)
        self.ini = os.path.join(self.prog, "Hopscoot.ini")
        with open(self.ini, "w") as f:
            f.write(ini)
        for path in (self.home, self.prog, self.ini):
            os.chown(path, NOBODY, NOBODY)
        env = dict(self.env, HOME=self.home)
        log = open(os.path.join(self.home, "bar.log"), "wb")
        self.addCleanup(log.close)
        bar = subprocess.Popen(as_nobody([exe]), env=env, cwd=self.home, stdout=log,
                               stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(lambda: (bar.poll() is None and os.killpg(bar.pid, signal.SIGKILL),
                                 bar.wait()))
        return bar

    def pointer_do(self, *commands):
        for command in commands:
            self.pointer.stdin.write(command + "\n")
            self.pointer.stdin.flush()
            self.assertEqual(self.pointer.stdout.readline().strip(), "ok")

    def bar_rect(self):
        """The rectangle of everything drawn on the outputs (the bar alone: no background, the
        cursor hidden), from the compositor's screenshot."""
        time.sleep(0.25)  # past hide_cursor's 100 ms
        png = subprocess.run(as_nobody(["grim", "-"]), env=self.env, capture_output=True,
                             timeout=TIMEOUT).stdout
        info = subprocess.run(["convert", "png:-", "-trim", "info:-"], input=png,
                              capture_output=True, timeout=TIMEOUT).stdout.decode().split()
        if len(info) < 4 or info[2] == "1x1":
            return None
        w, h = map(int, info[2].split("x"))
        x, y = map(int, info[3].split("+")[1:3])
        return x, y, w, h

    def wait_rect(self, rect):
        wait_for(lambda: self.bar_rect() == rect, what=f"the bar at {rect} (is {self.bar_rect()})")

    def in_sway_tree(self):
        out = subprocess.run(as_nobody(["swaymsg", "-t", "get_tree"]), env=self.env,
                             capture_output=True, text=True).stdout
        return "Hopscoot" in out

    @unittest.skipUnless(shutil.which("wtype"), "no wtype")
    def test_after_a_click_on_the_strip_the_keys_reach_the_bar(self):
        work = tempfile.mkdtemp(prefix="work-", dir=self.root)
        os.chown(work, NOBODY, NOBODY)
        script, launched = os.path.join(work, "note.sh"), os.path.join(work, "launched")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\ntouch '{launched}'\n")
        os.chmod(script, 0o755)
        self.start("[POSITION]\ntop=200\nleft=300\n[BUTTON]\ncount=1\n"
                   f"[OnClick]\nBTN1={script}\n[Button_Name]\nBTN1=note\n")
        self.wait_rect((300, 200, 101, 53))
        self.pointer_do("move 320 207", "down", "up")
        # A virtual keyboard of wtype's: Right puts the mark on the first button, Enter launches
        # it, as on X11.
        subprocess.run(as_nobody(["wtype", "-s", "300", "-k", "Right", "-s", "100", "-k",
                                  "Return"]), env=self.env, timeout=TIMEOUT, check=True)
        wait_for(lambda: os.path.exists(launched), what="the button launched by Enter")

    @unittest.skipUnless(shutil.which("wtype"), "no wtype")
    def test_a_right_click_opens_the_menu_beside_the_panel(self):
        bar = self.start("[POSITION]\ntop=200\nleft=300\n[BUTTON]\ncount=3\n")
        self.wait_rect((300, 200, 101, 53))
        self.pointer_do("move 320 207", "rdown", "rup")
        # The menu is a popup of the layer surface: drawn beside it, below the pointer.
        wait_for(lambda: (self.bar_rect() or (0, 0, 0, 0))[3] > 53 + 50,
                 what=f"the menu (the drawn area is {self.bar_rect()})")
        subprocess.run(as_nobody(["wtype", "-s", "300", "-k", "z"]), env=self.env,
                       timeout=TIMEOUT, check=True)  # 閉じる(Z)
        self.assertEqual(bar.wait(TIMEOUT), 0)

    def test_the_stored_place_is_a_place_on_the_output_under_it(self):
        for left, top, rect in [
                (300, 200, (300, 200, 101, 53)),
                # on the second output: margins from that output's corner
                (WIDTH + 100, 50, (WIDTH + 100, 50, 101, 53)),
                # half off the first output's top-left corner: kept, as anywhere
                (-50, -10, (0, 0, 51, 43)),
                # off every output: onto the nearest one, whole
                (5000, 3000, (2 * WIDTH - 101, HEIGHT - 53, 101, 53))]:
            with self.subTest(left=left, top=top):
                bar = self.start(f"[POSITION]\ntop={top}\nleft={left}\n[BUTTON]\ncount=3\n")
                self.wait_rect(rect)
                self.assertFalse(self.in_sway_tree(), "a layer surface, not a window")
                bar.terminate()
                self.assertEqual(bar.wait(TIMEOUT), 0)

    def test_an_output_that_goes_away_leaves_the_bar_on_another(self):
        # A third output, right of the others, unplugged while the bar is on it.
        before = set(self.output_names())
        self.swaymsg("create_output")
        added = wait_for(lambda: set(self.output_names()) - before, what="a new output").pop()
        self.swaymsg(f"output {added} resolution {WIDTH}x{HEIGHT} position {2 * WIDTH} 0")
        bar = self.start(f"[POSITION]\ntop=50\nleft={2 * WIDTH + 100}\n[BUTTON]\ncount=3\n")
        self.wait_rect((2 * WIDTH + 100, 50, 101, 53))
        self.swaymsg(f"output {added} unplug")
        # the nearest place where it lies whole on an output that is left
        self.wait_rect((2 * WIDTH - 101, 50, 101, 53))
        self.assertIsNone(bar.poll())

    def output_names(self):
        out = subprocess.run(as_nobody(["swaymsg", "-t", "get_outputs"]), env=self.env,
                             capture_output=True, text=True, timeout=TIMEOUT).stdout
        return [o["name"] for o in json.loads(out)]

    def swaymsg(self, command):
        subprocess.run(as_nobody(["swaymsg", command]), env=self.env, capture_output=True,
                       timeout=TIMEOUT, check=True)

    def test_a_drag_moves_it_collapsing_keeps_its_corner_and_the_place_is_saved(self):
        bar = self.start("[POSITION]\ntop=200\nleft=300\n[BUTTON]\ncount=3\n")
        self.wait_rect((300, 200, 101, 53))
        # Press on the strip left of the label; a first small move starts the move, then the
        # bar follows the pointer by as much as it moves.
        self.pointer_do("move 332 207", "down", "move 335 210")
        time.sleep(0.1)
        for step in range(1, 11):
            self.pointer_do(f"move {335 + 10 * step} {210 + 5 * step}")
            time.sleep(0.02)
        self.pointer_do("up")
        self.wait_rect((400, 250, 101, 53))

        # A double click on the strip collapses it to the strip and back, at the same corner.
        def double_click():
            self.pointer_do("move 420 257", "down", "up")
            time.sleep(0.05)
            self.pointer_do("down", "up")
        double_click()
        self.wait_rect((400, 250, 101, 20))
        time.sleep(0.5)
        double_click()
        self.wait_rect((400, 250, 101, 53))

        # The close square at the strip's right end ends the bar, which stores where it is.
        self.pointer_do("move 489 260", "down", "up")
        self.assertEqual(bar.wait(TIMEOUT), 0)
        with open(self.ini) as f:
            saved = f.read()
        self.assertIn("top=250\n", saved)
        self.assertIn("left=400\n", saved)


if __name__ == "__main__":
    unittest.main()
