"""The tray's D-Bus objects against a buggy or hostile caller on the session bus: every method with
arguments of the wrong types, clicks on delete items twice and interleaved, a flood of
ContextMenu calls, a request naming one id 100,000 times, and a watcher taken over by another.
After each, the bar still answers GetLayout within a second, and its file holds exactly what was
legitimately asked."""
import os
import subprocess
import time
import unittest

from harness import DesktopTestCase, wait_for, TIMEOUT

HERE = os.path.dirname(os.path.abspath(__file__))

# Runs with Debian's python3, which has dbus. argv: bus address, item service, command. Prints
# one line of results.
CLIENT = r'''
import sys, time, dbus, dbus.lowlevel
bus = dbus.bus.BusConnection(sys.argv[1])
service, command = sys.argv[2], sys.argv[3]
ITEM, MENU = "org.kde.StatusNotifierItem", "com.canonical.dbusmenu"
PROPS, INTRO = "org.freedesktop.DBus.Properties", "org.freedesktop.DBus.Introspectable"

def value(sig):
    """A value of the one complete type `sig`."""
    c = sig[0]
    if c in "iu":
        return (dbus.Int32 if c == "i" else dbus.UInt32)(7)
    if c == "s":
        return "7"
    if c == "v":
        return dbus.Int32(7, variant_level=1)
    if c == "a":
        return dbus.Array([value(sig[1:])], signature=sig[1:])
    if c == "(":
        inner = sig[1:-1]
        return dbus.Struct(tuple(value(str(t)) for t in dbus.Signature(inner)), signature=inner)
    raise ValueError(sig)

def call(path, iface, member, sig, values=None, timeout=2.0):
    msg = dbus.lowlevel.MethodCallMessage(service, path, iface, member)
    if values is None:
        values = [value(str(t)) for t in dbus.Signature(sig)]
    if sig:
        msg.append(*values, signature=sig)
    try:
        return bus.send_message_with_reply_and_block(msg, timeout).get_args_list()
    except dbus.DBusException as e:
        return e.get_dbus_name()

def layout():
    start = time.monotonic()
    reply = call("/MenuBar", MENU, "GetLayout", "iias", [dbus.Int32(0), dbus.Int32(-1),
                                                         dbus.Array([], signature="s")])
    return reply, time.monotonic() - start

def ids(label_prefix):
    (revision, root), _ = layout()
    found = []
    def walk(node):
        id_, props, children = node
        if str(props.get("label", "")).startswith(label_prefix):
            found.append(int(id_))
        for c in children:
            walk(c)
    walk(root)
    return found

def alive():
    reply, took = layout()
    return isinstance(reply, list) and took < 1.0

METHODS = [("/StatusNotifierItem", ITEM, m, s) for m, s in
           (("ContextMenu", "ii"), ("Activate", "ii"), ("SecondaryActivate", "ii"),
            ("Scroll", "is"))] + \
          [("/MenuBar", MENU, m, s) for m, s in
           (("GetLayout", "iias"), ("GetGroupProperties", "aias"), ("GetProperty", "is"),
            ("Event", "isvu"), ("EventGroup", "a(isvu)"), ("AboutToShow", "i"),
            ("AboutToShowGroup", "ai"))] + \
          [(p, PROPS, m, s) for p in ("/StatusNotifierItem", "/MenuBar")
           for m, s in (("Get", "ss"), ("GetAll", "s"), ("Set", "ssv"))]
WRONG = ["", "i", "s", "u", "v", "ai", "as", "av", "a(i)", "a(ii)", "a(isiu)", "a(isvu)", "ii",
         "is", "ss", "iias", "aias", "avas", "a(ii)as", "ssvu", "isvu", "ssv", "iiii", "isv"]

if command == "signatures":
    bad = []
    for path, iface, member, right in METHODS:
        for sig in WRONG:
            if sig == right:
                continue
            reply = call(path, iface, member, sig)
            if reply not in ("org.freedesktop.DBus.Error.InvalidArgs",
                             "org.freedesktop.DBus.Error.UnknownMethod"):
                bad.append(f"{member}({sig})={reply}")
        # Under another interface, even with the right arguments.
        reply = call(path, INTRO if iface != INTRO else ITEM, member, right)
        if reply != "org.freedesktop.DBus.Error.UnknownMethod":
            bad.append(f"{member} under another interface={reply}")
    print("bad", len(bad), " ".join(bad[:10]), "alive", alive())
elif command == "double":
    first, second = ids("first")[0], ids("second")[0]
    clicked = lambda i: dbus.Struct((dbus.Int32(i), "clicked", dbus.Int32(0, variant_level=1),
                                     dbus.UInt32(0)), signature="isvu")
    call("/MenuBar", MENU, "EventGroup", "a(isvu)",
         [dbus.Array([clicked(first), clicked(first)], signature="(isvu)")])
    for i in (second, first):  # back to back, interleaved
        msg = dbus.lowlevel.MethodCallMessage(service, "/MenuBar", MENU, "Event")
        msg.append(dbus.Int32(i), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                   signature="isvu")
        bus.send_message(msg)
    time.sleep(1)
    print("alive", alive())
elif command == "flood":
    for _ in range(10000):
        msg = dbus.lowlevel.MethodCallMessage(service, "/StatusNotifierItem", ITEM, "ContextMenu")
        msg.append(dbus.Int32(100), dbus.Int32(100), signature="ii")
        bus.send_message(msg)
    bus.flush()
    time.sleep(2)
    print("alive", alive())
elif command == "amplify":
    pictured = ids("Ver")[0]
    start = time.monotonic()
    reply = call("/MenuBar", MENU, "GetGroupProperties", "aias",
                 [dbus.Array([dbus.Int32(pictured)] * 100000, signature="i"),
                  dbus.Array(["icon-data", "label"], signature="s")], timeout=10)
    took = time.monotonic() - start
    size = len(reply[0]) if isinstance(reply, list) else reply
    print("took", round(took, 2), "items", size, "alive", alive())
'''


class HostileCallerTest(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.address = self.s.private_bus()
        self.items = os.path.join(self.s.root, "items")
        self.s.helper(["/usr/bin/python3", os.path.join(HERE, "sni_watcher.py"), self.items])
        wait_for(lambda: "org.kde.StatusNotifierWatcher" in subprocess.run(
            ["dbus-send", "--bus=" + self.address, "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"], capture_output=True,
            text=True).stdout, what="the watcher")
        ini = ("[POSITION]\ntop=100\nleft=100\n[BUTTON]\ncount=3\n[OnClick]\nBTN1=/a\nBTN2=/b\n"
               "BTN3=/c\n[Button_Name]\nBTN1=first\nBTN2=second\nBTN3=third\n")
        self.bar = self.s.start(self.s.install(ini=ini))
        self.s.wait_window(self.bar)
        wait_for(self.registered, what="the item registered")

    def registered(self, log=None):
        try:
            with open(log or self.items) as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    def client(self, command):
        out = subprocess.run(["/usr/bin/python3", "-c", CLIENT, self.address,
                              self.registered()[0], command], capture_output=True, text=True,
                             timeout=120)
        self.assertEqual(out.returncode, 0, out.stderr)
        return out.stdout.split()

    def assertAlive(self, words):
        self.assertEqual(words[words.index("alive") + 1], "True", words)
        self.assertIsNone(self.bar.poll())

    def test_arguments_of_the_wrong_types_are_refused_and_change_nothing(self):
        before = self.read_ini()
        words = self.client("signatures")
        self.assertEqual(words[1], "0", words)  # every one refused, none converted
        self.assertAlive(words)
        self.assertEqual(self.read_ini(), before)  # Event("7", ...) deleted nothing

    def test_clicks_on_delete_items_twice_and_interleaved_delete_only_what_was_shown(self):
        self.assertAlive(self.client("double"))
        # "first" went once; the later clicks named entries that had moved: nothing more went.
        wait_for(lambda: b"count=2" in self.read_ini(), what="one entry deleted")
        time.sleep(0.5)
        ini = self.read_ini().decode()
        self.assertIn("BTN1=/b\nBTN2=/c\n", ini)
        self.assertIn("count=2\n", ini)

    def test_a_flood_of_context_menu_calls_opens_one_menu(self):
        self.assertAlive(self.client("flood"))
        popups = self.s.x("xdotool", "search", "--onlyvisible", "--class", "hopscoot").split()
        self.assertLessEqual(len(popups), 2)  # the bar and one menu
        self.s.xdotool("key", "Escape")

    def test_one_id_named_a_hundred_thousand_times_costs_one_answer(self):
        words = self.client("amplify")
        self.assertAlive(words)
        self.assertLess(float(words[1]), 1.0, words)
        self.assertIn(words[3], ("1", "org.freedesktop.DBus.Error.InvalidArgs"), words)

    def test_a_watcher_that_takes_the_name_over_gets_the_item(self):
        log = os.path.join(self.s.root, "items-2")
        self.s.helper(["/usr/bin/python3", os.path.join(HERE, "sni_watcher.py"), log, "replace"])
        wait_for(lambda: self.registered(log), what="the item registered with the new watcher")


class LostBusTest(DesktopTestCase):
    def bus(self, path):
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--address=unix:path=" + path,
                                   "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.s.helpers.append(daemon)
        daemon.stdout.readline()  # listening
        return daemon

    def registered(self, log):
        try:
            with open(log) as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    def test_a_bus_that_went_and_came_back_gets_the_item_again(self):
        path = os.path.join(self.s.root, "bus")
        self.s.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + path
        daemon = self.bus(path)
        first = os.path.join(self.s.root, "items-1")
        self.s.helper(["/usr/bin/python3", os.path.join(HERE, "sni_watcher.py"), first])
        time.sleep(0.5)
        bar = self.s.start(self.s.install())
        self.s.wait_window(bar)
        wait_for(lambda: self.registered(first), what="the item registered")
        daemon.kill()  # the bar's connection is gone
        daemon.wait()
        os.remove(path)
        self.bus(path)  # the session's bus again, at its address
        second = os.path.join(self.s.root, "items-2")
        self.s.helper(["/usr/bin/python3", os.path.join(HERE, "sni_watcher.py"), second])
        wait_for(lambda: self.registered(second), what="the item registered on the new bus")
        self.assertIsNone(bar.poll())


if __name__ == "__main__":
    unittest.main()
