"""The bar through AT-SPI, as a screen reader sees it: a session bus and the accessibility bus of
the test's own, the bar's launch buttons as named push buttons whose press action launches."""
import os
import subprocess
import unittest

from harness import DesktopTestCase, wait_for

QUERY = r'''
import sys
import pyatspi
names = sys.argv[1:]
desktop = pyatspi.Registry.getDesktop(0)
for app in desktop:
    if app is None or app.name != "hopscoot":
        continue
    found = []
    def walk(node):
        for child in node:
            if child is None:
                continue
            if child.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                found.append((child.name, child.description))
                if child.name == names[0]:
                    child.queryAction().doAction(0)
            walk(child)
    walk(app)
    for name, description in found:
        print(f"{name}\t{description}")
'''


class AccessibilityTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.s.private_bus()
        self.s.helper(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self.s.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

    def test_a_screen_reader_sees_named_push_buttons_that_launch(self):
        marker = os.path.join(self.s.root, "launched")
        exe = os.path.join(self.s.root, "tool.sh")
        with open(exe, "w") as f:
            f.write(f"#!/bin/sh\ntouch '{marker}'\n")
        os.chmod(exe, 0o755)
        ini = ("[BUTTON]\ncount=2\n[OnClick]\nBTN1=/nowhere\nBTN2=" + exe +
               "\n[Button_Name]\nBTN1=first\nBTN2=tool.sh\n")
        bar = self.s.start(self.s.install(ini=ini))
        self.s.wait_window(bar)

        def query():
            done = subprocess.run(["/usr/bin/python3", "-c", QUERY, "tool.sh"], env=self.s.env,
                                  capture_output=True, text=True, timeout=20)
            return [tuple(line.split("\t")) for line in done.stdout.splitlines()]

        buttons = wait_for(lambda: query() or None, timeout=20, what="the bar on AT-SPI")
        self.assertIn(("first", "/nowhere"), buttons)
        self.assertIn(("tool.sh", exe), buttons)
        self.assertEqual([b for b in buttons if b[0] == "閉じる"], [("閉じる", "")] * 2)
        wait_for(lambda: os.path.exists(marker), what="the press action's launch")


if __name__ == "__main__":
    unittest.main()
