// TDesktopWatch: folders and files watched, changes reported once they settle.
#include "shell/watch/desktopwatch.h"

#include <QFileInfo>

namespace shell {
namespace {

constexpr int kSettleMs = 150;  // a save or an install touches a folder several times

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

TDesktopWatch::TDesktopWatch(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { Report(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& path) { Changed(path); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this,
            [this](const QString& path) { Changed(path); });
}

void TDesktopWatch::Watch(const QStringList& targets, const QStringList& themeFolders,
                          const QString& settingsFile) {
    targets_ = targets;
    themeFolders_ = QSet<QString>(themeFolders.begin(), themeFolders.end());
    settingsFile_ = settingsFile;
    settingsFolder_ = FolderOf(settingsFile);
    QSet<QString> wanted = themeFolders_;
    wanted.insert(settingsFolder_);  // the file is replaced whole: its folder sees the rename
    for (const QString& target : targets) {
        if (target.isEmpty()) continue;
        wanted.insert(FolderOf(target));  // created, deleted or renamed there
        // A desktop entry edited in place names another icon.
        if (target.endsWith(QLatin1String(".desktop"))) wanted.insert(target);
    }
    QStringList now = watcher_.directories() + watcher_.files();
    QStringList gone;
    for (const QString& path : now)
        if (!wanted.contains(path)) gone << path;
    if (!gone.isEmpty()) watcher_.removePaths(gone);
    QStringList added;
    for (const QString& path : wanted)
        if (!now.contains(path) && QFileInfo::exists(path)) added << path;
    // Paths past the user's inotify limit are not watched: those targets are looked at again
    // only at the bar's own rebuilds and the next start.
    if (!added.isEmpty()) watcher_.addPaths(added);
}

int TDesktopWatch::Watched() const {
    return static_cast<int>(watcher_.directories().size() + watcher_.files().size());
}

void TDesktopWatch::Changed(const QString& path) {
    changed_.insert(path);
    // A desktop entry replaced by its editor (a new file renamed over it) is no longer watched.
    if (!watcher_.files().contains(path) && path.endsWith(QLatin1String(".desktop")) &&
        QFileInfo::exists(path))
        watcher_.addPath(path);
    settle_.start();
}

void TDesktopWatch::Report() {
    const QSet<QString> changed = std::exchange(changed_, {});
    // A watched entry that came back after it went is watched again.
    for (const QString& target : targets_)
        if (target.endsWith(QLatin1String(".desktop")) && !watcher_.files().contains(target) &&
            changed.contains(FolderOf(target)) && QFileInfo::exists(target))
            watcher_.addPath(target);
    QStringList touched;
    for (const QString& target : targets_)
        if (changed.contains(target) || changed.contains(FolderOf(target))) touched << target;
    bool themes = false;
    for (const QString& path : changed)
        themes = themes || themeFolders_.contains(path);
    const bool settings = changed.contains(settingsFolder_) || changed.contains(settingsFile_);
    if (OnChange && (!touched.isEmpty() || themes || settings)) OnChange(touched, themes, settings);
}

}  // namespace shell
