// TF_main: layout, bar build, title strip behaviour.
#include "main/main.h"

#include "kit/classicstyle.h"
#include "kit/guard.h"
#include "kit/messagebox.h"
#include "kit/modal.h"
#include "kit/reach.h"
#include "res/pictures.h"
#include "settings/launchlist.h"
#include "ver/ver.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kDesignWidth = 246;  // the stored layout's width; the stripes stretch from it
constexpr int kExpandedHeight = 53;
constexpr int kCollapsedHeight = 20;
constexpr int kStripHeight = 16;
constexpr int kMinimumWidth = 101;

struct Stripe {
    int left, top, width;
    bool white;
};
// Shape1 .. Shape12 at the strip's design width of 242.
constexpr Stripe kStripes[12] = {
    {19, 2, 202, true},  {20, 3, 203, false},  {19, 4, 202, true},  {20, 5, 203, false},
    {19, 6, 202, true},  {20, 7, 203, false},  {19, 8, 202, true},  {20, 9, 203, false},
    {19, 10, 202, true}, {20, 11, 203, false}, {19, 12, 202, true}, {20, 13, 203, false},
};

QString FromFile(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string ToFile(const QString& s) { return s.toUtf8().toStdString(); }

// A launch button's glyph: the target's icon on a 16 × 16 silver square, or one of the two
// built-in pictures for the four names that stand for the desktop and documents folders.
QImage GlyphFor(const QImage& icon, const QString& name, const QImage& desktop,
                const QImage& documents) {
    if (name == QStringLiteral("[デスクトップ]") || name == QStringLiteral("[ﾃﾞｽｸﾄｯﾌﾟ]")) {
        return desktop;
    }
    if (name == QStringLiteral("[My Documents]") || name == QStringLiteral("[マイ ドキュメント]")) {
        return documents;
    }
    // 16 × 16 logical pixels, at the icon's device pixel ratio.
    const qreal ratio = icon.isNull() ? 1 : icon.devicePixelRatio();
    QImage glyph(qRound(16 * ratio), qRound(16 * ratio), QImage::Format_RGB32);
    glyph.setDevicePixelRatio(ratio);
    glyph.fill(kit::kSilver);
    if (!icon.isNull()) {
        QPainter p(&glyph);
        p.drawImage(0, 0, icon);
    }
    return glyph;
}

}  // namespace

TF_main::TF_main(const std::string& settingsPath, shell::TShell& desktop)
    : kit::TForm(nullptr), store_(settingsPath), shell_(desktop) {
    setObjectName(QStringLiteral("F_main"));
    // A plain frameless window, not Qt::Tool: under openbox a frameless tool window can keep a
    // stale pos() of 0,0 after it is shown, which would be saved at exit.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Hopscoot"));
    setFont(kit::WindowFont(12));
    move(0, 0);
    setFixedSize(kDesignWidth, kExpandedHeight);
    kit::SetMessageOwner(this);
    kit::ReturnFocusAfterModals(this);
    CreateControls();
    CreateMenu();
    shell_.OnTrayPress = [this](Qt::MouseButton b, QPoint cursor) {
        kit::Guard([&] { TrayIconMessage(b, cursor); });
    };
    shell_.OnDesktopChange = [this](const QStringList& targets, bool allIcons, bool settings) {
        kit::Guard([&] { DesktopChanged(targets, allIcons, settings); });
    };
    DropMark = new kit::TShape(Panel1);
    DropMark->setObjectName(QStringLiteral("DropMark"));
    DropMark->PenColor = Qt::black;
    DropMark->BrushColor = Qt::transparent;
    DropMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    DropMark->hide();
    setAcceptDrops(true);
    Realign();
    // A monitor added, removed or resized: the bar may have been on the part that went.
    screensChanged_.setSingleShot(true);
    screensChanged_.setInterval(50);  // one look after a burst of changes
    connect(&screensChanged_, &QTimer::timeout, this, [this] { KeepReachable(); });
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, &screensChanged_, qOverload<>(&QTimer::start));
        connect(screen, &QScreen::availableGeometryChanged, &screensChanged_,
                qOverload<>(&QTimer::start));
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        screensChanged_.start();
    });
    connect(qApp, &QGuiApplication::screenRemoved, &screensChanged_, qOverload<>(&QTimer::start));
    kit::Guard([this] { FormCreate(); });
}

TF_main::~TF_main() {
    kit::Guard([this] { FormDestroy(); });
    shell_.OnTrayPress = nullptr;
    shell_.OnDesktopChange = nullptr;
}

int TF_main::BarWidth(int count) {
    // The bar shows at most kMaxButtons entries, whatever the stored count says.
    return count < 4 ? kMinimumWidth : 31 * std::min(count, kMaxButtons) + 7;
}

void TF_main::CreateControls() {
    Panel0 = new kit::TPanel(this);
    Panel0->setObjectName(QStringLiteral("Panel0"));
    Panel0->BevelOuter = kit::TBevelCut::Raised;
    Panel0->BevelInner = kit::TBevelCut::Raised;

    Panel2 = new kit::TPanel(Panel0);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->BevelOuter = kit::TBevelCut::None;
    Panel2->Caption = QStringLiteral("Hopscoot");

    Panel1 = new kit::TPanel(Panel0);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->BevelOuter = kit::TBevelCut::Lowered;
    Panel1->BevelInner = kit::TBevelCut::Lowered;
    Panel1->setFont(kit::WindowFont(11));
    QPalette red = Panel1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Panel1->setPalette(red);

    Image1 = new kit::TImage(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 2, 17, 17);
    Image1->hide();
    Image2 = new kit::TImage(Panel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(16, 2, 17, 17);
    Image2->hide();
    Image1->Picture = res::Picture(QStringLiteral("desktop"));
    Image2->Picture = res::Picture(QStringLiteral("documents"));

    kit::TShape** named[12] = {&Shape1, &Shape2, &Shape3, &Shape4,  &Shape5,  &Shape6,
                               &Shape7, &Shape8, &Shape9, &Shape10, &Shape11, &Shape12};
    for (int i = 0; i < 12; ++i) {
        auto* s = new kit::TShape(Panel2);
        s->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        s->PenColor = kStripes[i].white ? QColor(Qt::white) : kit::kGray;
        s->OnMouseMove = [this](kit::TControl* c, Qt::MouseButtons b, int x, int y) {
            Panel2MouseMove(c, b, x, y);
        };
        auto arm = [this](kit::TControl* c, Qt::MouseButton b, int x, int y) {
            Panel2MouseDown(c, b, x, y);
        };
        // Shape5 and Shape12 arm the drag when a press ends instead of when it begins.
        if (i == 4 || i == 11) {
            s->OnMouseUp = arm;
        } else {
            s->OnMouseDown = arm;
        }
        *named[i] = stripes_[static_cast<std::size_t>(i)] = s;
    }

    Label1 = new kit::TLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->Caption = QStringLiteral("Hopscoot");
    Label1->Alignment = Qt::AlignCenter;
    Label1->Transparent = false;
    Label1->setGeometry(90, 2, 60, 12);

    Panel3 = new kit::TPanel(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->BevelOuter = kit::TBevelCut::Lowered;
    Panel3->setGeometry(2, 2, 13, 13);
    CL1 = new kit::TSpeedButton(Panel3);
    CL1->setObjectName(QStringLiteral("CL1"));
    CL1->setGeometry(1, 1, 11, 11);

    Panel4 = new kit::TPanel(Panel2);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->BevelOuter = kit::TBevelCut::Lowered;
    CL2 = new kit::TSpeedButton(Panel4);
    CL2->setObjectName(QStringLiteral("CL2"));
    CL2->setGeometry(1, 1, 11, 11);

    for (kit::TControl* c :
         {static_cast<kit::TControl*>(Panel2), static_cast<kit::TControl*>(Label1)}) {
        c->OnMouseDown = [this](kit::TControl* s, Qt::MouseButton b, int x, int y) {
            Panel2MouseDown(s, b, x, y);
        };
        c->OnMouseMove = [this](kit::TControl* s, Qt::MouseButtons b, int x, int y) {
            Panel2MouseMove(s, b, x, y);
        };
        c->OnDblClick = [this](kit::TControl* s) { Panel2DblClick(s); };
    }
    CL1->OnClick = CL2->OnClick = [this](kit::TControl*) { Exit1Click(); };
    CL1->AccessibleName = CL2->AccessibleName = QCoreApplication::translate("TF_main", "閉じる");
}

// The stored layout's anchors: Panel0 fills the window, Panel2 is docked to its top, Panel1
// fills the rest, the stripes stretch with the strip and Panel4 keeps its distance to the
// strip's right edge.
void TF_main::Realign() {
    const int w = width(), h = height();
    Panel0->setGeometry(0, 0, w, h);
    const int inner = std::max(w - 4, 0);
    Panel2->setGeometry(2, 2, inner, std::min(kStripHeight, std::max(h - 4, 0)));
    Panel1->setGeometry(2, 2 + kStripHeight, inner, std::max(h - 4 - kStripHeight, 0));
    const int stretch = inner - (kDesignWidth - 4);
    for (std::size_t i = 0; i < stripes_.size(); ++i) {
        stripes_[i]->setGeometry(kStripes[i].left, kStripes[i].top,
                                 std::max(kStripes[i].width + stretch, 0), 1);
    }
    Panel4->setGeometry(inner - 16, 2, 13, 13);
}

void TF_main::SetBarSize(int w, int h) {
    // The user cannot resize the bar: its minimum and maximum size are its size, which tells
    // tiling window managers (i3, sway) to float it instead of filling the screen with it.
    setFixedSize(std::max(w, kMinimumWidth), h);
    Realign();  // now, not at the next resize event: a hidden window gets that only when shown
}

void TF_main::FormCreate() {
    // The first build's tray icon comes right after the first paint (AfterFirstPaint), which
    // does not need it; a rebuild's add finds it there and changes nothing.
    if (shown_.isValid()) AddTrayIcon();
    ShowAutostart(shell_.AutostartRegistered(QCoreApplication::applicationFilePath()));
    store_.EnsureExists();
    const settings::BarSettings bar = settings::ReadBar(store_, kMaxButtons);
    if (!keepPlace_) {
        move(x(), bar.top);
        move(bar.left, y());
    }
    count_ = bar.list.count;
    SetBarSize(BarWidth(bar.list.count), height());
    KeepReachable();  // a stored place the user could not reach; the file keeps it until the end
    placed_ = pos();
    for (const settings::LaunchEntry& e : bar.list.entries) {
        MakeButton(e.number, FromFile(e.target), FromFile(e.name));
        MakeDeleteItem(e.number, FromFile(e.name), FromFile(e.target));
    }
    // The keyboard's mark stays where it was, or on the last button when the list got shorter.
    markIndex_ = std::clamp(markIndex_, 0, std::max(static_cast<int>(buttons_.size()) - 1, 0));
    if (markShown_ && !buttons_.empty())
        buttons_[static_cast<std::size_t>(markIndex_)]->SetMarked(true);
    TitleCenter();
}

void TF_main::FormDestroy() {
    shell_.TrayRemove();
    settings::PositionSave(store_, y(), x());
}

void TF_main::TitleCenter() { Label1->move((Panel2->width() - 60) / 2, 2); }

void TF_main::Panel2MouseDown(kit::TControl*, Qt::MouseButton, int x, int y) {
    HideMark();
    DragStartX = x;
    DragStartY = y;
    DragArmed = true;
}

void TF_main::Panel2MouseMove(kit::TControl*, Qt::MouseButtons held, int x, int y) {
    if (!(held & Qt::LeftButton)) return;
    if (x == DragStartX && y == DragStartY) return;
    if (!DragArmed) return;
    BeginWindowMove();
    DragArmed = false;
}

void TF_main::Panel2DblClick(kit::TControl*) {
    SetBarSize(width(), Panel1->height() == 0 ? kExpandedHeight : kCollapsedHeight);
    repaint();
}

void TF_main::Exit1Click() { close(); }

void TF_main::N2Click() {}

// --- the bar menu ------------------------------------------------------------------------------

void TF_main::CreateMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption, bool pictured) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (pictured) pictured_.push_back(a);  // pictures come with LoadMenuPictures
        return a;
    };
    auto separator = [this](const char* name) {
        QAction* a = PopupMenu1->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // Top-level items show an access key in parentheses; submenu captions are never altered.
    Post1 = item(PopupMenu1, "Post1", QCoreApplication::translate("TF_main", "登録(&U)"), true);
    auto* post1Menu = new QMenu(PopupMenu1);
    Folder1 = item(post1Menu, "Folder1", QCoreApplication::translate("TF_main", "フォルダ"), true);
    File1 = item(post1Menu, "File1", QCoreApplication::translate("TF_main", "ファイル"), true);
    Post1->setMenu(post1Menu);
    Delete1 = item(PopupMenu1, "Delete1", QCoreApplication::translate("TF_main", "削除(&W)"), true);
    N5 = separator("N5");
    N6 = item(PopupMenu1, "N6", QCoreApplication::translate("TF_main", "ｽﾀｰﾄｱｯﾌﾟ"), true);
    auto* n6Menu = new QMenu(PopupMenu1);
    Post2 = item(n6Menu, "Post2", QString(), false);
    N6->setMenu(n6Menu);
    N1 = separator("N1");
    Hopscoot1 =
        item(PopupMenu1, "Hopscoot1", QCoreApplication::translate("TF_main", "Ver情報(&V)"), true);
    N4 = separator("N4");
    N2 = item(PopupMenu1, "N2", QCoreApplication::translate("TF_main", "ｷｬﾝｾﾙ"), false);
    N3 = separator("N3");
    Exit1 = item(PopupMenu1, "Exit1", QCoreApplication::translate("TF_main", "閉じる(&Z)"), true);
    // Whoever chose the item (this program's popup, or a tray host showing the exported menu),
    // its command runs once the menu has closed and its code has returned. What the item stands
    // for is taken now: a command run before this one may rebuild the bar and free the item.
    connect(PopupMenu1, &QMenu::triggered, this, [this](QAction* chosen) {
        TChoice choice;
        if (chosen->objectName().startsWith(QLatin1String("App"))) {
            choice.entry = chosen->objectName().mid(3).toInt();
            choice.shown = chosen->data().toStringList();
        } else {
            choice.fixed = chosen;
        }
        QTimer::singleShot(0, this, [this, choice] { kit::Guard([&] { Dispatch(choice); }); });
    });
    connect(PopupMenu1, &QMenu::aboutToHide, this, [this] {
        if (!listPending_) return;
        listPending_ = false;
        QTimer::singleShot(0, this,
                           [this] { kit::Guard([&] { DesktopChanged({}, false, true); }); });
    });
}

void TF_main::RightButtonReleased(QPoint global) { PopupAt(global); }

void TF_main::contextMenuEvent(QContextMenuEvent* e) {
    // The mouse opens the menu on the right button's release (RightButtonReleased); Qt reports
    // the mouse's context-menu event on the press. Only the keyboard's is taken here.
    if (e->reason() == QContextMenuEvent::Keyboard) {
        PopupAt(mapToGlobal(QPoint(0, 0)));
        e->accept();
    } else {
        e->ignore();
    }
}

void TF_main::LoadMenuPictures() {
    for (QAction* a : pictured_)
        a->setIcon(kit::MenuPicture(res::Picture(a->objectName().toLower())));
    pictured_.clear();
}

void TF_main::AddTrayIcon() {
    shell_.TrayAdd(res::ProgramIcon(), QStringLiteral("Hopscoot"), PopupMenu1);
}

void TF_main::AfterFirstPaint() {
    LoadMenuPictures();  // the tray may export the menu, pictures included
    AddTrayIcon();
    CheckIcons();
    shell_.PrepareOpen();
    WatchDesktop();
}

void TF_main::WatchDesktop() {
    QStringList targets;
    for (const kit::TSpeedButton* b : buttons_)
        targets << b->AccessibleDescription;
    shell_.Watch(targets, QFile::decodeName(QByteArray::fromStdString(store_.Path())));
}

void TF_main::DesktopChanged(const QStringList& targets, bool allIcons, bool settings) {
    // Another program changed the list (an editor, a copy sharing the file): the bar shows the
    // file's list, where it stands now. The bar's own writes leave the list as it shows it.
    if (settings && ListChanged()) {
        // Not under an open menu: its delete items stay what they showed (a stale one removes
        // nothing), and the bar follows the file once the menu has closed.
        if (PopupMenu1->isVisible()) {
            listPending_ = true;
            return;
        }
        const QScopedValueRollback<bool> keep(keepPlace_, true);
        return Rebuild();  // every icon looked up again
    }
    for (kit::TSpeedButton* b : buttons_)
        if (allIcons || targets.contains(b->AccessibleDescription)) RefreshGlyph(b);
}

bool TF_main::ListChanged() {
    const settings::BarSettings bar = settings::ReadBar(store_, kMaxButtons);
    if (bar.list.count != count_ || bar.list.entries.size() != buttons_.size()) return true;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const settings::LaunchEntry& e = bar.list.entries[i];
        if (FromFile(e.target) != buttons_[i]->AccessibleDescription ||
            FromFile(e.name) != buttons_[i]->Hint)
            return true;
    }
    return false;
}

void TF_main::RefreshGlyph(kit::TSpeedButton* b) {
    const QImage glyph = GlyphFor(shell_.SmallIcon(b->AccessibleDescription, devicePixelRatioF()),
                                  b->Hint, Image1->Picture, Image2->Picture);
    if (glyph != b->Glyph()) b->SetGlyph(glyph);
}

void TF_main::CheckIcons() {
    if (!iconsToCheck_) return;
    iconsToCheck_ = false;
    // Icons remembered from the last start are checked now that the bar is on screen: where the
    // desktop may have changed them, each is looked up again, and one that changed is redrawn.
    if (shell_.RememberedIconsCurrent()) return;
    for (kit::TSpeedButton* b : buttons_)
        RefreshGlyph(b);
}

void TF_main::PopupAt(QPoint global) {
    // Asked again while it is open (a tray host's repeated ContextMenu): the open one moves there.
    if (PopupMenu1->isVisible()) {
        PopupMenu1->move(global);
        return;
    }
    LoadMenuPictures();
    PopupMenu1->exec(global);  // the chosen item arrives through the menu's triggered signal
}

void TF_main::Dispatch(const TChoice& chosen) {
    if (chosen.entry > 0) return DeleteEntry(chosen.entry, chosen.shown);
    if (chosen.fixed == Folder1) return Folder1Click();
    if (chosen.fixed == File1) return Post1Click();
    if (chosen.fixed == N2) return N2Click();
    if (chosen.fixed == Exit1) return Exit1Click();
    if (chosen.fixed == Post2) return Post2Click();
    if (chosen.fixed == Hopscoot1) return Hopscoot1Click();
}

void TF_main::MakeDeleteItem(int n, const QString& caption, const QString& target) {
    if (!Delete1->menu()) Delete1->setMenu(new QMenu(PopupMenu1));
    QAction* a = Delete1->menu()->addAction(caption);  // "&" marks an access key, "&&" shows "&"
    a->setObjectName(QStringLiteral("App%1").arg(n));
    a->setData(QStringList{target, caption});  // the entry it showed, checked when chosen
    deleteItems_.push_back(a);
}

// --- launch buttons ----------------------------------------------------------------------------

void TF_main::MakeButton(int n, const QString& target, const QString& name) {
    auto* b = new kit::TSpeedButton(Panel1);
    b->setObjectName(QStringLiteral("BTN%1").arg(n));
    b->setGeometry(31 * (n - 1) + 2, 2, 30, 30);
    b->Hint = name;
    b->ShowHint = true;
    b->AccessibleName = name;
    b->AccessibleDescription = target;
    // The first build, before the bar is on screen, takes icons remembered from the last start
    // where it can; AfterFirstPaint checks them.
    const qreal ratio = devicePixelRatioF();
    std::optional<QImage> icon;
    if (!shown_.isValid()) icon = shell_.RememberedIcon(target, ratio);
    if (icon)
        iconsToCheck_ = true;
    else
        icon = shell_.SmallIcon(target, ratio);
    b->SetGlyph(GlyphFor(*icon, name, Image1->Picture, Image2->Picture));
    b->OnClick = [this, b](kit::TControl*) { BTNClick(b); };
    b->OnMouseDown = [this](kit::TControl*, Qt::MouseButton, int, int) { HideMark(); };
    b->SetMarked(markShown_ && n - 1 == markIndex_);
    b->OnMouseMove = [this, b](kit::TControl*, Qt::MouseButtons held, int x, int y) {
        if (held & Qt::LeftButton) ButtonHeld(b, b->mapToGlobal(QPoint(x, y)));
    };
    b->OnMouseUp = [this, b](kit::TControl*, Qt::MouseButton button, int x, int y) {
        if (button == Qt::LeftButton) ButtonReleased(b, b->mapToGlobal(QPoint(x, y)));
    };
    b->show();
    buttons_.push_back(b);
}

void TF_main::Rebuild() {
    DestroyButtonsAndItems();
    FormCreate();
    if (shown_.isValid()) WatchDesktop();  // the targets may be others now
}

void TF_main::DestroyButtonsAndItems() {
    for (kit::TSpeedButton* b : buttons_)
        delete b;
    buttons_.clear();
    for (QAction* a : deleteItems_)
        delete a;
    deleteItems_.clear();
    if (QMenu* m = Delete1->menu()) {
        Delete1->setMenu(nullptr);
        m->deleteLater();
    }
}

void TF_main::LaunchPathAdd(const QString& path, bool isFile) {
    // One transaction: a refused write leaves the file and the bar as they were.
    const auto added = settings::LaunchList(store_).Append(ToFile(path), isFile);
    const int n = added.number;
    if (n != static_cast<int>(buttons_.size()) + 1 && n <= kMaxButtons) {
        // The list changed outside this copy (a hand edit, or a copy under another name that
        // shares the file): show what the file holds rather than a bar that disagrees with it.
        return Rebuild();
    }
    SetBarSize(BarWidth(n), height());
    if (n <= kMaxButtons) {
        MakeButton(n, path, FromFile(added.name));
        MakeDeleteItem(n, FromFile(added.name), path);  // what the append stored under its lock
    }
    TitleCenter();
}

void TF_main::ButtonDelete(QAction* item) {
    DeleteEntry(item->objectName().mid(3).toInt(), item->data().toStringList());
}

void TF_main::DeleteEntry(int k, const QStringList& shown) {
    settings::PositionSave(store_, y(), x());
    // Only the entry the item showed is removed. When another copy sharing the file changed the
    // list meanwhile, nothing is removed and the rebuild shows the list as it is now.
    settings::LaunchList(store_).RemoveIf(k, ToFile(shown.value(0)), ToFile(shown.value(1)));
    Rebuild();
}

void TF_main::MarkButton(int index) {
    if (buttons_.empty()) return;
    markIndex_ = std::clamp(index, 0, static_cast<int>(buttons_.size()) - 1);
    markShown_ = true;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->SetMarked(static_cast<int>(i) == markIndex_);
    // A screen reader follows the mark.
    QAccessibleEvent focus(buttons_[static_cast<std::size_t>(markIndex_)], QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void TF_main::HideMark() {
    markShown_ = false;
    for (kit::TSpeedButton* b : buttons_)
        b->SetMarked(false);
}

bool TF_main::event(QEvent* e) {
    // The desktop's theme changed (a light/dark switch, the settings): where that changed the
    // icon theme, every icon follows.
    if (e->type() == QEvent::ThemeChange && shown_.isValid()) {
        kit::Guard([this] {
            if (!shell_.FollowIconTheme()) return;
            for (kit::TSpeedButton* b : buttons_)
                RefreshGlyph(b);
        });
    }
    // Tab and Shift+Tab move the mark (the bar has no focus chain of its own).
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            const int count = static_cast<int>(buttons_.size());
            if (count > 0) {
                const int step = key == Qt::Key_Tab ? 1 : count - 1;
                MarkButton(markShown_ ? (markIndex_ + step) % count : markIndex_);
            }
            return true;
        }
    }
    return kit::TForm::event(e);
}

void TF_main::keyPressEvent(QKeyEvent* e) {
    const int last = static_cast<int>(buttons_.size()) - 1;
    switch (e->key()) {
        case Qt::Key_Left:
            return MarkButton(markShown_ ? markIndex_ - 1 : markIndex_);
        case Qt::Key_Right:
            return MarkButton(markShown_ ? markIndex_ + 1 : markIndex_);
        case Qt::Key_Home:
            return MarkButton(0);
        case Qt::Key_End:
            return MarkButton(last);
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (last < 0) return;
            MarkButton(markIndex_);
            // Exactly as a click on the marked button.
            return buttons_[static_cast<std::size_t>(markIndex_)]->Click();
        default:
            kit::TForm::keyPressEvent(e);
    }
}

kit::TSpeedButton* TF_main::ButtonAt(QPoint global) const {
    for (kit::TSpeedButton* b : buttons_) {
        if (b->isVisible() && b->rect().contains(b->mapFromGlobal(global))) return b;
    }
    return nullptr;
}

void TF_main::ButtonHeld(kit::TSpeedButton* button, QPoint global) {
    kit::TSpeedButton* over = ButtonAt(global);
    if (!over || over == button) {
        DropMark->hide();
        return;
    }
    DropMark->setGeometry(over->geometry());
    DropMark->show();
    DropMark->raise();
}

void TF_main::ButtonReleased(kit::TSpeedButton* button, QPoint global) {
    DropMark->hide();
    kit::TSpeedButton* over = ButtonAt(global);
    if (!over || over == button) return;  // a click, or nothing
    const auto index = [this](kit::TSpeedButton* b) {
        return static_cast<int>(std::find(buttons_.begin(), buttons_.end(), b) - buttons_.begin()) +
               1;
    };
    // After the release has been handled: the move rebuilds the bar, buttons included.
    QTimer::singleShot(0, this, [this, from = index(button), to = index(over)] {
        kit::Guard([&] { ButtonMove(from, to); });
    });
}

void TF_main::ButtonMove(int from, int to) {
    settings::PositionSave(store_, y(), x());
    const QStringList shown =
        from >= 1 && from <= static_cast<int>(deleteItems_.size())
            ? deleteItems_[static_cast<std::size_t>(from - 1)]->data().toStringList()
            : QStringList();
    // When another copy changed the list meanwhile nothing moves; the rebuild shows the file.
    settings::LaunchList(store_).MoveIf(from, to, ToFile(shown.value(0)), ToFile(shown.value(1)));
    Rebuild();
}

QStringList TF_main::LocalPaths(const QMimeData* mime) {
    QStringList paths;
    if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            if (!url.isLocalFile()) continue;
            if (url.host() == QLatin1String("localhost")) {
                QUrl here = url;
                here.setHost(QString());
                paths << here.toLocalFile();
            } else if (url.host().isEmpty() && !url.path().isEmpty()) {
                paths << url.toLocalFile();
            }  // file://otherhost/...: another machine's file
        }
    } else if (mime->hasText()) {
        for (QString line : mime->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            if (line.startsWith(QLatin1Char('/'))) paths << line;
        }
    }
    return paths;
}

void TF_main::PathsDropped(const QStringList& paths) {
    settings::PositionSave(store_, y(), x());
    for (const QString& path : paths)
        LaunchPathAdd(path, !QFileInfo(path).isDir());  // a refusal ends the drop here
}

void TF_main::dragEnterEvent(QDragEnterEvent* e) {
    dragUsable_ = !LocalPaths(e->mimeData()).isEmpty();  // once per drag, not per move
    if (dragUsable_) e->acceptProposedAction();
}

void TF_main::dragMoveEvent(QDragMoveEvent* e) {
    if (dragUsable_) e->acceptProposedAction();
}

void TF_main::dropEvent(QDropEvent* e) {
    const QStringList paths = LocalPaths(e->mimeData());
    if (paths.isEmpty()) return;
    e->acceptProposedAction();
    // After the drop has been answered: an error box must not hold the dragging program.
    QTimer::singleShot(0, this, [this, paths] { kit::Guard([&] { PathsDropped(paths); }); });
}

void TF_main::BTNClick(kit::TSpeedButton* button) {
    const std::string target = settings::LaunchList(store_).TargetOf(ToFile(button->objectName()));
    if (!target.empty()) shell_.Open(FromFile(target));  // a failed launch shows nothing
}

// --- registration ------------------------------------------------------------------------------

void TF_main::Post1Click() {
    settings::PositionSave(store_, y(), x());
    QString path = lastFile_;
    if (shell_.PickFile(this, path)) {
        lastFile_ = path;
        LaunchPathAdd(path, true);
    }
}

void TF_main::Post2Click() {
    if (!autostart_) {
        // A failed write raises the error box and leaves the caption as it is.
        shell_.AutostartRegister(QCoreApplication::applicationFilePath(), settings::Portable());
        ShowAutostart(true);
    } else if (shell_.AutostartUnregister()) {
        ShowAutostart(false);
    } else {
        kit::ShowPlainMessage(QCoreApplication::translate("TF_main", "ｽﾀｰﾄｱｯﾌﾟ削除失敗！"));
    }
}

void TF_main::ShowAutostart(bool registered) {
    autostart_ = registered;
    // The command the item runs: delete the entry that is there, or register one.
    Post2->setText(registered ? QCoreApplication::translate("TF_main", "削除")
                              : QCoreApplication::translate("TF_main", "登録"));
}

void TF_main::Hopscoot1Click() {
    // Each showing owns its window. The tray's menu can open another one while this one shows;
    // F_ver names the innermost and returns to the outer one when that closes.
    TF_ver ver(this);
    const QScopedValueRollback<TF_ver*> current(F_ver, &ver);
    ver.CentreOver(geometry());
    ver.exec();
}

void TF_main::Folder1Click() {
    settings::PositionSave(store_, y(), x());
    QString p = QStringLiteral("/");
    if (shell_.PickFolder(this, p)) LaunchPathAdd(p, false);
}

void TF_main::TrayIconMessage(Qt::MouseButton button, QPoint cursor) {
    if (button == Qt::LeftButton) RestoreBarWindow();
    if (button == Qt::RightButton) PopupAt(cursor);
}

void TF_main::RestoreBarWindow() {
    KeepReachable();
    if (isMinimized()) {
        showNormal();
    } else if (!isVisible()) {
        show();
    }
    raise();
    activateWindow();
}

QRect TF_main::DragArea() const {
    const int from = Panel2->x() + Panel3->geometry().right() + 1;
    return QRect(from, Panel2->y(), Panel2->x() + Panel4->x() - from, Panel2->height());
}

void TF_main::KeepReachable() {
    const QPoint now = pos();
    const QPoint to =
        kit::ReachablePlace(QRect(now, size()), DragArea().translated(now), kit::WorkAreas());
    if (to != now) move(to);
}

void TF_main::setVisible(bool visible) {
    if (visible && !isVisible()) {
        winId();  // the native window must exist to carry the hint before it is mapped
        if (!placementChecked_) windowHandle()->installEventFilter(this);
        if (!panelAsked_) {
            panelAsked_ = true;
            shell_.PlaceAsPanel(this);
        }
        shell_.SkipTaskbar(this);
    }
    kit::TForm::setVisible(visible);
}

bool TF_main::BeginWindowMove() {
    // A Wayland panel has no window manager to move it: the desktop moves it for the bar.
    if (shell_.BeginPanelMove(this)) return true;
    return kit::TForm::BeginWindowMove();
}

void TF_main::moveEvent(QMoveEvent* e) {
    kit::TForm::moveEvent(e);
    // Workaround: i3 places a floating window with the frame it would give it, then drops the
    // frame our hints ask for and leaves the bar that frame's width off its place (seen: 2 right,
    // 18 down, right after the first expose). A window-manager move that lands elsewhere within
    // a quarter second of the bar's first showing is asked back, once; no hand is that quick, so
    // any later move is the user's and stays.
    if (isVisible() && !placementChecked_ && e->spontaneous()) {
        placementChecked_ = true;
        if (pos() != placed_ && shown_.isValid() && shown_.elapsed() < 250) move(placed_);
    }
}

bool TF_main::eventFilter(QObject* watched, QEvent* e) {
    if (watched == windowHandle() && e->type() == QEvent::Expose && windowHandle()->isExposed()) {
        shown_.start();
        windowHandle()->removeEventFilter(this);
        // Once this expose has been painted.
        QTimer::singleShot(0, this, [this] { kit::Guard([this] { AfterFirstPaint(); }); });
    }
    return kit::TForm::eventFilter(watched, e);
}

void TF_main::resizeEvent(QResizeEvent* e) {
    kit::TForm::resizeEvent(e);
    Realign();
}
