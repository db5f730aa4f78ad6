// The file and folder pickers of the register commands.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace shell {

class TOpenDialog;

// The file picker. It lives as long as its owner, so the dialog keeps its state between runs.
// Any name may be typed, also one of a file that does not exist. The desktop's own chooser is
// used where the platform theme offers one.
class TFilePicker : public QObject {
  public:
    explicit TFilePicker(QWidget* owner);

    // Shows the picker modal to its owner (the tray icon stays live), starting with `path` (the
    // last chosen file) filled in. True, with `path` the chosen file's full path, when the user
    // chose a file; false, `path` unchanged, when cancelled.
    bool Execute(QString& path);

    static constexpr const char* kTitle =
        QT_TRANSLATE_NOOP("Pickers", "登録ファイルを選択して下さい");

  private:
    QWidget* owner_;
    TOpenDialog* dialog_ = nullptr;  // made at the first run: start-up never pays for it
};

// The folder picker: file-system folders only, opening on `path`, with a status line that shows
// the full path of the current selection. On confirmation `path` becomes the chosen folder's
// full path and the result is true.
bool FolderSelect(QWidget* owner, QString& path);

inline constexpr const char* kFolderTitle =
    QT_TRANSLATE_NOOP("Pickers", "フォルダを選択して下さい。");

}  // namespace shell
