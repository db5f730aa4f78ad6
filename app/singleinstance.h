// TSingleInstance: one running copy per executable file name and user. The guard is a local
// socket named after the lower-cased file name; a second copy connects to it and asks the first
// to bring its bar forward. It is a plain Unix socket, not the toolkit's local server, because
// QtNetwork would add several megabytes of libraries to a bar that is always resident.
#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QSocketNotifier;

namespace app {

class TSingleInstance : public QObject {
  public:
    enum class Claim {
        First,   // this copy runs: it holds the guard
        Second,  // another copy runs and was asked to bring its bar forward
        Failed,  // the guard could not be made
    };

    explicit TSingleInstance(const QString& exeFileName, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Connects to a running copy or, when none answers, takes the guard (adopting one that a
    // copy which ended abnormally left behind). Copies starting at the same instant are
    // serialised by a lock, so exactly one of them gets First; a lock held for more than a few
    // seconds is not waited for (the start goes on as a first one and says so on stderr).
    Claim Acquire();

    // Stops listening and removes the guard.
    void Release();

    // Called when another copy asks for the bar.
    std::function<void()> OnBringForward;

    // The guard's socket path for `exeFileName`: in $XDG_RUNTIME_DIR when that is this user's own
    // private folder, else in a private folder under the user's cache (made when missing), of
    // any length: the socket is reached through a descriptor of its folder. Empty when no safe
    // folder can be had.
    static QString GuardPath(const QString& exeFileName);

    // The request a second copy sends.
    static constexpr char kBringForward[] = "raise\n";

  private:
    void Accept();
    void Serve(int client);

    QString exeFileName_;
    QString path_;
    QByteArray name_;  // the socket's name in its folder
    int folder_ = -1;  // the guard's folder, open
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    // Connected clients, oldest first; `close` drops one (and removes it from here).
    struct Client {
        int fd;
        std::function<void()> close;
    };
    std::deque<Client> clients_;
};

}  // namespace app
