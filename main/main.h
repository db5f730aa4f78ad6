// TF_main: the bar window. A borderless window made of a striped title strip (Panel2) and the
// well of launch buttons (Panel1), built from the settings file.
#pragma once

#include "kit/form.h"
#include "kit/image.h"
#include "kit/label.h"
#include "kit/panel.h"
#include "kit/shape.h"
#include "kit/speedbutton.h"
#include "settings/settingsstore.h"
#include "shell/shell.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include <array>
#include <string>
#include <vector>

class TF_ver;

class TF_main : public kit::TForm {
  public:
    // `settingsPath` is the settings file the bar is built from; `desktop` serves everything the
    // bar asks of the desktop and must outlive the bar.
    TF_main(const std::string& settingsPath, shell::TShell& desktop);
    ~TF_main() override;

    // The window's whole width for `count` entries: 101 below 4, else 31 × count + 7, counting
    // at most kMaxButtons entries.
    static int BarWidth(int count);

    // The bar shows at most this many entries; later ones stay in the file without a button.
    static constexpr int kMaxButtons = 1000;

    // Controls, as the window creates them.
    kit::TPanel* Panel0;
    kit::TPanel* Panel2;  // the title strip
    kit::TPanel* Panel1;  // the well of launch buttons
    kit::TImage* Image1;  // desktop glyph (hidden)
    kit::TImage* Image2;  // documents glyph (hidden)
    kit::TShape *Shape1, *Shape2, *Shape3, *Shape4, *Shape5, *Shape6, *Shape7, *Shape8, *Shape9,
        *Shape10, *Shape11, *Shape12;
    kit::TLabel* Label1;
    kit::TPanel* Panel3;
    kit::TSpeedButton* CL1;
    kit::TPanel* Panel4;
    kit::TSpeedButton* CL2;

    // The bar menu and its items.
    QMenu* PopupMenu1;
    QAction *Post1, *Folder1, *File1, *Delete1, *N5, *N6, *Post2, *N1, *Hopscoot1, *N4, *N2, *N3,
        *Exit1;
    // The version window while it shows.
    TF_ver* F_ver = nullptr;

    // Drag state of the title strip.
    int DragStartX = 0;
    int DragStartY = 0;
    bool DragArmed = false;

    // The bar build: runs when the window is created and after every removal of an entry.
    void FormCreate();
    // Runs when the window is destroyed: saves the position.
    void FormDestroy();
    // Centres Label1 in the strip.
    void TitleCenter();

    void Panel2MouseDown(kit::TControl* sender, Qt::MouseButton button, int x, int y);
    void Panel2MouseMove(kit::TControl* sender, Qt::MouseButtons held, int x, int y);
    void Panel2DblClick(kit::TControl* sender);
    void Exit1Click();
    void N2Click();
    void Post1Click();
    void Folder1Click();
    // Creates or deletes the start-at-login entry, as Post2's caption says.
    void Post2Click();
    // Post2's caption for an entry that is there (削除) or not (登録).
    void ShowAutostart(bool registered);
    // Shows the version window, modally.
    void Hopscoot1Click();

    // Appends an entry for `path` and makes its button and delete item.
    void LaunchPathAdd(const QString& path, bool isFile);
    // Removes the entry of a delete item ("App<k>"), if it is still the entry the item showed,
    // and rebuilds the bar.
    void ButtonDelete(QAction* item);
    // Opens the target of a launch button, read afresh from the settings file.
    void BTNClick(kit::TSpeedButton* button);

    // Moves entry `from` to entry `to`'s place (the entries between shift by one), if entry
    // `from` is still the one its button shows, and rebuilds the bar.
    void ButtonMove(int from, int to);

    // Registers dropped files and folders, in order, as the pickers would: the position is
    // saved once, then each path is appended (a folder gets the bracketed name).
    void PathsDropped(const QStringList& paths);

    // The local paths a drag offers: file URIs of text/uri-list, else the absolute paths of
    // text/plain, one per line. Other URIs are skipped.
    static QStringList LocalPaths(const QMimeData* mime);

    // Marks where a launch button held away from its place would land; hidden while none.
    kit::TShape* DropMark;

    // Opens the bar menu with its top-left corner at `global`; the chosen item's command runs
    // after the menu has closed.
    void PopupAt(QPoint global);

    // The launch buttons, BTN1 first.
    const std::vector<kit::TSpeedButton*>& Buttons() const { return buttons_; }

    // The tray icon's press: the left button brings the bar forward, the right one opens the bar
    // menu at the cursor.
    void TrayIconMessage(Qt::MouseButton button, QPoint cursor);

    // Restores the bar if minimised, raises and activates it; a bar the user could not reach
    // comes back onto a monitor first.
    void RestoreBarWindow();

    // The part of the title strip the bar is dragged by (the strip less its close squares), in
    // the window's coordinates.
    QRect DragArea() const;

    settings::SettingsStore& Store() { return store_; }

    void RightButtonReleased(QPoint global) override;

  protected:
    void setVisible(bool visible) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool BeginWindowMove() override;

  private:
    // Where the user cannot take hold of the bar (less than 10 × 8 pixels of its drag area on
    // any monitor's work area), it moves to the nearest place on the nearest monitor where it
    // lies whole; anywhere else it stays. Writes nothing.
    void KeepReachable();
    void CreateControls();
    void Realign();
    void SetBarSize(int w, int h);
    void CreateMenu();
    void MakeButton(int n, const QString& target, const QString& name);
    void MakeDeleteItem(int n, const QString& caption, const QString& target);
    void DestroyButtonsAndItems();
    // Every launch button and delete item destroyed, then the bar build again.
    void Rebuild();
    // The notification-area icon, with the bar menu for a host that shows it.
    void AddTrayIcon();
    // What a chosen menu item stands for, taken when it is chosen: its command runs later, and
    // a rebuild before then frees the delete items.
    struct TChoice {
        QAction* fixed = nullptr;  // one of the menu's own items, which live as long as the bar
        int entry = 0;             // or a delete item's entry number ("App<k>")
        QStringList shown;         // and the entry it showed (target, name)
    };
    void Dispatch(const TChoice& chosen);
    // Removes entry `k` if it is still the one `shown`, and rebuilds the bar.
    void DeleteEntry(int k, const QStringList& shown);
    // The menu's pictures; decoded at the first popup, or after the first paint.
    void LoadMenuPictures();
    // What the first paint does not need: the tray icon, the menu pictures, the check of
    // remembered icons and what the first launch needs.
    void AfterFirstPaint();
    // Looks up again the icons the first build took from the last start (RememberedIcon), and
    // redraws any that changed.
    void CheckIcons();
    // Looks the button's icon up again and redraws it if it changed.
    void RefreshGlyph(kit::TSpeedButton* b);
    // Asks the shell to watch the targets, the icon theme and the settings file.
    void WatchDesktop();
    // Something watched changed: the list (rebuilt from the file where it differs from what the
    // bar shows, the bar staying where it is), or the icons of some or all targets.
    void DesktopChanged(const QStringList& targets, bool allIcons, bool settings);
    // Whether the settings file's list is not the one the bar shows.
    bool ListChanged();
    // Moves the keyboard's mark to button `index` (clamped) and shows it.
    void MarkButton(int index);
    // Hides the mark (a mouse press); it shows again at the next key.
    void HideMark();
    // The launch button under `global`, or null.
    kit::TSpeedButton* ButtonAt(QPoint global) const;
    // A launch button is held with the left button and the mouse is at `global`.
    void ButtonHeld(kit::TSpeedButton* button, QPoint global);
    void ButtonReleased(kit::TSpeedButton* button, QPoint global);

    settings::SettingsStore store_;
    std::array<kit::TShape*, 12> stripes_{};
    std::vector<kit::TSpeedButton*> buttons_;
    std::vector<QAction*> deleteItems_;
    shell::TShell& shell_;
    QString lastFile_;        // the file picker's last chosen path, which its next run starts with
    QPoint placed_;           // where the last bar build put the window
    QTimer screensChanged_;   // the monitors changed: KeepReachable, once they have settled
    bool autostart_ = false;  // the start-at-login entry starts this program
    bool keepPlace_ = false;  // a rebuild keeps the bar where it is, whatever the file says
    int count_ = 0;           // the stored count the last build read
    bool listPending_ = false;  // the file's list changed while the menu was open
    bool placementChecked_ = false;
    bool panelAsked_ = false;    // the desktop was asked to make the bar a panel, at its first show
    QElapsedTimer shown_;        // since the bar was first exposed
    bool iconsToCheck_ = false;  // the first build drew remembered icons
    std::vector<QAction*> pictured_;  // menu items whose pictures are not loaded yet
    int markIndex_ = 0;               // the keyboard's mark: starts on the first button
    bool markShown_ = false;          // shown once a key has been pressed
    bool dragUsable_ = false;         // the drag over the bar offers a local path
};
