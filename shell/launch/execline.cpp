// Exec lines: unquoting first, field codes after, in the order desktop entries define.
#include "shell/launch/execline.h"

namespace shell {
namespace {

// Walks `exec` one character at a time. `inArg` records that a word has begun even if it has no
// characters yet. Because of that, `a "" b` gives three arguments, the middle one empty, instead
// of two.
std::optional<QStringList> Unquote(const QString& exec) {
    QStringList args;
    QString arg;
    bool inArg = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArg) args << arg;
            arg.clear();
            inArg = false;
            continue;
        }
        // This is set before any quote is handled, so an empty `''` or `""` still counts as an
        // argument.
        inArg = true;
        if (c == u'"') {
            // Inside double quotes, a backslash is dropped only before ", `, $ or \; before any
            // other character it is kept. So `"a\zb"` gives `a\zb`. Reaching the end of the string
            // before the closing quote gives std::nullopt.
            for (++i;; ++i) {
                if (i >= exec.size()) return std::nullopt;
                if (exec[i] == u'"') break;
                if (exec[i] == u'\\' && i + 1 < exec.size() &&
                    QStringView(u"\"`$\\").contains(exec[i + 1]))
                    ++i;
                arg += exec[i];
            }
        } else if (c == u'\'') {
            // Single quotes take everything up to the next single quote literally, with no escapes
            // at all.
            const qsizetype end = exec.indexOf(u'\'', i + 1);
            if (end < 0) return std::nullopt;
            arg += exec.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'\\') {
            // A backslash as the last character has nothing to escape, so the line is rejected.
            if (++i >= exec.size()) return std::nullopt;
            arg += exec[i];
        } else {
            arg += c;
        }
    }
    if (inArg) args << arg;
    return args;
}

}  // namespace

std::optional<QStringList> ExecArguments(const QString& exec, const TExecFields& fields) {
    const std::optional<QStringList> words = Unquote(exec);
    if (!words || words->isEmpty()) return std::nullopt;
    QStringList args;
    // This is set by every %f, %F, %u or %U, even one that adds nothing because its field is
    // empty. So a line that names the file never gets it appended a second time.
    bool placed = false;  // a field code took the file
    for (const QString& word : *words) {
        if (word == u"%f" || word == u"%F") {
            // An empty field adds no argument at all, not an empty string.
            if (!fields.file.isEmpty()) args << fields.file;
            placed = true;
            continue;
        }
        if (word == u"%u" || word == u"%U") {
            if (!fields.uri.isEmpty()) args << fields.uri;
            placed = true;
            continue;
        }
        if (word == u"%i") {
            if (!fields.icon.isEmpty()) args << QStringLiteral("--icon") << fields.icon;
            continue;
        }
        QString arg;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A lone `%` at the end of a word is copied as it is: `50%` stays `50%`.
            if (word[i] != u'%' || i + 1 >= word.size()) {
                arg += word[i];
                continue;
            }
            // Steps past the code character, so `%%f` gives `%f` and does not expand it.
            switch (word[++i].unicode()) {
                case '%':
                    arg += u'%';
                    break;
                case 'f':
                case 'F':
                    arg += fields.file;
                    placed = true;
                    break;
                case 'u':
                case 'U':
                    arg += fields.uri;
                    placed = true;
                    break;
                case 'c':
                    arg += fields.name;
                    break;
                case 'k':
                    arg += fields.entry;
                    break;
                case 'i':
                    arg += fields.icon;
                    break;
                default:
                    break;  // %d, %D, %n, %N, %v, %m and unknown codes
            }
        }
        args << arg;
    }
    // A line such as `%c` with an empty name leaves an empty program name, and it is rejected like
    // an empty line.
    if (args.isEmpty() || args.first().isEmpty()) return std::nullopt;
    if (!placed && !fields.file.isEmpty()) args << fields.file;
    return args;
}

}  // namespace shell
