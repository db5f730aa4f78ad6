"""The bar speaks its user's language: the menu's texts read through the StatusNotifier menu
export, and the error box of a refused write read through AT-SPI, under English, German (which
has no translation: English) and Japanese locales."""
import os
import subprocess
import time
import unittest

from harness import DesktopTestCase, wait_for, TIMEOUT
from test_sni import CLIENT

HERE = os.path.dirname(os.path.abspath(__file__))

LABELS = r'''
import pyatspi
for app in pyatspi.Registry.getDesktop(0):
    if app is None or app.name != "hopscoot":
        continue
    def walk(node):
        for child in node:
            if child is None:
                continue
            if child.getRoleName() == "label" and child.name:
                print(child.name)
            walk(child)
    walk(app)
'''

MENUS = {
    "en": ["_Add", "  Folder…", "  File…", "_Remove", "-", "Start at Login", "  Turn On", "-",
           "A_bout", "-", "Cancel", "-", "_Quit"],
    "ja": ["登録(_U)", "  フォルダ", "  ファイル", "削除(_W)", "-", "ｽﾀｰﾄｱｯﾌﾟ", "  登録", "-",
           "Ver情報(_V)", "-", "ｷｬﾝｾﾙ", "-", "閉じる(_Z)"],
}


class LanguageTest(DesktopTestCase):
    def check(self, lang, spoken):
        self.s.env["LANG"] = lang
        address = self.s.private_bus()
        items = os.path.join(self.s.root, "items")
        self.s.helper(["/usr/bin/python3", os.path.join(HERE, "sni_watcher.py"), items])
        wait_for(lambda: "org.kde.StatusNotifierWatcher" in subprocess.run(
            ["dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"], capture_output=True,
            text=True).stdout, what="the watcher")
        self.s.helper(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self.s.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        # The start-at-login folder is a file: registering there is refused.
        os.makedirs(self.s.env["XDG_CONFIG_HOME"], exist_ok=True)
        blocker = os.path.join(self.s.env["XDG_CONFIG_HOME"], "autostart")
        open(blocker, "w").close()
        bar = self.s.start(self.s.install())
        self.s.wait_window(bar)
        def registered():
            if not os.path.exists(items):
                return []
            with open(items) as f:
                return f.read().split()
        service = wait_for(registered, what="the item registered")[0]

        def client(action):
            return subprocess.run(["/usr/bin/python3", "-c", CLIENT, address, service, action],
                                  capture_output=True, text=True, timeout=TIMEOUT).stdout

        shown = wait_for(lambda: MENUS[spoken][-1] in client("show") and client("show"),
                         what="the exported menu")
        menu = [l for l in shown.splitlines() if l.split(" ")[0] not in ("Title", "ToolTip", "Icon")]
        self.assertEqual(menu, MENUS[spoken])

        client(MENUS[spoken][6].strip())  # ｽﾀｰﾄｱｯﾌﾟ → 登録: the write is refused

        def labels():
            out = subprocess.run(["/usr/bin/python3", "-c", LABELS], env=self.s.env,
                                 capture_output=True, text=True, timeout=20).stdout
            return [l for l in out.splitlines() if blocker in l]
        text = wait_for(labels, timeout=20, what="the error box on AT-SPI")[0]
        expected = {"en": f"Cannot create the folder {blocker}.",
                    "ja": f"{blocker} を作成できません."}[spoken]
        self.assertEqual(text, expected)

    def test_english(self):
        self.check("en_US.UTF-8", "en")

    def test_german_has_no_translation_of_its_own_and_gets_english(self):
        self.check("de_DE.UTF-8", "en")

    def test_japanese(self):
        self.check("ja_JP.UTF-8", "ja")


if __name__ == "__main__":
    unittest.main()
