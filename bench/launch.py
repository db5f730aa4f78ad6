#!/usr/bin/env python3
"""Launch latency: from a button's release to the target's first instruction.

Usage: bench/launch.py [BUILD_DIR] [CLICKS]. Starts its own Xvfb and openbox. An XTest hand
(launch_click) releases the button and notes the time; the target (launch_target, plain C) notes
the time as it starts. Measured as medians of CLICKS clicks each, all in one run:
  floor          a bare Xlib window that posix_spawns the target on the release
  executable     the bar's button for the target itself
  document       a text file whose default application is the target
  folder         a folder whose default application is the target
  first document the same document, clicked once on a bar started half a second before
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from harness import Desktop, wait_for  # noqa: E402

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
clicks = int(sys.argv[2]) if len(sys.argv) > 2 else 15
desktop = Desktop()
work = tempfile.mkdtemp(prefix="hopscoot-launch-bench-")
os.chmod(work, 0o700)
stamps = os.path.join(work, "stamps")
env = dict(desktop.base_env, XDG_RUNTIME_DIR=work, HOPSCOOT_LAUNCH_OUT=stamps,
           XDG_DATA_HOME=os.path.join(work, "data"), XDG_CONFIG_HOME=os.path.join(work, "config"))
bench = os.path.join(build, "bench")
# A session bus, as every desktop session has: without one GIO would try to start one at a launch.
bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], env=env,
                       stdout=subprocess.PIPE, text=True)
env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()


def setup():
    """The target, its desktop entry as the default application for text and folders, and a
    settings file with the three kinds of entry."""
    target = shutil.copy2(os.path.join(bench, "launch_target"), work)
    apps = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps)
    with open(os.path.join(apps, "bench-target.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Target\n"
                f"Exec={target} %f\nMimeType=text/plain;inode/directory;\n")
    os.makedirs(env["XDG_CONFIG_HOME"])
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\ntext/plain=bench-target.desktop\n"
                "inode/directory=bench-target.desktop\n")
    document = os.path.join(work, "notes.txt")
    with open(document, "w") as f:
        f.write("hello\n")
    folder = os.path.join(work, "Folder")
    os.makedirs(folder)
    targets = [target, document, folder]
    lines = ["[POSITION]", "top=100", "left=100", "[BUTTON]", f"count={len(targets)}", "[OnClick]"]
    lines += [f"BTN{i + 1}={t}" for i, t in enumerate(targets)]
    lines += ["[Button_Name]"] + [f"BTN{i + 1}=t{i + 1}" for i in range(len(targets))]
    with open(os.path.join(work, "Hopscoot.ini"), "w") as f:
        f.write("\n".join(lines) + "\n")
    return target, shutil.copy2(os.path.join(build, "hopscoot"), work)


def click(x, y, count):
    out = subprocess.run([os.path.join(bench, "launch_click"), str(x), str(y), str(count), stamps],
                         env=env, capture_output=True, text=True, timeout=120, check=True).stdout
    return [float(v) for v in out.split()]


def start_bar(bar):
    p = subprocess.Popen([bar], env=env, cwd=work, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    wait_for(lambda: desktop.x("xdotool", "search", "--onlyvisible", "--pid", str(p.pid),
                               "--name", "^Hopscoot$").strip(), what="bar")
    return p


def button(i):
    return 100 + 4 + 31 * (i - 1) + 15, 100 + 20 + 15


processes = [bus]
try:
    target, bar = setup()
    floor = subprocess.Popen([os.path.join(bench, "launch_floor"), target, "400", "300"], env=env)
    processes.append(floor)
    wait_for(lambda: desktop.x("xdotool", "search", "--name", "^launch-floor$").strip(),
             what="floor window")
    results = {"floor": click(420, 320, clicks)}
    p = start_bar(bar)
    processes.append(p)
    time.sleep(1)
    for i, name in enumerate(("executable", "document", "folder")):
        results[name] = click(*button(i + 1), clicks)
    p.kill()
    p.wait()
    first = []
    for _ in range(clicks):
        p = start_bar(bar)
        time.sleep(0.5)
        first += click(*button(2), 1)
        p.kill()
        p.wait()
    results["first document"] = first

    floor_ms = statistics.median(results["floor"])
    limits = {"executable": 1.5, "document": 2.5, "folder": 2.5, "first document": 4}
    print(f"release -> target's first instruction, median of {clicks} clicks each:")
    print(f"  {'floor':15} {floor_ms:6.2f} ms")
    for name, limit in limits.items():
        ms = statistics.median(results[name])
        print(f"  {name:15} {ms:6.2f} ms  {ms / floor_ms:5.2f} x floor (at most {limit} x)")
finally:
    for p in processes:
        if p.poll() is None:
            p.kill()
            p.wait()
    desktop.close()
    shutil.rmtree(work, ignore_errors=True)
