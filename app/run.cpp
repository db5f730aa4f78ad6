// The program: the single-instance guard, the application, the bar, the loop.
#include "app/run.h"

#include "app/application.h"
#include "app/singleinstance.h"
#include "kit/classicstyle.h"
#include "kit/messagebox.h"
#include "kit/translations.h"
#include "main/main.h"
#include "res/pictures.h"
#include "settings/settingsstore.h"
#include "shell/desktopshell.h"
#include "shell/display.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QFileInfo>
#include <QIcon>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// --help and --version, as every program answers them: on stdout, touching no display, guard or
// file. True when one was answered (the program then ends); any other argument is ignored.
bool AnsweredInfoOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("hopscoot %s\n", HOPSCOOT_VERSION);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "Usage: hopscoot [--help | --version]\n"
                "\n"
                "Hopscoot is a small resident launcher bar: a row of buttons, one per registered\n"
                "file or folder; a click opens it as the file manager would. Right-click the bar\n"
                "for its menu. Starting it again brings the running bar forward.\n"
                "\n"
                "The list of entries and the bar's position are kept in\n"
                "  %s\n"
                "\n"
                "  --help     show this help and exit\n"
                "  --version  show the version and exit\n"
                "\n"
                "See hopscoot(1) for more.\n",
                settings::SettingsPath(false).c_str());
            return true;
        }
    }
    return false;
}

// The executable's file name, from the running image rather than from how it was called.
QString ExecutableFileName(const char* argv0) {
    QFileInfo exe(QStringLiteral("/proc/self/exe"));
    QString target = exe.symLinkTarget();
    return QFileInfo(target.isEmpty() ? QString::fromLocal8Bit(argv0) : target).fileName();
}

// The title a window has before the program sets its own: the executable's file name cut at
// its first ".", every character after the first in lower case.
QString DefaultTitle(const QString& exeFileName) {
    QString stem = exeFileName.section(QLatin1Char('.'), 0, 0);
    return stem.left(1) + stem.mid(1).toLower();
}

// SIGTERM (the session's end, systemd), SIGHUP (the terminal went) and SIGINT (Ctrl+C) end the
// program the normal way: the loop ends, the guard goes, the bar saves its position. The handler
// only writes a byte to a pipe; the loop reads it.
class TEndOnSignals {
  public:
    TEndOnSignals() {
        if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
        writeEnd = pipe_[1];
        struct sigaction action {};
        action.sa_handler = [](int) {
            const char byte = 1;
            (void)!::write(writeEnd, &byte, 1);
        };
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGHUP, SIGINT})
            ::sigaction(sig, &action, nullptr);
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                         [] { QApplication::quit(); });
    }

  private:
    static inline int writeEnd = -1;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

namespace app {

int Run(int argc, char** argv, const std::function<void(QWidget&)>& beforeShow) {
    if (AnsweredInfoOption(argc, argv)) return 0;
    // Qt aborts on a display it cannot open: the program says which and ends cleanly instead.
    const shell::DisplayChoice display = shell::ChooseDisplay();
    if (display.platform.isEmpty()) {
        std::fprintf(stderr, "hopscoot: %s\n", display.problem.toLocal8Bit().constData());
        return 0;
    }
    // The platform goes to the toolkit as an argument, not through the environment, so that
    // programs the bar launches do not inherit it.
    QByteArray platformFlag("-platform"), platform = display.platform;
    std::vector<char*> args{argv[0], platformFlag.data(), platform.data(), nullptr};
    int argCount = 3;
    // A layer surface is placed by the program: Qt's Wayland platform must keep the position the
    // bar gives its window rather than pin it to the output's corner. Read once, while the
    // platform starts; taken out again so that launched programs do not inherit it.
    const bool freePositions =
        display.layerShell && !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_FIXED_POSITIONS");
    if (freePositions) qputenv("QT_WAYLAND_DISABLE_FIXED_POSITIONS", "1");
    app::THopscootApplication application(argCount, args.data());
    if (freePositions) qunsetenv("QT_WAYLAND_DISABLE_FIXED_POSITIONS");
    const QString exeName = ExecutableFileName(argv[0]);
    // No application display name: Qt would append it to every window title ("Ver情報 — …").
    // Captions are given explicitly instead.
    kit::InstallLook();
    kit::InstallTranslations();
    QApplication::setWindowIcon(res::ProgramIcon());

    app::TSingleInstance guard(exeName);
    switch (guard.Acquire()) {
        case app::TSingleInstance::Claim::Second:
            return 0;
        case app::TSingleInstance::Claim::Failed:
            kit::ShowPlainMessage(QStringLiteral("起動に失敗しました"), DefaultTitle(exeName));
            return 0;
        case app::TSingleInstance::Claim::First:
            break;
    }

    TEndOnSignals endOnSignals;
    // The session manager's end of the session ends the program the same way.
    QObject::connect(&application, &QGuiApplication::commitDataRequest,
                     [] { QApplication::quit(); });
    shell::TDesktopShell desktop;
    auto bar = std::make_unique<TF_main>(settings::SettingsPath(), desktop);
    guard.OnBringForward = [bar = bar.get()] { bar->RestoreBarWindow(); };
    if (beforeShow) beforeShow(*bar);
    bar->show();
    bar->activateWindow();
    QApplication::exec();

    guard.Release();
    bar.reset();  // FormDestroy saves the position
    return 0;
}

}  // namespace app
