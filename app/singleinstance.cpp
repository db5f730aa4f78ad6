// TSingleInstance: the local-socket guard.
#include "app/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace app {
namespace {

constexpr int kMaxClients = 8;
constexpr int kClientTimeoutMs = 2000;
constexpr int kLockWaitMs = 3000;  // a start-up lock held longer than this is not waited for
constexpr qsizetype kMaxRequest = 64;
constexpr qsizetype kMaxName = 60;  // the socket's own name; its folder is reached by descriptor

// True for a folder (not a link) that this user owns and no one else may enter.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// `path`, made with mode 0700 (its parents too) when missing; empty unless it is private.
QString PrivateFolder(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    for (qsizetype slash = p.indexOf('/', 1); slash > 0; slash = p.indexOf('/', slash + 1))
        ::mkdir(p.left(slash).constData(), 0700);  // parents that exist stay as they are
    ::mkdir(p.constData(), 0700);
    return IsPrivateFolder(p) ? path : QString();
}

// The folder the guard lives in: $XDG_RUNTIME_DIR when it is this user's own private folder;
// else a private folder under the user's cache ($XDG_CACHE_HOME or ~/.cache). Never a shared
// folder such as /tmp, where another user could take the name first.
QString GuardFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsPrivateFolder(QFile::encodeName(runtime)))
        return runtime;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home)) return {};
        cache = home + QStringLiteral("/.cache");
    }
    return PrivateFolder(cache + QStringLiteral("/hopscoot"));
}

// Takes the lock on `fd`, waiting at most kLockWaitMs; false when it stayed held.
bool LockWithin(int fd) {
    for (int waited = 0;; waited += 20) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (waited >= kLockWaitMs) return false;
        ::usleep(20 * 1000);
    }
}

// The socket `name` in the folder open as `folder`, reached through the descriptor's own short
// path: a socket address holds only 107 bytes of path, and the folder's may be longer.
bool Address(int folder, const QByteArray& name, sockaddr_un& addr) {
    const QByteArray p = "/proc/self/fd/" + QByteArray::number(folder) + '/' + name;
    if (p.size() >= static_cast<qsizetype>(sizeof addr.sun_path)) return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.constData(), static_cast<std::size_t>(p.size()));
    return true;
}

quint64 Fnv1a(const QByteArray& bytes) {
    quint64 h = 1469598103934665603ull;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& exeFileName, QObject* parent)
    : QObject(parent), exeFileName_(exeFileName) {}

TSingleInstance::~TSingleInstance() {
    Release();
    if (folder_ >= 0) ::close(folder_);
}

QString TSingleInstance::GuardPath(const QString& exeFileName) {
    const QString folder = GuardFolder();
    if (folder.isEmpty()) return {};
    const QString name = exeFileName.toLower();
    QString file = QStringLiteral("hopscoot-guard-%1-%2").arg(::getuid()).arg(name);
    if (QFile::encodeName(file).size() > kMaxName) {
        // Long names would not fit a socket address: a stable digest stands in for them.
        file = QStringLiteral("hopscoot-guard-%1-%2")
                   .arg(::getuid())
                   .arg(Fnv1a(name.toUtf8()), 16, 16, QLatin1Char('0'));
    }
    return folder + QLatin1Char('/') + file;
}

TSingleInstance::Claim TSingleInstance::Acquire() {
    path_ = GuardPath(exeFileName_);
    if (path_.isEmpty()) return Claim::Failed;
    const QByteArray path = QFile::encodeName(path_);
    const qsizetype slash = path.lastIndexOf('/');
    name_ = path.mid(slash + 1);
    // The folder, held open: the socket is bound and reached through this descriptor, and it
    // must still be the private folder GuardPath checked.
    folder_ = ::open(slash == 0 ? "/" : path.left(slash).constData(),
                     O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (folder_ < 0 || ::fstat(folder_, &st) != 0 || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return Claim::Failed;

    // Start-ups of copies of the same name take turns from here until one listens.
    const QByteArray lockName = name_ + ".lock";
    const int lock =
        ::openat(folder_, lockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0) return Claim::Failed;
    if (!LockWithin(lock)) {
        // A copy stuck in its start-up holds it: go on as a first start rather than hang.
        std::fprintf(stderr, "hopscoot: the start-up lock %s.lock stayed held; starting anyway\n",
                     path.constData());
    }
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lock};

    sockaddr_un addr{};
    if (!Address(folder_, name_, addr)) return Claim::Failed;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return Claim::Failed;
    if (::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        (void)!::send(probe, kBringForward, std::strlen(kBringForward), MSG_NOSIGNAL);
        ::close(probe);
        return Claim::Second;
    }
    const int err = errno;
    ::close(probe);
    if (err == ECONNREFUSED) {
        ::unlinkat(folder_, name_.constData(), 0);  // left by a copy that did not end normally
    } else if (err != ENOENT) {
        return Claim::Failed;
    }

    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) return Claim::Failed;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, kMaxClients) != 0) {
        ::close(listener_);
        listener_ = -1;
        return Claim::Failed;
    }
    notifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSingleInstance::Accept);
    return Claim::First;
}

void TSingleInstance::Accept() {
    for (;;) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) return;  // EAGAIN: nothing more waiting
        // Full of clients that say nothing: the one waiting longest makes room, so that idle
        // connections can never keep a real request from being answered.
        if (static_cast<int>(clients_.size()) >= kMaxClients) {
            const std::function<void()> close = clients_.front().close;  // it erases itself
            close();
        }
        Serve(client);
    }
}

// Reads at most kMaxRequest bytes, without ever blocking; a client that says nothing is dropped
// after kClientTimeoutMs.
void TSingleInstance::Serve(int client) {
    auto* reader = new QSocketNotifier(client, QSocketNotifier::Read, this);
    auto seen = std::make_shared<QByteArray>();
    auto done = [this, reader, client] {
        if (!reader->isEnabled()) return;
        reader->setEnabled(false);
        ::close(client);
        clients_.erase(std::find_if(clients_.begin(), clients_.end(),
                                    [client](const Client& c) { return c.fd == client; }));
        reader->deleteLater();
    };
    clients_.push_back({client, done});
    QTimer::singleShot(kClientTimeoutMs, reader, done);
    connect(reader, &QSocketNotifier::activated, this, [this, client, seen, done] {
        char buf[kMaxRequest];
        const ssize_t n =
            ::recv(client, buf, static_cast<std::size_t>(kMaxRequest - seen->size()), 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n > 0) seen->append(buf, n);
        if (*seen == kBringForward) {
            if (OnBringForward) OnBringForward();
            done();
        } else if (n <= 0 || seen->size() >= kMaxRequest ||
                   !QByteArray(kBringForward).startsWith(*seen)) {
            done();  // anything else is ignored
        }
    });
}

void TSingleInstance::Release() {
    if (listener_ < 0) return;
    delete notifier_;
    notifier_ = nullptr;
    ::close(listener_);
    listener_ = -1;
    ::unlinkat(folder_, name_.constData(), 0);
}

}  // namespace app
