// TFileIcons: path -> icon name -> cached 16 × 16 image.
#include "shell/icons/fileicons.h"

#include "shell/target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>
// The platform theme's icon theme: Qt 6.4 offers no public call for it.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

namespace shell {
namespace {

constexpr int kSize = 16;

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

TFileIcons::TFileIcons(const QString& cacheFile) : cacheFile_(cacheFile) {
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
    theme_ = QIcon::themeName();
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
    if (path.endsWith(QLatin1String(".desktop"))) {  // read only if it is a regular file
        const QString icon = DesktopEntryIcon(path);
        if (!icon.isEmpty()) names << icon;
    }
    if (IsProgram(path)) names << QStringLiteral("application-x-executable");
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    names << mime.iconName() << mime.genericIconName();
    return names;
}

QImage TFileIcons::Load(const QString& name, qreal ratio) {
    const QPair<QString, qreal> key(name, ratio);
    auto it = cache_.constFind(key);
    if (it != cache_.constEnd()) return *it;
    if (!foldersNow_) foldersNow_ = ThemeFoldersStamp();  // as they are before the first look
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
    QImage found;
    const QStringList names = IconNames(path);
    for (const QString& name : names) {
        found = Load(name, ratio);
        if (!found.isNull()) break;
    }
    // Only a desktop entry's Icon= can be a path, and it comes first.
    if (!cacheFile_.isEmpty()) Remembering().Put(path, ratio, found, PictureStamp(names.value(0)));
    return found;
}

std::optional<QImage> TFileIcons::Remembered(const QString& path, qreal ratio) {
    if (cacheFile_.isEmpty()) return std::nullopt;
    const bool entry = path.endsWith(QLatin1String(".desktop"));
    std::optional<QImage> found =
        Remembering().Find(path, ratio, PictureStamp(entry ? DesktopEntryIcon(path) : QString()));
    if (found) unchecked_ = true;
    return found;
}

bool TFileIcons::RememberedCurrent() {
    if (cacheFile_.isEmpty()) return false;
    if (!foldersNow_) foldersNow_ = ThemeFoldersStamp();
    unchecked_ = false;  // current, or the caller looks every one up again
    return *foldersNow_ == Remembering().Checked();
}

void TFileIcons::SaveRemembered() {
    if (!remembered_) return;
    // The theme's folders as this run's icons were drawn under; a mix of icons remembered
    // unchecked and icons drawn under other folders has none, and is looked up next time.
    if (foldersNow_)
        remembered_->SetChecked(
            !unchecked_ || *foldersNow_ == remembered_->Checked() ? *foldersNow_ : QByteArray());
    remembered_->Save();
}

QByteArray TFileIcons::PictureStamp(const QString& icon) {
    // A desktop entry may name its picture by path: a new picture there is a new icon.
    return QFileInfo(icon).isAbsolute() ? TPictureCache::FileStamp(icon) : QByteArray();
}

TPictureCache& TFileIcons::Remembering() {
    if (!remembered_) remembered_ = std::make_unique<TPictureCache>(cacheFile_, DesktopStamp());
    return *remembered_;
}

namespace {

// The keys of the [Icon Theme] group (the first) of an index.theme; the rest can be long. With
// `untilInherits`, reading stops at the Inherits key.
QHash<QByteArray, QByteArray> IconThemeGroup(QFile& index, bool untilInherits) {
    QHash<QByteArray, QByteArray> keys;
    bool inFirstGroup = false;
    while (!index.atEnd()) {
        const QByteArray line = index.readLine().trimmed();
        if (line.startsWith('[')) {
            if (inFirstGroup) break;
            inFirstGroup = true;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QByteArray key = line.left(eq).trimmed();
        keys.insert(key, line.mid(eq + 1).trimmed());
        if (untilInherits && key == "Inherits") break;
    }
    return keys;
}

// A theme as the search paths hold it: its name, the index.theme that counts (the first found)
// and the icon folders that index lists.
struct TTheme {
    QString name;
    QString index;
    QList<QByteArray> folders;
};

// The theme, then the themes it inherits (as each one's index.theme says), then hicolor. With
// `folders`, each theme's index and the folders it lists; without, only what each inherits is
// read (hicolor, the last, inherits nothing: its long index is not read).
QList<TTheme> ThemeChain(const QStringList& paths, bool folders) {
    QList<TTheme> themes{{QIcon::themeName(), {}, {}}};
    auto known = [&themes](const QString& name) {
        return std::any_of(themes.begin(), themes.end(),
                           [&](const TTheme& t) { return t.name == name; });
    };
    for (qsizetype i = 0; i < themes.size() && themes.size() < 16; ++i) {
        if (!folders && themes[i].name == QLatin1String("hicolor")) continue;
        for (const QString& dir : paths) {
            const QString index =
                dir + QLatin1Char('/') + themes[i].name + QStringLiteral("/index.theme");
            QFile f(index);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QHash<QByteArray, QByteArray> keys = IconThemeGroup(f, !folders);
            themes[i].index = index;
            if (folders)
                themes[i].folders = keys.value("Directories").split(',') +
                                    keys.value("ScaledDirectories").split(',');
            for (const QByteArray& t : keys.value("Inherits").split(','))
                if (const QString name = QString::fromUtf8(t.trimmed());
                    !name.isEmpty() && !known(name))
                    themes << TTheme{name, {}, {}};
            break;
        }
    }
    if (!known(QStringLiteral("hicolor"))) themes << TTheme{QStringLiteral("hicolor"), {}, {}};
    return themes;
}

}  // namespace

QByteArray TFileIcons::DesktopStamp() {
    QByteArray stamp = QByteArray(qVersion()) + '\n';
    auto add = [&stamp](const QString& file) {
        const QByteArray now = TPictureCache::FileStamp(file);
        stamp += QFile::encodeName(file) + ' ' + now + '\n';
        return now != "-";
    };
    const QStringList paths = QIcon::themeSearchPaths();
    stamp += QIcon::themeName().toUtf8() + '\n' + paths.join(QLatin1Char(':')).toUtf8() + '\n';
    for (const TTheme& theme : ThemeChain(paths, false)) {
        for (const QString& dir : paths) {
            const QString folder = dir + QLatin1Char('/') + theme.name;
            if (!add(folder)) continue;  // nothing in a folder that is not there
            add(folder + QStringLiteral("/index.theme"));
            add(folder + QStringLiteral("/icon-theme.cache"));
        }
    }
    // The MIME database, as Qt reads it, and where the user folders are.
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        add(dir + QStringLiteral("/mime/mime.cache"));
    add(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/user-dirs.dirs"));
    stamp += QDir::homePath().toUtf8() + '\n';
    return stamp;
}

QStringList TFileIcons::ThemeFolders() {
    QStringList folders;
    const QStringList paths = QIcon::themeSearchPaths();
    for (const TTheme& theme : ThemeChain(paths, false))
        for (const QString& dir : paths)
            if (const QString folder = dir + QLatin1Char('/') + theme.name;
                QFileInfo(folder).isDir())
                folders << folder;
    return folders;
}

bool TFileIcons::FollowTheme() {
    const QPlatformTheme* platform = QGuiApplicationPrivate::platformTheme();
    const QString name =
        platform ? platform->themeHint(QPlatformTheme::SystemIconThemeName).toString() : QString();
    // The bare "hicolor" has no icons of its own: the theme chosen at start stays.
    if (!name.isEmpty() && name != QLatin1String("hicolor") && name != QIcon::themeName())
        QIcon::setThemeName(name);
    if (QIcon::themeName() == theme_) return false;
    theme_ = QIcon::themeName();
    Forget();
    return true;
}

void TFileIcons::Forget() {
    cache_.clear();
    remembered_.reset();
    foldersNow_.reset();
    unchecked_ = false;
    // The toolkit keeps what it read of the themes until its search paths are set again.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
}

QByteArray TFileIcons::ThemeFoldersStamp() {
    QByteArray stamp;
    const QStringList paths = QIcon::themeSearchPaths();
    for (const TTheme& theme : ThemeChain(paths, true)) {
        if (theme.index.isEmpty()) continue;
        for (const QString& dir : paths) {
            const QByteArray root = QFile::encodeName(dir + QLatin1Char('/') + theme.name);
            const int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) continue;
            stamp += root + '\n';
            // Hundreds of folders (hicolor lists over 600): each is looked up from the theme's
            // own folder, and only its inode and time of change are kept.
            for (const QByteArray& folder : theme.folders) {
                const QByteArray name = folder.trimmed();
                struct stat st {};
                if (name.isEmpty() || ::fstatat(fd, name.constData(), &st, 0) != 0) {
                    stamp += '-';
                    continue;
                }
                const qint64 fields[] = {qint64(st.st_ino), qint64(st.st_mtim.tv_sec),
                                         qint64(st.st_mtim.tv_nsec)};
                stamp.append(reinterpret_cast<const char*>(fields), sizeof fields);
            }
            ::close(fd);
        }
    }
    return stamp;
}

}  // namespace shell
