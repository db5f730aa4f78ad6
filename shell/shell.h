// TShell: everything the bar asks of the desktop, as one narrow interface. The program composes
// the freedesktop implementation (TDesktopShell); tests hand the bar a recording fake
// (TFakeShell). Results come back as return values; presses on the tray icon through OnTrayPress.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace shell {

class TShell {
  public:
    virtual ~TShell() = default;

    // The target's icon as a file manager shows it, 16 × 16 logical pixels at the device pixel
    // `ratio` (an image of 16 × ratio pixels, taken from the theme at that size); a null image
    // when there is none (empty path, missing target, no icon in the theme).
    virtual QImage SmallIcon(const QString& path, qreal ratio = 1) = 0;

    // The image SmallIcon gave for `path` at this ratio at an earlier start, where the target and
    // the desktop's icon setup look unchanged since: cheap, for a first paint that need not wait
    // for the icon theme. It may still be stale, so the caller checks it with
    // RememberedIconsCurrent once the window is up. std::nullopt when there is none.
    virtual std::optional<QImage> RememberedIcon(const QString& path, qreal ratio) = 0;

    // Whether the icons RememberedIcon gave are still what SmallIcon would give. Slower than
    // RememberedIcon, but looks no icon up; when false, the caller looks each up again.
    virtual bool RememberedIconsCurrent() = 0;

    // Opens `path` as a double click in the file manager would. Never goes through a shell.
    // Returns false when nothing could be started (the bar shows no message for that).
    virtual bool Open(const QString& path) = 0;

    // Loads what Open needs (the desktop's application and MIME databases), so that the first
    // click starts its target as quickly as any later one. For the idle time after the first
    // paint: it costs the start nothing there.
    virtual void PrepareOpen() = 0;

    // The file picker, modal to `owner`. `path` is the last chosen file, which the picker starts
    // with (empty: the picker's own start). True, with `path` the chosen file's full path, when
    // the user confirmed; false, `path` unchanged, when cancelled.
    virtual bool PickFile(QWidget* owner, QString& path) = 0;

    // The folder picker, modal to `owner`, opening on `path` and showing the full path of the
    // current selection while browsing. True, with `path` the chosen folder, when confirmed.
    virtual bool PickFolder(QWidget* owner, QString& path) = 0;

    // The per-user start-at-login entry: whether it is there and starts the executable `exePath`
    // (the same file); writing it for `exePath`, a `portable` copy's or the installed program's,
    // in place of any other (throws std::runtime_error with the error box's text when it cannot
    // be written); and deleting it (false when it could not be deleted, also when it was not
    // there).
    virtual bool AutostartRegistered(const QString& exePath) = 0;
    virtual void AutostartRegister(const QString& exePath, bool portable) = 0;
    virtual bool AutostartUnregister() = 0;

    // The notification-area icon: shown by TrayAdd (a second add while shown changes nothing),
    // removed by TrayRemove. Presses on it arrive through OnTrayPress. Where the tray is a
    // StatusNotifier host, the host shows `menu` itself (exported over D-Bus; its actions are
    // triggered as if chosen in it) and a left click arrives as a left press; on an XEmbed tray
    // a right press arrives instead and the program opens its menu.
    virtual void TrayAdd(const QIcon& icon, const QString& tip, QMenu* menu) = 0;
    virtual void TrayRemove() = 0;

    // Keeps a top-level window out of taskbars and pagers; call before every show.
    virtual void SkipTaskbar(QWidget* window) = 0;

    // Makes `window` a panel of the desktop where the display places windows only so (a Wayland
    // compositor with the layer shell): it then stays above ordinary windows at the position the
    // program gives it, which follows every move. Call once, before its first show. True when it
    // is such a panel; elsewhere the window is an ordinary one and nothing changes.
    virtual bool PlaceAsPanel(QWidget* window) = 0;

    // Starts moving a window that PlaceAsPanel made a panel with the mouse, as a window manager
    // moves a window dragged by its title: it follows the pointer until the left button is
    // released. False where that cannot be done (not a panel; a compositor without relative
    // pointer motion).
    virtual bool BeginPanelMove(QWidget* window) = 0;

    // Watches what the bar shows for changes made while it runs, in place of what was watched
    // before: the folders holding `targets` (desktop entry targets themselves too), the icon
    // theme's folders and `settingsFile`. Changes come through OnDesktopChange once they have
    // settled. Nothing of it wakes the program while nothing changes.
    virtual void Watch(const QStringList& targets, const QString& settingsFile) = 0;

    // The desktop's theme changed: takes the icon theme the desktop names now. True when that is
    // another one; every icon is then looked up afresh by SmallIcon, and remembered for the next
    // start under the new theme.
    virtual bool FollowIconTheme() = 0;

    // A left or right press on the tray icon, with the cursor's screen position.
    std::function<void(Qt::MouseButton button, QPoint cursor)> OnTrayPress;

    // What changed of what Watch watches: the targets whose icon may differ now (their file, or
    // the folder holding it, changed), every icon (the icon theme's folders changed: SmallIcon
    // already looks them up afresh), and whether the settings file may have changed.
    std::function<void(const QStringList& targets, bool allIcons, bool settings)> OnDesktopChange;
};

}  // namespace shell
