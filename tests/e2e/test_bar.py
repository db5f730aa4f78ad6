"""The bar on a real X server: start-up, the single-instance guard, placement, drag, collapse
and close, driven with real input."""
import fcntl
import os
import signal
import socket
import stat
import subprocess
import tempfile
import time
import unittest

from harness import DesktopTestCase, wait_for, TIMEOUT


class BarStartTest(DesktopTestCase):
    def test_first_start_creates_an_empty_file_and_shows_the_bar_at_the_corner(self):
        exe = self.s.install()
        bar = self.s.start(exe)
        win = self.s.wait_window(bar)
        self.assertEqual(self.read_ini(), b"")
        self.assertEqual(self.s.geometry(win), (0, 0, 101, 53))

    def test_a_display_it_cannot_use_ends_it_cleanly_with_one_line(self):
        exe = self.s.install()
        bare = {k: v for k, v in self.s.env.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        rows = [
            ("an X display that is not there", {"DISPLAY": ":999"}, ":999"),
            ("a Wayland display that is not there", {"WAYLAND_DISPLAY": "wayland-gone"},
             "wayland-gone"),
            ("neither", {}, "no display"),
            ("xcb asked for, no X", {"QT_QPA_PLATFORM": "xcb", "DISPLAY": ":998"}, ":998"),
        ]
        for name, extra, named in rows:
            with self.subTest(name):
                done = subprocess.run([exe], env={**bare, **extra}, capture_output=True,
                                      text=True, timeout=TIMEOUT)
                self.assertEqual(done.returncode, 0)
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertIn(named, lines[0])

    def test_help_and_version_print_and_touch_nothing(self):
        exe = self.s.install()
        folder = os.path.dirname(exe)
        for running in (False, True):
            if running:
                self.s.wait_window(self.s.start(exe))
            before = sorted(os.listdir(folder)), sorted(os.listdir(self.s.env["XDG_RUNTIME_DIR"]))
            for option, expected in (("--version", "hopscoot 1.0.0\n"),
                                     ("--help", os.path.join(folder, "Hopscoot.ini"))):
                with self.subTest(option=option, running=running):
                    out = subprocess.run([exe, option], env=self.s.env, capture_output=True,
                                         text=True, timeout=TIMEOUT)
                    self.assertEqual(out.returncode, 0)
                    self.assertIn(expected, out.stdout)
                    if option == "--version":
                        self.assertEqual(out.stdout, expected)
                    self.assertEqual((sorted(os.listdir(folder)),
                                      sorted(os.listdir(self.s.env["XDG_RUNTIME_DIR"]))), before)
            self.assertEqual(len(self.s.windows()), 1 if running else 0)

    def test_a_stored_position_and_count_are_restored(self):
        exe = self.s.install(ini="[POSITION]\ntop=120\nleft=300\n[BUTTON]\ncount=4\n")
        win = self.s.wait_window(self.s.start(exe))
        wait_for(lambda: self.s.geometry(win) == (300, 120, 131, 53), what="stored geometry")

    def test_the_bar_is_kept_out_of_taskbars_and_pagers(self):
        win = self.s.wait_window(self.s.start(self.s.install()))
        state = self.s.x("xprop", "-id", str(win), "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)
        self.assertIn("_NET_WM_STATE_SKIP_PAGER", state)

    def test_a_second_copy_brings_the_first_forward_and_exits(self):
        exe = self.s.install()
        first = self.s.start(exe)
        win = self.s.wait_window(first)
        self.s.xdotool("windowminimize", win)
        wait_for(lambda: self.s.map_state(win) != "IsViewable", what="minimised bar")
        second = self.s.start(exe)
        self.assertEqual(second.wait(TIMEOUT), 0)
        wait_for(lambda: self.s.map_state(win) == "IsViewable", what="restored bar")
        wait_for(lambda: self.s.xdotool("getactivewindow").strip() == str(win),
                 what="active bar")
        self.assertIsNone(first.poll())
        self.assertEqual(len(self.s.windows()), 1)

    def test_five_copies_started_at_once_give_one_bar(self):
        exes = [self.s.install(folder=f"copy{i}") for i in range(5)]
        procs = [self.s.start(e) for e in exes]
        wait_for(lambda: sum(p.poll() is not None for p in procs) == 4, what="four exits")
        self.assertEqual(sorted(p.returncode for p in procs if p.poll() is not None), [0] * 4)
        time.sleep(0.5)
        self.assertEqual(len(self.s.windows()), 1)

    def test_after_a_kill_the_next_start_runs(self):
        exe = self.s.install()
        first = self.s.start(exe)
        self.s.wait_window(first)
        os.killpg(first.pid, signal.SIGKILL)
        first.wait()
        second = self.s.start(exe)
        self.s.wait_window(second)
        self.assertIsNone(second.poll())

    def test_a_copy_under_another_name_runs_beside(self):
        first = self.s.start(self.s.install())
        self.s.wait_window(first)
        other = self.s.start(self.s.install(folder="other", name="hopscoot-two"))
        self.s.wait_window(other)
        self.assertEqual(len(self.s.windows()), 2)

    def test_a_guard_holder_that_only_connects_never_blocks_the_bar(self):
        exe = self.s.install()
        bar = self.s.start(exe)
        win = self.s.wait_window(bar)
        runtime = self.s.env["XDG_RUNTIME_DIR"]
        guard = [f for f in os.listdir(runtime)
                 if f.startswith("hopscoot-guard") and not f.endswith(".lock")][0]
        stall = socket.socket(socket.AF_UNIX)
        stall.connect(os.path.join(runtime, guard))
        stall.sendall(b"garbage that is no request")
        second = self.s.start(exe)
        self.assertEqual(second.wait(TIMEOUT), 0)  # the bar still answered the real request
        stall.close()
        self.assertIsNone(bar.poll())
        self.assertEqual(self.s.map_state(win), "IsViewable")

    def guard_in(self, folder):
        names = [f for f in os.listdir(folder)
                 if f.startswith("hopscoot-guard") and not f.endswith(".lock")]
        return os.path.join(folder, names[0]) if names else None

    def test_a_shared_or_foreign_runtime_folder_is_not_used(self):
        # Another user made the runtime folder world-writable and sits on a socket and a held
        # lock under the guard's names there: the bar neither hangs nor exits, it keeps its
        # guard in its own cache.
        foreign = os.path.join(self.s.root, "shared-runtime")
        os.makedirs(foreign)
        os.chmod(foreign, 0o1777)
        os.chown(foreign, 65534, 65534)
        name = f"hopscoot-guard-{os.getuid()}-hopscoot"
        squatter = socket.socket(socket.AF_UNIX)
        squatter.bind(os.path.join(foreign, name))
        squatter.listen(8)
        lock = open(os.path.join(foreign, name + ".lock"), "w")
        fcntl.flock(lock, fcntl.LOCK_EX)
        self.s.env["XDG_RUNTIME_DIR"] = foreign
        try:
            bar = self.s.start(self.s.install())
            self.s.wait_window(bar, timeout=5)
            cache = os.path.join(self.s.env["XDG_CACHE_HOME"], "hopscoot")
            self.assertIsNotNone(self.guard_in(cache))
            self.assertEqual(os.stat(cache).st_mode & 0o777, 0o700)
        finally:
            squatter.close()
            lock.close()

    def test_the_guard_works_in_folders_of_any_length(self):
        def deep(under, length):
            """A folder under `under` whose path is `length` bytes long."""
            path = under
            while len(path) < length:
                path = os.path.join(path, "d" * min(40, max(1, length - len(path) - 1)))
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.assertEqual(len(path), length)
            return path

        exe = self.s.install()
        for where in ("runtime", "cache"):
            for length in (80, 150, 250):
                with self.subTest(where=where, length=length):
                    folder = deep(os.path.join(self.s.root, f"{where}{length}"), length)
                    env = dict(self.s.env)
                    if where == "runtime":
                        env["XDG_RUNTIME_DIR"] = folder
                        guard_folder = folder
                    else:
                        env.pop("XDG_RUNTIME_DIR")
                        env["XDG_CACHE_HOME"] = folder
                        guard_folder = os.path.join(folder, "hopscoot")
                    saved, self.s.env = self.s.env, env
                    try:
                        first = self.s.start(exe)
                        self.s.wait_window(first)
                        second = self.s.start(exe)
                        self.assertEqual(second.wait(TIMEOUT), 0)
                        self.assertIsNone(first.poll())
                        self.assertEqual(len(self.s.windows()), 1)
                        self.assertIsNotNone(self.guard_in(guard_folder))
                        self.assertEqual(stat.S_IMODE(os.stat(guard_folder).st_mode), 0o700)
                        first.terminate()
                        self.assertEqual(first.wait(TIMEOUT), 0)
                        wait_for(lambda: not self.s.windows(), what="the bar gone")
                    finally:
                        self.s.env = saved

    def test_without_a_runtime_folder_another_users_folder_does_not_block(self):
        # The old fallback name under the temporary folder, taken by another user first.
        taken = os.path.join(tempfile.gettempdir(), f"hopscoot-{os.getuid()}")
        made = not os.path.exists(taken)
        if made:
            os.makedirs(taken)
            os.chown(taken, 65534, 65534)
        try:
            del self.s.env["XDG_RUNTIME_DIR"]
            bar = self.s.start(self.s.install())
            self.s.wait_window(bar)
            self.assertIsNotNone(self.guard_in(
                os.path.join(self.s.env["XDG_CACHE_HOME"], "hopscoot")))
        finally:
            if made:
                os.rmdir(taken)

    def test_the_icon_cache_leaves_the_guards_folder_private(self):
        # A start with a runtime folder keeps its icons under the cache; a later start without
        # one keeps its guard in that same folder, which must still be private.
        folder = os.path.join(self.s.root, "Music")
        os.makedirs(folder)
        exe = self.s.install(ini=f"[BUTTON]\ncount=1\n[OnClick]\nBTN1={folder}\n")
        bar = self.s.start(exe)
        self.s.wait_window(bar)
        os.kill(bar.pid, signal.SIGTERM)
        self.assertEqual(bar.wait(TIMEOUT), 0)
        cache = os.path.join(self.s.env["XDG_CACHE_HOME"], "hopscoot")
        self.assertIn("icons", os.listdir(cache))
        self.assertEqual(os.stat(cache).st_mode & 0o777, 0o700)
        del self.s.env["XDG_RUNTIME_DIR"]
        bar = self.s.start(exe)
        self.s.wait_window(bar)
        self.assertIsNotNone(self.guard_in(cache))

    def test_a_held_start_up_lock_is_not_waited_for_long(self):
        runtime = self.s.env["XDG_RUNTIME_DIR"]
        lock = open(os.path.join(runtime, f"hopscoot-guard-{os.getuid()}-hopscoot.lock"), "w")
        fcntl.flock(lock, fcntl.LOCK_EX)  # a copy stuck in its start-up
        try:
            bar = self.s.start(self.s.install())
            self.s.wait_window(bar, timeout=8)
        finally:
            lock.close()
        with open(os.path.join(self.s.root, "bar-0.log")) as f:
            self.assertIn("starting anyway", f.read())

    def test_idle_connections_never_keep_a_second_start_from_raising_the_bar(self):
        exe = self.s.install()
        first = self.s.start(exe)
        win = self.s.wait_window(first)
        guard = self.guard_in(self.s.env["XDG_RUNTIME_DIR"])
        idle = []
        for _ in range(8):  # a stuck client that connects and never speaks
            c = socket.socket(socket.AF_UNIX)
            c.connect(guard)
            idle.append(c)
        try:
            time.sleep(0.3)
            self.s.xdotool("windowminimize", win)
            wait_for(lambda: self.s.map_state(win) != "IsViewable", what="minimised bar")
            second = self.s.start(exe)
            self.assertEqual(second.wait(TIMEOUT), 0)
            wait_for(lambda: self.s.map_state(win) == "IsViewable", timeout=1.5,
                     what="restored bar")
        finally:
            for c in idle:
                c.close()


class BarInputTest(DesktopTestCase):
    def start_at(self, left, top):
        exe = self.s.install(ini=f"[POSITION]\ntop={top}\nleft={left}\n[BUTTON]\ncount=4\n")
        bar = self.s.start(exe)
        win = self.s.wait_window(bar)
        wait_for(lambda: self.s.geometry(win)[:2] == (left, top), what="placed bar")
        return bar, win

    def drag_strip(self, left, top, dx, dy):
        """Drags the bar by its title strip, left of the label, by (dx, dy) once the window
        manager's move has begun (a first small move starts it)."""
        # Press on Shape4 left of the label (strip x 30, y 5; Shape5 below arms nothing).
        self.s.xdotool("mousemove", left + 2 + 30, top + 2 + 5)
        self.s.xdotool("mousedown", 1)
        self.s.xdotool("mousemove", left + 2 + 33, top + 2 + 8)
        time.sleep(0.2)
        for step in range(1, 6):
            self.s.xdotool("mousemove", left + 35 + dx * step // 5, top + 10 + dy * step // 5)
            time.sleep(0.05)
        self.s.xdotool("mouseup", 1)

    def test_a_drag_moves_the_bar_and_writes_nothing(self):
        bar, win = self.start_at(300, 120)
        before = self.read_ini()
        mtime = os.stat(os.path.join(self.s.root, "prog", "Hopscoot.ini")).st_mtime_ns
        self.drag_strip(300, 120, 100, 50)
        wait_for(lambda: self.s.geometry(win)[:2] == (300 + 100, 120 + 50), what="moved bar")
        self.assertEqual(self.read_ini(), before)
        self.assertEqual(os.stat(os.path.join(self.s.root, "prog", "Hopscoot.ini")).st_mtime_ns,
                         mtime)

    def test_a_close_button_ends_the_program_and_saves_the_position(self):
        for name, x in [("CL1", 2 + 2 + 1 + 5), ("CL2", 131 - 18 + 1 + 5)]:
            with self.subTest(name):
                try:
                    bar, win = self.start_at(300, 120)
                    self.s.xdotool("mousemove", 300 + x, 120 + 2 + 2 + 1 + 5)
                    self.s.xdotool("click", 1)
                    self.assertEqual(bar.wait(TIMEOUT), 0)
                    ini = self.read_ini().decode()
                    self.assertIn("top=120", ini)
                    self.assertIn("left=300", ini)
                finally:
                    self.s.close()  # ends a bar a failure left running

    def test_a_moved_bar_saves_where_it_went(self):
        bar, win = self.start_at(200, 100)
        time.sleep(0.5)  # a move in the bar's first quarter second is taken for the WM's placing
        self.s.xdotool("windowmove", win, 250, 180)
        wait_for(lambda: self.s.geometry(win)[:2] == (250, 180), what="moved bar")
        time.sleep(0.2)
        self.s.xdotool("mousemove", 250 + 131 - 18 + 6, 180 + 10)
        self.s.xdotool("click", 1)
        self.assertEqual(bar.wait(TIMEOUT), 0)
        self.assertIn(b"top=180\nleft=250", self.read_ini())

    def test_the_end_of_the_session_saves_the_position(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(sig.name):
                self.s.close()
                self.setUp()
                bar, win = self.start_at(200, 100)
                self.drag_strip(200, 100, 50, 40)
                wait_for(lambda: self.s.geometry(win)[:2] == (250, 140), what="dragged bar")
                os.kill(bar.pid, sig)
                self.assertEqual(bar.wait(TIMEOUT), 0)
                self.assertIn(b"top=140\nleft=250", self.read_ini())
                again = self.s.start(os.path.join(self.s.root, "prog", "hopscoot"))
                self.s.wait_window(again)  # not taken for a second copy
                self.assertIsNone(again.poll())

    def test_icons_remembered_from_the_last_start_are_checked(self):
        # A desktop entry whose Icon= names a picture file: the picture changes between two
        # starts while the entry does not, so the second start first draws the remembered icon.
        picture = os.path.join(self.s.root, "icon.xpm")
        entry = os.path.join(self.s.root, "tool.desktop")
        with open(entry, "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=T\nExec=true\nIcon={picture}\n")

        def paint(colour):  # the bottom-left pixel is the glyph's transparent colour: white
            rows = ['"' + "a" * 16 + '"'] * 15 + ['"b' + "a" * 15 + '"']
            with open(picture, "w") as f:
                f.write('/* XPM */\nstatic char* x[] = {"16 16 2 1", "a c ' + colour +
                        '", "b c #FFFFFF",\n' + ",\n".join(rows) + "};\n")

        def centre(win):  # the button's glyph centre: button at (2, 2) of the panel below the strip
            out = self.s.x("import", "-window", str(win), "-crop", "1x1+19+35", "-depth", "8",
                           "txt:-")
            return out.split("\n", 1)[1].split()[2].upper()

        ini = ("[POSITION]\ntop=100\nleft=100\n[BUTTON]\ncount=1\n[OnClick]\n"
               f"BTN1={entry}\n[Button_Name]\nBTN1=t\n")
        exe = self.s.install(ini=ini)
        paint("#FF0000")
        bar = self.s.start(exe)
        win = self.s.wait_window(bar)
        wait_for(lambda: centre(win) == "#FF0000", what="the red icon")
        os.kill(bar.pid, signal.SIGTERM)  # the icons are kept at the end
        self.assertEqual(bar.wait(TIMEOUT), 0)
        self.assertTrue(os.listdir(os.path.join(self.s.env["XDG_CACHE_HOME"], "hopscoot")))

        paint("#0000FF")
        bar = self.s.start(exe)
        win = self.s.wait_window(bar)
        wait_for(lambda: centre(win) == "#0000FF", timeout=3, what="the icon checked")

    def test_a_double_click_collapses_and_expands(self):
        bar, win = self.start_at(100, 100)
        for height in (20, 53):
            self.s.xdotool("mousemove", 100 + 2 + 60, 100 + 2 + 6)  # on Label1
            self.s.xdotool("click", "--repeat", 2, "--delay", 80, 1)
            wait_for(lambda: self.s.geometry(win)[3] == height, what=f"height {height}")
            self.assertEqual(self.s.geometry(win)[2], 131)


if __name__ == "__main__":
    unittest.main()
