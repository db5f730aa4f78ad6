// TAutostart: the per-user start-at-login entry, a Desktop Entry in the XDG autostart folder.
#pragma once

#include <QString>

namespace shell {

class TAutostart {
  public:
    // $XDG_CONFIG_HOME/autostart when that variable holds an absolute path, else
    // ~/.config/autostart; empty when neither can be determined.
    static QString Folder();

    // Folder() + "/Hopscoot.desktop"; empty when there is no folder.
    static QString LinkPath();

    // True when an entry exists at LinkPath(), is not switched off (Hidden=true or
    // X-GNOME-Autostart-enabled=false, as the desktop's settings write it) and starts `exePath`:
    // its Exec program is that same file (through links too). An entry left by another copy of
    // the program, or one whose program is gone, does not count.
    static bool Starts(const QString& exePath);

    // Writes the entry for `exePath` (creating the folder when missing), atomically, enabled, and
    // keeping every key of an existing entry that is not its own: Type, Name,
    // Exec (the path quoted and escaped as the Exec rules require), TryExec (the same program:
    // once it is gone the entry starts nothing), for a `portable` copy Path (the executable's
    // folder with its trailing "/"), and the GNOME flag. Where the path holds characters that GLib
    // or systemd's autostart generator would mangle ("%", "\\", "$", quotes), Exec names a
    // plain-named link to the program in $XDG_DATA_HOME/hopscoot. A path with control characters
    // or bytes that are not UTF-8 is refused, nothing written. Throws
    // std::runtime_error with a message for the error box when it cannot be written.
    static void Create(const QString& exePath, bool portable = true);

    // Deletes the entry; false when it could not be deleted (also when it was not there).
    static bool Remove();
};

}  // namespace shell
