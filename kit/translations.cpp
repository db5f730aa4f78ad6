// The program's translation and Qt's, and the messages composed of a text and a path.
#include "kit/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace kit {
namespace {

// This is the language returned for the C/POSIX locale, and the first entry of ProgramLanguages.
const QString kSource = QStringLiteral("ja");  // the language the texts are written in

// Texts that reach a message box whole, from wherever they were made (the settings engine
// writes them in its own, toolkit-free way).
constexpr const char* kMessages[] = {
    QT_TRANSLATE_NOOP("Messages", "不明なエラー"),
    QT_TRANSLATE_NOOP("Messages", "起動に失敗しました"),
    QT_TRANSLATE_NOOP("Messages", "ファイルが見つかりません"),
    QT_TRANSLATE_NOOP("Messages", "不正なファイル名です"),
    QT_TRANSLATE_NOOP("Messages", "オープンしたファイルが多すぎます"),
    QT_TRANSLATE_NOOP("Messages", "ファイルへのアクセスが拒否されました"),
    QT_TRANSLATE_NOOP("Messages", "自動起動フォルダがわかりません"),
};

// Texts around one value (a path, a number): "%1" stands for it.
constexpr const char* kPatterns[] = {
    QT_TRANSLATE_NOOP("Messages", "%1 に書き込めません"),
    QT_TRANSLATE_NOOP("Messages", "%1 を作成できません"),
    QT_TRANSLATE_NOOP("Messages", "%1 は自動起動に登録できない名前です"),
    QT_TRANSLATE_NOOP("Messages", "I/O エラー (%1)"),
};

}  // namespace

QStringList ProgramLanguages() {
    QStringList languages{kSource};
    for (const QString& file :
         QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("hopscoot_*.qm")}))
        languages << file.mid(9, file.size() - 9 - 3);
    return languages;
}

QString ProgramLanguage(const QLocale& locale, const QStringList& available) {
    // The C locale is decided before its UI languages are looked at.
    if (locale.language() == QLocale::C) return kSource;
    for (const QString& ui : locale.uiLanguages()) {
        // Only the part before "-" counts, lowercased, so "pt-BR" matches "pt" and "en-US" matches
        // "en".
        const QString language = ui.section(QLatin1Char('-'), 0, 0).toLower();
        if (language == QLatin1String("c") || language == QLatin1String("posix")) return kSource;
        if (available.contains(language)) return language;
    }
    // "en" is returned even when `available` does not list it.
    return QStringLiteral("en");
}

QString InstallTranslations(const QLocale& locale) {
    const QString language = ProgramLanguage(locale);
    QCoreApplication* app = QCoreApplication::instance();
    // Each translator's parent is the application, which sets its lifetime. One that fails to load
    // is deleted and not installed, so that text stays as written.
    auto install = [app](const QString& file, const QString& folder) {
        auto* translator = new QTranslator(app);
        if (translator->load(file, folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    };
    // The texts are already in the source language, so only Qt's own translation is tried for it.
    if (language != kSource)
        install(QStringLiteral("hopscoot_") + language, QStringLiteral(":/i18n"));
    install(QStringLiteral("qtbase_") + language,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return language;
}

QString TranslatedMessage(const QString& text) {
    // Only a whole-text match counts; the Japanese literal is the key that the translation is
    // looked up by.
    for (const char* message : kMessages)
        if (text == QString::fromUtf8(message))
            return QCoreApplication::translate("Messages", message);
    for (const char* pattern : kPatterns) {
        const QString p = QString::fromUtf8(pattern);
        // Each pattern is split at its "%1" into the fixed text before and after the value.
        const qsizetype at = p.indexOf(QLatin1String("%1"));
        const QString before = p.left(at), after = p.mid(at + 2);
        // The strict ">" requires a non-empty value. With the I/O pattern, a text ending in "(5)"
        // passes "5" into the translated pattern.
        if (text.size() > before.size() + after.size() && text.startsWith(before) &&
            text.endsWith(after))
            return QCoreApplication::translate("Messages", pattern)
                .arg(text.mid(before.size(), text.size() - before.size() - after.size()));
    }
    // Text that matches no entry is returned unchanged.
    return text;
}

}  // namespace kit
