// TDesktopWatch: what the bar shows, watched for changes made while it runs, through inotify
// (QFileSystemWatcher): the folders that hold the targets, desktop entry targets themselves, the
// icon themes' folders and the settings file. Nothing wakes it while nothing changes.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace shell {

class TDesktopWatch : public QObject {
  public:
    explicit TDesktopWatch(QObject* parent = nullptr);

    // Watches these, in place of what was watched before. `themeFolders`: the icon themes' own
    // folders, where installing an icon updates the theme's cache.
    void Watch(const QStringList& targets, const QStringList& themeFolders,
               const QString& settingsFile);

    // What changed, once changes have settled for a moment: the targets a change may have
    // touched (one whose folder changed, or the file itself), whether a theme folder changed,
    // whether the settings file may have.
    std::function<void(const QStringList& targets, bool themes, bool settings)> OnChange;

    // How many paths are watched now (each costs one inotify watch).
    int Watched() const;

  private:
    void Changed(const QString& path);
    void Report();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    QStringList targets_;
    QSet<QString> themeFolders_;
    QString settingsFile_, settingsFolder_;
    QSet<QString> changed_;  // paths changed since the last report
};

}  // namespace shell
