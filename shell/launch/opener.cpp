// TOpener: GIO chooses what opens a document or folder, as the desktop's file managers ask it;
// the bar starts everything itself.
// GIO first: Qt's "signals" keyword macro would break its headers.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "shell/launch/opener.h"

#include "shell/launch/execline.h"
#include "shell/launch/startupnotify.h"
#include "shell/launch/systemdscope.h"
#include "shell/target.h"

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

namespace shell {
namespace {

// A GObject reference, released with the owner.
template <typename T>
using TRef = std::unique_ptr<T, decltype([](T* object) {
                                 if (object) g_object_unref(object);
                             })>;

// A string GLib gave, freed with the owner.
using TGString = std::unique_ptr<gchar, decltype([](gchar* s) { g_free(s); })>;

enum class Kind { Missing, Executable, DesktopEntry, Document };

Kind KindOf(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return Kind::Missing;
    // A FIFO named *.desktop is not read as an entry; it goes to the desktop like any file.
    if (path.endsWith(QLatin1String(".desktop")) && IsRegularFile(path)) return Kind::DesktopEntry;
    if (IsProgram(path)) return Kind::Executable;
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

// Starts `app` through GIO, which forks, CleanChild resetting the child, and reports the child's
// pid.
bool LaunchThroughGio(GDesktopAppInfo* app, const QString& uri, const QList<QByteArray>& env,
                      TLaunch& launch) {
    TRef<GAppLaunchContext> context(g_app_launch_context_new());
    for (const QByteArray& e : env) {
        const qsizetype eq = e.indexOf('=');
        g_app_launch_context_setenv(context.get(), e.left(eq).constData(),
                                    e.mid(eq + 1).constData());
    }
    const QByteArray uriBytes = uri.toUtf8();
    GList item{const_cast<char*>(uriBytes.constData()), nullptr, nullptr};
    GError* error = nullptr;
    const bool ok = g_desktop_app_info_launch_uris_as_manager(
        app, uri.isEmpty() ? nullptr : &item, context.get(),
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), CleanChild,
        nullptr, Launched, &launch, &error);
    if (error) g_error_free(error);
    return ok;
}

QString KeyString(GDesktopAppInfo* app, const char* key) {
    return QString::fromUtf8(TGString(g_desktop_app_info_get_string(app, key)).get());
}

// Starts the application `app` (as GIO found it), with the local file `target` when there is
// one, as the bar's own child. Its Exec line is spawned directly; an entry that runs in a terminal
// or is started over D-Bus goes through GIO. Either way the child is reaped and gets its scope.
// Where the entry asks for startup feedback (and the application can receive its ID from us: not
// when D-Bus starts it), the "new:" message goes out first and the ID goes in DESKTOP_STARTUP_ID
// and XDG_ACTIVATION_TOKEN; a failed start ends the sequence at once.
bool LaunchApp(GDesktopAppInfo* app, const QString& target) {
    const QString file = QString::fromUtf8(g_desktop_app_info_get_filename(app));
    const char* id = g_app_info_get_id(G_APP_INFO(app));
    QString scope = id ? QString::fromUtf8(id) : QFileInfo(file).fileName();
    if (scope.endsWith(QLatin1String(".desktop"))) scope.chop(8);
    const QString name = QString::fromUtf8(g_app_info_get_name(G_APP_INFO(app)));
    const QString icon = KeyString(app, G_KEY_FILE_DESKTOP_KEY_ICON);
    const QString exec = QString::fromUtf8(g_app_info_get_commandline(G_APP_INFO(app)));
    auto flag = [app](const char* key) { return g_desktop_app_info_get_boolean(app, key); };
    const bool dbus = flag(G_KEY_FILE_DESKTOP_KEY_DBUS_ACTIVATABLE);
    const bool throughGio = dbus || flag(G_KEY_FILE_DESKTOP_KEY_TERMINAL);
    TLaunch launch{scope, name, {}};

    const QString uri =
        target.isEmpty() ? QString() : QString::fromUtf8(QUrl::fromLocalFile(target).toEncoded());
    // GIO hands %u a local file's path, unless the entry says X-GIO-NoFuse.
    const QString forU = flag("X-GIO-NoFuse") ? uri : target;
    const std::optional<QStringList> args =
        exec.isEmpty() ? std::nullopt : ExecArguments(exec, {target, forU, name, icon, file});
    if (!args && !throughGio) return false;  // no command, or a malformed one
    QString& startupId = launch.startupId;
    if (flag(G_KEY_FILE_DESKTOP_KEY_STARTUP_NOTIFY) && !dbus)
        startupId = StartupBegin({name, icon, args ? args->first() : QString()});
    QList<QByteArray> env;
    if (!startupId.isEmpty())
        env << "DESKTOP_STARTUP_ID=" + startupId.toUtf8()
            << "XDG_ACTIVATION_TOKEN=" + startupId.toUtf8();

    bool ok = false;
    if (throughGio) {
        ok = LaunchThroughGio(app, uri, env, launch);
    } else {
        const pid_t pid = Spawn(*args, KeyString(app, G_KEY_FILE_DESKTOP_KEY_PATH), env, true);
        ok = pid > 0;
        if (ok) Adopt(pid, launch);
    }
    if (!ok && !startupId.isEmpty()) StartupEnd(startupId);
    return ok;
}

// A desktop entry file: the application it describes, when GIO finds it one that is installed.
bool OpenEntry(const QString& path) {
    TRef<GDesktopAppInfo> app(g_desktop_app_info_new_from_filename(QFile::encodeName(path)));
    return app && LaunchApp(app.get(), QString());
}

// A document or folder: its type and then its application as GIO chooses them, the way the
// desktop's file managers ask on a double click.
bool OpenWithDefault(const QString& path) {
    TRef<GFile> file(g_file_new_for_path(QFile::encodeName(path)));
    TRef<GFileInfo> info(g_file_query_info(file.get(),
                                           G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE
                                           "," G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE,
                                           G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) return false;
    const char* type = g_file_info_get_content_type(info.get());
    if (!type)
        type = g_file_info_get_attribute_string(info.get(),
                                                G_FILE_ATTRIBUTE_STANDARD_FAST_CONTENT_TYPE);
    if (!type) return false;
    TRef<GAppInfo> app(g_app_info_get_default_for_type(type, FALSE));
    return app && G_IS_DESKTOP_APP_INFO(app.get()) &&
           LaunchApp(G_DESKTOP_APP_INFO(app.get()), path);
}

}  // namespace

void TOpener::Prepare() {
    // The MIME database, and every applications folder's index and association list.
    TGString(g_content_type_guess("a.txt", nullptr, 0, nullptr));
    TRef<GAppInfo>(g_app_info_get_default_for_type("inode/directory", FALSE));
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
