// TFileIcons: small icons for paths from the freedesktop icon theme, cached by icon name.
#pragma once

#include "shell/icons/picturecache.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace shell {

class TFileIcons {
  public:
    // `cacheFile`: where the icons of one start are kept for the next (empty: nowhere).
    explicit TFileIcons(const QString& cacheFile = {});

    // The icon name a file manager would show for `path`: "folder" (or the XDG user folder's
    // own), a .desktop file's Icon= value, "application-x-executable" for a program,
    // else the MIME type's icon, then its generic icon. Empty for an empty or missing path.
    static QStringList IconNames(const QString& path);

    // The first of IconNames(path) the theme has, at 16 × 16 logical pixels for the device
    // pixel `ratio`; null when none. Kept for the next start (SaveRemembered).
    QImage SmallIcon(const QString& path, qreal ratio = 1);

    // What SmallIcon gave for `path` at an earlier start, while neither the target nor the icon
    // theme, the MIME database or the user folders look changed since; std::nullopt otherwise.
    // Cheap: no theme lookup. It may still be stale (an icon added to a theme folder without
    // its cache updated), so a caller checks it with RememberedCurrent when time allows.
    std::optional<QImage> Remembered(const QString& path, qreal ratio);

    // Whether what Remembered gave is still what SmallIcon would give: the theme's icon folders
    // are as they were when those icons were drawn. A few hundred stats, no lookup. When false,
    // the caller looks each of them up again with SmallIcon.
    bool RememberedCurrent();

    // Writes what SmallIcon gave, if it changed, for the next start.
    void SaveRemembered();

    // What the icons depend on besides each target: the theme and the themes it inherits, their
    // folders' index and cache files, the MIME database, the user folders, the toolkit.
    static QByteArray DesktopStamp();

    // The icon folders of the theme and the themes it inherits, as their index.theme files list
    // them: adding, removing or replacing an icon changes its folder.
    static QByteArray ThemeFoldersStamp();

    // The folders of the icon theme and the themes it inherits, where they are: installing or
    // removing an icon updates the theme's cache there.
    static QStringList ThemeFolders();

    // Takes the icon theme the platform theme (the desktop's settings) names now, where it names
    // one (Qt 6.4 does not follow a change of it by itself). True, and every icon forgotten,
    // when that is another theme than the one the icons were drawn from.
    bool FollowTheme();

    // Forgets every icon looked up and remembered: the icon theme, or what it holds, changed.
    // SmallIcon looks each up afresh, and what it gives is remembered under the theme as it is.
    void Forget();

    // How many distinct icons were loaded from the theme (the cache's size).
    int Loaded() const { return static_cast<int>(cache_.size()); }

  private:
    QImage Load(const QString& name, qreal ratio);
    TPictureCache& Remembering();
    static QByteArray PictureStamp(const QString& icon);

    QHash<QPair<QString, qreal>, QImage> cache_;  // by icon name and ratio
    QString cacheFile_;
    std::unique_ptr<TPictureCache> remembered_;  // made at first use: the stamp costs a few stats
    std::optional<QByteArray> foldersNow_;       // ThemeFoldersStamp at this run's first need
    bool unchecked_ = false;  // Remembered gave icons RememberedCurrent did not check
    QString theme_;           // the icon theme the icons are drawn from
};

}  // namespace shell
