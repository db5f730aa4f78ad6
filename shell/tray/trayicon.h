// TTrayIcon: the program's icon in the notification area. A left press brings the bar forward,
// a right press opens the bar menu at the cursor; every other mouse event is ignored.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>

#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace shell {

class TStatusNotifier;
class THostWatch;

class TTrayIcon : public QObject {
  public:
    explicit TTrayIcon(QObject* parent = nullptr);
    ~TTrayIcon() override;

    // Shows the icon; a second Add while it is shown changes nothing. Where a StatusNotifier host
    // is registered, the icon is a StatusNotifierItem and `menu` is exported for the host to
    // show. Otherwise it is an XEmbed icon; where no tray runs yet it appears when an XEmbed
    // tray starts, or as a StatusNotifierItem when a StatusNotifier host registers first.
    void Add(const QIcon& icon, const QString& tip, QMenu* menu);
    // Removes the icon.
    void Remove();

    // A left or right press on the icon, with the cursor's screen position.
    std::function<void(Qt::MouseButton button, QPoint cursor)> OnPress;

  private:
    void AddXEmbed(const QIcon& icon, const QString& tip, QMenu* menu);
    void AddNotifier(const QIcon& icon, const QString& tip, QMenu* menu);

    QSystemTrayIcon* xembed_ = nullptr;
    TStatusNotifier* notifier_ = nullptr;
    THostWatch* hostWatch_ = nullptr;  // while an XEmbed icon waits for a tray
};

}  // namespace shell
