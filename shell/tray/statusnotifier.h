// TStatusNotifier: the program's icon as a StatusNotifierItem (KDE Plasma, GNOME with the
// AppIndicator extension, Xfce, LXQt), with its menu exported over com.canonical.dbusmenu for the
// host to show. Ours rather than Qt's, so that a host that appears after the program started can
// still be served: Qt chooses between XEmbed and StatusNotifier once per process.
#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class QAction;
class QDBusServiceWatcher;
class QMenu;

namespace shell {

class TStatusNotifierItemObject;
class TDBusMenuObject;

class TStatusNotifier : public QObject {
    Q_OBJECT
  public:
    // Registers the item on the session bus and with the watcher (again whenever the watcher
    // restarts). `tip` is its title and tooltip; `menu` is exported as it is, kept up to date.
    TStatusNotifier(const QIcon& icon, const QString& tip, QMenu* menu, QObject* parent = nullptr);
    ~TStatusNotifier() override;

    // Activate (a left click on the item) comes as a left press, ContextMenu (from hosts that
    // show no exported menu) as a right press, each with the position the host gave.
    std::function<void(Qt::MouseButton button, QPoint cursor)> OnPress;

    // Whether a StatusNotifier host is registered with the watcher now (a blocking call of at
    // most a second; false without a session bus).
    static bool HostRegistered();

  private slots:
    // The bus dropped the connection (or went): serve the item on a new one.
    void Disconnected();

  private:
    friend class TStatusNotifierItemObject;
    friend class TDBusMenuObject;

    // Serves the item and its menu on the session bus and registers with the watcher; false
    // (and another try later, a limited number of times) when there is no bus.
    bool Connect();
    void RegisterWithWatcher();

    static constexpr int kReconnectMs = 500;
    static constexpr int kReconnectAttempts = 120;  // a minute

    QString service_;
    QIcon icon_;
    QString tip_;
    TStatusNotifierItemObject* item_ = nullptr;
    TDBusMenuObject* menu_ = nullptr;
    QDBusServiceWatcher* watcher_ = nullptr;
    QTimer reconnect_;
    int attempts_ = 0;
};

// Waits for a StatusNotifier host to be registered on the session bus, without polling: calls
// `ready` once, when the watcher appears saying a host is there or announces one.
class THostWatch : public QObject {
    Q_OBJECT
  public:
    THostWatch(std::function<void()> ready, QObject* parent = nullptr);

  private slots:
    void HostAnnounced();

  private:
    void Check();

    std::function<void()> ready_;
    QDBusServiceWatcher* watcher_ = nullptr;
};

}  // namespace shell
