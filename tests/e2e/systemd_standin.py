#!/usr/bin/python3
"""A stand-in for systemd's user manager on the session bus it is started with: it records each
StartTransientUnit call (unit name, mode, properties) as a line of JSON in the file named by its
first argument, and answers it, or with "--silent" never answers."""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.freedesktop.systemd1.Manager"


class Manager(dbus.service.Object):
    def __init__(self, bus, log, silent):
        self.name = dbus.service.BusName("org.freedesktop.systemd1", bus)
        super().__init__(bus, "/org/freedesktop/systemd1")
        self.log, self.silent, self.pending = log, silent, []

    @dbus.service.method(IFACE, in_signature="ssa(sv)a(sa(sv))", out_signature="o",
                         async_callbacks=("reply", "error"))
    def StartTransientUnit(self, name, mode, properties, aux, reply, error):
        props = {str(k): (list(map(int, v)) if isinstance(v, dbus.Array) else str(v))
                 for k, v in properties}
        with open(self.log, "a") as f:
            f.write(json.dumps({"name": str(name), "mode": str(mode), "properties": props,
                                "aux": len(aux)}) + "\n")
        if self.silent:
            self.pending.append(reply)  # never answered
        else:
            reply(dbus.ObjectPath("/org/freedesktop/systemd1/job/1"))


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
manager = Manager(dbus.SessionBus(), sys.argv[1], "--silent" in sys.argv[2:])
GLib.MainLoop().run()
