// TFakeShell: a TShell for tests. It records what the bar asked of the desktop and answers from
// what the test set up: icons by path, the pickers' answers, the start-at-login entry's state.
#pragma once

#include "shell/shell.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

namespace shell {

class TFakeShell : public TShell {
  public:
    // Icons: a square of the given colour, 16 × 16 logical pixels at the asked ratio, for each
    // listed path (its bottom-left pixel clear, as real icons leave it); none for other paths.
    QHash<QString, QColor> iconColours;
    // Icons "remembered from an earlier start", by path, drawn the same way; whether they are
    // still current; and how often SmallIcon was asked.
    QHash<QString, QColor> rememberedColours;
    bool rememberedCurrent = false;
    int smallIconCalls = 0;

    // Every path Open was called with; Open answers `openResult`.
    QStringList opened;
    bool openResult = true;
    int prepareOpenCalls = 0;

    // The pickers' answers, taken one per run: a path confirms, std::nullopt cancels. With none
    // queued the picker is cancelled. The path each run started with is recorded.
    QList<std::optional<QString>> fileAnswers, folderAnswers;
    QStringList fileStarts, folderStarts;

    // The start-at-login entry: whether it is there; what to throw when writing it (empty: the
    // write succeeds); whether deleting it fails. Writes record their executable path.
    bool autostart = false;
    QString autostartWriteError;
    bool autostartDeleteFails = false;
    QStringList autostartWrites;

    // The tray icon: how often it was added while absent, and removed while present.
    bool trayShown = false;
    int trayAdds = 0, trayRemoves = 0;
    QString trayTip;
    QMenu* trayMenu = nullptr;

    int skipTaskbarCalls = 0;

    // What Watch was last asked to watch; whether the next theme change changes the icon theme.
    QStringList watchedTargets;
    QString watchedSettings;
    bool iconThemeChanges = false;

    // Presses the tray icon as a tray host would.
    void PressTray(Qt::MouseButton button, QPoint cursor = {}) {
        if (OnTrayPress) OnTrayPress(button, cursor);
    }

    QImage SmallIcon(const QString& path, qreal ratio) override;
    std::optional<QImage> RememberedIcon(const QString& path, qreal ratio) override;
    bool RememberedIconsCurrent() override { return rememberedCurrent; }
    bool Open(const QString& path) override;
    void PrepareOpen() override { ++prepareOpenCalls; }
    bool PickFile(QWidget* owner, QString& path) override;
    bool PickFolder(QWidget* owner, QString& path) override;
    bool AutostartRegistered(const QString&) override { return autostart; }
    void Watch(const QStringList& targets, const QString& settingsFile) override {
        watchedTargets = targets;
        watchedSettings = settingsFile;
    }
    bool FollowIconTheme() override { return std::exchange(iconThemeChanges, false); }
    void AutostartRegister(const QString& exePath, bool portable) override;
    bool AutostartUnregister() override;
    void TrayAdd(const QIcon& icon, const QString& tip, QMenu* menu) override;
    void TrayRemove() override;
    void SkipTaskbar(QWidget*) override { ++skipTaskbarCalls; }
    bool PlaceAsPanel(QWidget*) override { return false; }
    bool BeginPanelMove(QWidget*) override { return false; }
};

}  // namespace shell
