// What a target is. GLib first: Qt's "signals" keyword macro would break its headers.
#include <glib.h>

#include "shell/target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include <cerrno>
#include <cstring>

namespace shell {
namespace {

constexpr qint64 kMaxDesktopFile = 1024 * 1024;  // desktop files are a few kilobytes

}  // namespace

bool IsProgram(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    if (::access(file.constData(), X_OK) != 0) return false;
    // Non-blocking, and read only once fstat says it is a regular file: a FIFO never blocks us.
    const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        // Execute-only (mode 0711 and the like): exec alone can tell, so let it try.
        return errno == EACCES && ::stat(file.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
               (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    }
    char head[4] = {};
    ssize_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) {
        while ((n = ::read(fd, head, sizeof head)) < 0 && errno == EINTR) {
        }
    }
    ::close(fd);
    const bool script = n >= 2 && head[0] == '#' && head[1] == '!';
    const bool elf = n == 4 && std::memcmp(head,
                                           "\x7f"
                                           "ELF",
                                           4) == 0;
    return script || elf;
}

bool IsRegularFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<QByteArray> ReadRegularFile(const QString& file, qint64 limit) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit ||
        !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return f.readAll();  // fstat gave its size: no buffer of the largest size allowed
}

QString DesktopEntryIcon(const QString& file) {
    const std::optional<QByteArray> text = ReadRegularFile(file, kMaxDesktopFile);
    if (!text) return {};
    GKeyFile* keys = g_key_file_new();
    QString icon;
    if (g_key_file_load_from_data(keys, text->constData(), text->size(), G_KEY_FILE_NONE,
                                  nullptr)) {
        gchar* start = g_key_file_get_start_group(keys);
        if (start && std::strcmp(start, G_KEY_FILE_DESKTOP_GROUP) == 0) {
            gchar* value = g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP,
                                                 G_KEY_FILE_DESKTOP_KEY_ICON, nullptr);
            icon = QString::fromUtf8(value);
            g_free(value);
        }
        g_free(start);
    }
    g_key_file_free(keys);
    return icon;
}

}  // namespace shell
