// TOpener: opens a path as a double click in the desktop's file manager would, never through a
// shell.
#pragma once

#include <QString>

namespace shell {

class TOpener {
  public:
    // Opens `path`: a program (IsProgram) is started itself; a .desktop file starts the
    // application it describes; a folder or any other file goes to the application GIO chooses
    // for its type, as the file managers ask it. The bar spawns every application itself.
    // False when nothing could be started.
    static bool Open(const QString& path);

    // Loads GIO's MIME database and application index once, so that the first document or folder
    // opens as quickly as the next. GIO watches the files behind them and reads them again when
    // they change.
    static void Prepare();
};

}  // namespace shell
