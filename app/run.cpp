// The program: the single-instance guard, the application, the bar, the loop.
#include "app/run.h"

#include "app/application.h"
#include "app/singleinstance.h"
#include "kit/classicstyle.h"
#include "kit/messagebox.h"
#include "main/main.h"
#include "res/pictures.h"
#include "settings/settingsstore.h"
#include "shell/desktopshell.h"
#include "shell/display.h"

#include <QFileInfo>
#include <QIcon>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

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

}  // namespace

namespace app {

int Run(int argc, char** argv, const std::function<void(QWidget&)>& beforeShow) {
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
    (void)argc;
    app::THopscootApplication application(argCount, args.data());
    const QString exeName = ExecutableFileName(argv[0]);
    // No application display name: Qt would append it to every window title ("Ver情報 — …").
    // Captions are given explicitly instead.
    kit::InstallLook();
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(res::kProgramIcon)));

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
