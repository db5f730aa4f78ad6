// The freedesktop services on the offscreen platform: the start-at-login entry (where it goes,
// what it holds, refused writes) and icons for paths.
#include "shell/autostart/autostart.h"
#include "shell/dialogs/pickers.h"
#include "shell/icons/fileicons.h"
#include "shell/icons/picturecache.h"
#include "shell/launch/execline.h"
#include "shell/launch/opener.h"
#include "shell/launch/startupnotify.h"
#include "shell/launch/systemdscope.h"
#include "shell/target.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

// The Exec value parsed back by the Desktop Entry rules: string escapes, then quoting.
QStringList ParseExec(const QString& value) {
    // Pass one undoes string escapes: a backslash then s gives a blank, then n a line break, then
    // any other character that character alone; a backslash at the very end is kept, so `a\sb`
    // becomes `a b` before quoting is read.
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
    // `any` marks that a quote opened in the current word, so `""` still yields an empty argument
    // while runs of blanks yield none: `"" x` gives ["", "x"] and `a  b` gives ["a", "b"]. Only a
    // plain space splits; a tab stays inside the word.
    bool quoted = false, any = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('%') && i + 1 < s.size() && s[i + 1] == QLatin1Char('%')) {
            cur += c;  // "%%" is a literal "%", quoted or not
            ++i;
        } else if (quoted) {
            // Inside quotes a backslash keeps the next character literally, so `"a \"b\""` gives
            // `a "b"`; outside quotes a backslash is copied like any other character.
            if (c == QLatin1Char('\\') && i + 1 < s.size())
                cur += s[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cur += c;
        } else if (c == QLatin1Char('"')) {
            // A quote may open mid-word: `ab"c d"` gives the single argument `abc d`.
            quoted = any = true;
        } else if (c == QLatin1Char(' ')) {
            if (any || !cur.isEmpty()) args << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    // The last word has no blank after it to end it, so it is added here under the same rule.
    if (any || !cur.isEmpty()) args << cur;
    return args;
}

// Writes `bytes` to `path`, making its folder first. False when it cannot be written.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    // The mkpath result is not checked; a folder that cannot be made shows up as the open failing.
    // A short write also gives false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sets an environment variable for a scope, then puts back what was there.
class qputenvScope {
  public:
    qputenvScope(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~qputenvScope() { had_ ? (void)qputenv(name_, old_) : (void)qunsetenv(name_); }

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Returns the text after the first line that begins with "key=", searching every group in order,
// or an empty string when none does; a TryExec line never matches key Exec because the line must
// start with the key.
QString ValueOf(const QByteArray& entry, const QString& key) {
    for (const QString& line : QString::fromUtf8(entry).split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
    }
    return {};
}

}  // namespace

// Each private slot is one test; dir_ is one temporary folder shared by all of them for the
// object's life, so tests that leave FIFOs or other files there remove or overwrite them.
class ShellTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString config() const { return dir_.filePath(QStringLiteral("config")); }

    // An executable file at `name` under the test's folder (a stand-in for a copy of the
    // program); its path.
    QString Program(const QString& name) {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // An empty string tells the caller the file could not be opened for writing.
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write("#!/bin/sh\n");
        // Owner read, write and execute only; the content is just a #! line, enough for the file
        // to be a runnable program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

  private slots:
    // init runs before every test function: removing the config folder drops any entry an earlier
    // test wrote, and both XDG variables point into dir_ so the real home is never touched.
    void init() {
        QDir(config()).removeRecursively();
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
    }

    // Create is called last so that both folder rules above (the relative XDG_CONFIG_HOME and the
    // empty HOME) are in force when it runs.
    void folderRules() {
        QCOMPARE(shell::TAutostart::LinkPath(),
                 config() + QStringLiteral("/autostart/Hopscoot.desktop"));
        // A relative XDG_CONFIG_HOME is not used: the folder falls back to HOME plus
        // .config/autostart, as the next comparison shows.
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

    void theEntryCountsOnlyForTheProgramItStarts() {
        const QString exe = Program(QStringLiteral("portable/hopscoot"));
        const QString other = Program(QStringLiteral("usr/bin/hopscoot"));
        const QString link = dir_.filePath(QStringLiteral("bin-hopscoot"));
        // QFile::link makes a symbolic link, so Starts is later checked through the link to the
        // same file.
        QVERIFY(QFile::link(exe, link));
        // Before any entry exists, Starts is false and Remove reports false.
        QVERIFY(!shell::TAutostart::Starts(exe));
        QVERIFY(!shell::TAutostart::Remove());  // nothing to delete
        shell::TAutostart::Create(exe);         // the folder is made
        QVERIFY(shell::TAutostart::Starts(exe));
        QVERIFY(shell::TAutostart::Starts(link));    // the same file through a link
        QVERIFY(!shell::TAutostart::Starts(other));  // another copy: not this program's entry
        // With false as the second argument Create writes no Path key, as
        // thePackagedProgramsEntryHasNoPath shows; here what matters is that the one entry file is
        // overwritten for the other copy.
        shell::TAutostart::Create(other, false);     // ...which it replaces with its own
        QVERIFY(shell::TAutostart::Starts(other));
        QVERIFY(!shell::TAutostart::Starts(exe));
        QVERIFY(QFile::remove(other));  // the program is gone: its entry starts nothing
        QVERIFY(!shell::TAutostart::Starts(other));
        QVERIFY(shell::TAutostart::Remove());
        QVERIFY(!shell::TAutostart::Starts(exe));
    }

    void thePackagedProgramsEntryHasNoPath() {
        const QString exe = Program(QStringLiteral("usr/bin/hopscoot"));
        shell::TAutostart::Create(exe, false);
        QFile f(shell::TAutostart::LinkPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole file is compared byte for byte: the key order, the final newline and TryExec
        // equal to Exec are all part of what Create writes.
        QCOMPARE(f.readAll(), "[Desktop Entry]\nType=Application\nName=Hopscoot\nExec=" +
                                  QFile::encodeName(exe) + "\nTryExec=" + QFile::encodeName(exe) +
                                  "\nX-GNOME-Autostart-enabled=true\n");
    }

    // Each row is a line that switches an entry off; Starts must ignore such an entry even when
    // its Exec names the program.
    void aSwitchedOffEntryIsNotRegisteredAndRegisteringKeepsForeignKeys_data() {
        QTest::addColumn<QByteArray>("off");
        QTest::newRow("Hidden") << QByteArray("Hidden=true");
        QTest::newRow("GNOME flag") << QByteArray("X-GNOME-Autostart-enabled=false");
    }
    void aSwitchedOffEntryIsNotRegisteredAndRegisteringKeepsForeignKeys() {
        QFETCH(QByteArray, off);
        const QString exe = Program(QStringLiteral("hopscoot"));
        QDir().mkpath(config() + QStringLiteral("/autostart"));
        QFile f(shell::TAutostart::LinkPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The entry mixes keys Create writes with keys it does not know: a comment before the
        // group, a localized Name, an old TryExec, the off switch, a KDE key and a second group.
        f.write(
            "# written by the desktop\n[Desktop Entry]\nType=Application\nName=Hopscoot\n"
            "Name[ja]=ほぷ\nExec=" +
            QFile::encodeName(exe) + "\nTryExec=/old\n" + off +
            "\nX-KDE-AutostartScript=false\n\n[Desktop Action x]\nName=X\nExec=/x\n");
        f.close();
        QVERIFY(!shell::TAutostart::Starts(exe));
        shell::TAutostart::Create(exe);
        QVERIFY(shell::TAutostart::Starts(exe));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray entry = f.readAll();
        const QByteArray path = QFile::encodeName(exe);
        // The comment, the localized Name, the KDE key and the blank line stay where they were;
        // Type, Name, Exec, TryExec, Path and the GNOME flag are written afresh after them to end
        // the Desktop Entry group; the off line and old TryExec are gone; the action group follows
        // unchanged, and Path ends in a slash.
        QCOMPARE(entry,
                 "# written by the desktop\n[Desktop Entry]\nName[ja]=ほぷ\n"
                 "X-KDE-AutostartScript=false\n\nType=Application\n"
                 "Name=Hopscoot\nExec=" +
                     path + "\nTryExec=" + path +
                     "\nPath=" + QFile::encodeName(QFileInfo(exe).absolutePath()) +
                     "/\nX-GNOME-Autostart-enabled=true\n[Desktop Action x]\n"
                     "Name=X\nExec=/x\n");
    }

    void aRefusedWriteThrowsWithThePath() {
        QDir().mkpath(config());
        // A regular file named autostart stops the folder from being made, so the write is
        // refused.
        QFile blocker(config() + QStringLiteral("/autostart"));  // a file where the folder goes
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString text;
        try {
            shell::TAutostart::Create(QStringLiteral("/x/hopscoot"));
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        }
        // The exception text is UTF-8: the folder that could not be made followed by a fixed
        // message, and no entry file is left behind.
        QCOMPARE(text, config() + QStringLiteral("/autostart を作成できません"));
        QVERIFY(!QFileInfo::exists(shell::TAutostart::LinkPath()));
    }

    // The entry must start the program under both consumers: GLib (gio launch) and systemd's
    // autostart generator (its unit must pass systemd-analyze verify).
    void theEntryStartsTheProgramUnderGLibAndSystemd_data() {
        // Each folder name holds characters that Exec quoting, field codes or string escapes treat
        // specially, and the program lives inside that folder.
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "plain";
        QTest::newRow("blanks") << "with  blanks";
        QTest::newRow("quotes") << "it's \"quoted\"";
        QTest::newRow("dollar") << "cost $HOME $$";
        QTest::newRow("percent") << "100% sure %f";
        QTest::newRow("backslash") << "back\\slash \\s";
        QTest::newRow("non-ASCII") << "ソフト é";
    }
    void theEntryStartsTheProgramUnderGLibAndSystemd() {
        QFETCH(QString, folder);
        QTemporaryDir root;
        const QString marker = root.filePath(QStringLiteral("started"));
        const QString dir = root.filePath(folder);
        QVERIFY(QDir().mkpath(dir));
        const QString exe = dir + QStringLiteral("/hopscoot");
        {
            QFile f(exe);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The script proves it ran by writing the marker file; the marker path sits in double
            // quotes so a blank in it cannot split it.
            f.write("#!/bin/sh\necho started > \"" + QFile::encodeName(marker) + "\"\n");
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        shell::TAutostart::Create(exe);
        QVERIFY(shell::TAutostart::Starts(exe));  // its Exec reads back as this program

        // gio launch must exit with code 0 within 10 seconds; a non-zero code or a timeout counts
        // as not started.
        auto gioLaunch = [] {
            QProcess gio;
            gio.start(QStringLiteral("gio"),
                      {QStringLiteral("launch"), shell::TAutostart::LinkPath()});
            return gio.waitForFinished(10000) && gio.exitCode() == 0;
        };
        const QString units = root.filePath(QStringLiteral("units"));
        auto generate = [&] {  // the units systemd's autostart generator makes of the entry
            QDir(units).removeRecursively();
            QDir().mkpath(units);
            QProcess generator;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
            // XDG_CONFIG_DIRS points at a folder that does not exist, so the generator reads only
            // the test's own entry and no system-wide ones; it gets the units folder for all three
            // of its output arguments.
            env.insert(QStringLiteral("XDG_CONFIG_DIRS"), root.filePath(QStringLiteral("none")));
            generator.setProcessEnvironment(env);
            generator.start(QStringLiteral("/usr/lib/systemd/user-generators/"
                                           "systemd-xdg-autostart-generator"),
                            {units, units, units});
            // The generator's exit code is not checked; the list of .service files it left is the
            // result.
            generator.waitForFinished(10000);
            return QDir(units).entryList({QStringLiteral("*.service")});
        };
        QVERIFY(gioLaunch());
        // gio may return before the script has run, so the marker is polled for up to 5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
        const QStringList made = generate();
        // Exactly one unit must come from the single entry; made.first() below relies on it.
        QCOMPARE(made.size(), 1);
        QProcess verify;
        verify.start(QStringLiteral("systemd-analyze"),
                     {QStringLiteral("verify"), units + QLatin1Char('/') + made.first()});
        QVERIFY(verify.waitForFinished(20000));
        // On failure systemd-analyze's error output becomes the failure message.
        QVERIFY2(verify.exitCode() == 0, verify.readAllStandardError().constData());

        // The program removed (a package removed, a portable copy deleted): its entry starts
        // nothing under either.
        QVERIFY(QFile::remove(exe) && QFile::remove(marker));
        QVERIFY(!gioLaunch());
        // No launch is expected here, so a fixed 300 ms wait gives a wrongly started script time
        // to write the marker before its absence is checked.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
        // The generator must make no unit at all for an entry whose program is gone.
        QCOMPARE(generate(), QStringList());
    }

    void aNameNoEntryCanHoldIsRefused_data() {
        QTest::addColumn<QString>("exe");
        // Each path holds something an entry line cannot carry: a control character, a line break
        // that would end the Exec line, or text built from bytes that are not valid UTF-8.
        QTest::newRow("control character") << QStringLiteral("/opt/a\x01b/hopscoot");
        QTest::newRow("line break") << QStringLiteral("/opt/a\nb/hopscoot");
        QTest::newRow("not UTF-8") << QString::fromUtf8("/opt/\xff\xfe/hopscoot");
    }
    void aNameNoEntryCanHoldIsRefused() {
        QFETCH(QString, exe);
        QString text;
        try {
            shell::TAutostart::Create(exe);
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        }
        // The message is the path itself followed by a fixed text, and Create must throw before
        // any file is written.
        QCOMPARE(text, exe + QStringLiteral(" は自動起動に登録できない名前です"));
        QVERIFY(!QFileInfo::exists(shell::TAutostart::LinkPath()));
    }

    void theEntryValidatesAndItsExecParsesBack() {
        // The folder holds a dollar, double quotes and a percent sign, and the file name holds a
        // blank.
        const QString exe = dir_.filePath(QStringLiteral("my $tools \"x\" 100%/hop scoot"));
        // Here the autostart folder exists beforehand, unlike the tests where Create makes it.
        QDir().mkpath(config() + QStringLiteral("/autostart"));
        shell::TAutostart::Create(exe);
        QFile f(shell::TAutostart::LinkPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray entry = f.readAll();
        // The folder's "$", quotes and "%" would be mangled: Exec names a plain link to it.
        const QStringList exec = ParseExec(ValueOf(entry, QStringLiteral("Exec")));
        // Exec parses back to exactly one argument, a link under XDG_DATA_HOME, so the folder's
        // characters never appear in Exec; the link's target is the real program and Path still
        // names its folder with a trailing slash.
        QCOMPARE(exec,
                 QStringList{dir_.filePath(QStringLiteral("data/hopscoot/hopscoot-autostart"))});
        QCOMPARE(QFileInfo(exec.first()).symLinkTarget(), exe);
        QCOMPARE(ValueOf(entry, QStringLiteral("Path")),
                 QFileInfo(exe).absolutePath() + QLatin1Char('/'));
        QVERIFY(entry.contains("Type=Application\n"));
        QVERIFY(entry.contains("Name=Hopscoot\n"));
        QVERIFY(entry.contains("X-GNOME-Autostart-enabled=true\n"));
        // desktop-file-validate must exit with code 0 and print nothing on standard output; its
        // standard error is a separate channel and is not read.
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
        // /bin/true supplies the bytes of a real ELF executable for the first kind.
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
            // Only an ELF file or a #! script counts, and only with execute bits: 6 kinds times 2
            // modes give 12 rows, of which just 2 expect true. A script without #! is refused even
            // at 0777.
            const bool program = kind[0] == "ELF executable" || kind[0] == "#! script";
            for (int mode : {0644, 0777}) {
                // Row names show the mode in octal, such as "text, 644".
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
        // The same file serves every row, so the previous row's file is removed first.
        QFile::remove(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // chmod sets the row's mode exactly; a newly created file would otherwise carry whatever
        // the umask left.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0);
        QCOMPARE(shell::IsProgram(path), runs);
    }

    // Nothing here opens a FIFO for reading: each call returns at once (a blocked read would
    // hang the test until ctest's timeout).
    void aFifoIsNeitherReadNorRun() {
        // The name ends in .desktop so the desktop-entry handling of the icon and opener code is
        // reached as well.
        const QString fifo = dir_.filePath(QStringLiteral("pipe.desktop"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0777) == 0);
        QVERIFY(!shell::IsProgram(fifo));
        // icons is needed only for SmallIcon; IconNames is static.
        shell::TFileIcons icons;
        QVERIFY(!shell::TFileIcons::IconNames(fifo).isEmpty());  // its MIME type's, unread
        (void)icons.SmallIcon(fifo);
        QVERIFY(!shell::TOpener::Open(fifo));  // no application for a FIFO; never read

        // A FIFO with a picture's name, named by an entry's Icon key, covers the other way a FIFO
        // could be opened: loading the picture an entry points at.
        const QString iconFifo = dir_.filePath(QStringLiteral("icon.png"));
        QVERIFY(::mkfifo(QFile::encodeName(iconFifo).constData(), 0666) == 0);
        const QString entry = dir_.filePath(QStringLiteral("app.desktop"));
        QFile f(entry);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=A\nExec=true\nIcon=" +
                QFile::encodeName(iconFifo) + "\n");
        f.close();
        // The Icon value is a full path, so IconNames returns it first, unchanged.
        QCOMPARE(shell::TFileIcons::IconNames(entry).value(0), iconFifo);
        (void)icons.SmallIcon(entry);  // the named picture is a FIFO: not loaded
        // dir_ is shared by all tests, so the two FIFOs and the entry are removed here.
        QFile::remove(fifo);
        QFile::remove(iconFifo);
        QFile::remove(entry);
    }

    void theTypedFileNameIsThePath_data() {
        QTest::addColumn<QStringList>("typed");  // each entry is typed, then Enter
        QTest::addColumn<QString>("expected");   // "@" stands for the shown folder
        // Names are typed raw: quotes, blanks, a dollar and a semicolon must reach the path
        // unchanged, and a relative name is taken against the shown folder.
        QTest::newRow("quotes, blanks, $ and ;")
            << QStringList{QStringLiteral("/data/it's \"q\" $HOME;.sh")}
            << QStringLiteral("/data/it's \"q\" $HOME;.sh");
        QTest::newRow("relative to the shown folder")
            << QStringList{QStringLiteral("\"two\" words.txt")}
            << QStringLiteral("@/\"two\" words.txt");
        // Typing a folder name and Enter moves into that folder; the second name is then relative
        // to it.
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
        // A std::function lets the lambda schedule itself again. It polls every 10 ms until a
        // QFileDialog is the active modal widget with a child named fileNameEdit, types the next
        // name, presses Enter, and schedules itself again while names remain.
        std::function<void()> type = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* edit =
                dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit || remaining.isEmpty()) return QTimer::singleShot(10, type);
            edit->setText(remaining.takeFirst());
            QTest::keyClick(edit, Qt::Key_Return);
            if (!remaining.isEmpty()) QTimer::singleShot(10, type);
        };
        // The first run is queued before Execute, whose modal loop then runs it.
        QTimer::singleShot(0, type);
        // path goes in and out of Execute: the expected results take the shown folder to be this
        // file's folder, and on success path holds the chosen file.
        QString path = shown + QStringLiteral("/start.txt");  // the last chosen file
        QVERIFY(picker.Execute(path));
        QCOMPARE(path, QString(expected).replace(QLatin1Char('@'), shown));
    }

    // Breeze, KDE's theme, ships SVG pictures only: without the SVG plugins every icon is blank.
    void anSvgThemeGivesIcons() {
        // The theme name is process-wide, so the old one is saved and set back at the end.
        const QString before = QIcon::themeName();
        QIcon::setThemeName(QStringLiteral("breeze"));
        shell::TFileIcons icons;
        QTemporaryDir d;
        const QString text = d.filePath(QStringLiteral("notes.txt"));
        QFile(text).open(QIODevice::WriteOnly);
        for (const QString& path : {d.path(), text}) {
            const QImage icon = icons.SmallIcon(path);
            QVERIFY2(!icon.isNull(), qPrintable(path));
            // Counts pixels with alpha above 128; more than 20 of them means a picture was drawn.
            int opaque = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    opaque += qAlpha(icon.pixel(x, y)) > 128;
            QVERIFY2(opaque > 20, qPrintable(path));  // a picture, not a blank square
        }
        QIcon::setThemeName(before);
    }

    // Letters, digits, colon, underscore and a dot after the start pass through; a dash becomes
    // \x2d, a slash becomes a dash, a dollar, a blank and a leading dot are hex-escaped, and a
    // non-ASCII letter is escaped byte by byte from its UTF-8 form.
    void scopeNamesAreEscapedAsSystemdEscapeDoes_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "org.gnome.gedit"
                               << "org.gnome.gedit";
        QTest::newRow("colon, underscore, dot") << "a:b_c.d"
                                                << "a:b_c.d";
        QTest::newRow("dash") << "a-b"
                              << "a\\x2db";
        QTest::newRow("blank") << "my tool.sh"
                               << "my\\x20tool.sh";
        QTest::newRow("slash and dollar") << "a/b$"
                                          << "a-b\\x24";
        QTest::newRow("leading dot") << ".hidden"
                                     << "\\x2ehidden";
        QTest::newRow("UTF-8 bytes") << "ü"
                                     << "\\xc3\\xbc";
    }
    void scopeNamesAreEscapedAsSystemdEscapeDoes() {
        QFETCH(QString, id);
        QFETCH(QString, escaped);
        // The scope name is a fixed prefix, the escaped id, then the number: id "a-b" with 42
        // gives app-hopscoot-a\x2db-42.scope.
        QCOMPARE(shell::ScopeName(id, 42), QStringLiteral("app-hopscoot-%1-42.scope").arg(escaped));
        QProcess tool;  // and the tool itself agrees
        // systemd-escape must print the same escaped id, so ScopeName and the tool are checked
        // against one another.
        tool.start(QStringLiteral("systemd-escape"), {id});
        QVERIFY(tool.waitForFinished(5000));
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), escaped);
    }

    void execLinesAsTheSpecificationReadsThem_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("args");  // empty: refused
        // An empty list marks rows where ExecArguments must refuse the line.
        const QStringList none;
        // %U and %u become the URL and %f and %F the path; runs of blanks and a tab separate
        // arguments.
        QTest::newRow("plain") << "gedit %U" << QStringList{"gedit", "file:///d/a%20b.txt"};
        QTest::newRow("file, blanks between")
            << "  viewer\t--new  %f " << QStringList{"viewer", "--new", "/d/a b.txt"};
        QTest::newRow("list codes") << "x %F" << QStringList{"x", "/d/a b.txt"};
        // Inside double quotes a backslash escapes ", `, $ and \, so the second argument reads a
        // "b" `c` $d \e.
        QTest::newRow("double quotes")
            << "\"/opt/my app/run\" \"a \\\"b\\\" \\`c\\` \\$d \\\\e\" %f"
            << QStringList{"/opt/my app/run", "a \"b\" `c` $d \\e", "/d/a b.txt"};
        QTest::newRow("single quotes, backslash")
            << "sh -c 'echo $HOME; exit' a\\ b %f"
            << QStringList{"sh", "-c", "echo $HOME; exit", "a b", "/d/a b.txt"};
        // A code inside quotes still expands, within the quoted argument.
        QTest::newRow("quoted code expands")
            << "x \"--file=%f\"" << QStringList{"x", "--file=/d/a b.txt"};
        // %c gives the name, %k the entry's path and %% a literal percent; in the next row %i
        // becomes two arguments, --icon and the icon name.
        QTest::newRow("inline codes") << "x --name=%c --entry=%k 100%% %u"
                                      << QStringList{"x", "--name=My \"App\"", "--entry=/e.desktop",
                                                     "100%", "file:///d/a%20b.txt"};
        QTest::newRow("icon") << "x %i %U"
                              << QStringList{"x", "--icon", "accessories", "file:///d/a%20b.txt"};
        // The dropped codes leave an empty argument where they stood instead of removing it.
        QTest::newRow("deprecated and unknown dropped")
            << "x %d%D%n%N%v%m%z y %F" << QStringList{"x", "", "y", "/d/a b.txt"};
        // No shell reads the line: the semicolon, $(id), backticks and the bar stay plain
        // arguments.
        QTest::newRow("shell characters stay")
            << "x ; rm -rf ~ $(id) `id` | y %f"
            << QStringList{"x", ";", "rm", "-rf", "~", "$(id)", "`id`", "|", "y", "/d/a b.txt"};
        // With no file code the file is appended as the last argument; with %u inside --open= the
        // file fills it and nothing is appended.
        QTest::newRow("no file code: the file comes last")
            << "x --new" << QStringList{"x", "--new", "/d/a b.txt"};
        QTest::newRow("a code inside an argument takes the file")
            << "x --open=%u" << QStringList{"x", "--open=file:///d/a%20b.txt"};
        // Open quotes, a trailing backslash, an empty or blank line and an empty program name are
        // refused; a line of only %f is accepted and gives just the file.
        QTest::newRow("quote left open") << "x \"abc" << none;
        QTest::newRow("single quote left open") << "x 'abc" << none;
        QTest::newRow("trailing backslash") << "x \\" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("blank") << "   " << none;
        QTest::newRow("no program") << "%f" << QStringList{"/d/a b.txt"};
        QTest::newRow("empty program") << "\"\" x" << none;
    }
    void execLinesAsTheSpecificationReadsThem() {
        QFETCH(QString, exec);
        QFETCH(QStringList, args);
        // Field order, as the rows read them: local path, URL, name for %c, icon for %i, entry
        // path for %k.
        const shell::TExecFields fields{QStringLiteral("/d/a b.txt"),
                                        QStringLiteral("file:///d/a%20b.txt"),
                                        QStringLiteral("My \"App\""), QStringLiteral("accessories"),
                                        QStringLiteral("/e.desktop")};
        const std::optional<QStringList> got = shell::ExecArguments(exec, fields);
        // An empty expected list requires a refusal; otherwise a refusal shows as "(refused)" in
        // the failed comparison.
        if (args.isEmpty())
            QVERIFY(!got);
        else
            QCOMPARE(got.value_or(QStringList{QStringLiteral("(refused)")}), args);
    }

    void startupMessagesQuoteWhatTheyMust_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("written");
        // Values are written bare unless empty or holding a blank, quote or backslash; then they
        // are wrapped in double quotes with each quote and backslash given a backslash, so a\b is
        // written "a\\b". Equals, colon and UTF-8 stay bare and a NUL is dropped.
        QTest::newRow("plain") << "gedit" << QByteArray("gedit");
        QTest::newRow("empty") << "" << QByteArray("\"\"");
        QTest::newRow("blank") << "Text Editor" << QByteArray("\"Text Editor\"");
        QTest::newRow("quote") << "say \"hi\"" << QByteArray("\"say \\\"hi\\\"\"");
        QTest::newRow("backslash") << "a\\b" << QByteArray("\"a\\\\b\"");
        QTest::newRow("equals, colon, UTF-8") << "a=b:ü" << QByteArray("a=b:\xc3\xbc");
        QTest::newRow("nul dropped")
            << QString(QStringLiteral("a") + QChar(0) + "b") << QByteArray("ab");
    }
    void startupMessagesQuoteWhatTheyMust() {
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        // The message is the type, a colon, then KEY=value pairs separated by blanks in the order
        // given.
        QCOMPARE(shell::StartupMessage("new", {{"ID", QStringLiteral("x_TIME5")}, {"NAME", value}}),
                 "new: ID=x_TIME5 NAME=" + written);
        QCOMPARE(shell::StartupMessage("remove", {{"ID", QStringLiteral("x_TIME5")}}),
                 QByteArray("remove: ID=x_TIME5"));
    }

    void startupMessagesTravelInTwentyBytePieces_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pieces");
        // Pieces are 20 bytes and the message travels with its NUL: 5+1 fits one piece, 19+1 fills
        // one exactly, 20+1 needs two, and 95+1 = 96 bytes need five, 100 bytes in all.
        QTest::newRow("short") << 5 << 1;
        QTest::newRow("nul fills the first") << 19 << 1;
        QTest::newRow("nul opens the second") << 20 << 2;
        QTest::newRow("long") << 95 << 5;
    }
    void startupMessagesTravelInTwentyBytePieces() {
        QFETCH(int, length);
        QFETCH(int, pieces);
        QByteArray message(length, 'm');
        const QList<QByteArray> chunks = shell::StartupChunks(message);
        QCOMPARE(chunks.size(), pieces);
        QByteArray joined;
        for (const QByteArray& c : chunks) {
            QCOMPARE(c.size(), 20);
            joined += c;
        }
        // The message, its nul, then zeros only: no nul inside, and it ends in the last piece.
        QCOMPARE(joined.left(length), message);
        // Everything after the message must be zero: its NUL and the padding of the last piece.
        QCOMPARE(joined.mid(length), QByteArray(joined.size() - length, '\0'));
    }

    void desktopEntryIconsAsGLibReadsThem() {
        QTemporaryDir d;
        // Each call overwrites the same row.desktop file and returns its path.
        auto entry = [&](const QString& name, const QByteArray& text) {
            WriteFile(d.filePath(name), text);
            return d.filePath(name);
        };
        // A comment line is skipped and \s becomes a blank, so "a b\s" reads "a b "; a Link entry
        // gives its Icon too; an entry whose first group is not Desktop Entry, one without Icon,
        // and a key outside any group all give an empty name.
        struct Row {
            const char* what;
            QByteArray text;
            const char* icon;
        } rows[] = {
            {"an application", "# c\n[Desktop Entry]\nType=Application\nIcon=a b\\s\n", "a b "},
            {"a link", "[Desktop Entry]\nType=Link\nURL=https://example.org/\nIcon=/p.png\n",
             "/p.png"},
            {"another group first", "[Other]\nIcon=x\n[Desktop Entry]\nIcon=y\n", ""},
            {"no icon", "[Desktop Entry]\nType=Application\n", ""},
            {"not a key file", "Icon=x\n", ""},
        };
        for (const Row& r : rows)
            QCOMPARE(shell::DesktopEntryIcon(entry(QStringLiteral("row.desktop"), r.text)),
                     QString::fromUtf8(r.icon));
        // A missing file gives an empty name, and so does a FIFO, which must be refused without a
        // blocking open.
        QVERIFY(shell::DesktopEntryIcon(d.filePath("missing.desktop")).isEmpty());
        QVERIFY(::mkfifo(QFile::encodeName(d.filePath("fifo.desktop")), 0600) == 0);
        QVERIFY(shell::DesktopEntryIcon(d.filePath("fifo.desktop")).isEmpty());  // never blocks
    }

    void iconCacheKeepsIconsUntilTheTargetOrTheDesktopChanges() {
        QTemporaryDir d;
        const QString file = d.filePath(QStringLiteral("cache/icons"));
        const QString target = d.filePath(QStringLiteral("notes.txt"));
        const QString gone = d.filePath(QStringLiteral("gone.txt"));
        QFile(target).open(QIODevice::WriteOnly);
        // 32 by 32 at ratio 2; one transparent pixel in the bottom-left corner makes an image
        // stored flipped or without alpha compare unequal, and the ratio is compared after
        // reloading.
        QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
        icon.fill(qRgba(10, 20, 30, 255));
        icon.setPixel(0, 31, 0);
        icon.setDevicePixelRatio(2);
        {
            // The cache is tied to the stamp given here; Find takes the target, the pixel ratio
            // and an optional further key, and gives an empty optional on a miss.
            shell::TPictureCache cache(file, "desktop 1");
            QVERIFY(!cache.Find(target, 2));
            cache.Put(target, 2, icon);
            cache.Put(gone, 1, QImage());  // "no icon" is remembered too
            // The same target at another ratio with an extra key is a separate entry.
            cache.Put(target, 1, icon, "picture 1");
            // SetChecked keeps any value; it is saved with the file and read back by Checked.
            cache.SetChecked("folders 1");
            cache.Save();
        }
        {
            shell::TPictureCache cache(file, "desktop 1");
            QCOMPARE(cache.Checked(), QByteArray("folders 1"));
            QVERIFY(cache.Find(target, 1, "picture 1"));
            QVERIFY(!cache.Find(target, 1, "picture 2"));  // what else it came from changed
            const std::optional<QImage> found = cache.Find(target, 2);
            QVERIFY(found);
            QCOMPARE(*found, icon);
            QCOMPARE(found->devicePixelRatio(), 2.0);
            QVERIFY(!cache.Find(target, 1));  // another ratio
            // A remembered null image is a hit holding a null QImage, unlike a miss, which is an
            // empty optional.
            QVERIFY(cache.Find(gone, 1) && cache.Find(gone, 1)->isNull());
            cache.Save();  // nothing changed: the file is kept as it is
        }
        QVERIFY(!shell::TPictureCache(file, "desktop 2").Find(target, 2));  // the desktop changed
        {
            QFile f(target);  // the target changed
            f.open(QIODevice::WriteOnly);
            f.write("more");
        }
        // After the target's content and size changed, its picture is not found.
        QVERIFY(!shell::TPictureCache(file, "desktop 1").Find(target, 2));
        // An empty file, a short text and 4096 bytes of 0xff each load as an empty cache, and Put
        // plus Save then replace them with a readable file.
        for (const QByteArray& bytes :
             {QByteArray(), QByteArray("junk"), QByteArray(4096, '\xff')}) {
            QFile f(file);  // torn or foreign files are ignored
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            f.close();
            shell::TPictureCache cache(file, "desktop 1");
            QVERIFY(!cache.Find(target, 2));
            cache.Put(target, 2, icon);
            cache.Save();
            QVERIFY(shell::TPictureCache(file, "desktop 1").Find(target, 2));
        }
    }

    void theDesktopStampFollowsTheThemesItDependsOn() {
        QTemporaryDir d;
        const QStringList oldPaths = QIcon::themeSearchPaths();
        const QString oldTheme = QIcon::themeName();
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QVERIFY(WriteFile(d.filePath(name), bytes));
        };
        // Theme T inherits U, so U's files count toward the stamp while T is chosen.
        write("T/index.theme", "[Icon Theme]\nName=T\nInherits=U\n[16x16/apps]\nSize=16\n");
        write("U/index.theme", "[Icon Theme]\nName=U\n");
        write("U/icon-theme.cache", "one");
        QIcon::setThemeSearchPaths({d.path()});
        QIcon::setThemeName(QStringLiteral("T"));
        const QByteArray first = shell::TFileIcons::DesktopStamp();
        // Two calls with nothing changed give the same stamp.
        QCOMPARE(shell::TFileIcons::DesktopStamp(), first);
        write("U/icon-theme.cache", "two, regenerated");  // an inherited theme's cache changes
        const QByteArray second = shell::TFileIcons::DesktopStamp();
        QVERIFY(second != first);
        QIcon::setThemeName(QStringLiteral("U"));  // another theme is chosen
        QVERIFY(shell::TFileIcons::DesktopStamp() != second);
        QIcon::setThemeSearchPaths(oldPaths);
        QIcon::setThemeName(oldTheme);
    }

    void rememberedIconsAreCheckedAgainstTheThemeFolders() {
        QTemporaryDir d;
        // The guard puts the theme search paths and name back on every exit from the test, failing
        // checks included.
        const auto restore =
            qScopeGuard([paths = QIcon::themeSearchPaths(), theme = QIcon::themeName()] {
                QIcon::setThemeSearchPaths(paths);
                QIcon::setThemeName(theme);
            });
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QVERIFY(WriteFile(d.filePath(name), bytes));
        };
        // replaced counts pictures written so far; the i-th write changes the first i pixels of
        // row 0, so each file differs from the one before.
        int replaced = 0;
        auto picture = [&](const QString& name, QColor colour) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(colour);
            // A file of another length each time: Qt knows a picture file by its name, length
            // and second of change.
            for (int i = 0; i < replaced; ++i)
                image.setPixel(i, 0, qRgb(i * 40, 0, 0));
            ++replaced;
            QDir().mkpath(QFileInfo(d.filePath(name)).absolutePath());
            QVERIFY(image.save(d.filePath(name + QStringLiteral(".new")), "PNG"));
            // Replaced as packages replace files: a new file renamed into place.
            QVERIFY(::rename(QFile::encodeName(d.filePath(name + QStringLiteral(".new"))),
                             QFile::encodeName(d.filePath(name))) == 0);
        };
        // T has one fixed 16x16 folder holding app-one, which one.desktop names by icon name;
        // two.desktop names its picture by full path.
        write("T/index.theme",
              "[Icon Theme]\nName=T\nDirectories=16x16/apps\n[16x16/apps]\nSize=16\nType=Fixed\n");
        picture("T/16x16/apps/app-one.png", Qt::red);
        picture("pictures/two.png", Qt::blue);
        const QString one = d.filePath(QStringLiteral("one.desktop"));
        const QString two = d.filePath(QStringLiteral("two.desktop"));
        write("one.desktop",
              "[Desktop Entry]\nType=Application\nName=1\nExec=true\nIcon=app-one\n");
        write("two.desktop", "[Desktop Entry]\nType=Application\nName=2\nExec=true\nIcon=" +
                                 QFile::encodeName(d.filePath(QStringLiteral("pictures/two.png"))) +
                                 "\n");
        const QString cacheFile = d.filePath(QStringLiteral("cache/icons"));
        auto icons = [&] {
            // Each call builds a fresh TFileIcons on the same cacheFile first, then sets the
            // theme.
            auto made = std::make_unique<shell::TFileIcons>(cacheFile);
            QIcon::setThemeSearchPaths({d.path()});  // also forgets what Qt looked up before
            QIcon::setThemeName(QStringLiteral("T"));
            return made;
        };
        // The colour at the picture's centre, or an invalid colour when nothing was found, so a
        // miss fails the comparison.
        auto centre = [](const std::optional<QImage>& image) {
            return image ? QColor(image->pixel(8, 8)) : QColor();
        };
        {
            auto first = icons();
            QCOMPARE(centre(first->SmallIcon(one)), QColor(Qt::red));
            QCOMPARE(centre(first->SmallIcon(two)), QColor(Qt::blue));
            // SaveRemembered writes the icons looked up so far to cacheFile for the next object.
            first->SaveRemembered();
        }
        {
            auto next = icons();
            // Remembered answers from the saved file; RememberedCurrent says whether the theme
            // folders still match what was saved.
            QCOMPARE(centre(next->Remembered(one, 1)), QColor(Qt::red));
            QCOMPARE(centre(next->Remembered(two, 1)), QColor(Qt::blue));
            QVERIFY(next->RememberedCurrent());
        }
        picture("pictures/two.png", Qt::yellow);  // the picture an entry names by path
        {
            auto next = icons();
            QVERIFY(next->Remembered(one, 1));
            // Replacing the picture two.desktop names by path drops only its remembered icon; the
            // theme is untouched, so RememberedCurrent stays true.
            QVERIFY(!next->Remembered(two, 1));
            QVERIFY(next->RememberedCurrent());
            QCOMPARE(centre(next->SmallIcon(two)), QColor(Qt::yellow));
            next->SaveRemembered();
        }
        picture("T/16x16/apps/app-one.png", Qt::green);  // a theme icon, its cache not updated
        {
            auto next = icons();
            // A changed theme picture is not caught per icon: Remembered still gives the old red,
            // RememberedCurrent turns false, and a fresh SmallIcon finds green.
            QCOMPARE(centre(next->Remembered(one, 1)), QColor(Qt::red));
            QVERIFY(!next->RememberedCurrent());
            QCOMPARE(centre(next->SmallIcon(one)), QColor(Qt::green));
            QCOMPARE(centre(next->SmallIcon(two)), QColor(Qt::yellow));
            next->SaveRemembered();
        }
        {
            auto next = icons();
            // After saving again the next object remembers green and is current.
            QCOMPARE(centre(next->Remembered(one, 1)), QColor(Qt::green));
            QVERIFY(next->RememberedCurrent());
        }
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
        // Each row pairs a path with the first icon name expected: a folder, plain text, an
        // executable script, an entry's Icon value, and no name for a missing or empty path.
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
            // SmallIcon is null exactly when there is no name, and otherwise 16 by 16.
            QVERIFY2(icons.SmallIcon(r.path).isNull() == r.first.isEmpty(), qPrintable(r.first));
            if (!r.first.isEmpty()) QCOMPARE(icons.SmallIcon(r.path).size(), QSize(16, 16));
        }
        // At a device pixel ratio of 2: 32 device pixels from the theme, 16 logical.
        const QImage sharp = icons.SmallIcon(text, 2);
        QCOMPARE(sharp.size(), QSize(32, 32));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        // Cached by icon name: many files of one type load one icon.
        const int before = icons.Loaded();
        for (int i = 0; i < 50; ++i)
            icons.SmallIcon(text);
        QCOMPARE(icons.Loaded(), before);
    }
};

// QTEST_MAIN makes the application object and runs each private slot in turn, calling init before
// each and giving _data rows to their tests.
QTEST_MAIN(ShellTest)
#include "shell_test.moc"
