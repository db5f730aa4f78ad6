// What a target is, as both launching and icons need to know it: a program that runs itself, or a
// desktop entry file and what it names. Desktop entry files are read by GLib's key-file parser,
// the one GIO reads them with.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace shell {

// True when `path` runs itself on a double click: a regular file this user may execute that is a
// program, an ELF executable or a text file whose first two bytes are "#!". Files on FAT, NTFS and
// SMB mounts carry every permission bit; they are documents all the same. (QFileInfo says
// "executable" to any file for root.)
bool IsProgram(const QString& path);

// True for a regular file (after links): a FIFO or a device in a target's place is never read.
bool IsRegularFile(const QString& path);

// The whole of `file` if it is a regular file of at most `limit` bytes. Opened without blocking,
// and read only once fstat says it is a regular file: a FIFO in its place never blocks the bar.
std::optional<QByteArray> ReadRegularFile(const QString& file, qint64 limit);

// The Icon key of the desktop entry in `file` (of any type), as GLib reads it; empty when the file
// is no desktop entry or names no icon.
QString DesktopEntryIcon(const QString& file);

}  // namespace shell
