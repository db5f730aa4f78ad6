// Desktop entry files: the [Desktop Entry] group's keys, and desktop file IDs.
#include "shell/desktopentry.h"

#include "shell/execline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

namespace shell {
namespace {

constexpr qint64 kMaxFile = 1024 * 1024;  // desktop files are a few kilobytes

// The whole of `file` if it is a regular file of a sane size. Opened without blocking, and read
// only once fstat says it is a regular file: a FIFO in its place never blocks the bar.
std::optional<QByteArray> ReadRegularFile(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFile ||
        !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return f.readAll();  // fstat gave its size: no buffer of the largest size allowed
}

// A string value with its escapes undone: \s, \n, \t, \r and \\.
QString Unescape(const QByteArray& value) {
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (const char n = value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\';
                out += n;
        }
    }
    return QString::fromUtf8(out);
}

bool Boolean(const QString& value) {
    return value == QLatin1String("true") || value == QLatin1String("1");
}

// The variants of one locale name "lang_COUNTRY.ENCODING@MODIFIER" a localised key is looked up
// with, best first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
QStringList LocaleVariants(QString locale) {
    QString modifier;
    if (const qsizetype at = locale.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = locale.mid(at);
        locale.truncate(at);
    }
    if (const qsizetype dot = locale.indexOf(QLatin1Char('.')); dot >= 0) locale.truncate(dot);
    const QString lang = locale.section(QLatin1Char('_'), 0, 0);
    const bool country = locale.contains(QLatin1Char('_'));
    QStringList variants;
    if (country && !modifier.isEmpty()) variants << locale + modifier;
    if (country) variants << locale;
    if (!modifier.isEmpty()) variants << lang + modifier;
    if (!lang.isEmpty()) variants << lang;
    return variants;
}

// The locale suffixes to try, best first, from the environment as GLib reads it: the languages
// of LANGUAGE, then the messages locale (LC_ALL, else LC_MESSAGES, else LANG). None for C.
QStringList LocaleSuffixes() {
    QString messages;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = qEnvironmentVariable(var);
        if (!messages.isEmpty()) break;
    }
    if (messages.isEmpty() || messages == QLatin1String("C") ||
        messages.startsWith(QLatin1String("C.")) || messages == QLatin1String("POSIX"))
        return {};
    QStringList suffixes;
    for (const QString& language :
         qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        suffixes += LocaleVariants(language);
    suffixes += LocaleVariants(messages);
    suffixes.removeDuplicates();
    return suffixes;
}

// True when `program` names an executable: a path, or a name found in PATH.
bool Installed(const QString& program) {
    if (program.isEmpty()) return false;
    if (program.contains(QLatin1Char('/')))
        return ::access(QFile::encodeName(program).constData(), X_OK) == 0;
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The file for `id` under `folder`: "a-b-c.desktop" may be a-b-c.desktop, a/b-c.desktop,
// a-b/c.desktop or a/b/c.desktop. Only folders that exist are followed.
QString FindInFolder(const QString& folder, const QString& id) {
    const QString direct = folder + QLatin1Char('/') + id;
    struct stat st {};
    if (::stat(QFile::encodeName(direct).constData(), &st) == 0 && !S_ISDIR(st.st_mode))
        return direct;
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString sub = folder + QLatin1Char('/') + id.left(dash);
        if (::stat(QFile::encodeName(sub).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        const QString found = FindInFolder(sub, id.mid(dash + 1));
        if (!found.isEmpty()) return found;
    }
    return {};
}

}  // namespace

std::optional<TDesktopEntry> TDesktopEntry::Read(const QString& file) {
    const std::optional<QByteArray> text = ReadRegularFile(file);
    if (!text) return std::nullopt;
    QHash<QString, QString> keys;
    bool inGroup = false, sawGroup = false;
    for (QByteArray line : text->split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            inGroup = line == "[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inGroup || eq <= 0) continue;
        keys.insert(QString::fromUtf8(line.left(eq).trimmed()),
                    Unescape(line.mid(eq + 1).trimmed()));
    }
    if (!sawGroup) return std::nullopt;
    TDesktopEntry e;
    e.type = keys.value(QStringLiteral("Type"));
    e.name = keys.value(QStringLiteral("Name"));
    for (const QString& suffix : LocaleSuffixes()) {
        const auto it = keys.constFind(QStringLiteral("Name[%1]").arg(suffix));
        if (it != keys.constEnd()) {
            e.name = *it;
            break;
        }
    }
    e.exec = keys.value(QStringLiteral("Exec"));
    e.tryExec = keys.value(QStringLiteral("TryExec"));
    e.path = keys.value(QStringLiteral("Path"));
    e.icon = keys.value(QStringLiteral("Icon"));
    e.mimeTypes =
        keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    e.hidden = Boolean(keys.value(QStringLiteral("Hidden")));
    e.terminal = Boolean(keys.value(QStringLiteral("Terminal")));
    e.dbusActivatable = Boolean(keys.value(QStringLiteral("DBusActivatable")));
    e.startupNotify = Boolean(keys.value(QStringLiteral("StartupNotify")));
    return e;
}

bool TDesktopEntry::Launchable() const {
    if (type != QLatin1String("Application") || hidden) return false;
    if (!tryExec.isEmpty() && !Installed(tryExec)) return false;
    if (exec.isEmpty()) return dbusActivatable;
    const std::optional<QStringList> args = ExecArguments(exec, {});
    return args && Installed(args->first());
}

QStringList ApplicationFolders() {
    QStringList folders;
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir::cleanPath(data + QStringLiteral("/applications"));
    folders.removeDuplicates();
    return folders;
}

QString DesktopFileForId(const QString& id) {
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.'))) return {};
    for (const QString& folder : ApplicationFolders()) {
        const QString found = FindInFolder(folder, id);
        if (!found.isEmpty()) return found;
    }
    return {};
}

}  // namespace shell
