// TOpener: opens a path as a double click on the desktop would, never through a shell.
#pragma once

#include <QString>

namespace shell {

class TOpener {
  public:
    // True when `path` runs itself on a double click: a regular file this user may execute
    // that is a program, an ELF executable or a text file whose first two bytes are "#!". Files
    // on FAT, NTFS and SMB mounts carry every permission bit; they are documents all the same.
    // (QFileInfo says "executable" to any file for root.)
    static bool IsProgram(const QString& path);

    // Opens `path`: a program (IsProgram) is started itself; a .desktop file starts the
    // application it describes; a folder or any other file goes to the default application for
    // its MIME type. False when nothing could be started.
    static bool Open(const QString& path);

    // Reads the MIME database and the application associations once, so that the first document
    // or folder opens as quickly as the next.
    static void Prepare();
};

}  // namespace shell
