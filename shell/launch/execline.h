// The command line a desktop entry's Exec key gives, as the desktop entry specification reads it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace shell {

// What the field codes of an Exec line stand for.
struct TExecFields {
    QString file;   // %f, %F: the local path opened (empty: none)
    QString uri;    // %u, %U: what stands for the file there (its path, or its URI)
    QString name;   // %c: the entry's Name
    QString icon;   // %i: "--icon" and the entry's Icon (none when it has no Icon)
    QString entry;  // %k: the desktop file's own path
};

// `exec` (the key's value, its string escapes already undone) split into arguments: separated by
// blanks; a double-quoted argument has \", \`, \$ and \\ undone; single quotes and a backslash
// outside quotes are taken as a shell takes them. Then the field codes are expanded: an argument
// that is only %f, %F, %u, %U or %i becomes as many arguments as it stands for (possibly none); a
// code inside an argument is replaced by its text; %% is "%"; deprecated and unknown codes are
// dropped. A file that no field code took is added as the last argument, as GIO and KDE do for
// a line without one. std::nullopt when the line is empty or malformed (a quote left open, a
// trailing backslash).
std::optional<QStringList> ExecArguments(const QString& exec, const TExecFields& fields);

}  // namespace shell
