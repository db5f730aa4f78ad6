"""The tray icon where the desktop's tray is a StatusNotifier host (KDE Plasma, GNOME with the
AppIndicator extension, Xfce, LXQt): a watcher of the test's own on a private session bus sees
the item register, reads its properties and its exported menu (com.canonical.dbusmenu), clicks
閉じる there, and activates the item to bring a minimised bar back."""
import os
import subprocess
import time
import unittest

from harness import DesktopTestCase, wait_for, TIMEOUT

HERE = os.path.dirname(os.path.abspath(__file__))
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"

# Runs with Debian's python3, which has dbus: prints the item's properties and menu, or acts.
CLIENT = r'''
import sys, dbus
bus = dbus.bus.BusConnection(sys.argv[1])
service, action = sys.argv[2], sys.argv[3]
item = bus.get_object(service, "/StatusNotifierItem")
props = item.GetAll("org.kde.StatusNotifierItem", dbus_interface="org.freedesktop.DBus.Properties")
menu = bus.get_object(service, props["Menu"])
revision, layout = menu.GetLayout(0, -1, [], dbus_interface="com.canonical.dbusmenu")
def walk(node, depth):
    id_, p, children = node
    if depth:
        yield depth, int(id_), str(p.get("label", "-" if p.get("type") == "separator" else ""))
    for c in children:
        yield from walk(c, depth + 1)
if action == "show":
    print("Title", props["Title"])
    print("ToolTip", props["ToolTip"][2])
    print("Icon", len(props["IconPixmap"]) > 0 or bool(props["IconName"]))
    for depth, id_, label in walk(layout, 0):
        print(f"{'  ' * (depth - 1)}{label}")
elif action == "activate":
    item.Activate(0, 0, dbus_interface="org.kde.StatusNotifierItem")
else:
    for depth, id_, label in walk(layout, 0):
        if label == action:
            menu.Event(id_, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                       dbus_interface="com.canonical.dbusmenu")
'''


class StatusNotifierTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.address = self.s.private_bus()
        self.items = os.path.join(self.s.root, "items")

    def start_watcher(self):
        self.s.helper(["/usr/bin/python3", os.path.join(HERE, "sni_watcher.py"), self.items])
        wait_for(lambda: "org.kde.StatusNotifierWatcher" in self.client_names(), what="watcher")

    def client_names(self):
        return subprocess.run(["dbus-send", "--bus=" + self.address, "--print-reply",
                               "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.ListNames"], capture_output=True,
                              text=True).stdout

    def item(self):
        try:
            with open(self.items) as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    def client(self, action):
        return subprocess.run(["/usr/bin/python3", "-c", CLIENT, self.address, self.item()[0],
                               action], capture_output=True, text=True, timeout=TIMEOUT)

    def test_the_item_exports_the_bar_menu_and_runs_its_commands(self):
        self.check_the_item(panel_first=True)

    def test_a_panel_that_starts_after_the_bar_gets_the_item(self):
        # The program started at login before the panel: the item registers when it comes.
        self.check_the_item(panel_first=False)

    def check_the_item(self, panel_first):
        if panel_first:
            self.start_watcher()
        ini = ("[POSITION]\ntop=100\nleft=100\n[BUTTON]\ncount=2\n[OnClick]\nBTN1=/a\nBTN2=/b\n"
               "[Button_Name]\nBTN1=first\nBTN2=second\n")
        bar = self.s.start(self.s.install(ini=ini))
        win = self.s.wait_window(bar)
        if not panel_first:
            time.sleep(1)  # the bar has settled with no tray at all
            self.assertEqual(self.item(), [])
            self.start_watcher()
        wait_for(self.item, what="the item registered")
        shown = wait_for(lambda: "閉じる" in self.client("show").stdout and self.client("show"),
                         what="the exported menu")
        lines = shown.stdout.splitlines()
        self.assertIn("Title Hopscoot", lines)
        self.assertIn("ToolTip Hopscoot", lines)
        self.assertIn("Icon True", lines)
        menu = [l for l in lines if not l.split(" ")[0] in ("Title", "ToolTip", "Icon")]
        self.assertEqual(menu, ["登録(_U)", "  フォルダ", "  ファイル", "削除(_W)", "  first",
                                "  second", "-", "ｽﾀｰﾄｱｯﾌﾟ", "  登録", "-", "Ver情報(_V)", "-",
                                "ｷｬﾝｾﾙ", "-", "閉じる(_Z)"])
        self.assertEqual(len(self.item()), 1)

        # Activate (a left click on the item) brings the minimised bar back.
        self.s.xdotool("windowminimize", win)
        wait_for(lambda: self.s.map_state(win) != "IsViewable", what="minimised bar")
        self.client("activate")
        wait_for(lambda: self.s.map_state(win) == "IsViewable", what="restored bar")

        # A deletion from the host's menu rebuilds the bar: still exactly one item.
        self.client("first")
        wait_for(lambda: b"count=1" in self.read_ini(), what="deleted from the host's menu")
        time.sleep(0.5)
        self.assertEqual(len(self.item()), 1)

        time.sleep(0.5)
        self.s.xdotool("windowmove", win, 150, 160)
        wait_for(lambda: self.s.geometry(win)[:2] == (150, 160), what="moved bar")
        self.client("閉じる(_Z)")
        self.assertEqual(bar.wait(TIMEOUT), 0)
        self.assertIn(b"top=160\nleft=150", self.read_ini())

    def test_the_start_up_item_says_registered_only_for_this_programs_entry(self):
        # The user moved from a portable copy to another one (the package): the old entry starts
        # the old copy. The item reads 登録, and 登録 replaces the entry with this program's.
        self.start_watcher()
        old = self.s.install(folder="old")
        autostart = os.path.join(self.s.env["XDG_CONFIG_HOME"], "autostart")
        os.makedirs(autostart)
        entry = os.path.join(autostart, "Hopscoot.desktop")
        with open(entry, "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Hopscoot\nExec={old}\n")
        exe = self.s.install(folder="new")
        bar = self.s.start(exe)
        self.s.wait_window(bar)
        wait_for(self.item, what="the item registered")

        def start_up_item():
            lines = self.client("show").stdout.splitlines()
            return lines[lines.index("ｽﾀｰﾄｱｯﾌﾟ") + 1].strip() if "ｽﾀｰﾄｱｯﾌﾟ" in lines else None
        self.assertEqual(wait_for(start_up_item, what="the exported menu"), "登録")
        self.client("登録")
        wait_for(lambda: start_up_item() == "削除", what="registered")
        with open(entry) as f:
            text = f.read()
        self.assertIn(f"Exec={exe}\n", text)
        self.assertIn(f"TryExec={exe}\n", text)


if __name__ == "__main__":
    unittest.main()
