// TAutostart: the autostart desktop entry.
#include "shell/autostart/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>
#include <QStandardPaths>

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
constexpr const char* kOwnedKeys[] = {
    "Type", "Name", "Exec", "TryExec", "Path", "X-GNOME-Autostart-enabled", "Hidden"};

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

// The entry: Exec starts `program`, and TryExec names it, so that an entry whose program is gone
// starts nothing; for a portable copy, Path is the folder of the executable it stands for; it is
// enabled. Lines of an existing entry that are not ours stay where they are.
QByteArray EntryText(const QStringList& existing, const QString& program, const QString& exePath,
                     bool portable) {
    QString folder = QFileInfo(exePath).absolutePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    QStringList ours = {
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Hopscoot"),
        QStringLiteral("Exec=") + ExecArgument(program),
        QStringLiteral("TryExec=") + EscapeString(program),
    };
    if (portable) ours << QStringLiteral("Path=") + EscapeString(folder);
    ours << QStringLiteral("X-GNOME-Autostart-enabled=true");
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

// The value of a string key with its escapes undone: \s, \n, \t, \r and \\.
QString UnescapeString(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar n = value[++i];
        out += n == QLatin1Char('s')   ? QChar(u' ')
               : n == QLatin1Char('n') ? QChar(u'\n')
               : n == QLatin1Char('t') ? QChar(u'\t')
               : n == QLatin1Char('r') ? QChar(u'\r')
                                       : n;
    }
    return out;
}

// The program an Exec value starts: its first argument, quoting undone, "%%" read as "%".
QString ExecProgram(const QString& exec) {
    const QString line = UnescapeString(exec).trimmed();
    QString program;
    if (line.startsWith(QLatin1Char('"'))) {
        for (qsizetype i = 1; i < line.size() && line[i] != QLatin1Char('"'); ++i) {
            if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) ++i;
            program += line[i];
        }
    } else {
        program = line.section(QLatin1Char(' '), 0, 0);
    }
    program.replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (!program.contains(QLatin1Char('/'))) program = QStandardPaths::findExecutable(program);
    return program;
}

// True when `a` and `b` name the same file, through links too.
bool SameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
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

bool TAutostart::Starts(const QString& exePath) {
    const QString path = LinkPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    // The desktop's settings switch an entry off without deleting it.
    bool inMain = false;
    QString program;
    for (const QString& line : ExistingLines(path)) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('['))) inMain = t == QLatin1String("[Desktop Entry]");
        if (!inMain) continue;
        const QString key = KeyOf(line);
        const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        if (key == QLatin1String("Hidden") && value == QLatin1String("true")) return false;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return false;
        if (key == QLatin1String("Exec")) program = ExecProgram(value);
    }
    return SameFile(program, exePath);
}

void TAutostart::Create(const QString& exePath, bool portable) {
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
        file.write(EntryText(ExistingLines(path), program, exePath, portable)) < 0 ||
        !file.commit()) {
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
