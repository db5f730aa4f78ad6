"""Shared harness for end-to-end tests of the real binary.

Starts Xvfb and openbox (and a tray host on request), gives every test its own folder, HOME and
XDG folders, copies the binary into that folder (its settings file lives beside it), drives it
with xdotool and cleans everything up by PID. Every wait is bounded.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

BINARY = os.environ.get("HOPSCOOT_BINARY", "")
TIMEOUT = 10.0


def wait_for(predicate, timeout=TIMEOUT, interval=0.05, what="condition"):
    """Polls `predicate` until it returns a true value; fails the test after `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Desktop:
    """An X server with a window manager, for one test module."""

    def __init__(self, tray=False, wm="openbox", size="1024x768"):
        self.size = size
        self.root = tempfile.mkdtemp(prefix="hopscoot-e2e-")
        self.procs = []
        # A window manager that once in a while never comes up on a loaded machine is the
        # machine's fault, not the test's: the server and the manager are started afresh.
        for attempt in range(3):
            try:
                self._start(wm)
                break
            except (AssertionError, RuntimeError, subprocess.TimeoutExpired):
                self._stop()
                if attempt == 2:
                    shutil.rmtree(self.root, ignore_errors=True)
                    raise
        if tray:
            self.start_tray()

    def _start(self, wm):
        read_fd, write_fd = os.pipe()
        self.procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.size + "x24", "-nolisten",
             "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True))
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.base_env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "HOME": os.path.join(self.root, "home"),
            "LANG": "C.UTF-8",
            # No session bus unless a test starts one (private_bus): an address that leads
            # nowhere keeps the D-Bus library from starting a bus for the display (dbus-launch),
            # which would outlive the test.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/hopscoot-test-no-bus",
        }
        # A sanitizer build reads its options from these; its reports end up in the bar's log.
        for var in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if var in os.environ:
                self.base_env[var] = os.environ[var]
        os.makedirs(self.base_env["HOME"], exist_ok=True)
        if wm == "i3":
            config = os.path.join(self.root, "i3.config")
            with open(config, "w") as f:
                f.write("font pango:monospace 8\nfocus_follows_mouse no\n")
            self.procs.append(self._spawn(["i3", "-c", config]))
        else:
            self.procs.append(self._spawn(["openbox", "--sm-disable"]))
        # Generous: a window manager's first start on a busy machine can take a while.
        wait_for(lambda: self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").find("window id") >= 0,
                 timeout=30, what=wm)
        # The manager announces itself before it is done starting (openbox loads its theme and
        # fonts after, seconds on a machine whose font caches are cold): ready is when it
        # manages a window.
        probe = self._spawn(["xmessage", "-name", "hopscoot-wm-probe", "probe"])
        try:
            def managed():
                wins = self.x("xdotool", "search", "--classname", "hopscoot-wm-probe").split()
                return wins and "window state" in self.x("xprop", "-id", wins[0], "WM_STATE")
            wait_for(managed, timeout=30, what=f"{wm} managing a window")
        finally:
            probe.kill()
            probe.wait()

    def start_tray(self):
        self.procs.append(self._spawn(["trayer", "--edge", "bottom", "--align", "right",
                                       "--widthtype", "pixel", "--width", "120", "--height", "24"]))
        wait_for(self._tray_owner, what="tray host")

    def _tray_owner(self):
        out = subprocess.run(["xdotool", "search", "--class", "trayer"], env=self.base_env,
                             capture_output=True, text=True).stdout
        return out.strip()

    def _spawn(self, argv):
        return subprocess.Popen(argv, env=self.base_env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)

    def x(self, *argv):
        """Runs an X client against this display and returns its standard output."""
        return subprocess.run(list(argv), env=self.base_env, capture_output=True, text=True,
                              timeout=TIMEOUT).stdout

    def _stop(self):
        for p in reversed(self.procs):
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            p.wait()
        self.procs = []

    def close(self):
        self._stop()
        shutil.rmtree(self.root, ignore_errors=True)


class Session:
    """One test's own folders: the program folder, HOME, XDG folders and runtime folder."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.root = tempfile.mkdtemp(prefix="case-", dir=desktop.root)
        self.env = dict(desktop.base_env)
        for var, sub in [("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"),
                         ("XDG_DATA_HOME", "home/.local/share"),
                         ("XDG_CACHE_HOME", "home/.cache"), ("XDG_RUNTIME_DIR", "runtime")]:
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[var] = path
        self.env["XDG_DATA_DIRS"] = "/usr/local/share:/usr/share"
        self.env["XDG_CONFIG_DIRS"] = "/etc/xdg"
        self.bars = []
        self.helpers = []

    def install(self, folder="prog", name="hopscoot", ini=None):
        """Copies the binary to <root>/<folder>/<name>; writes its settings file if given."""
        path = os.path.join(self.root, folder)
        os.makedirs(path, exist_ok=True)
        exe = os.path.join(path, name)
        shutil.copy2(BINARY, exe)
        if ini is not None:
            with open(os.path.join(path, "Hopscoot.ini"), "w", encoding="utf-8") as f:
                f.write(ini)
        return exe

    def start(self, exe):
        log = open(os.path.join(self.root, f"bar-{len(self.bars)}.log"), "wb")
        p = subprocess.Popen([exe], env=self.env, cwd=self.root, stdout=log,
                             stderr=subprocess.STDOUT, start_new_session=True)
        log.close()
        self.bars.append(p)
        return p

    def x(self, *argv):
        return subprocess.run(list(argv), env=self.env, capture_output=True, text=True,
                              timeout=TIMEOUT).stdout

    def private_bus(self):
        """Starts a session bus of this test's own; the programs started after it use it.
        Returns its address."""
        bus = subprocess.Popen(["dbus-daemon", "--session", "--print-address=1", "--nofork"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
        self.helpers.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        return self.env["DBUS_SESSION_BUS_ADDRESS"]

    def helper(self, argv):
        """Starts a helper program of the test's own with this session's environment; it is
        ended with the session."""
        p = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        self.helpers.append(p)
        return p

    def windows(self, pid=None, visible=True):
        argv = ["xdotool", "search"]
        if visible:
            argv.append("--onlyvisible")
        if pid is not None:
            argv += ["--all", "--pid", str(pid)]
        argv += ["--name", "^Hopscoot$"]
        # xdotool matches names without regard to case; the tray icon's window is "hopscoot".
        return [int(w) for w in self.x(*argv).split()
                if self.x("xdotool", "getwindowname", w).strip() == "Hopscoot"]

    def wait_window(self, proc, timeout=TIMEOUT):
        """The visible bar window of `proc`, once mapped and placed."""
        try:
            wins = wait_for(lambda: self.windows(proc.pid), timeout,
                            what=f"bar of pid {proc.pid}")
        except AssertionError as e:
            tree = self.x("xwininfo", "-root", "-children")
            raise AssertionError(f"{e}; exit status {proc.poll()}; its output:\n"
                                 f"{self.output(proc)}\nthe windows:\n{tree}") from None
        return wins[0]

    def output(self, proc):
        """What a bar started by start() has printed so far."""
        path = os.path.join(self.root, f"bar-{self.bars.index(proc)}.log")
        if not os.path.exists(path):
            return "(not kept)"
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")

    def geometry(self, win):
        out = self.x("xdotool", "getwindowgeometry", "--shell", str(win))
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))

    def map_state(self, win):
        for line in self.x("xwininfo", "-id", str(win)).splitlines():
            if "Map State:" in line:
                return line.split(":", 1)[1].strip()
        return ""

    def xdotool(self, *args):
        return self.x("xdotool", *[str(a) for a in args])

    def close(self):
        for p in self.bars + self.helpers:
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            p.wait()
        self.check_logs()

    SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer")

    def check_logs(self):
        """Fails when a bar's log holds a sanitizer's report (a sanitizer build)."""
        for i in range(len(self.bars)):
            path = os.path.join(self.root, f"bar-{i}.log")
            if not os.path.exists(path):
                continue  # started by the test itself, with its own output
            with open(path, errors="replace") as f:
                text = f.read()
            for report in self.SANITIZER_REPORTS:
                if report in text:
                    raise AssertionError(f"{path}: {report}\n{text[-3000:]}")


class DesktopTestCase(unittest.TestCase):
    """A test case with one Desktop per class and one Session per test."""

    tray = False
    wm = "openbox"
    size = "1024x768"  # the X screen's

    @classmethod
    def setUpClass(cls):
        if not BINARY or not os.path.exists(BINARY):
            raise unittest.SkipTest("HOPSCOOT_BINARY not set")
        cls.desktop = Desktop(tray=cls.tray, wm=cls.wm, size=cls.size)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        self.s = Session(self.desktop)
        self.addCleanup(self.s.close)

    def read_ini(self, folder="prog"):
        with open(os.path.join(self.s.root, folder, "Hopscoot.ini"), "rb") as f:
            return f.read()
