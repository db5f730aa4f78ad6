// TAutostart: the autostart desktop entry.
#include "shell/autostart/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include <stdexcept>

namespace shell {
namespace {

// The string-value escapes of the Desktop Entry format.
QString EscapeString(const QString& s) {
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// `arg` as one Exec argument, escaped for the Exec rules and then as a string value.
QString ExecArgument(const QString& arg) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = arg.isEmpty();
    for (QChar c : arg)
        quote = quote || reserved.contains(c);
    QString out;
    if (quote) {
        out += QLatin1Char('"');
        for (QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
            }
            out += c;
        }
        out += QLatin1Char('"');
    } else {
        out = arg;
    }
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return EscapeString(out);
}

// The keys this program owns in its entry; every other line of an existing entry is kept.
constexpr const char* kOwnedKeys[] = {"Type",  "Name", "Exec", "Path", "X-GNOME-Autostart-enabled",
                                      "Hidden"};

// The key of a "Key=Value" line ("Name[ja]" is its own key), or empty.
QString KeyOf(const QString& line) {
    const int eq = line.indexOf(QLatin1Char('='));
    return eq > 0 && !line.startsWith(QLatin1Char('#')) ? line.left(eq).trimmed() : QString();
}

// The lines of the existing entry, or none; only regular files are read.
QStringList ExistingLines(const QString& path) {
    if (!QFileInfo(path).isFile()) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The entry: Exec starts `program`; Path is the folder of the executable it stands for; it is
// enabled. Lines of an existing entry that are not ours stay where they are.
QByteArray EntryText(const QStringList& existing, const QString& program, const QString& exePath) {
    QString folder = QFileInfo(exePath).absolutePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QStringList ours = {
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Hopscoot"),
        QStringLiteral("Exec=") + ExecArgument(program),
        QStringLiteral("Path=") + EscapeString(folder),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    QStringList out;
    bool inMain = false, wroteOurs = false;
    for (const QString& line : existing) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            if (inMain && !wroteOurs) out << ours;
            wroteOurs = wroteOurs || inMain;
            inMain = t == QLatin1String("[Desktop Entry]");
            out << line;
            continue;
        }
        bool owned = false;
        for (const char* key : kOwnedKeys)
            owned = owned || (inMain && KeyOf(line) == QLatin1String(key));
        if (!owned) out << line;
    }
    if (inMain && !wroteOurs) {
        out << ours;
        wroteOurs = true;
    }
    if (!wroteOurs) out = QStringList{QStringLiteral("[Desktop Entry]")} + ours + out;
    return (out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Characters that the entry's consumers mangle in the program's path even when it is quoted as
// the Exec rules say: GLib looks for a program named with "%%" and finds none; systemd's
// autostart generator writes a unit that systemd refuses for "\\", "$" and quotes.
bool Mangled(const QString& path) {
    static const QString mangled = QStringLiteral("%\\$\"'");
    for (QChar c : path)
        if (mangled.contains(c)) return true;
    return false;
}

// A path no entry can hold: control characters (the entry is line-based), or bytes that were not
// UTF-8 (decoded as U+FFFD).
bool Unwritable(const QString& path) {
    for (QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::ReplacementCharacter)
            return true;
    return false;
}

[[noreturn]] void Refuse(const QString& path) {
    throw std::runtime_error(
        (path + QStringLiteral(" は自動起動に登録できない名前です")).toStdString());
}

// Where the plain-named link to the program goes: $XDG_DATA_HOME/hopscoot, else
// ~/.local/share/hopscoot; empty when neither can be determined.
QString LinkFolder() {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.isEmpty() && QDir::isAbsolutePath(data)) return data + QStringLiteral("/hopscoot");
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return home + QStringLiteral("/.local/share/hopscoot");
    return {};
}

// A link with a plain name that points at `exePath`, replaced atomically; its path.
QString PlainLink(const QString& exePath) {
    const QString folder = LinkFolder();
    if (folder.isEmpty() || Mangled(folder) || Unwritable(folder)) Refuse(exePath);
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error((folder + QStringLiteral(" を作成できません")).toStdString());
    }
    const QString link = folder + QStringLiteral("/hopscoot-autostart");
    const QByteArray fresh = QFile::encodeName(link + QStringLiteral(".new"));
    ::unlink(fresh.constData());
    if (::symlink(QFile::encodeName(exePath).constData(), fresh.constData()) != 0 ||
        ::rename(fresh.constData(), QFile::encodeName(link).constData()) != 0) {
        ::unlink(fresh.constData());
        throw std::runtime_error((link + QStringLiteral(" に書き込めません")).toStdString());
    }
    return link;
}

}  // namespace

QString TAutostart::Folder() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return config + QStringLiteral("/autostart");
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return home + QStringLiteral("/.config/autostart");
    return {};
}

QString TAutostart::LinkPath() {
    const QString folder = Folder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Hopscoot.desktop");
}

bool TAutostart::Exists() {
    const QString path = LinkPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    // The desktop's settings switch an entry off without deleting it.
    bool inMain = false;
    for (const QString& line : ExistingLines(path)) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('['))) inMain = t == QLatin1String("[Desktop Entry]");
        const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        if (inMain && KeyOf(line) == QLatin1String("Hidden") && value == QLatin1String("true"))
            return false;
        if (inMain && KeyOf(line) == QLatin1String("X-GNOME-Autostart-enabled") &&
            value == QLatin1String("false"))
            return false;
    }
    return true;
}

void TAutostart::Create(const QString& exePath) {
    if (Unwritable(exePath)) Refuse(exePath);
    const QString folder = Folder();
    if (folder.isEmpty()) throw std::runtime_error("自動起動フォルダがわかりません");
    const QString path = LinkPath();
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error((folder + QStringLiteral(" を作成できません")).toStdString());
    }
    // A program whose path the consumers would mangle is started through a plain-named link; it
    // is still that program (its own folder, its own settings), found through /proc/self/exe.
    const QString program = Mangled(exePath) ? PlainLink(exePath) : exePath;
    QSaveFile file(path);  // a new file renamed over the old one
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(EntryText(ExistingLines(path), program, exePath)) < 0 || !file.commit()) {
        throw std::runtime_error((path + QStringLiteral(" に書き込めません")).toStdString());
    }
}

bool TAutostart::Remove() {
    const QString path = LinkPath();
    if (path.isEmpty() || !QFile::remove(path)) return false;
    if (const QString folder = LinkFolder(); !folder.isEmpty())
        QFile::remove(folder + QStringLiteral("/hopscoot-autostart"));  // the link, if one was made
    return true;
}

}  // namespace shell
