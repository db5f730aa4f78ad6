// TOpener: GIO for documents and desktop entries, fork/exec for executables.
// GIO first: Qt's "signals" keyword macro would break its headers.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "shell/opener.h"

#include "shell/systemdscope.h"

#include <fcntl.h>

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <type_traits>

namespace shell {
namespace {

// GIO, loaded at the first launch that needs it: a bar that is only shown never pays for GIO and
// the libraries it pulls in (about a megabyte of resident pages).
struct Gio {
    decltype(&g_app_info_launch_default_for_uri) launchDefaultForUri = nullptr;
    decltype(&g_desktop_app_info_new_from_filename) desktopAppInfoNew = nullptr;
    decltype(&g_app_info_launch) launch = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    bool ok = false;
};

const Gio& LoadGio() {
    static const Gio gio = [] {
        Gio g;
        void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return g;
        auto sym = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
        };
        sym(g.launchDefaultForUri, "g_app_info_launch_default_for_uri");
        sym(g.desktopAppInfoNew, "g_desktop_app_info_new_from_filename");
        sym(g.launch, "g_app_info_launch");
        sym(g.unref, "g_object_unref");  // found through gio's own dependency on gobject
        g.ok = g.launchDefaultForUri && g.desktopAppInfoNew && g.launch && g.unref;
        return g;
    }();
    return gio;
}

enum class Kind { Missing, Executable, DesktopEntry, Document };

Kind KindOf(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return Kind::Missing;
    struct stat st {};
    const bool regular =
        ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    // A FIFO named *.desktop is not read as an entry; it goes to the desktop like any file.
    if (regular && path.endsWith(QLatin1String(".desktop"))) return Kind::DesktopEntry;
    if (TOpener::IsProgram(path)) return Kind::Executable;
    return Kind::Document;
}

// Reaps a spawned child when it ends, without ever waiting for it: a pidfd becomes readable when
// the child exits. (No SIGCHLD handler: GLib and Qt may keep their own.)
void ReapWhenDone(pid_t pid) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return;  // a kernel without pidfds: the child stays a zombie until the bar ends
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, pid] {
        ::waitpid(pid, nullptr, WNOHANG);
        notifier->setEnabled(false);
        ::close(fd);
        notifier->deleteLater();
    });
}

// Starts `path` with no arguments, spawned directly: the bar is its parent and never waits for
// it, and it starts clean whatever the bar inherited: descriptors 0, 1 and 2 only, no signal
// blocked, every signal at its default action (GLib ignores SIGPIPE in the bar, and a starter
// such as nohup may have ignored others), in a session of its own so that it outlives the bar's
// terminal. The path is passed as it is: no shell, no quoting. False when exec failed.
bool Spawn(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    char* const argv[] = {const_cast<char*>(file.constData()), nullptr};
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    ::posix_spawnattr_init(&attr);
    ::posix_spawn_file_actions_init(&actions);
    sigset_t none, all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    ::posix_spawnattr_setflags(&attr,
                               POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &actions, &attr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    if (error != 0) return false;  // exec failed: reported by posix_spawn itself
    ReapWhenDone(pid);
    const QString name = QFileInfo(path).fileName();
    PlaceInScope(pid, name, name);
    return true;
}

}  // namespace

bool TOpener::IsProgram(const QString& path) {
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

bool TOpener::Open(const QString& path) {
    switch (KindOf(path)) {
        case Kind::Missing:
            return false;
        case Kind::Executable:
            return Spawn(path);
        case Kind::DesktopEntry: {
            const Gio& gio = LoadGio();
            if (!gio.ok) return false;
            GDesktopAppInfo* info = gio.desktopAppInfoNew(QFile::encodeName(path).constData());
            if (!info) return false;
            // A desktop app info is a GAppInfo; the checked cast macro would link GIO in.
            gboolean ok = gio.launch(reinterpret_cast<GAppInfo*>(info), nullptr, nullptr, nullptr);
            gio.unref(info);
            return ok;
        }
        case Kind::Document: {
            const Gio& gio = LoadGio();
            if (!gio.ok) return false;
            const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
            return gio.launchDefaultForUri(uri.constData(), nullptr, nullptr);
        }
    }
    return false;
}

}  // namespace shell
