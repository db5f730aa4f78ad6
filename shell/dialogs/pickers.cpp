// The file and folder pickers.
#include "shell/dialogs/pickers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace shell {
namespace {

// Qt's own dialog is ours to place: on the owner's monitor, centred across and a third down.
void Place(QFileDialog& dialog, QWidget* owner) {
    QScreen* screen = owner ? owner->screen() : nullptr;
    if (!screen) return;
    dialog.adjustSize();
    const QRect m = screen->geometry();
    dialog.move(m.left() + (m.width() - dialog.width()) / 2,
                m.top() + (m.height() - dialog.height()) / 3);
}

// Runs the dialog. Typing a path opens the name completer's popup, and Enter accepts the dialog
// without closing that popup; left open, it would swallow the next mouse press on the bar.
int Run(QFileDialog& dialog) {
    const int result = dialog.exec();
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    return result;
}

}  // namespace

// Qt's own file dialog takes one typed name as it stands. The stock dialog splits what was typed
// at double quotes (a habit meant for choosing several files), so `it's "q".sh` would come back
// as "q"; here the typed text, relative to the shown folder unless absolute, is the path.
class TOpenDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    // The path accepted by typing; empty when the dialog chose it some other way.
    QString typed;

    void accept() override {
        typed.clear();
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString text = edit ? edit->text() : QString();
        if (text.isEmpty()) return QFileDialog::accept();
        QString path = text;
        if (!QDir::isAbsolutePath(text)) {
            const QString folder = directory().absolutePath();
            path = folder.endsWith(QLatin1Char('/')) ? folder + text
                                                     : folder + QLatin1Char('/') + text;
        }
        if (QFileInfo(path).isDir()) {  // a folder is entered, as the stock dialog does
            setDirectory(path);
            edit->clear();
            return;
        }
        typed = path;
        QDialog::accept();
    }
};

TFilePicker::TFilePicker(QWidget* owner) : QObject(owner), owner_(owner) {}

bool TFilePicker::Execute(QString& path) {
    if (!dialog_) {
        dialog_ = new TOpenDialog(owner_, QCoreApplication::translate("Pickers", kTitle));
        dialog_->setObjectName(QStringLiteral("OpenDialog1"));
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        dialog_->setFileMode(QFileDialog::AnyFile);  // a typed missing name is returned as typed
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setSizeGripEnabled(true);
    }
    if (!path.isEmpty()) {
        dialog_->setDirectory(QFileInfo(path).absolutePath());
        dialog_->selectFile(path);
    }
    Place(*dialog_, owner_);
    dialog_->typed.clear();
    if (Run(*dialog_) != QDialog::Accepted) return false;
    if (!dialog_->typed.isEmpty()) {
        path = dialog_->typed;
        return true;
    }
    if (dialog_->selectedFiles().isEmpty()) return false;  // the desktop's own chooser
    path = dialog_->selectedFiles().constFirst();
    return true;
}

bool FolderSelect(QWidget* owner, QString& path) {
    QFileDialog dialog(owner, QCoreApplication::translate("Pickers", kFolderTitle), path);
    dialog.setObjectName(QStringLiteral("FolderSelect"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::WindowModal);
    // The status line: the full path of the current selection, empty for anything else.
    auto* status = new QLabel(&dialog);
    status->setObjectName(QStringLiteral("status"));
    status->setText(path);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
    }
    QObject::connect(&dialog, &QFileDialog::currentChanged, status, [status](const QString& p) {
        status->setText(QFileInfo(p).isDir() ? QFileInfo(p).absoluteFilePath() : QString());
    });
    QObject::connect(&dialog, &QFileDialog::directoryEntered, status,
                     [status](const QString& p) { status->setText(p); });
    Place(dialog, owner);
    if (Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().constFirst();
    return true;
}

}  // namespace shell
