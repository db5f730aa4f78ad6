"""The Debian package, unpacked into a temporary root and run from there as an unprivileged user
under Xvfb and openbox: its files validate, its man page renders, and the packaged program keeps
its settings in the user's configuration folder, never beside the executable."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import Desktop, wait_for, TIMEOUT

DEB = os.environ.get("HOPSCOOT_DEB", "")
NOBODY = 65534


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not DEB or not os.path.exists(DEB):
            raise unittest.SkipTest("HOPSCOOT_DEB not set")
        cls.root = tempfile.mkdtemp(prefix="hopscoot-deb-")
        os.chmod(cls.root, 0o755)
        cls.tree = os.path.join(cls.root, "tree")
        subprocess.run(["dpkg-deb", "-x", DEB, cls.tree], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def unpacked(self, *parts):
        return os.path.join(self.tree, *parts)

    def test_lintian_is_clean(self):
        done = subprocess.run(["lintian", "--fail-on", "error,warning", "-I", "--pedantic", DEB],
                              capture_output=True, text=True)
        tags = [l for l in done.stdout.splitlines() if l[:2] in ("E:", "W:", "I:", "P:")]
        self.assertEqual(tags, [])
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_it_depends_on_the_packages_of_the_plugins_it_loads(self):
        # dpkg-shlibdeps sees the linked libraries, not what Qt loads at run time: the platforms,
        # and the SVG icon engine, whose package differs between releases.
        depends = subprocess.run(["dpkg-deb", "-f", DEB, "Depends"], capture_output=True,
                                 text=True, check=True).stdout
        named = {d.split()[0] for d in depends.replace("|", ",").split(",") if d.strip()}
        plugins = subprocess.run(["qtpaths6", "--plugin-dir"], capture_output=True,
                                 text=True).stdout.strip() or "/usr/lib/x86_64-linux-gnu/qt6/plugins"
        for plugin in ("platforms/libqxcb.so", "platforms/libqwayland-generic.so",
                       "iconengines/libqsvgicon.so"):
            owner = subprocess.run(["dpkg-query", "-S", os.path.join(plugins, plugin)],
                                   capture_output=True, text=True).stdout.split(":")[0]
            with self.subTest(plugin):
                self.assertIn(owner, named)

    def test_the_desktop_entry_and_metadata_validate(self):
        entry = self.unpacked("usr/share/applications/hopscoot.desktop")
        done = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, ""))
        with open(entry) as f:
            text = f.read()
        for line in ("Exec=hopscoot", "Icon=hopscoot", "StartupNotify=false",
                     "GenericName[ja]=Hopscoot ランチャー", "Comment[ja]=ランチャー"):
            self.assertIn(line + "\n", text)
        metainfo = self.unpacked("usr/share/metainfo/org.example.Hopscoot.metainfo.xml")
        done = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout)
        for size in (16, 22, 24, 32, 48, 64, 128, 256):
            self.assertTrue(os.path.exists(
                self.unpacked(f"usr/share/icons/hicolor/{size}x{size}/apps/hopscoot.png")))
        self.assertTrue(os.path.exists(
            self.unpacked("usr/share/icons/hicolor/scalable/apps/hopscoot.svg")))

    def test_the_man_page_renders_without_warnings(self):
        page = self.unpacked("usr/share/man/man1/hopscoot.1.gz")
        done = subprocess.run(["man", "--warnings=w", "-l", page], capture_output=True, text=True,
                              env={**os.environ, "MANPAGER": "cat", "MANWIDTH": "80",
                                   "LC_ALL": "C.UTF-8"})
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stderr, "")
        self.assertIn("EXIT STATUS", done.stdout)

    def test_the_packaged_program_keeps_its_settings_in_the_users_config(self):
        desktop = Desktop()
        self.addCleanup(desktop.close)
        home = os.path.join(self.root, "home")
        os.makedirs(home)
        os.chown(home, NOBODY, NOBODY)
        env = dict(desktop.base_env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        os.chown(env["XDG_RUNTIME_DIR"], NOBODY, NOBODY)
        target = os.path.join(home, "report.txt")
        with open(target, "w") as f:
            f.write("figures\n")
        exe = self.unpacked("usr/bin/hopscoot")
        log = open(os.path.join(self.root, "bar.log"), "wb")
        self.addCleanup(log.close)
        bar = subprocess.Popen(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
                                "--clear-groups", exe], env=env, cwd=home, stdout=log,
                               stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(lambda: (bar.poll() is None and bar.kill(), bar.wait()))

        def x(*argv):
            return subprocess.run(list(argv), env=desktop.base_env, capture_output=True,
                                  text=True, timeout=TIMEOUT).stdout

        wait_for(lambda: x("xdotool", "search", "--onlyvisible", "--name", "^Hopscoot$").strip(),
                 what="the packaged bar")
        ini = os.path.join(env["XDG_CONFIG_HOME"], "hopscoot", "Hopscoot.ini")
        wait_for(lambda: os.path.exists(ini), what="the settings file")
        self.assertEqual(os.stat(os.path.dirname(ini)).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(ini).st_uid, NOBODY)
        self.assertEqual(os.listdir(os.path.dirname(exe)), ["hopscoot"])

        # Register a file through the picker: it lands in that file.
        x("xdotool", "mousemove", "30", "8")
        x("xdotool", "click", "3")
        time.sleep(0.5)
        x("xdotool", "key", "u", "Down", "Return")
        wait_for(lambda: x("xdotool", "search", "--onlyvisible", "--name",
                           "登録ファイルを選択して下さい").strip(), what="file picker")
        time.sleep(0.3)
        x("xdotool", "type", "--delay", "5", target)
        x("xdotool", "key", "Return")

        def registered():
            with open(ini, "rb") as f:
                return b"BTN1=" + target.encode() in f.read()
        wait_for(registered, what="the entry in the user's settings file")
        self.assertEqual(os.listdir(os.path.dirname(exe)), ["hopscoot"])


if __name__ == "__main__":
    unittest.main()
