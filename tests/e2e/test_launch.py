"""Launching and the bar menu on a real X server: right-button menu, registering through the
pickers by typing, deleting and closing by keyboard, and buttons that start executables,
documents, folders and desktop entries through the real XDG machinery."""
import os
import shutil
import signal
import subprocess
import stat
import time
import unittest

from harness import DesktopTestCase, Session, wait_for, TIMEOUT


def text(path):
    with open(path) as f:
        return f.read()


class LaunchTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.log = os.path.join(self.s.root, "handler.log")
        # A recording handler, registered as the default for folders and text files.
        self.handler = self.script("record.sh", f'printf "%s\\n" "$@" >> "{self.log}"\n')
        apps = os.path.join(self.s.env["XDG_DATA_HOME"], "applications")
        os.makedirs(apps)
        with open(os.path.join(apps, "recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recorder\n"
                    f"Exec={self.handler} %f\nMimeType=inode/directory;text/plain;\n")
        with open(os.path.join(self.s.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ninode/directory=recorder.desktop\n"
                    "text/plain=recorder.desktop\n")

    def script(self, name, body, folder=None):
        folder = folder or self.s.root
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, stat.S_IRWXU)
        return path

    def logged(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def start_with(self, targets, left=100, top=100):
        lines = ["[POSITION]", f"top={top}", f"left={left}", "[BUTTON]", f"count={len(targets)}",
                 "[OnClick]"]
        lines += [f"BTN{i + 1}={t}" for i, t in enumerate(targets)]
        lines += ["[Button_Name]"] + [f"BTN{i + 1}=e{i + 1}" for i in range(len(targets))]
        exe = self.s.install(ini="\n".join(lines) + "\n")
        bar = self.s.start(exe)
        win = self.s.wait_window(bar)
        wait_for(lambda: self.s.geometry(win)[:2] == (left, top), what="placed bar")
        return bar, win

    def click_button(self, i):
        self.s.xdotool("mousemove", 100 + 4 + 31 * (i - 1) + 15, 100 + 20 + 15)
        self.s.xdotool("click", 1)

    def menu_shown(self, x, y):
        """True when the screen below the bar, where the menu opens from (x, y), is not the bare
        black desktop."""
        out = self.s.x("import", "-window", "root", "-crop", f"1x1+{x + 40}+{y + 60}", "txt:-")
        return "#000000" not in out.upper()

    def open_menu(self, bar, x=130, y=108):
        wait_for(lambda: not self.menu_shown(x, y), what="a clear screen below the bar")
        self.s.xdotool("mousemove", x, y)
        self.s.xdotool("mousedown", 3)
        time.sleep(0.3)
        self.assertFalse(self.menu_shown(x, y), "the menu opened on the press")
        self.s.xdotool("mouseup", 3)
        wait_for(lambda: self.menu_shown(x, y), what="bar menu")

    def test_right_release_opens_the_menu_and_close_ends_the_program(self):
        bar, win = self.start_with([])
        self.open_menu(bar)
        self.s.xdotool("key", "z")  # 閉じる(Z)
        self.assertEqual(bar.wait(TIMEOUT), 0)
        self.assertIn(b"top=100\nleft=100", self.read_ini())

    def test_a_click_starts_an_executable_exactly_and_without_a_shell(self):
        folder = os.path.join(self.s.root, "odd dir; $(touch pwned)")
        marker = os.path.join(self.s.root, "argv0")
        exe = self.script("run me 'x' $HOME -n.sh", f'printf "%s" "$0" > "{marker}"\n', folder)
        bar, win = self.start_with([exe])
        self.click_button(1)
        def started():
            if not os.path.exists(marker):
                return ""
            with open(marker) as f:
                return f.read()
        wait_for(started, what="started program")
        self.assertEqual(started(), exe)
        self.assertFalse(os.path.exists(os.path.join(self.s.root, "pwned")))
        self.assertIsNone(bar.poll())

    def probe_targets(self, startup_notify=None):
        """The probe as three targets: the program itself, a desktop entry that runs it, and a
        text document whose default application it is. `startup_notify` is written into both
        entries as StartupNotify (None: no such key)."""
        probe = os.path.join(self.s.root, "probe")
        shutil.copy2(os.environ["LAUNCH_PROBE"], probe)
        notify = "" if startup_notify is None else f"StartupNotify={startup_notify}\n"
        entry = os.path.join(self.s.root, "probe tool.desktop")
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Probe \"Tool\"\n"
                    f"Icon=accessories-text-editor\nExec={probe}\n{notify}")
        apps = os.path.join(self.s.env["XDG_DATA_HOME"], "applications")
        with open(os.path.join(apps, "probe-viewer.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Probe Viewer\n"
                    f"Exec={probe} %f\nMimeType=text/plain;\n{notify}")
        with open(os.path.join(self.s.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/plain=probe-viewer.desktop\n")
        document = os.path.join(self.s.root, "read me.txt")
        with open(document, "w") as f:
            f.write("hello\n")
        return {"executable": probe, "desktop entry": entry, "document": document}

    def probe_runs(self):
        try:
            with open(self.probe_out) as f:
                return [dict(kv.split("=", 1) for kv in l.split()) for l in f]
        except FileNotFoundError:
            return []

    def start_probe_bar(self, targets, preexec_fn=None):
        self.probe_out = os.path.join(self.s.root, "probe.out")
        lines = ["[POSITION]", "top=100", "left=100", "[BUTTON]", f"count={len(targets)}",
                 "[OnClick]"]
        lines += [f"BTN{i + 1}={t}" for i, t in enumerate(targets)]
        lines += ["[Button_Name]"] + [f"BTN{i + 1}=p{i + 1}" for i in range(len(targets))]
        exe = self.s.install(ini="\n".join(lines) + "\n")
        env = dict(self.s.env, HOPSCOOT_PROBE_OUT=self.probe_out)
        bar = subprocess.Popen([exe], env=env, cwd=self.s.root, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True,
                               restore_signals=False, preexec_fn=preexec_fn)
        self.s.bars.append(bar)
        win = self.s.wait_window(bar)
        wait_for(lambda: self.s.geometry(win)[:2] == (100, 100), what="placed bar")
        return bar, win

    def terminal_entry(self, probe):
        """A desktop entry with Terminal=true that runs the probe, and a stand-in terminal first
        in the bar's PATH (under the names GIO looks for) that runs its command in place."""
        terminals = os.path.join(self.s.root, "terminals")
        for name in ("x-terminal-emulator", "gnome-terminal", "xterm"):
            self.script(name, 'while [ "$1" = -e ] || [ "$1" = -- ] || [ "$1" = -x ]; do shift; '
                        'done\nexec "$@"\n', terminals)
        self.s.env["PATH"] = terminals + ":" + self.s.env["PATH"]
        entry = os.path.join(self.s.root, "in a terminal.desktop")
        with open(entry, "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=T\nExec={probe}\nTerminal=true\n")
        return entry

    def test_a_launch_starts_clean_as_the_bars_child_and_is_reaped(self):
        targets = self.probe_targets()
        # Started through GIO, with the bar's own clean start for the child.
        targets["entry run in a terminal"] = self.terminal_entry(targets["executable"])

        def dirty_start():  # as a starter such as nohup or a shell might leave things
            signal.signal(signal.SIGUSR2, signal.SIG_IGN)
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})

        bar, win = self.start_probe_bar(list(targets.values()), dirty_start)  # SIGPIPE ignored
        for i, kind in enumerate(targets):
            with self.subTest(kind):
                before = len(self.probe_runs())
                self.click_button(i + 1)
                self.click_button(i + 1)  # a second launch while the first still runs
                wait_for(lambda: len(self.probe_runs()) == before + 2, timeout=3,
                         what="two runs at once")
                for run in self.probe_runs()[before:]:
                    self.assertEqual(run["ppid"], str(bar.pid))  # the bar is the parent
                    self.assertEqual(run["fds"], "0,1,2")
                    self.assertEqual(int(run["blocked"], 16), 0)
                    # Signals 32 and 33 are the C library's own (below SIGRTMIN): glibc's
                    # posix_spawn leaves them ignored and glibc sets their handlers at every
                    # program's start.
                    self.assertEqual(int(run["ignored"], 16) & ~(0b11 << 31), 0)
                    self.assertEqual((run["sid"], run["token"]), ("-", "-"))

        def zombie(pid):
            try:
                with open(f"/proc/{pid}/stat") as f:
                    return f.read().rsplit(")", 1)[1].split()[0] == "Z"
            except (FileNotFoundError, ProcessLookupError):  # reaped meanwhile
                return False
        wait_for(lambda: not any(zombie(r["pid"]) or os.path.exists(f"/proc/{r['pid']}")
                                 for r in self.probe_runs()), timeout=5, what="all reaped")
        self.assertIsNone(bar.poll())

    @staticmethod
    def parse_startup(line):
        """A startup-notification message as (type, {key: value}), unquoted as the protocol
        says: a value may be in double quotes, and a backslash takes the next byte as it is."""
        kind, _, rest = line.partition(":")
        keys, i = {}, 0
        while i < len(rest):
            if rest[i] == " ":
                i += 1
                continue
            eq = rest.index("=", i)
            key, i, value, quoted = rest[i:eq], eq + 1, "", False
            while i < len(rest) and (quoted or rest[i] != " "):
                if rest[i] == "\\":
                    value += rest[i + 1]
                    i += 2
                    continue
                if rest[i] == '"':
                    quoted = not quoted
                else:
                    value += rest[i]
                i += 1
            keys[key] = value
        return kind, keys

    def startup_messages(self):
        with open(self.heard) as f:
            lines = f.read().splitlines()
        return [self.parse_startup(l) for l in lines[1:]]

    def listen_for_startup(self):
        self.heard = os.path.join(self.s.root, "startup.log")
        self.s.helper([os.environ["STARTUP_LISTENER"], self.heard])
        def first_line():
            try:
                with open(self.heard) as f:
                    return f.readline()
            except FileNotFoundError:
                return ""
        ready = wait_for(first_line, what="the listener")
        return int(ready.split()[1])

    def test_startup_feedback_for_entries_that_ask_for_it(self):
        for notify in ("true", None, "false"):
            with self.subTest(StartupNotify=notify):
                self.s.close()
                self.setUp()
                targets = self.probe_targets(notify)
                bar, win = self.start_probe_bar(list(targets.values()))
                since = self.listen_for_startup()
                for i, kind in enumerate(targets):
                    before = len(self.probe_runs())
                    self.click_button(i + 1)
                    wait_for(lambda: len(self.probe_runs()) == before + 1, what=kind)
                time.sleep(1)
                messages = self.startup_messages()
                runs = self.probe_runs()
                self.assertEqual((runs[0]["sid"], runs[0]["token"]), ("-", "-"))  # a program
                if notify != "true":
                    self.assertEqual(messages, [])
                    for run in runs:
                        self.assertEqual((run["sid"], run["token"]), ("-", "-"))
                    continue
                # One "new:" for the entry and one for the document, none for the program, and
                # no "remove:" while they start: the application ends its own sequence.
                self.assertEqual([m[0] for m in messages], ["new", "new"])
                for (kind, keys), run, name in zip(messages, runs[1:],
                                                   ('Probe "Tool"', "Probe Viewer")):
                    self.assertEqual(run["sid"], keys["ID"])
                    self.assertEqual(run["token"], keys["ID"])
                    self.assertRegex(keys["ID"], r"^hopscoot-\S+_TIME\d+$")
                    clicked = int(keys["ID"].rsplit("_TIME", 1)[1])
                    self.assertTrue(since <= clicked < since + 60000, (since, clicked))
                    self.assertEqual(keys["NAME"], name)
                    self.assertEqual(keys["ICON"] if "ICON" in keys else None,
                                     "accessories-text-editor" if "Tool" in name else None)
                    self.assertEqual(os.path.basename(keys["BIN"]), "probe")
                    self.assertEqual(keys["SCREEN"], "0")
                    self.assertEqual(keys["DESKTOP"], "0")  # openbox's first desktop
                self.assertNotEqual(messages[0][1]["ID"], messages[1][1]["ID"])

    def test_a_failed_start_leaves_no_startup_feedback_open(self):
        broken = self.script("broken", "")
        with open(broken, "w") as f:
            f.write("#!/nonexistent/interpreter\n")  # found, but exec fails
        entry = os.path.join(self.s.root, "broken.desktop")
        with open(entry, "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Broken\nExec={broken}\n"
                    "StartupNotify=true\n")
        missing = os.path.join(self.s.root, "missing.desktop")
        with open(missing, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Missing\n"
                    "Exec=/nonexistent/program\nStartupNotify=true\n")
        bar, win = self.start_with([entry, missing])
        since = self.listen_for_startup()
        for i in (1, 2):
            self.click_button(i)  # a failed launch shows nothing
        time.sleep(1)
        messages = self.startup_messages()
        started = {k["ID"] for t, k in messages if t == "new"}
        ended = {k["ID"] for t, k in messages if t == "remove"}
        self.assertEqual(started, ended)
        self.assertLessEqual(len(started), 1)
        self.assertIsNone(bar.poll())

    def start_standin(self, calls, silent=False):
        """A stand-in for systemd's user manager on this session's private bus: it records each
        StartTransientUnit call in `calls` and, when `silent`, never answers."""
        self.s.helper(["/usr/bin/python3",
                       os.path.join(os.path.dirname(__file__), "systemd_standin.py"), calls] +
                      (["--silent"] if silent else []))
        wait_for(lambda: "org.freedesktop.systemd1" in subprocess.run(
            ["dbus-send", "--bus=" + self.s.env["DBUS_SESSION_BUS_ADDRESS"], "--print-reply",
             "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.ListNames"], capture_output=True, text=True).stdout,
            what="the stand-in manager")

    def test_each_launched_program_gets_a_systemd_scope(self):
        for row in ("answers", "never answers", "absent"):
            with self.subTest(row):
                self.s.close()
                self.setUp()
                calls = os.path.join(self.s.root, "calls")
                self.s.private_bus()
                if row != "absent":
                    self.start_standin(calls, silent=row == "never answers")
                marker = os.path.join(self.s.root, "ran")
                exe = self.script("my tool.sh", f'echo $$ >> "{marker}"\n')
                bar, win = self.start_with([exe])
                started = time.monotonic()
                for _ in range(3):
                    self.click_button(1)
                wait_for(lambda: os.path.exists(marker) and
                         len(text(marker).split()) == 3, timeout=3, what="three launches")
                self.assertLess(time.monotonic() - started, 3)
                if row == "absent":
                    continue
                import json
                wait_for(lambda: os.path.exists(calls) and
                         len(text(calls).splitlines()) == 3, what="three calls")
                pids = text(marker).split()
                made = [json.loads(l) for l in text(calls).splitlines()]
                for call in made:
                    pid = call["properties"]["PIDs"][0]
                    self.assertIn(str(pid), pids)
                    self.assertEqual(call["name"], f"app-hopscoot-my\\x20tool.sh-{pid}.scope")
                    self.assertEqual(call["mode"], "fail")
                    self.assertEqual(call["properties"]["Slice"], "app.slice")
                    self.assertEqual(call["properties"]["CollectMode"], "inactive-or-failed")
                    self.assertEqual(call["properties"]["Description"], "my tool.sh")
                    self.assertEqual(call["aux"], 0)
                self.assertIsNone(bar.poll())

    def test_entries_and_documents_get_their_applications_scope(self):
        calls = os.path.join(self.s.root, "calls")
        self.s.private_bus()
        self.start_standin(calls)
        targets = self.probe_targets()
        bar, win = self.start_probe_bar([targets["desktop entry"], targets["document"]])
        self.click_button(1)
        wait_for(lambda: len(self.probe_runs()) == 1, what="the entry's program")
        self.click_button(2)
        wait_for(lambda: len(self.probe_runs()) == 2, what="the document's application")
        import json
        wait_for(lambda: os.path.exists(calls) and len(text(calls).splitlines()) == 2,
                 what="two calls")
        made = [json.loads(l) for l in text(calls).splitlines()]
        expected = [("probe\\x20tool", 'Probe "Tool"'), ("probe\\x2dviewer", "Probe Viewer")]
        for call, run, (unit, description) in zip(made, self.probe_runs(), expected):
            self.assertEqual(call["name"], f"app-hopscoot-{unit}-{run['pid']}.scope")
            self.assertEqual(call["properties"]["PIDs"], [int(run["pid"])])
            self.assertEqual(call["properties"]["Description"], description)
            self.assertEqual(call["properties"]["Slice"], "app.slice")

    def test_folders_and_text_files_open_in_their_default_application(self):
        folder = os.path.join(self.s.root, "Photos and more")
        os.makedirs(folder)
        text = os.path.join(self.s.root, "notes; today.txt")
        with open(text, "w") as f:
            f.write("hello\n")
        bar, win = self.start_with([folder, text])
        self.click_button(1)
        wait_for(lambda: folder in self.logged(), what="folder opened")
        self.click_button(2)
        wait_for(lambda: text in self.logged(), what="text file opened")

    def test_documents_with_execute_bits_open_in_their_default_application(self):
        # Files on FAT, NTFS and SMB mounts carry every permission bit: they are still documents.
        text = os.path.join(self.s.root, "report")
        with open(text, "w") as f:
            f.write("quarterly figures\n")
        script = os.path.join(self.s.root, "notes")
        with open(script, "w") as f:
            f.write(f"touch {self.s.root}/ran\n")  # a script without "#!" is not a program
        for path in (text, script):
            os.chmod(path, 0o777)
        bar, win = self.start_with([text, script])
        self.click_button(1)
        wait_for(lambda: text in self.logged(), what="text file opened")
        self.click_button(2)
        wait_for(lambda: script in self.logged(), what="script without #! opened as text")
        self.assertFalse(os.path.exists(os.path.join(self.s.root, "ran")))

    def bar_picture(self, win):
        return self.s.x("import", "-window", str(win), "-depth", "8", "txt:-").split("\n", 1)[1]

    def test_the_keyboard_moves_a_mark_and_launches(self):
        folder = os.path.join(self.s.root, "Albums")
        os.makedirs(folder)
        text = os.path.join(self.s.root, "list.txt")
        with open(text, "w") as f:
            f.write("x\n")
        bar, win = self.start_with([folder, text])
        time.sleep(0.3)
        before = self.bar_picture(win)
        self.s.xdotool("mousemove", 100 + 2 + 18 + 30, 100 + 8)  # the strip: the bar is active
        self.s.xdotool("click", 1)
        wait_for(lambda: self.s.xdotool("getactivewindow").strip() == str(win), what="active bar")
        self.assertEqual(self.bar_picture(win), before)  # a mouse user never sees the mark
        self.s.xdotool("key", "Right")
        wait_for(lambda: self.bar_picture(win) != before, what="the mark on button 1")
        self.assertEqual(self.logged(), [])
        self.s.xdotool("key", "Right", "Return")
        wait_for(lambda: text in self.logged(), what="button 2 launched by Enter")
        self.assertNotIn(folder, self.logged())

    def test_a_desktop_entry_starts_its_application(self):
        entry = os.path.join(self.s.root, "tool.desktop")
        with open(entry, "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Tool\nExec={self.handler} from-entry\n")
        # Its Exec line read as desktop entries define it: quoting undone, field codes expanded,
        # nothing seen by a shell; it starts in its Path.
        odd = self.script("tool; $(touch pwned).sh",
                          f'printf "%s\\n" "$@" "$(pwd)" >> "{self.log}"\n',
                          os.path.join(self.s.root, "my apps"))
        workdir = os.path.join(self.s.root, "work dir")
        os.makedirs(workdir)
        # Quoted as the Exec rules say, then its backslashes escaped as a string value's are.
        quoted = odd.replace("\\", "\\\\").replace("$", "\\$").replace('"', '\\"')
        quoted = quoted.replace("\\", "\\\\")
        entry2 = os.path.join(self.s.root, "odd.desktop")
        with open(entry2, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Odd\n"
                    f'Exec="{quoted}" "a b" \'$HOME\' 100%% %k %f\nPath={workdir}\n')
        bar, win = self.start_with([entry, entry2])
        self.click_button(1)
        wait_for(lambda: "from-entry" in self.logged(), what="entry's application")
        self.click_button(2)
        wait_for(lambda: workdir in self.logged(), what="the odd entry's program")
        self.assertEqual(self.logged()[1:], ["a b", "$HOME", "100%", entry2, workdir])
        for folder in (self.s.root, workdir):
            self.assertFalse(os.path.exists(os.path.join(folder, "pwned")))

    def test_an_empty_target_does_nothing(self):
        bar, win = self.start_with([""])
        self.click_button(1)
        time.sleep(0.5)
        self.assertEqual(self.logged(), [])
        self.assertIsNone(bar.poll())

    def test_register_a_file_and_a_folder_by_typing_then_delete_by_keyboard(self):
        target = os.path.join(self.s.root, "report 2026.txt")
        open(target, "w").close()
        folder = os.path.join(self.s.root, "Music")
        os.makedirs(folder)
        bar, win = self.start_with([])

        self.open_menu(bar)
        self.s.xdotool("key", "u", "Down", "Return")  # 登録(U) → ファイル
        wait_for(lambda: self.s.x("xdotool", "search", "--onlyvisible", "--name",
                                  "登録ファイルを選択して下さい").strip(), what="file picker")
        time.sleep(0.3)
        self.s.xdotool("type", "--delay", 5, target)
        self.s.xdotool("key", "Return")
        wait_for(lambda: b"BTN1=" + target.encode() in self.read_ini(), what="file registered")
        self.assertIn(b"BTN1=report 2026.txt", self.read_ini())

        self.open_menu(bar)
        self.s.xdotool("key", "u", "Return")  # 登録(U) → フォルダ
        wait_for(lambda: self.s.x("xdotool", "search", "--onlyvisible", "--name",
                                  "フォルダを選択して下さい。").strip(), what="folder picker")
        time.sleep(0.3)
        self.s.xdotool("key", "ctrl+a")
        self.s.xdotool("type", "--delay", 5, folder)
        self.s.xdotool("key", "Return")
        time.sleep(0.3)
        if b"BTN2=" not in self.read_ini():
            self.s.xdotool("key", "Return")  # the first Enter may only enter the folder
        wait_for(lambda: b"BTN2=" + folder.encode() in self.read_ini(), what="folder registered")
        self.assertIn(b"BTN2=[Music]", self.read_ini())

        self.open_menu(bar)
        self.s.xdotool("key", "w", "Return")  # 削除(W) → the first entry
        wait_for(lambda: b"count=1" in self.read_ini(), what="entry deleted")
        ini = self.read_ini()
        self.assertIn(b"BTN1=" + folder.encode(), ini)
        self.assertIn(b"BTN1=[Music]", ini)


    def test_a_delete_from_a_stale_menu_removes_nothing(self):
        # The bar's menu is open when another copy sharing the file removes the first entry.
        bar, win = self.start_with(["/a", "/b", "/c"])
        self.open_menu(bar)
        self.s.xdotool("key", "w")  # 削除(W): its submenu lists a, b, c
        time.sleep(0.3)
        ini = os.path.join(self.s.root, "prog", "Hopscoot.ini")
        with open(ini + ".new", "w") as f:  # replaced whole, as every writer does
            f.write("[POSITION]\ntop=100\nleft=100\n[BUTTON]\ncount=2\n[OnClick]\nBTN1=/b\n"
                    "BTN2=/c\n[Button_Name]\nBTN1=e2\nBTN2=e3\n")
        os.rename(ini + ".new", ini)
        time.sleep(0.5)  # the bar has seen the change, and waits for its menu to close
        self.s.xdotool("key", "Down", "Return")  # the open, stale menu's "b" (entry 2)
        time.sleep(0.5)
        ini_now = self.read_ini()
        self.assertIn(b"count=2", ini_now)  # entry 2 is "c" now: nothing was removed
        self.assertIn(b"BTN1=/b\n", ini_now)
        self.assertIn(b"BTN2=/c\n", ini_now)
        self.open_menu(bar)
        self.s.xdotool("key", "w", "Return")  # the menu rebuilt from the file lists b, c: "b"
        wait_for(lambda: b"count=1" in self.read_ini(), what="b deleted")
        self.assertIn(b"BTN1=/c\n", self.read_ini())

    def client_area(self, win):
        """The window's client area on the screen, as the X server has it (xwininfo; xdotool
        counts the frame's offset twice for a reparented window)."""
        values = {}
        for line in self.s.x("xwininfo", "-id", str(win)).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def tooltip_below(self, x, y):
        """True when a tooltip (its pale yellow face) shows just below the pointer at (x, y)."""
        out = self.s.x("import", "-window", "root", "-crop", f"160x40+{max(x - 40, 0)}+{y}",
                       "-depth", "8", "txt:-")
        return "#FFFFE1" in out.upper()

    def test_the_bar_is_active_again_after_a_cancelled_picker(self):
        bar, win = self.start_with(["/a"])
        self.open_menu(bar)
        self.s.xdotool("key", "u", "Down", "Return")  # 登録(U) → ファイル
        wait_for(lambda: self.s.x("xdotool", "search", "--onlyvisible", "--name",
                                  "登録ファイルを選択して下さい").strip(), what="file picker")
        time.sleep(0.3)
        self.s.xdotool("key", "Escape")
        wait_for(lambda: not self.s.x("xdotool", "search", "--onlyvisible", "--name",
                                      "登録ファイルを選択して下さい").strip(), what="picker closed")
        wait_for(lambda: self.s.xdotool("getactivewindow").strip() == str(win),
                 timeout=3, what="the bar active again")
        x, y = 100 + 4 + 15, 100 + 20 + 15
        for step in (6, 4, 2, 0):  # onto the button as a hand would, then resting on it
            self.s.xdotool("mousemove", x - step, y - step)
            time.sleep(0.1)
        wait_for(lambda: self.tooltip_below(x, y), timeout=1.5, what="tooltip")

    def test_the_version_window_sits_over_the_bar_in_a_tool_frame(self):
        rows = [(5, 400, 300), (11, 400, 300), (5, 200, 500), (11, 300, 100)]
        for count, left, top in rows:
            for collapsed in (False, True):
                with self.subTest(count=count, collapsed=collapsed):
                    self.s.close()
                    self.s = Session(self.desktop)  # each row its own folders and guard
                    self.addCleanup(self.s.close)
                    bar, win = self.start_with([""] * count, left, top)
                    width = 101 if count < 4 else 31 * count + 7
                    height = 53
                    if collapsed:  # a double click on the title label
                        self.s.xdotool("mousemove", left + 2 + (width - 4 - 60) // 2 + 30, top + 8)
                        self.s.xdotool("click", "--repeat", 2, "--delay", 80, 1)
                        height = 20
                        wait_for(lambda: self.s.geometry(win)[3] == 20, what="collapsed")
                    self.open_menu(bar, left + 30, top + 8)
                    self.s.xdotool("key", "v")  # Ver情報(V)
                    ver = wait_for(lambda: self.s.x("xdotool", "search", "--onlyvisible",
                                                    "--name", "^Ver情報$").split(),
                                   what="version window")[0]
                    expected = (left + int((width - 209) / 2), top + int((height - 131) / 2),
                                209, 131)
                    wait_for(lambda: self.client_area(ver) == expected,
                             what=f"client area at {expected}, was {self.client_area(ver)}")
                    # A tool frame: a close box, no minimise or maximise button, no resizing.
                    actions = self.s.x("xprop", "-id", ver, "_NET_WM_ALLOWED_ACTIONS")
                    self.assertIn("_NET_WM_ACTION_CLOSE", actions)
                    for absent in ("MAXIMIZE", "RESIZE"):
                        self.assertNotIn(absent, actions)
                    motif = self.s.x("xprop", "-id", ver, "_MOTIF_WM_HINTS").split("=")[1]
                    decorations = int(motif.split(",")[2], 16)
                    self.assertEqual(decorations & (0x20 | 0x40), 0)  # MWM minimize, maximize
                    self.s.xdotool("key", "alt+F4")  # the active window: the version window
                    wait_for(lambda: not self.s.x("xdotool", "search", "--onlyvisible", "--name",
                                                  "^Ver情報$").strip(), what="closed")


if __name__ == "__main__":
    unittest.main()
