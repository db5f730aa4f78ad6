// The program's language. Its own texts are written in Japanese, the language it speaks to
// Japanese users and in the plain C/POSIX locale; a translation (":/i18n/hopscoot_<lang>.qm",
// compiled in) speaks to everyone else, English where their language has none of its own. Qt's
// own texts (standard buttons, the file dialog) follow the same choice.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace kit {

// The languages the program has texts in: "ja" (its own) and each compiled-in translation's.
QStringList ProgramLanguages();

// The language to speak for `locale`: the first of its UI languages (which follow LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG) that the program has; "ja" for the C/POSIX locale; "en" when none
// of them has texts.
QString ProgramLanguage(const QLocale& locale, const QStringList& available = ProgramLanguages());

// Installs the program's translation and Qt's own for ProgramLanguage(locale) into the running
// application; they live as long as it does. Returns the language.
QString InstallTranslations(const QLocale& locale = QLocale::system());

// A message the program composed, in the language installed: a fixed text, or a fixed text
// around a path or number (which stays as it is). Text it does not know stays as it is.
QString TranslatedMessage(const QString& text);

}  // namespace kit
