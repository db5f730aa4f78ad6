// TDesktopShell: TShell on the freedesktop desktop: the icon theme and shared MIME database for
// icons; every launch spawned by the bar (the application GIO chooses; GIO's own launch only for
// terminal and D-Bus entries); Qt's file dialogs; the XDG autostart folder; the tray icon (XEmbed
// or StatusNotifierItem); X11 hints or a Wayland layer surface; watches on what the bar shows.
#pragma once

#include "shell/icons/fileicons.h"
#include "shell/shell.h"

#include <QPointer>
#include <QTimer>

namespace shell {

class TFilePicker;
class TTrayIcon;
class TDesktopWatch;
class TLayerPlacement;

class TDesktopShell : public TShell {
  public:
    TDesktopShell();
    ~TDesktopShell() override;

    QImage SmallIcon(const QString& path, qreal ratio) override;
    std::optional<QImage> RememberedIcon(const QString& path, qreal ratio) override;
    bool RememberedIconsCurrent() override { return icons_.RememberedCurrent(); }
    bool Open(const QString& path) override;
    void PrepareOpen() override;
    bool PickFile(QWidget* owner, QString& path) override;
    bool PickFolder(QWidget* owner, QString& path) override;
    bool AutostartRegistered(const QString& exePath) override;
    void AutostartRegister(const QString& exePath, bool portable) override;
    bool AutostartUnregister() override;
    void TrayAdd(const QIcon& icon, const QString& tip, QMenu* menu) override;
    void TrayRemove() override;
    void SkipTaskbar(QWidget* window) override;
    bool PlaceAsPanel(QWidget* window) override;
    bool BeginPanelMove(QWidget* window) override;
    void Watch(const QStringList& targets, const QString& settingsFile) override;
    bool FollowIconTheme() override;

  private:
    TFileIcons icons_;
    QTimer saveIcons_;              // keeps the icons for the next start, once drawing has settled
    QPointer<TFilePicker> picker_;  // made at the first pick, owned by that pick's owner
    TTrayIcon* tray_ = nullptr;
    TDesktopWatch* watch_ = nullptr;   // made at the first Watch, after the first paint
    QPointer<TLayerPlacement> panel_;  // the window PlaceAsPanel made a layer surface
};

}  // namespace shell
