// TDesktopEntry: what launching and icons need of a desktop entry file, read as the desktop entry
// specification says; and where a desktop file ID's file is.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

struct TDesktopEntry {
    // The keys of the [Desktop Entry] group, string escapes undone; Name in the user's language
    // where the file has it.
    QString type, name, exec, tryExec, path, icon;
    QStringList mimeTypes;
    bool hidden = false, terminal = false, dbusActivatable = false, startupNotify = false;

    // The entry in `file`; std::nullopt when it is not a regular file, cannot be read, or has no
    // [Desktop Entry] group. Never blocks on a FIFO.
    static std::optional<TDesktopEntry> Read(const QString& file);

    // An application that can be started: Type=Application, not Hidden, a command (or D-Bus
    // activation), and its TryExec and its command's program installed.
    bool Launchable() const;
};

// The folders desktop files are installed in, the most important first: the user's, then the
// system's ($XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications).
QStringList ApplicationFolders();

// The file a desktop file ID ("org.example.App.desktop") names: the first of the application
// folders that holds it, directly or in a subfolder ("org/example-App.desktop" is the ID
// "org-example-App.desktop"). Empty when none does.
QString DesktopFileForId(const QString& id);

}  // namespace shell
