#!/usr/bin/env python3
"""Start-up, memory and idle cost of the bar beside the toolkit's floor: a minimal Qt 6 frameless
window that draws one caption in the bar's font and links GIO, as the bar does.

Usage: bench/startup.py [BUILD_DIR] [RUNS]. Starts its own Xvfb and openbox. Prints, as medians of
RUNS starts each (31 by default; the bar's and the floor's in turn): exec -> first paint done,
resident memory 1 s after start, and CPU ticks used by the real bar over 10 idle seconds, each
against its target. The bar starts with five entries of different kinds.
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
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31
desktop = Desktop()
work = tempfile.mkdtemp(prefix="hopscoot-bench-")
env = dict(desktop.base_env, XDG_RUNTIME_DIR=work)
os.chmod(work, 0o700)


def first_paint_ms(argv):
    start = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    out = subprocess.run(argv, env=env, cwd=work, capture_output=True, text=True, timeout=30).stdout
    stamp = int(out.split("first-paint-ns")[1].split()[0])
    return (stamp - start) / 1e6


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def settled(argv):
    """Starts argv, waits for its window, lets it settle; returns the process."""
    p = subprocess.Popen(argv, env=env, cwd=work, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    wait_for(lambda: desktop.x("xdotool", "search", "--onlyvisible", "--pid", str(p.pid),
                               "--name", ".*").strip(), what="window")
    time.sleep(1.0)
    return p


def five_entries():
    """A settings file with five entries of different kinds: a folder, a text file, a picture,
    a program and a desktop entry."""
    kinds = os.path.join(work, "kinds")
    os.makedirs(os.path.join(kinds, "Music"))
    for name, body, mode in (("notes.txt", "hello\n", 0o644), ("photo.png", "", 0o644),
                             ("tool.sh", "#!/bin/sh\n", 0o755),
                             ("app.desktop", "[Desktop Entry]\nType=Application\nName=A\n"
                                             "Exec=true\nIcon=accessories-calculator\n", 0o644)):
        path = os.path.join(kinds, name)
        with open(path, "w") as f:
            f.write(body)
        os.chmod(path, mode)
    targets = ["Music", "notes.txt", "photo.png", "tool.sh", "app.desktop"]
    lines = ["[POSITION]", "top=100", "left=100", "[BUTTON]", "count=5", "[OnClick]"]
    lines += [f"BTN{i + 1}={os.path.join(kinds, t)}" for i, t in enumerate(targets)]
    lines += ["[Button_Name]"] + [f"BTN{i + 1}={t}" for i, t in enumerate(targets)]
    with open(os.path.join(work, "Hopscoot.ini"), "w") as f:
        f.write("\n".join(lines) + "\n")


try:
    five_entries()
    probe = shutil.copy2(os.path.join(build, "bench", "startup_probe"), work)
    floor = os.path.join(build, "bench", "startup_floor")
    bar = shutil.copy2(os.path.join(build, "hopscoot"), work)
    for argv in ([probe], [floor, "--probe"]):  # page cache
        first_paint_ms(argv)
    cache = os.path.join(env["HOME"], ".cache", "hopscoot")

    def first_start_ms():
        shutil.rmtree(cache, ignore_errors=True)
        return first_paint_ms([probe])
    # The bar and the floors take turns, so that all see the machine alike (a 2-core machine's
    # speed drifts over a run). Usually the icons were remembered at the last start (the warm-up
    # run above kept them); the very first start has no icon cache.
    def in_turn(bar_start):
        """Medians of `runs` starts of the bar and the floor, in turn."""
        samples = ([], [])
        for _ in range(runs):
            samples[0].append(bar_start())
            samples[1].append(first_paint_ms([floor, "--probe"]))
        return [statistics.median(s) for s in samples]
    bar_ms, floor_ms = in_turn(lambda: first_paint_ms([probe]))
    first_ms, first_floor_ms = in_turn(first_start_ms)
    first_start_ms()  # leave the icons remembered again

    rss = {}
    idle_ticks = None
    for name, argv in (("bar", [bar]), ("floor", [floor])):
        samples = []
        for _ in range(5):
            p = settled(argv)
            samples.append(rss_kib(p.pid))
            if name == "bar" and idle_ticks is None:
                before = cpu_ticks(p.pid)
                time.sleep(10)
                idle_ticks = cpu_ticks(p.pid) - before
            p.kill()
            p.wait()
        rss[name] = statistics.median(samples)

    def verdict(ok):
        return "met" if ok else "MISSED"

    print(f"start-up to first paint: bar {bar_ms:.1f} ms, floor {floor_ms:.1f} ms, "
          f"ratio {bar_ms / floor_ms:.2f} (target <= 1.15: {verdict(bar_ms / floor_ms <= 1.15)})")
    print(f"the same at the very first start (no icons remembered): bar {first_ms:.1f} ms, "
          f"floor {first_floor_ms:.1f} ms, ratio {first_ms / first_floor_ms:.2f}")
    print(f"resident memory 1 s after start: bar {rss['bar'] / 1024:.1f} MiB, "
          f"floor {rss['floor'] / 1024:.1f} MiB, ratio {rss['bar'] / rss['floor']:.2f} "
          f"(target <= 1.2: {verdict(rss['bar'] / rss['floor'] <= 1.2)})")
    print(f"CPU ticks over 10 idle seconds: bar {idle_ticks} (target 0: {verdict(idle_ticks == 0)})")
finally:
    desktop.close()
    shutil.rmtree(work, ignore_errors=True)
