// The captions' fonts stamp: what fontconfig reads and where it finds fonts, as stats of folders
// and files (no font is opened), and the X resources Qt takes its font drawing settings from.
#include "shell/captions.h"

#include "shell/x11.h"

#include <dirent.h>
#include <link.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>

namespace shell {
namespace {

constexpr int kMaxDepth = 8;
constexpr int kMaxFolders = 4096;

// One line of the stamp: a file or folder as it is now.
void AddFile(QByteArray& stamp, const QString& path) {
    stamp += QFile::encodeName(path) + ' ' + TPictureCache::FileStamp(path) + '\n';
}

// Every folder under `dir`, `dir` included, with its stamp: a font added, removed or replaced
// (packages replace files by renaming) changes the folder that holds it.
void AddFolders(QByteArray& stamp, const QByteArray& dir, int depth, int& budget) {
    const QByteArray now = TPictureCache::FileStamp(QFile::decodeName(dir));
    stamp += dir + ' ' + now + '\n';
    if (now == "-" || depth >= kMaxDepth || --budget <= 0) return;
    DIR* d = ::opendir(dir.constData());
    if (!d) return;
    QList<QByteArray> subfolders;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const QByteArray path = dir + '/' + e->d_name;
        struct stat st {};
        const bool folder =
            e->d_type == DT_DIR || ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) &&
                                    ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode));
        if (folder) subfolders << path;
    }
    ::closedir(d);
    std::sort(subfolders.begin(), subfolders.end());
    for (const QByteArray& sub : subfolders)
        AddFolders(stamp, sub, depth + 1, budget);
}

// `dir` and every file in it, with their stamps (links followed: conf.d holds links to the
// configuration files a package may change).
void AddFiles(QByteArray& stamp, const QString& dir) {
    AddFile(stamp, dir);
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden);
    names.sort();
    for (const QString& name : names)
        AddFile(stamp, dir + QLatin1Char('/') + name);
}

// The Xft.* lines of the root window's RESOURCE_MANAGER property: antialiasing, hinting,
// subpixel order and resolution, as Qt reads them at start.
QByteArray XftResources() {
    xcb_connection_t* c = X11Connection();
    xcb_screen_t* screen = c ? X11Screen(c) : nullptr;
    if (!screen) return {};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER,
                                                XCB_ATOM_STRING, 0, 1 << 20),
                               nullptr);
    if (!reply) return {};
    const QByteArray all(static_cast<const char*>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
    std::free(reply);
    QByteArray xft;
    for (const QByteArray& line : all.split('\n'))
        if (line.startsWith("Xft.")) xft += line + '\n';
    return xft;
}

// The loaded libraries that take part in drawing text: Qt's GUI library, FreeType, HarfBuzz and
// fontconfig, by the paths they were loaded from.
QList<QByteArray> TextLibraries() {
    QList<QByteArray> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const QByteArray path(info->dlpi_name ? info->dlpi_name : "");
            const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
            for (const char* wanted :
                 {"libQt6Gui.so", "libfreetype.so", "libharfbuzz.so", "libfontconfig.so"})
                if (name.startsWith(wanted)) static_cast<QList<QByteArray>*>(data)->append(path);
            return 0;
        },
        &found);
    return found;
}

}  // namespace

TRememberedCaptions::TRememberedCaptions(QString cacheFile) : cacheFile_(std::move(cacheFile)) {}

std::optional<QImage> TRememberedCaptions::Find(const QByteArray& key) {
    if (cacheFile_.isEmpty() || Remembering().Checked().isEmpty()) return std::nullopt;
    std::optional<QImage> found = Remembering().Find(key);
    if (found) unchecked_ = true;
    return found;
}

void TRememberedCaptions::Put(const QByteArray& key, const QImage& picture) {
    if (!cacheFile_.isEmpty()) Remembering().Put(key, picture);
}

bool TRememberedCaptions::Current() {
    if (!fontsNow_) fontsNow_ = FontsStamp();
    const bool unchecked = std::exchange(unchecked_, false);
    if (cacheFile_.isEmpty() || *fontsNow_ == Remembering().Checked()) return true;
    // Every picture drawn under other fonts is forgotten. With none found in this run, those put
    // in it are the only ones used, and they are drawn under the fonts as they are now.
    Remembering().Forget(unchecked ? TPictureCache::Which::All : TPictureCache::Which::Unused);
    Remembering().SetChecked(*fontsNow_);
    return !unchecked;
}

void TRememberedCaptions::Save() {
    if (!remembered_) return;
    if (fontsNow_) return remembered_->Save();
    // Pictures not yet checked against the fonts are written unchecked: a start that ends before
    // it checks leaves nothing the next start would draw unchecked. The check may still come.
    const QByteArray checked = remembered_->Checked();
    remembered_->SetChecked({});
    remembered_->Save();
    remembered_->SetChecked(checked);
}

TPictureCache& TRememberedCaptions::Remembering() {
    if (!remembered_) {
        // What is cheap to check before the first paint: the toolkit's version. The libraries
        // that draw text are checked with the fonts.
        remembered_ = std::make_unique<TPictureCache>(cacheFile_, QByteArray(qVersion()));
    }
    return *remembered_;
}

QByteArray TRememberedCaptions::FontsStamp() {
    QByteArray stamp;
    // What fontconfig is told by the environment, and what the user's language makes it prefer.
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                             "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CACHE_HOME",
                             "LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE"})
        stamp += QByteArray(name) + '=' + qgetenv(name) + '\n';
    // The configuration: the system's files and the user's.
    const QString home = QDir::homePath();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStringList configs{QStringLiteral("/etc/fonts"), QStringLiteral("/etc/fonts/conf.d"),
                        config + QStringLiteral("/fontconfig"),
                        config + QStringLiteral("/fontconfig/conf.d"),
                        home + QStringLiteral("/.fonts.conf.d")};
    for (const QString& dir :
         qEnvironmentVariable("FONTCONFIG_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        configs << dir << dir + QStringLiteral("/conf.d");
    for (const QString& dir : configs)
        AddFiles(stamp, dir);
    for (const QString& file :
         {qEnvironmentVariable("FONTCONFIG_FILE"), home + QStringLiteral("/.fonts.conf")})
        if (!file.isEmpty()) AddFile(stamp, file);
    // The font folders, every folder in them, and the caches fc-cache writes.
    QStringList folders{QStringLiteral("/usr/share/fonts"),
                        QStringLiteral("/usr/local/share/fonts"),
                        QStringLiteral("/usr/X11R6/lib/X11/fonts"),
                        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/fonts"),
                        home + QStringLiteral("/.fonts")};
    for (const QString& dir :
         qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!folders.contains(dir + QStringLiteral("/fonts")))
            folders << dir + QStringLiteral("/fonts");
    int budget = kMaxFolders;
    for (const QString& dir : folders)
        AddFolders(stamp, QFile::encodeName(dir), 0, budget);
    for (const QString& dir :
         {QStringLiteral("/var/cache/fontconfig"),
          QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
              QStringLiteral("/fontconfig")})
        AddFile(stamp, dir);
    // The libraries that draw the text, as they are on disk: an update may draw it otherwise.
    for (const QByteArray& library : TextLibraries())
        AddFile(stamp, QFile::decodeName(library));
    return stamp + XftResources();
}

}  // namespace shell
