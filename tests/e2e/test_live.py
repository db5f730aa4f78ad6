"""The bar follows the desktop while it runs: an icon theme switched through XSETTINGS (xsettingsd,
the bar under Qt's GTK platform theme), a target deleted and created again, a desktop entry whose
Icon= is edited, another copy's registration and a hand edit of the settings file; each shows
within 2 s."""
import os
import signal
import subprocess
import time
import unittest

from harness import DesktopTestCase, wait_for, TIMEOUT


class LiveTest(DesktopTestCase):
    def start_with(self, targets, env=None):
        lines = ["[POSITION]", "top=100", "left=100", "[BUTTON]", f"count={len(targets)}",
                 "[OnClick]"] + [f"BTN{i + 1}={t}" for i, t in enumerate(targets)]
        lines += ["[Button_Name]"] + [f"BTN{i + 1}=e{i + 1}" for i in range(len(targets))]
        exe = self.s.install(ini="\n".join(lines) + "\n")
        saved = self.s.env
        self.s.env = env or saved
        try:
            bar = self.s.start(exe)
        finally:
            self.s.env = saved
        win = self.s.wait_window(bar)
        wait_for(lambda: self.s.geometry(win)[:2] == (100, 100), what="placed bar")
        time.sleep(0.5)  # past the work after the first paint: the watches are set
        return bar, win

    def glyph(self, i):
        """Button i's 16 × 16 glyph, as the screen shows it."""
        x, y = 100 + 4 + 31 * (i - 1) + 7, 100 + 20 + 7
        return self.s.x("import", "-window", "root", "-crop", f"16x16+{x}+{y}", "-depth", "8",
                        "txt:-")

    def changes(self, i, before, what):
        return wait_for(lambda: self.glyph(i) != before and self.glyph(i), timeout=2, what=what)

    def test_an_icon_theme_switched_through_xsettings_redraws_the_icons(self):
        conf = os.path.join(self.s.root, "xsettingsd.conf")
        with open(conf, "w") as f:
            f.write('Net/ThemeName "Adwaita"\nNet/IconThemeName "Adwaita"\n')
        xsettings = self.s.helper(["xsettingsd", "-c", conf])
        time.sleep(0.5)  # it owns the XSETTINGS selection
        self.assertIsNone(xsettings.poll())
        folder = os.path.join(self.s.root, "Stuff")
        os.makedirs(folder)
        env = dict(self.s.env, QT_QPA_PLATFORMTHEME="gtk3")
        bar, win = self.start_with([folder], env)
        adwaita = self.glyph(1)
        with open(conf, "w") as f:
            # A switch to dark, as desktops make it: the GTK theme and its icon theme.
            f.write('Net/ThemeName "Adwaita-dark"\nNet/IconThemeName "breeze"\n')
        os.kill(xsettings.pid, signal.SIGHUP)  # xsettingsd reads its file again and tells
        breeze = self.changes(1, adwaita, "the Breeze folder icon")
        self.assertNotEqual(breeze, adwaita)

    def test_a_target_deleted_and_created_again(self):
        target = os.path.join(self.s.root, "notes.txt")
        with open(target, "w") as f:
            f.write("hello\n")
        bar, win = self.start_with([target])
        there = self.glyph(1)
        os.remove(target)
        gone = self.changes(1, there, "the icon of a missing target")
        with open(target, "w") as f:
            f.write("back\n")
        self.assertEqual(self.changes(1, gone, "the icon back"), there)

    def test_a_desktop_entry_whose_icon_is_edited(self):
        entry = os.path.join(self.s.root, "tool.desktop")
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=T\nExec=true\nIcon=user-trash\n")
        bar, win = self.start_with([entry])
        before = self.glyph(1)
        with open(entry, "w") as f:  # edited in place
            f.write("[Desktop Entry]\nType=Application\nName=T\nExec=true\nIcon=folder\n")
        self.changes(1, before, "the entry's new icon")

    def test_another_copys_registration_and_a_hand_edit_show(self):
        # Two copies under different names share one folder and so one settings file.
        folders = []
        for name in ("A", "B", "C", "D"):
            folders.append(os.path.join(self.s.root, name))
            os.makedirs(folders[-1])
        bar, win = self.start_with(folders[:3])
        self.assertEqual(self.s.geometry(win)[2], 101)
        other = self.s.start(self.s.install(name="hopscoot-two"))
        other_win = self.s.wait_window(other)
        time.sleep(0.5)
        self.s.xdotool("windowmove", other_win, 100, 300)
        wait_for(lambda: self.s.geometry(other_win)[:2] == (100, 300), what="second bar moved")
        self.s.xdotool("mousemove", 130, 308)
        self.s.xdotool("click", 3)
        time.sleep(0.4)
        self.s.xdotool("key", "u", "Return")  # 登録(U) → フォルダ
        wait_for(lambda: self.s.x("xdotool", "search", "--onlyvisible", "--name",
                                  "フォルダを選択して下さい。").strip(), what="folder picker")
        time.sleep(0.3)
        self.s.xdotool("key", "ctrl+a")
        self.s.xdotool("type", "--delay", 5, folders[3])
        self.s.xdotool("key", "Return")
        time.sleep(0.3)
        if b"BTN4=" not in self.read_ini():
            self.s.xdotool("key", "Return")  # the first Enter may only enter the folder
        wait_for(lambda: b"count=4" in self.read_ini(), what="registered by the other copy")
        # The first bar shows four buttons: 31 × 4 + 7 wide, where it was.
        wait_for(lambda: self.s.geometry(win)[2] == 131, timeout=2, what="the first bar widened")
        self.assertEqual(self.s.geometry(win)[:2], (100, 100))
        # A hand edit of the count, saved by an editor.
        text = self.read_ini().replace(b"count=4", b"count=5")
        path = os.path.join(self.s.root, "prog", "Hopscoot.ini")
        with open(path + "~", "wb") as f:
            f.write(text)
        os.rename(path + "~", path)
        wait_for(lambda: self.s.geometry(win)[2] == 162, timeout=2, what="five buttons")


if __name__ == "__main__":
    unittest.main()
