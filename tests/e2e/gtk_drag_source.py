#!/usr/bin/python3
"""A GTK drag source for the end-to-end tests: a window at (x, y) whose face starts a drag of the
given URIs (text/uri-list), or of the given text (text/plain) with --text, as file managers on
GTK desktops do. Usage: gtk_drag_source.py X Y [--text] ITEM..."""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

x, y = int(sys.argv[1]), int(sys.argv[2])
as_text = sys.argv[3] == "--text"
items = sys.argv[4:] if as_text else sys.argv[3:]

window = Gtk.Window(title="gtk drag source")
window.set_decorated(False)
window.set_default_size(120, 80)
window.move(x, y)
face = Gtk.EventBox()
face.add(Gtk.Label(label="drag me"))
window.add(face)
target = Gtk.TargetEntry.new("text/plain" if as_text else "text/uri-list", 0, 0)
face.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [target], Gdk.DragAction.COPY)


def data_get(widget, context, selection, info, time):
    if as_text:
        selection.set_text("\n".join(items), -1)
    else:
        selection.set_uris(items)


face.connect("drag-data-get", data_get)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
