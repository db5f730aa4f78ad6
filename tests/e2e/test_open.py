"""What a click opens, side by side with `gio open` on the same file in the same private XDG world:
the file managers' choice is GIO's, and the bar must start the same application with the same
arguments (or, like GIO, none) in every situation of the table."""
import os
import shutil
import stat
import subprocess
import time
import unittest

from harness import DesktopTestCase, wait_for

# Types of the test's own, for parents two and three steps away, aliases and a type whose parent
# is application/octet-stream.
MIME_XML = """<?xml version="1.0"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-hop-base"><glob pattern="*.hopbase"/></mime-type>
  <mime-type type="application/x-hop-mid">
    <sub-class-of type="application/x-hop-base"/><glob pattern="*.hopmid"/>
  </mime-type>
  <mime-type type="application/x-hop-child">
    <sub-class-of type="application/x-hop-mid"/><glob pattern="*.hopchild"/>
  </mime-type>
  <mime-type type="application/x-hop-grandchild">
    <sub-class-of type="application/x-hop-child"/><glob pattern="*.hopgc"/>
  </mime-type>
  <mime-type type="application/x-hop-disk">
    <sub-class-of type="application/octet-stream"/><glob pattern="*.hopdisk"/>
  </mime-type>
  <mime-type type="application/x-hop-new">
    <alias type="application/x-hop-old"/><glob pattern="*.hopnew"/>
  </mime-type>
</mime-info>
"""


class OpenLikeGioTest(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # One MIME database for every row: Debian's types and the test's own, and nothing else
        # of the machine's (no installed applications).
        cls.mime_root = os.path.join(cls.desktop.root, "mime-root")
        packages = os.path.join(cls.mime_root, "mime", "packages")
        os.makedirs(packages)
        shutil.copy("/usr/share/mime/packages/freedesktop.org.xml", packages)
        with open(os.path.join(packages, "hop.xml"), "w") as f:
            f.write(MIME_XML)
        subprocess.run(["update-mime-database", os.path.join(cls.mime_root, "mime")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def setUp(self):
        super().setUp()
        root = self.s.root
        self.system = [os.path.join(root, "sys1"), os.path.join(root, "sys2")]
        self.config_dirs = [os.path.join(root, "xdg1"), os.path.join(root, "xdg2")]
        for d in self.system + self.config_dirs:
            os.makedirs(d)
        self.s.env["XDG_DATA_DIRS"] = ":".join(self.system + [self.mime_root])
        self.s.env["XDG_CONFIG_DIRS"] = ":".join(self.config_dirs)
        self.s.env.pop("XDG_CURRENT_DESKTOP", None)
        self.log = os.path.join(root, "opened.log")
        self.recorder = os.path.join(root, "record")
        with open(self.recorder, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.log}"\n')
        os.chmod(self.recorder, stat.S_IRWXU)

    # The XDG world of a row.
    def where(self, place):
        """A folder by its place, the most important first: config ($XDG_CONFIG_HOME), xdg1 and
        xdg2 ($XDG_CONFIG_DIRS), user-apps ($XDG_DATA_HOME/applications), sys1-apps and
        sys2-apps ($XDG_DATA_DIRS/applications)."""
        return {
            "user-apps": os.path.join(self.s.env["XDG_DATA_HOME"], "applications"),
            "sys1-apps": os.path.join(self.system[0], "applications"),
            "sys2-apps": os.path.join(self.system[1], "applications"),
            "config": self.s.env["XDG_CONFIG_HOME"],
            "xdg1": self.config_dirs[0],
            "xdg2": self.config_dirs[1],
        }[place]

    def write(self, place, name, text):
        folder = self.where(place)
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return path

    def app(self, place, name, types="", extra="", exec_args="%f"):
        """A desktop entry that records its own name and its arguments."""
        self.write(place, name,
                   "[Desktop Entry]\nType=Application\nName=" + name + "\n"
                   f"Exec={self.recorder} {name} {exec_args}\nMimeType={types}\n{extra}")

    def lists(self, place, text, name="mimeapps.list"):
        self.write(place, name, text)

    def target(self, name, data=b"hello\n"):
        path = os.path.join(self.s.root, "files", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(data)
        return path

    # The two sides.
    def opened(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def take(self, first=1.5, settle=0.3):
        """What was recorded since the last take: waits up to `first` s for a first line, then
        until nothing more comes for `settle` s."""
        deadline = time.monotonic() + first
        while not self.opened() and time.monotonic() < deadline:
            time.sleep(0.05)
        seen, last = self.opened(), time.monotonic()
        while seen and time.monotonic() - last < settle:
            time.sleep(0.05)
            if self.opened() != seen:
                seen, last = self.opened(), time.monotonic()
        if os.path.exists(self.log):
            os.remove(self.log)
        return seen

    def gio_open(self, path):
        subprocess.run(["gio", "open", path], env=self.s.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10)
        return self.take()

    def start_bar(self, path):
        """The bar with one button for `path`, once its first paint's idle work is done."""
        lines = ["[POSITION]", "top=100", "left=100", "[BUTTON]", "count=1", "[OnClick]",
                 f"BTN1={path}", "[Button_Name]", "BTN1=t"]
        bar = self.s.start(self.s.install(ini="\n".join(lines) + "\n"))
        win = self.s.wait_window(bar)
        wait_for(lambda: self.s.geometry(win)[:2] == (100, 100), what="placed bar")
        time.sleep(0.3)
        self.s.xdotool("mousemove", 100 + 4 + 15, 100 + 20 + 15)
        return bar

    def bar_open(self, path):
        bar = self.start_bar(path)
        self.s.xdotool("click", 1)
        got = self.take()
        bar.kill()
        bar.wait()
        return got

    def assertOpensAsGio(self, path, expected=None):
        gio = self.gio_open(path)
        bar = self.bar_open(path)
        self.assertEqual(bar, gio, "the bar and gio open started different applications")
        if expected is not None:  # what the row is about, so that it shows what it tests
            self.assertEqual([line.split()[0] for line in gio], expected)

    # The table.
    def test_situations(self):
        rows = {}

        def row(f):
            rows[f.__name__] = f
            return f

        @row
        def default_present():
            self.app("user-apps", "a.desktop", "text/plain;")
            self.app("user-apps", "b.desktop", "text/plain;")
            self.lists("config", "[Default Applications]\ntext/plain=b.desktop\n")
            return self.target("doc.txt"), ["b.desktop"]

        @row
        def default_missing():
            self.app("sys1-apps", "a.desktop", "text/plain;")
            self.lists("config", "[Default Applications]\ntext/plain=gone.desktop\n")
            return self.target("doc.txt"), ["a.desktop"]

        @row
        def default_hidden():
            self.app("sys1-apps", "a.desktop", "text/plain;")
            self.app("user-apps", "h.desktop", "text/plain;", "Hidden=true\n")
            self.lists("config", "[Default Applications]\ntext/plain=h.desktop\n")
            return self.target("doc.txt"), None

        @row
        def default_tryexec_missing():
            self.app("sys1-apps", "a.desktop", "text/plain;")
            self.app("user-apps", "t.desktop", "text/plain;", "TryExec=/no/such/program\n")
            self.lists("config", "[Default Applications]\ntext/plain=t.desktop\n")
            return self.target("doc.txt"), ["a.desktop"]

        @row
        def default_tryexec_a_folder():
            self.app("sys1-apps", "a.desktop", "text/plain;")
            self.app("user-apps", "t.desktop", "text/plain;", f"TryExec={self.s.root}\n")
            self.lists("config", "[Default Applications]\ntext/plain=t.desktop\n")
            return self.target("doc.txt"), ["a.desktop"]

        @row
        def default_exec_a_folder():
            self.app("sys1-apps", "a.desktop", "text/plain;")
            self.write("user-apps", "e.desktop", "[Desktop Entry]\nType=Application\nName=e\n"
                       f"Exec={self.s.root} %f\nMimeType=text/plain;\n")
            self.lists("config", "[Default Applications]\ntext/plain=e.desktop\n")
            return self.target("doc.txt"), ["a.desktop"]

        @row
        def default_exec_missing():
            self.app("sys1-apps", "a.desktop", "text/plain;")
            self.write("user-apps", "e.desktop", "[Desktop Entry]\nType=Application\nName=e\n"
                       "Exec=/no/such/program %f\nMimeType=text/plain;\n")
            self.lists("config", "[Default Applications]\ntext/plain=e.desktop\n")
            return self.target("doc.txt"), ["a.desktop"]

        @row
        def another_group_first():
            self.app("sys1-apps", "a.desktop", "text/plain;")
            self.write("user-apps", "g.desktop", "[Other]\nName=x\n[Desktop Entry]\n"
                       f"Type=Application\nName=g\nExec={self.recorder} g.desktop %f\n"
                       "MimeType=text/plain;\n")
            self.lists("config", "[Default Applications]\ntext/plain=g.desktop\n")
            return self.target("doc.txt"), ["a.desktop"]

        @row
        def per_desktop_list():
            self.s.env["XDG_CURRENT_DESKTOP"] = "Other:Test"
            self.app("user-apps", "a.desktop", "text/plain;")
            self.app("user-apps", "b.desktop", "text/plain;")
            self.lists("config", "[Default Applications]\ntext/plain=a.desktop\n")
            self.lists("config", "[Default Applications]\ntext/plain=b.desktop\n",
                       "test-mimeapps.list")
            return self.target("doc.txt"), ["b.desktop"]

        @row
        def added_in_several_folders():
            for name in ("a.desktop", "b.desktop", "c.desktop"):
                self.app("sys1-apps", name, "")
            self.lists("xdg2", "[Added Associations]\ntext/plain=c.desktop;\n")
            self.lists("xdg1", "[Added Associations]\ntext/plain=b.desktop;a.desktop;\n")
            return self.target("doc.txt"), ["b.desktop"]

        @row
        def removed_in_a_lower_folder():
            self.app("user-apps", "u.desktop", "text/plain;")
            self.app("sys1-apps", "s.desktop", "text/plain;")
            self.lists("sys1-apps", "[Removed Associations]\ntext/plain=u.desktop;\n")
            return self.target("doc.txt"), ["u.desktop"]

        @row
        def removed_in_the_users_list():
            self.app("user-apps", "u.desktop", "text/plain;")
            self.app("sys1-apps", "s.desktop", "text/plain;")
            self.lists("config", "[Removed Associations]\ntext/plain=u.desktop;\n")
            return self.target("doc.txt"), ["s.desktop"]

        @row
        def lower_association_against_an_installed_application():
            self.app("user-apps", "mine.desktop", "text/plain;")
            self.app("sys1-apps", "theirs.desktop", "")
            self.lists("sys1-apps", "[Added Associations]\ntext/plain=theirs.desktop;\n")
            return self.target("doc.txt"), ["mine.desktop"]

        @row
        def a_folder_without_a_cache():
            self.app("sys1-apps", "cached.desktop", "text/plain;")
            self.app("user-apps", "uncached.desktop", "text/plain;")
            self.uncached = {"user-apps"}
            return self.target("doc.txt"), None

        @row
        def a_shadowed_id():
            self.app("sys1-apps", "shadow.desktop", "text/plain;")
            self.app("user-apps", "shadow.desktop", "image/png;")  # no longer for text
            self.app("sys2-apps", "other.desktop", "text/plain;")
            return self.target("doc.txt"), ["other.desktop"]

        @row
        def parent_two_steps_away():
            self.app("user-apps", "base.desktop", "application/x-hop-base;")
            return self.target("f.hopchild"), ["base.desktop"]

        @row
        def parent_three_steps_away():
            self.app("user-apps", "base.desktop", "application/x-hop-base;")
            self.app("user-apps", "mid.desktop", "application/x-hop-mid;")
            return self.target("f.hopgc"), ["mid.desktop"]

        @row
        def the_nearest_parent_before_octet_stream():
            self.app("user-apps", "hex.desktop", "application/octet-stream;")
            self.app("user-apps", "disk.desktop", "application/x-hop-disk;")
            return self.target("f.hopdisk", b"\x00\x01\x02binary"), ["disk.desktop"]

        @row
        def an_alias():
            self.app("user-apps", "old.desktop", "application/x-hop-old;")
            return self.target("f.hopnew"), ["old.desktop"]

        @row
        def an_empty_file():
            self.app("user-apps", "text.desktop", "text/plain;")
            self.app("user-apps", "empty.desktop", "application/x-zerosize;")
            return self.target("empty.txt", b""), None

        @row
        def a_folder():
            self.app("user-apps", "files.desktop", "inode/directory;")
            return self.target("a folder", None), ["files.desktop"]

        @row
        def no_extension():
            self.app("user-apps", "text.desktop", "text/plain;")
            return self.target("README", b"plain words\n"), ["text.desktop"]

        @row
        def nothing_for_the_type():
            self.app("user-apps", "text.desktop", "text/plain;")
            return self.target("f.hopbase"), []

        @row
        def exec_codes():
            self.app("user-apps", "u.desktop", "text/plain;", exec_args="--one %u")
            return self.target("a b#c.txt"), ["u.desktop"]

        @row
        def exec_without_a_file_code():
            self.app("user-apps", "n.desktop", "text/plain;", exec_args="--new")
            return self.target("doc.txt"), ["n.desktop"]

        @row
        def exec_asks_for_uris():
            self.app("user-apps", "n.desktop", "text/plain;", exec_args="%U",
                     extra="X-GIO-NoFuse=true\n")
            return self.target("doc.txt"), ["n.desktop"]

        for name, make in rows.items():
            with self.subTest(name):
                self.tearDown_row()
                path, expected = make()
                self.index()
                self.assertOpensAsGio(path, expected)

    def index(self):
        """Each applications folder gets its mimeinfo.cache, as packages and installers leave
        it, but those the row names in `uncached`."""
        for place in ("user-apps", "sys1-apps", "sys2-apps"):
            if place not in self.uncached and os.path.isdir(self.where(place)):
                subprocess.run(["update-desktop-database", self.where(place)], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def tearDown_row(self):
        """Each row starts from an empty world."""
        for d in self.system + self.config_dirs + [self.where("user-apps"),
                                                   os.path.join(self.s.root, "files")]:
            shutil.rmtree(d, ignore_errors=True)
        for d in self.system + self.config_dirs:
            os.makedirs(d)
        for name in os.listdir(self.where("config")):
            path = os.path.join(self.where("config"), name)
            if name.endswith("mimeapps.list"):
                os.remove(path)
        self.s.env.pop("XDG_CURRENT_DESKTOP", None)
        self.uncached = set()

    def test_a_change_to_the_users_choice_holds_at_the_next_click(self):
        self.app("user-apps", "a.desktop", "text/plain;")
        self.app("user-apps", "b.desktop", "text/plain;")
        self.lists("config", "[Default Applications]\ntext/plain=a.desktop\n")
        self.uncached = set()
        self.index()
        self.start_bar(self.target("doc.txt"))
        self.s.xdotool("click", 1)
        self.assertEqual([l.split()[0] for l in self.take()], ["a.desktop"])
        # Another program (a file manager's "Open With" dialog) changes the choice.
        self.lists("config", "[Default Applications]\ntext/plain=b.desktop\n")
        time.sleep(0.2)
        self.s.xdotool("click", 1)
        self.assertEqual([l.split()[0] for l in self.take()], ["b.desktop"])


if __name__ == "__main__":
    unittest.main()
