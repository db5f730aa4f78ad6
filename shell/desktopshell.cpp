// TDesktopShell: each service delegates to its own piece of shell/.
#include "shell/desktopshell.h"

#include "shell/autostart/autostart.h"
#include "shell/dialogs/pickers.h"
#include "shell/launch/opener.h"
#include "shell/launch/startupnotify.h"
#include "shell/tray/trayicon.h"
#include "shell/watch/desktopwatch.h"
#include "shell/wayland/layershell.h"
#include "shell/x11/x11windowhints.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWidget>

namespace shell {

// The icon cache lives in its own folder under the user's generic cache location, so its file
// survives between starts.
TDesktopShell::TDesktopShell()
    : icons_(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
             QStringLiteral("/hopscoot/icons")) {
    // A single-shot timer that SmallIcon restarts on every call: the icons are saved 500 ms after
    // the last request, not once per icon. Requests at 0, 100 and 300 ms give one save at 800 ms.
    saveIcons_.setSingleShot(true);
    saveIcons_.setInterval(500);
    QObject::connect(&saveIcons_, &QTimer::timeout, [this] { icons_.SaveRemembered(); });
    // What the bar launches gets a startup ID only when it asks for one, and then its own: never
    // the one the bar itself was started with.
    qunsetenv("DESKTOP_STARTUP_ID");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    // WatchUserTime is handed the application object, so it is in place before any window or
    // launch exists.
    WatchUserTime(QCoreApplication::instance());
}

TDesktopShell::~TDesktopShell() {
    // The watch was parented to the application, not to this shell, and its OnChange handler
    // captures `this`. Deleting it here stops a later change from calling into a destroyed shell.
    delete watch_;
    TrayRemove();
    // Icons drawn in the last 500 ms, whose timer never fired, are saved too.
    icons_.SaveRemembered();
}

QImage TDesktopShell::SmallIcon(const QString& path, qreal ratio) {
    saveIcons_.start();
    return icons_.SmallIcon(path, ratio);
}

std::optional<QImage> TDesktopShell::RememberedIcon(const QString& path, qreal ratio) {
    return icons_.Remembered(path, ratio);
}

bool TDesktopShell::Open(const QString& path) { return TOpener::Open(path); }

void TDesktopShell::PrepareOpen() { TOpener::Prepare(); }

bool TDesktopShell::PickFile(QWidget* owner, QString& path) {
    // The picker is reused only while it belongs to the same owner. The QPointer turns null when
    // that owner deleted it. For another owner the old picker goes, and a new one is made as the
    // new owner's child.
    if (!picker_ || picker_->parent() != static_cast<QObject*>(owner)) {
        delete picker_;
        picker_ = new TFilePicker(owner);
    }
    return picker_->Execute(path);
}

bool TDesktopShell::PickFolder(QWidget* owner, QString& path) { return FolderSelect(owner, path); }

bool TDesktopShell::AutostartRegistered(const QString& exePath) {
    return TAutostart::Starts(exePath);
}

void TDesktopShell::AutostartRegister(const QString& exePath, bool portable) {
    TAutostart::Create(exePath, portable);
}

bool TDesktopShell::AutostartUnregister() { return TAutostart::Remove(); }

void TDesktopShell::TrayAdd(const QIcon& icon, const QString& tip, QMenu* menu) {
    if (!tray_) {
        tray_ = new TTrayIcon;
        // OnTrayPress is looked up at press time, so a handler set after TrayAdd still receives
        // presses.
        tray_->OnPress = [this](Qt::MouseButton b, QPoint cursor) {
            if (OnTrayPress) OnTrayPress(b, cursor);
        };
    }
    tray_->Add(icon, tip, menu);
}

void TDesktopShell::TrayRemove() {
    // Resetting to null lets a later TrayAdd make a new icon; the destructor calls this too.
    delete tray_;
    tray_ = nullptr;
}

void TDesktopShell::SkipTaskbar(QWidget* window) { TX11WindowHints::SkipTaskbarAndPager(window); }

bool TDesktopShell::PlaceAsPanel(QWidget* window) {
    // Only a Wayland session whose compositor offers the layer shell can place the bar as a panel.
    // Elsewhere the window is left as it is and the answer is false.
    if (QGuiApplication::platformName() != QLatin1String("wayland") || !OffersLayerShell())
        return false;
    panel_ = new TLayerPlacement(window);
    return true;
}

bool TDesktopShell::BeginPanelMove(QWidget* window) {
    // Only the window PlaceAsPanel placed can start a move; any other window, or one whose
    // placement is gone, gets false.
    return panel_ && panel_->parent() == window && panel_->BeginMove();
}

void TDesktopShell::Watch(const QStringList& targets, const QString& settingsFile) {
    if (!watch_) {
        watch_ = new TDesktopWatch(QCoreApplication::instance());
        // The watch is made once; later calls only change what it watches.
        watch_->OnChange = [this](const QStringList& changed, bool themes, bool settings) {
            // The icon cache is forgotten before the handler runs, so a redraw it starts gets
            // icons from the new theme.
            if (themes) icons_.Forget();
            if (OnDesktopChange) OnDesktopChange(changed, themes, settings);
        };
    }
    watch_->Watch(targets, TFileIcons::ThemeFolders(), settingsFile);
}

bool TDesktopShell::FollowIconTheme() { return icons_.FollowTheme(); }

}  // namespace shell
