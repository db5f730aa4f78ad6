// TFakeShell: recorded calls and prepared answers.
#include "shell/fakeshell.h"

#include <stdexcept>

namespace shell {
namespace {

// The starting path is recorded even when nothing is queued. An empty queue or a queued
// std::nullopt cancels and leaves `path` unchanged. Answers are used in the order they were
// queued.
bool Answer(QList<std::optional<QString>>& answers, QStringList& starts, QString& path) {
    starts << path;
    if (answers.isEmpty()) return false;
    const std::optional<QString> answer = answers.takeFirst();
    if (!answer) return false;
    path = *answer;
    return true;
}

QImage Square(const QColor& colour, qreal ratio) {
    // At ratio 1.5 the image is qRound(24) = 24 pixels wide. The device pixel ratio keeps its
    // logical size at 16.
    const int size = qRound(16 * ratio);
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(colour);
    icon.setPixel(0, size - 1, qRgba(0, 0, 0, 0));
    icon.setDevicePixelRatio(ratio);
    return icon;
}

}  // namespace

QImage TFakeShell::SmallIcon(const QString& path, qreal ratio) {
    ++smallIconCalls;
    // Every call is counted, also for a path with no colour, which gets a null image.
    if (!iconColours.contains(path)) return {};
    return Square(iconColours.value(path), ratio);
}

std::optional<QImage> TFakeShell::RememberedIcon(const QString& path, qreal ratio) {
    if (!rememberedColours.contains(path)) return std::nullopt;
    return Square(rememberedColours.value(path), ratio);
}

bool TFakeShell::Open(const QString& path) {
    opened << path;
    return openResult;
}

bool TFakeShell::PickFile(QWidget*, QString& path) { return Answer(fileAnswers, fileStarts, path); }

bool TFakeShell::PickFolder(QWidget*, QString& path) {
    return Answer(folderAnswers, folderStarts, path);
}

void TFakeShell::AutostartRegister(const QString& exePath, bool) {
    // Throwing before anything is recorded leaves `autostart` and `autostartWrites` as they were
    // after a failed write.
    if (!autostartWriteError.isEmpty()) throw std::runtime_error(autostartWriteError.toStdString());
    autostartWrites << exePath;
    autostart = true;
}

bool TFakeShell::AutostartUnregister() {
    // Deleting fails when set to fail, or when there is no entry to delete.
    if (autostartDeleteFails || !autostart) return false;
    autostart = false;
    return true;
}

void TFakeShell::TrayAdd(const QIcon&, const QString& tip, QMenu* menu) {
    // An add while the icon is shown is neither counted nor applied, so the tip and menu of the
    // first add stay.
    if (trayShown) return;
    trayShown = true;
    trayTip = tip;
    trayMenu = menu;
    ++trayAdds;
}

void TFakeShell::TrayRemove() {
    // A remove while no icon is shown is not counted.
    if (!trayShown) return;
    trayShown = false;
    ++trayRemoves;
}

}  // namespace shell
