// The default application for a MIME type, as the freedesktop rules for associating MIME types
// with applications choose it (mimeapps.list files, then the applications' own MimeType keys).
#pragma once

#include "shell/desktopentry.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

struct TApplication {
    QString id;    // the desktop file ID, "org.example.App.desktop"
    QString file;  // where it was found
    TDesktopEntry entry;
};

// The mimeapps.list files, the most important first: for each of $XDG_CONFIG_HOME,
// $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications and $XDG_DATA_DIRS/applications, the
// desktop-specific ones ("<desktop>-mimeapps.list" for each name in $XDG_CURRENT_DESKTOP) and then
// mimeapps.list.
QStringList MimeAppsLists();

// The application that opens a file whose types are `types`, the most specific first (the
// file's MIME type, then the types it is a kind of; each also under its aliases, as the MIME
// database knows them). For each type in turn: the first launchable
// [Default Applications] entry of the lists; else the most preferred launchable application
// associated with it ([Added Associations] and the applications' MimeType keys, less
// [Removed Associations]). std::nullopt when no type has one.
std::optional<TApplication> DefaultApplication(const QStringList& types);

}  // namespace shell
