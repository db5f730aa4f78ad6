// TAutostart: the autostart desktop entry.
#include "shell/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    // An empty argument is quoted so that it still stands as one argument, written as "".
    bool quote = arg.isEmpty();
    for (QChar c : arg)
        quote = quote || reserved.contains(c);
    QString out;
    if (quote) {
        out += QLatin1Char('"');
        for (QChar c : arg) {
            // Inside the quotes only these four characters take a backslash, so /opt/a b$ becomes
            // "/opt/a b\$".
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
    // Percent is doubled in both branches because Exec reads % as a field code even inside quotes.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // String escaping runs last and doubles the backslashes added by quoting: /opt/a b$ ends up as
    // "/opt/a b\\$" in the file.
    return EscapeString(out);
}

QByteArray EntryText(const QString& exePath) {
    // Path gets only the string escapes because it is not an Exec argument. The trailing slash
    // turns /opt/app/run into /opt/app/.
    QString folder = QFileInfo(exePath).absolutePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Hopscoot\n"
                             "Exec=%1\n"
                             "Path=%2\n"
                             "X-GNOME-Autostart-enabled=true\n")
                             .arg(ExecArgument(exePath), EscapeString(folder));
    return text.toUtf8();
}

}  // namespace

QString TAutostart::Folder() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored and falls through to HOME. An empty result means no
    // folder, which LinkPath, Exists, Create and Remove all check.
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
    // This counts anything at the path, including a folder, without reading it.
    return !path.isEmpty() && QFileInfo::exists(path);
}

void TAutostart::Create(const QString& exePath) {
    const QString folder = Folder();
    if (folder.isEmpty()) throw std::runtime_error("自動起動フォルダがわかりません");
    const QString path = LinkPath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error((folder + QStringLiteral(" を作成できません")).toStdString());
    }
    QSaveFile file(path);  // a new file renamed over the old one
    // If open or write fails, commit is never reached. The temporary is discarded and any earlier
    // entry stays unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(EntryText(exePath)) < 0 || !file.commit()) {
        throw std::runtime_error((path + QStringLiteral(" に書き込めません")).toStdString());
    }
}

bool TAutostart::Remove() {
    const QString path = LinkPath();
    // This returns false both when there is no folder and when the remove fails, including when no
    // entry was there.
    return !path.isEmpty() && QFile::remove(path);
}

}  // namespace shell
