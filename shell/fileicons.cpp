// TFileIcons: path -> icon name -> cached 16 × 16 image.
#include "shell/fileicons.h"

#include "shell/opener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace shell {
namespace {

constexpr int kSize = 16;

// True for a regular file (after links). A FIFO or device in a target's place is never opened
// for reading: that could block the bar for ever.
bool IsRegularFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The Icon= value of a desktop entry's [Desktop Entry] group, or empty. Desktop entries have a
// syntax of their own; only this one key is needed here.
QString DesktopEntryIcon(const QString& path) {
    // Opened without blocking, and read only once fstat says it is a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !f.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine(64 * 1024)).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
        } else if (inGroup && line.startsWith(QLatin1String("Icon"))) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && line.left(eq).trimmed() == QLatin1String("Icon")) {
                return line.mid(eq + 1).trimmed();
            }
        }
    }
    return {};
}

QString UserFolderIcon(const QString& canonical) {
    static const struct {
        QStandardPaths::StandardLocation where;
        const char* icon;
    } folders[] = {
        {QStandardPaths::DesktopLocation, "user-desktop"},
        {QStandardPaths::DocumentsLocation, "folder-documents"},
        {QStandardPaths::DownloadLocation, "folder-download"},
        {QStandardPaths::MusicLocation, "folder-music"},
        {QStandardPaths::PicturesLocation, "folder-pictures"},
        {QStandardPaths::MoviesLocation, "folder-videos"},
        {QStandardPaths::HomeLocation, "user-home"},
    };
    for (const auto& f : folders) {
        const QString loc =
            QFileInfo(QStandardPaths::writableLocation(f.where)).canonicalFilePath();
        if (!loc.isEmpty() && loc == canonical) return QString::fromLatin1(f.icon);
    }
    return {};
}

}  // namespace

TFileIcons::TFileIcons() {
    // Some platforms (offscreen, minimal) search no freedesktop icon folders at all.
    QStringList paths = QIcon::themeSearchPaths();
    QStringList dataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    dataDirs.prepend(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    for (const QString& dir : dataDirs) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons)) paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    // With no desktop environment Qt names the bare "hicolor" theme, where every lookup fails.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
}

QStringList TFileIcons::IconNames(const QString& path) {
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    if (!info.exists()) return {};
    if (info.isDir()) {
        const QString special = UserFolderIcon(info.canonicalFilePath());
        return special.isEmpty() ? QStringList{QStringLiteral("folder")}
                                 : QStringList{special, QStringLiteral("folder")};
    }
    QStringList names;
    if (path.endsWith(QLatin1String(".desktop")) && IsRegularFile(path)) {
        const QString icon = DesktopEntryIcon(path);
        if (!icon.isEmpty()) names << icon;
    }
    if (TOpener::IsProgram(path)) names << QStringLiteral("application-x-executable");
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    names << mime.iconName() << mime.genericIconName();
    return names;
}

QImage TFileIcons::Load(const QString& name, qreal ratio) {
    const QPair<QString, qreal> key(name, ratio);
    auto it = cache_.constFind(key);
    if (it != cache_.constEnd()) return *it;
    QIcon icon;
    if (QFileInfo(name).isAbsolute()) {
        if (IsRegularFile(name)) icon = QIcon(name);  // Icon= may name a picture file directly
    } else {
        icon = QIcon::fromTheme(name);
    }
    QImage image;
    if (!icon.isNull()) {
        // Drawn by the theme at the device size, not an upscaled 16-pixel picture.
        const int device = qRound(kSize * ratio);
        image = icon.pixmap(QSize(kSize, kSize), ratio).toImage();
        if (!image.isNull() && image.size() != QSize(device, device)) {
            image = image.scaled(device, device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        image.setDevicePixelRatio(ratio);
    }
    cache_.insert(key, image);
    return image;
}

QImage TFileIcons::SmallIcon(const QString& path, qreal ratio) {
    for (const QString& name : IconNames(path)) {
        QImage image = Load(name, ratio);
        if (!image.isNull()) return image;
    }
    return {};
}

}  // namespace shell
