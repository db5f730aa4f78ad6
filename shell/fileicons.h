// TFileIcons: small icons for paths from the freedesktop icon theme, cached by icon name.
#pragma once

#include <QHash>
#include <QImage>
#include <QString>

namespace shell {

class TFileIcons {
  public:
    TFileIcons();

    // The icon name a file manager would show for `path`: "folder" (or the XDG user folder's
    // own), a .desktop file's Icon= value, "application-x-executable" for a program,
    // else the MIME type's icon, then its generic icon. Empty for an empty or missing path.
    static QStringList IconNames(const QString& path);

    // The first of IconNames(path) the theme has, at 16 × 16 logical pixels for the device
    // pixel `ratio`; null when none.
    QImage SmallIcon(const QString& path, qreal ratio = 1);

    // How many distinct icons were loaded from the theme (the cache's size).
    int Loaded() const { return static_cast<int>(cache_.size()); }

  private:
    QImage Load(const QString& name, qreal ratio);
    QHash<QPair<QString, qreal>, QImage> cache_;  // by icon name and ratio
};

}  // namespace shell
