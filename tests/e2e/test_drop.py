"""Drag and drop on a real X server: files and folders dragged from a GTK source and from a Qt
source (real XDND, driven by xdotool press, move and release) register on the bar; a launch
button dragged onto another moves its entry."""
import os
import stat
import subprocess
import time
import unittest

from harness import DesktopTestCase, wait_for, TIMEOUT

HERE = os.path.dirname(os.path.abspath(__file__))
QT_SOURCE = os.environ.get("QT_DRAG_SOURCE", "")
LEFT, TOP = 400, 300  # the bar
SOURCE = (100, 100)   # the drag source's window


class DropTest(DesktopTestCase):
    def start_bar(self, targets=()):
        lines = ["[POSITION]", f"top={TOP}", f"left={LEFT}", "[BUTTON]", f"count={len(targets)}",
                 "[OnClick]"] + [f"BTN{i + 1}={t}" for i, t in enumerate(targets)]
        lines += ["[Button_Name]"] + [f"BTN{i + 1}={os.path.basename(t)}"
                                      for i, t in enumerate(targets)]
        bar = self.s.start(self.s.install(ini="\n".join(lines) + "\n"))
        win = self.s.wait_window(bar)
        wait_for(lambda: self.s.geometry(win)[:2] == (LEFT, TOP), what="placed bar")
        return bar, win

    def start_source(self, kind, items, text=False):
        if kind == "gtk":
            argv = ["/usr/bin/python3", os.path.join(HERE, "gtk_drag_source.py"), *map(str, SOURCE)]
            argv += ["--text"] if text else []
            name = "gtk drag source"
        else:
            argv = [QT_SOURCE, *map(str, SOURCE)]
            name = "qt drag source"
        p = subprocess.Popen(argv + list(items), env=self.s.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: (p.kill(), p.wait()))
        wait_for(lambda: self.s.x("xdotool", "search", "--onlyvisible", "--name", name).strip(),
                 what=name)
        time.sleep(0.3)

    def drag(self, start, end):
        """Presses at `start`, moves past the drag distance and on to `end`, releases."""
        (x0, y0), (x1, y1) = start, end
        self.s.xdotool("mousemove", x0, y0)
        self.s.xdotool("mousedown", 1)
        for i in range(1, 4):  # past the drag distance
            self.s.xdotool("mousemove", x0 + 4 * i, y0 + 4 * i)
            time.sleep(0.05)
        for i in range(1, 11):
            self.s.xdotool("mousemove", x0 + (x1 - x0) * i // 10, y0 + (y1 - y0) * i // 10)
            time.sleep(0.05)
        time.sleep(0.3)
        self.s.xdotool("mouseup", 1)

    def drop(self, kind, items, text=False, at=(LEFT + 50, TOP + 30)):
        self.start_source(kind, items, text)
        self.drag((SOURCE[0] + 30, SOURCE[1] + 30), at)

    def files(self, *names):
        paths = []
        for name in names:
            path = os.path.join(self.s.root, name)
            if name.endswith("/"):
                os.makedirs(path, exist_ok=True)
                path = path.rstrip("/")
            else:
                with open(path, "w") as f:
                    f.write("x\n")
            paths.append(path)
        return paths

    def uri(self, path):
        return "file://" + "".join(c if c.isalnum() or c in "/-._" else "%%%02X" % ord(c)
                                   for c in path)

    def test_files_and_folders_register_in_the_order_given(self):
        for kind in ("gtk", "qt"):
            with self.subTest(kind):
                self.setUp()
                one, folder, two = self.files("one file.txt", "Photos/", "two.txt")
                bar, win = self.start_bar()
                self.drop(kind, [self.uri(p) for p in (one, folder, two)])
                wait_for(lambda: b"count=3" in self.read_ini(), what="three registered")
                ini = self.read_ini().decode()
                self.assertIn(f"BTN1={one}\nBTN2={folder}\nBTN3={two}\n", ini)
                self.assertIn("BTN1=one file.txt\nBTN2=[Photos]\nBTN3=two.txt\n", ini)
                self.s.close()

    def test_one_file_from_plain_text(self):
        (one,) = self.files("notes.txt")
        bar, win = self.start_bar()
        self.drop("gtk", [one], text=True)
        wait_for(lambda: f"BTN1={one}\n".encode() in self.read_ini(), what="registered")

    def test_a_uri_that_is_not_local_changes_nothing(self):
        for kind in ("gtk", "qt"):
            with self.subTest(kind):
                self.setUp()
                bar, win = self.start_bar()
                before = self.read_ini()
                self.drop(kind, ["https://example.org/report.pdf", "trash:///old.txt"])
                time.sleep(1)
                self.assertEqual(self.read_ini(), before)
                self.assertIsNone(bar.poll())
                self.s.close()

    def test_a_drop_on_the_collapsed_bar(self):
        (one,) = self.files("a.txt")
        bar, win = self.start_bar()
        self.s.xdotool("mousemove", LEFT + 2 + 18 + 30, TOP + 8)  # the title label
        self.s.xdotool("click", "--repeat", 2, "--delay", 80, 1)
        wait_for(lambda: self.s.geometry(win)[3] == 20, what="collapsed")
        self.drop("qt", [self.uri(one)], at=(LEFT + 50, TOP + 10))
        wait_for(lambda: f"BTN1={one}\n".encode() in self.read_ini(), what="registered")
        self.assertEqual(self.s.geometry(win)[3], 20)

    def test_a_path_with_a_line_break_gets_the_error_box_and_the_ones_before_stay(self):
        (one,) = self.files("first.txt")
        bad = os.path.join(self.s.root, "bad\nname.txt")
        bar, win = self.start_bar()
        self.drop("gtk", [self.uri(one), self.uri(bad), self.uri(one)])
        wait_for(lambda: len(self.s.windows()) == 2, what="the error box")
        self.assertIn(f"BTN1={one}\n".encode(), self.read_ini())
        self.assertIn(b"count=1\n", self.read_ini())
        self.s.xdotool("key", "Return")
        wait_for(lambda: len(self.s.windows()) == 1, what="the error box closed")
        self.assertIsNone(bar.poll())

    def button_pixels(self, i):
        x = LEFT + 4 + 31 * (i - 1)
        return self.s.x("import", "-window", "root", "-crop", f"30x30+{x}+{TOP + 20}",
                        "-depth", "8", "txt:-").split("\n", 1)[1]

    def test_dragging_a_button_onto_another_moves_its_entry(self):
        folder, text = self.files("Music/", "b.txt")
        marker = os.path.join(self.s.root, "ran")
        exe = os.path.join(self.s.root, "c.sh")
        with open(exe, "w") as f:
            f.write(f"#!/bin/sh\ntouch '{marker}'\n")
        os.chmod(exe, stat.S_IRWXU)
        bar, win = self.start_bar([folder, text, exe])
        time.sleep(0.3)
        first_icon = self.button_pixels(1)
        self.drag((LEFT + 4 + 15, TOP + 20 + 15), (LEFT + 4 + 62 + 15, TOP + 20 + 15))
        wait_for(lambda: f"BTN1={text}\nBTN2={exe}\nBTN3={folder}\n".encode() in self.read_ini(),
                 what="moved entry")
        self.assertIn(b"BTN1=b.txt\nBTN2=c.sh\nBTN3=Music\n", self.read_ini())
        wait_for(lambda: self.button_pixels(3) == first_icon, what="the icon moved along")
        self.assertFalse(os.path.exists(marker))

        # Released over its own button it launches: the executable is now button 2.
        self.drag((LEFT + 4 + 31 + 15, TOP + 20 + 15), (LEFT + 4 + 31 + 17, TOP + 20 + 17))
        wait_for(lambda: os.path.exists(marker), what="a click")

        # The delete submenu follows: its first item is now b.txt.
        self.s.xdotool("mousemove", LEFT + 30, TOP + 8)
        self.s.xdotool("click", 3)
        time.sleep(0.5)
        self.s.xdotool("key", "w", "Return")
        wait_for(lambda: b"count=2" in self.read_ini(), what="deleted")
        self.assertIn(f"BTN1={exe}\nBTN2={folder}\n".encode(), self.read_ini())


if __name__ == "__main__":
    unittest.main()
