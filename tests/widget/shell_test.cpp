// The freedesktop services on the offscreen platform: the start-at-login entry (where it goes,
// what it holds, refused writes) and icons for paths.
#include "shell/autostart.h"
#include "shell/fileicons.h"
#include "shell/opener.h"
#include "shell/pickers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The Exec value parsed back by the Desktop Entry rules: string escapes, then quoting.
QStringList ParseExec(const QString& value) {
    QString s;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            s += n == QLatin1Char('s')   ? QStringLiteral(" ")
                 : n == QLatin1Char('n') ? QStringLiteral("\n")
                                         : QString(n);
        } else {
            s += value[i];
        }
    }
    QStringList args;
    QString cur;
    bool quoted = false, any = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('%') && i + 1 < s.size() && s[i + 1] == QLatin1Char('%')) {
            cur += c;  // "%%" is a literal "%", quoted or not
            ++i;
        } else if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < s.size())
                cur += s[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cur += c;
        } else if (c == QLatin1Char('"')) {
            quoted = any = true;
        } else if (c == QLatin1Char(' ')) {
            if (any || !cur.isEmpty()) args << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    if (any || !cur.isEmpty()) args << cur;
    return args;
}

QString ValueOf(const QByteArray& entry, const QString& key) {
    for (const QString& line : QString::fromUtf8(entry).split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
    }
    return {};
}

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString config() const { return dir_.filePath(QStringLiteral("config")); }

  private slots:
    void init() {
        QDir(config()).removeRecursively();
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
    }

    void folderRules() {
        QCOMPARE(shell::TAutostart::LinkPath(),
                 config() + QStringLiteral("/autostart/Hopscoot.desktop"));
        qputenv("XDG_CONFIG_HOME", "relative/path");
        qputenv("HOME", "/home/someone");
        QCOMPARE(shell::TAutostart::Folder(), QStringLiteral("/home/someone/.config/autostart"));
        qputenv("HOME", "");
        QCOMPARE(shell::TAutostart::Folder(), QString());  // never "/"
        bool refused = false;
        try {
            shell::TAutostart::Create(QStringLiteral("/x/hopscoot"));
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void createExistsRemove() {
        QVERIFY(!shell::TAutostart::Exists());
        QVERIFY(!shell::TAutostart::Remove());                     // nothing to delete
        shell::TAutostart::Create(QStringLiteral("/x/hopscoot"));  // the folder is made
        QVERIFY(shell::TAutostart::Exists());
        QVERIFY(shell::TAutostart::Remove());
        QVERIFY(!shell::TAutostart::Exists());
    }

    void aRefusedWriteThrowsWithThePath() {
        QDir().mkpath(config());
        QFile blocker(config() + QStringLiteral("/autostart"));  // a file where the folder goes
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString text;
        try {
            shell::TAutostart::Create(QStringLiteral("/x/hopscoot"));
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        }
        QCOMPARE(text, config() + QStringLiteral("/autostart を作成できません"));
        QVERIFY(!shell::TAutostart::Exists());
    }

    void theEntryValidatesAndItsExecParsesBack() {
        const QString exe = dir_.filePath(QStringLiteral("my $tools \"x\" 100%/hop scoot"));
        QDir().mkpath(config() + QStringLiteral("/autostart"));
        shell::TAutostart::Create(exe);
        QFile f(shell::TAutostart::LinkPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray entry = f.readAll();
        QCOMPARE(ParseExec(ValueOf(entry, QStringLiteral("Exec"))), QStringList{exe});
        QCOMPARE(ValueOf(entry, QStringLiteral("Path")),
                 QFileInfo(exe).absolutePath() + QLatin1Char('/'));
        QVERIFY(entry.contains("Type=Application\n"));
        QVERIFY(entry.contains("Name=Hopscoot\n"));
        QVERIFY(entry.contains("X-GNOME-Autostart-enabled=true\n"));
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {shell::TAutostart::LinkPath()});
        QVERIFY(validate.waitForFinished(10000));
        QCOMPARE(validate.exitCode(), 0);
        QCOMPARE(validate.readAll(), QByteArray());
    }

    void onlyProgramsRunThemselves_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("runs");
        QFile elf(QStringLiteral("/bin/true"));
        QVERIFY(elf.open(QIODevice::ReadOnly));
        const QByteArray kinds[][2] = {
            {"ELF executable", elf.readAll()},
            {"#! script", "#!/bin/sh\necho hi\n"},
            {"script without #!", "echo hi\n"},
            {"text", "Dear diary,\n"},
            {"image", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")},
            {"empty", ""},
        };
        for (const auto& kind : kinds) {
            const bool program = kind[0] == "ELF executable" || kind[0] == "#! script";
            for (int mode : {0644, 0777}) {
                QTest::addRow("%s, %o", kind[0].constData(), mode)
                    << kind[1] << mode << (program && mode == 0777);
            }
        }
    }
    void onlyProgramsRunThemselves() {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(bool, runs);
        const QString path = dir_.filePath(QStringLiteral("target"));
        QFile::remove(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0);
        QCOMPARE(shell::TOpener::IsProgram(path), runs);
    }

    void aFifoIsNeitherReadNorRun() {
        const QString fifo = dir_.filePath(QStringLiteral("pipe"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0777) == 0);
        QVERIFY(!shell::TOpener::IsProgram(fifo));  // returns at once: nothing is read
        QFile::remove(fifo);
    }

    void theTypedFileNameIsThePath_data() {
        QTest::addColumn<QStringList>("typed");  // each entry is typed, then Enter
        QTest::addColumn<QString>("expected");   // "@" stands for the shown folder
        QTest::newRow("quotes, blanks, $ and ;")
            << QStringList{QStringLiteral("/data/it's \"q\" $HOME;.sh")}
            << QStringLiteral("/data/it's \"q\" $HOME;.sh");
        QTest::newRow("relative to the shown folder")
            << QStringList{QStringLiteral("\"two\" words.txt")}
            << QStringLiteral("@/\"two\" words.txt");
        QTest::newRow("a folder is entered first")
            << QStringList{QStringLiteral("sub"), QStringLiteral("x.txt")}
            << QStringLiteral("@/sub/x.txt");
    }
    void theTypedFileNameIsThePath() {
        QFETCH(QStringList, typed);
        QFETCH(QString, expected);
        const QString shown = dir_.filePath(QStringLiteral("shown"));
        QDir().mkpath(shown + QStringLiteral("/sub"));
        QWidget owner;
        shell::TFilePicker picker(&owner);
        QStringList remaining = typed;
        std::function<void()> type = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* edit =
                dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit || remaining.isEmpty()) return QTimer::singleShot(10, type);
            edit->setText(remaining.takeFirst());
            QTest::keyClick(edit, Qt::Key_Return);
            if (!remaining.isEmpty()) QTimer::singleShot(10, type);
        };
        QTimer::singleShot(0, type);
        QString path = shown + QStringLiteral("/start.txt");  // the last chosen file
        QVERIFY(picker.Execute(path));
        QCOMPARE(path, QString(expected).replace(QLatin1Char('@'), shown));
    }

    void iconsForPaths() {
        QTemporaryDir d;
        const QString text = d.filePath(QStringLiteral("notes.txt"));
        const QString exe = d.filePath(QStringLiteral("run me.sh"));
        const QString entry = d.filePath(QStringLiteral("app.desktop"));
        QFile(text).open(QIODevice::WriteOnly);
        {
            QFile f(exe);
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\n");
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        {
            QFile f(entry);
            f.open(QIODevice::WriteOnly);
            f.write(
                "[Desktop Entry]\nType=Application\nName=A\nExec=true\nIcon=x-office-calendar\n");
        }
        struct Row {
            QString path, first;
        } rows[] = {
            {d.path(), QStringLiteral("folder")},
            {text, QStringLiteral("text-plain")},
            {exe, QStringLiteral("application-x-executable")},
            {entry, QStringLiteral("x-office-calendar")},
            {d.filePath(QStringLiteral("missing")), QString()},
            {QString(), QString()},
        };
        shell::TFileIcons icons;
        for (const Row& r : rows) {
            const QStringList names = shell::TFileIcons::IconNames(r.path);
            QCOMPARE(names.value(0), r.first);
            QVERIFY2(icons.SmallIcon(r.path).isNull() == r.first.isEmpty(), qPrintable(r.first));
            if (!r.first.isEmpty()) QCOMPARE(icons.SmallIcon(r.path).size(), QSize(16, 16));
        }
        // Cached by icon name: many files of one type load one icon.
        const int before = icons.Loaded();
        for (int i = 0; i < 50; ++i)
            icons.SmallIcon(text);
        QCOMPARE(icons.Loaded(), before);
    }
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
