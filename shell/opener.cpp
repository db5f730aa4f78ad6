// TOpener: every launch spawned by the bar itself; GIO only for the entries that run in a terminal
// or are started over D-Bus.
// GIO first: Qt's "signals" keyword macro would break its headers.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "shell/opener.h"

#include "shell/desktopentry.h"
#include "shell/execline.h"
#include "shell/mimeapps.h"
#include "shell/startupnotify.h"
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
#include <QMimeDatabase>
#include <QSocketNotifier>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>
#include <vector>

namespace shell {
namespace {

// GIO, loaded at the first launch of an entry that runs in a terminal or is started over D-Bus:
// the bar does everything else itself, and never pays for GIO and what it pulls in otherwise.
struct Gio {
    decltype(&g_desktop_app_info_new_from_filename) desktopAppInfoNew = nullptr;
    decltype(&g_desktop_app_info_launch_uris_as_manager) launchAsManager = nullptr;
    decltype(&g_app_launch_context_new) contextNew = nullptr;
    decltype(&g_app_launch_context_setenv) contextSetenv = nullptr;
    // GObject's and GLib's, found through GIO's own dependencies.
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    bool ok = false;
};

const Gio& LoadGio() {
    static const Gio gio = [] {
        Gio g;
        void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return g;
        bool all = true;
        auto sym = [lib, &all](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            all = all && fn;
        };
        sym(g.desktopAppInfoNew, "g_desktop_app_info_new_from_filename");
        sym(g.launchAsManager, "g_desktop_app_info_launch_uris_as_manager");
        sym(g.contextNew, "g_app_launch_context_new");
        sym(g.contextSetenv, "g_app_launch_context_setenv");
        sym(g.unref, "g_object_unref");
        sym(g.errorFree, "g_error_free");
        g.ok = all;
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
// the child exits. (No SIGCHLD handler: GLib and Qt may keep their own.) A child that ends in
// failure has its startup sequence, if any, ended: it will map no window (a terminal, or GIO's
// launch helper, reports a failed exec of the application only by its exit status).
void ReapWhenDone(pid_t pid, const QString& startupId = {}) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return;  // a kernel without pidfds: the child stays a zombie until the bar ends
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, fd, pid, startupId] {
                         int status = 0;
                         if (::waitpid(pid, &status, WNOHANG) == pid && !startupId.isEmpty() &&
                             !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                             StartupEnd(startupId);
                         notifier->setEnabled(false);
                         ::close(fd);
                         notifier->deleteLater();
                     });
}

// Starts `args` spawned directly: the bar is its parent and never waits for it, and it starts
// clean whatever the bar inherited: descriptors 0, 1 and 2 only, no signal blocked, every signal
// at its default action (GLib ignores SIGPIPE in the bar, and a starter such as nohup may have
// ignored others), in a session of its own so that it outlives the bar's terminal. No shell, no
// quoting. `extraEnv` ("NAME=value") is added to the bar's environment; `workDir`, when given, is
// where it starts; `searchPath` looks a bare program name up in PATH. Returns the child's pid, or
// -1 when it could not be started (a failed exec included: posix_spawn reports it).
pid_t Spawn(const QStringList& args, const QString& workDir = {},
            const QList<QByteArray>& extraEnv = {}, bool searchPath = false) {
    QList<QByteArray> bytes;
    for (const QString& a : args)
        bytes << QFile::encodeName(a);
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QList<QByteArray> extra = extraEnv;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        const QByteArrayView entry(*e);
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const QByteArray& x) {
            return entry.startsWith(x.left(x.indexOf('=') + 1));
        });
        if (!replaced) envp.push_back(*e);
    }
    for (QByteArray& x : extra)
        envp.push_back(x.data());
    envp.push_back(nullptr);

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
    const QByteArray dir = QFile::encodeName(workDir);
    if (!dir.isEmpty()) ::posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    pid_t pid = -1;
    const int error = (searchPath ? ::posix_spawnp : ::posix_spawn)(&pid, argv[0], &actions, &attr,
                                                                    argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    return error == 0 ? pid : -1;
}

bool SpawnProgram(const QString& path) {
    const pid_t pid = Spawn({path});
    if (pid < 0) return false;
    ReapWhenDone(pid);
    const QString name = QFileInfo(path).fileName();
    PlaceInScope(pid, name, name);
    return true;
}

// Runs in the child between fork and exec (async-signal-safe calls only): the same clean start
// that Spawn gives a program.
void CleanChild(gpointer) {
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &dfl, nullptr);
    ::setsid();
}

struct TLaunch {
    QString id;  // the scope's id: the desktop file ID, without ".desktop"
    QString description;
    QString startupId;
};

void Adopt(pid_t pid, const TLaunch& launch) {
    ReapWhenDone(pid, launch.startupId);
    PlaceInScope(pid, launch.id, launch.description);
}

void Launched(GDesktopAppInfo*, GPid pid, gpointer data) {
    Adopt(pid, *static_cast<const TLaunch*>(data));
}

// Starts the entry in its desktop file `file` through GIO, which forks, CleanChild resetting the
// child, and reports the child's pid.
bool LaunchThroughGio(const QString& file, const QString& uri, const QList<QByteArray>& env,
                      TLaunch& launch) {
    const Gio& gio = LoadGio();
    if (!gio.ok) return false;
    GDesktopAppInfo* info = gio.desktopAppInfoNew(QFile::encodeName(file).constData());
    if (!info) return false;
    GAppLaunchContext* context = gio.contextNew();
    for (const QByteArray& e : env) {
        const qsizetype eq = e.indexOf('=');
        gio.contextSetenv(context, e.left(eq).constData(), e.mid(eq + 1).constData());
    }
    const QByteArray uriBytes = uri.toUtf8();
    GList item{const_cast<char*>(uriBytes.constData()), nullptr, nullptr};
    GError* error = nullptr;
    const bool ok = gio.launchAsManager(
        info, uri.isEmpty() ? nullptr : &item, context,
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), CleanChild,
        nullptr, Launched, &launch, &error);
    if (error) gio.errorFree(error);
    gio.unref(context);
    gio.unref(info);
    return ok;
}

// Starts the application `entry` describes (desktop file ID `id`, in `file`), with the local file
// `target` when there is one, as the bar's own child. Its Exec line is spawned directly; an entry
// that runs in a terminal or is started over D-Bus goes through GIO. Either way the child is
// reaped and gets its scope. Where the entry asks for startup feedback (and the application can
// receive its ID from us: not when D-Bus starts it), the "new:" message goes out first and the ID
// goes in DESKTOP_STARTUP_ID and XDG_ACTIVATION_TOKEN; a failed start ends the sequence at once.
bool LaunchEntry(const TDesktopEntry& entry, const QString& id, const QString& file,
                 const QString& target) {
    QString scope = id;
    if (scope.endsWith(QLatin1String(".desktop"))) scope.chop(8);
    TLaunch launch{scope, entry.name, {}};
    const QString uri =
        target.isEmpty() ? QString() : QString::fromUtf8(QUrl::fromLocalFile(target).toEncoded());
    const bool throughGio = entry.dbusActivatable || entry.terminal;
    const std::optional<QStringList> args =
        entry.exec.isEmpty()
            ? std::nullopt
            : ExecArguments(entry.exec, {target, uri, entry.name, entry.icon, file});
    if (!args && !throughGio) return false;  // no command, or a malformed one
    QString& startupId = launch.startupId;
    if (entry.startupNotify && !entry.dbusActivatable)
        startupId = StartupBegin({entry.name, entry.icon, args ? args->first() : QString()});
    QList<QByteArray> env;
    if (!startupId.isEmpty())
        env << "DESKTOP_STARTUP_ID=" + startupId.toUtf8()
            << "XDG_ACTIVATION_TOKEN=" + startupId.toUtf8();

    bool ok = false;
    if (throughGio) {
        ok = LaunchThroughGio(file, uri, env, launch);
    } else {
        const pid_t pid = Spawn(*args, entry.path, env, true);
        ok = pid > 0;
        if (ok) Adopt(pid, launch);
    }
    if (!ok && !startupId.isEmpty()) StartupEnd(startupId);
    return ok;
}

bool OpenEntry(const QString& path) {
    const std::optional<TDesktopEntry> entry = TDesktopEntry::Read(path);
    if (!entry || !entry->Launchable()) return false;  // not an application, or not installed
    return LaunchEntry(*entry, QFileInfo(path).fileName(), path, QString());
}

// A document or folder: the default application for its MIME type, as the file manager's double
// click would choose it.
bool OpenWithDefault(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList types{type.name()};
    types += type.allAncestors();
    const std::optional<TApplication> app = DefaultApplication(types);
    return app && LaunchEntry(app->entry, app->id, app->file, path);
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

void TOpener::Prepare() {
    QMimeDatabase().mimeTypeForFile(QStringLiteral("a.txt"), QMimeDatabase::MatchExtension);
    DefaultApplication({QStringLiteral("inode/directory")});
}

bool TOpener::Open(const QString& path) {
    switch (KindOf(path)) {
        case Kind::Missing:
            return false;
        case Kind::Executable:
            return SpawnProgram(path);
        case Kind::DesktopEntry:
            return OpenEntry(path);
        case Kind::Document:
            return OpenWithDefault(path);
    }
    return false;
}

}  // namespace shell
