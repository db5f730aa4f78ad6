// TF_ver: layout of the version window.
#include "ver/ver.h"

#include "kit/bevel.h"
#include "kit/reach.h"
#include "res/pictures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

kit::TLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const QString& text,
                       const QFont& font, QColor colour, bool transparent) {
    auto* l = new kit::TLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    l->Caption = text;
    l->setFont(font);
    l->FontColor = colour;
    l->Transparent = transparent;
    return l;
}

}  // namespace

QString TF_ver::VersionText() {
    return QStringLiteral("Version %1.%2")
        .arg(HOPSCOOT_VERSION_MAJOR)
        .arg(HOPSCOOT_VERSION_MINOR, 2, 10, QLatin1Char('0'));
}

TF_ver::TF_ver(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_ver"));
    // A tool frame with a close box only: no minimise or maximise buttons, not resizable.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QCoreApplication::translate("TF_ver", "Ver情報"));
    // Modal to the bar, not to the whole program, so that the tray icon still answers.
    setWindowModality(Qt::WindowModal);
    setFixedSize(209, 131);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kit::kSilver);
    setPalette(pal);
    setFont(kit::WindowFont(12));

    Bevel1 = new kit::TBevel(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(8, 8, 193, 41);
    Bevel1->Shape = kit::TBevel::TShapeKind::Frame;
    Bevel1->Style = kit::TBevelCut::Raised;
    const QString name = QStringLiteral("Hopscoot");
    Label1 = MakeLabel(this, "Label1", {59, 12, 95, 19}, name, kit::WindowFont(19, true, true),
                       Qt::black, true);
    Label2 = MakeLabel(this, "Label2", {67, 32, 75, 12}, VersionText(), kit::WindowFont(12, true),
                       Qt::black, false);
    Label3 = MakeLabel(this, "Label3", {57, 10, 95, 19}, name, kit::WindowFont(19, true, true),
                       Qt::white, true);
    Bevel2 = new kit::TBevel(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setGeometry(0, 56, 209, 75);
    Bevel2->Shape = kit::TBevel::TShapeKind::Box;
    Bevel2->Style = kit::TBevelCut::Lowered;
    Image1 = new kit::TImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 64, 60, 30);
    Image1->Picture = res::Picture(QStringLiteral("logo"));
    Label4 = MakeLabel(this, "Label4", {75, 73, 121, 12}, QStringLiteral("Hopscoot project"),
                       kit::WindowFont(12), Qt::black, true);
    Label5 = MakeLabel(this, "Label5", {12, 112, 134, 12}, QStringLiteral("Email info@example.org"),
                       kit::WindowFont(12), Qt::black, true);
    Label6 =
        MakeLabel(this, "Label6", {12, 101, 185, 12}, QStringLiteral("URL https://example.org/"),
                  kit::WindowFont(12), Qt::black, true);
}

void TF_ver::CentreOver(const QRect& bar) {
    // The client area goes there, whatever frame the window manager adds around it.
    setGeometry(bar.left() + (bar.width() - width()) / 2, bar.top() + (bar.height() - height()) / 2,
                width(), height());
    const QScreen* screen = QGuiApplication::screenAt(bar.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    workArea_ = screen ? screen->availableGeometry() : QRect();
}

void TF_ver::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The frame, and so the title bar, is known once the window manager has shown the window.
    if (!workArea_.isEmpty() && windowHandle()) windowHandle()->installEventFilter(this);
}

bool TF_ver::eventFilter(QObject* watched, QEvent* e) {
    if (watched == windowHandle() && e->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { KeepTitleBarInside(); });
    }
    return QDialog::eventFilter(watched, e);
}

void TF_ver::KeepTitleBarInside() {
    const QRect frame = frameGeometry();
    // The frame above the client area; without a frame, the client area's top row stands in.
    const QRect title(frame.left(), frame.top(), frame.width(),
                      std::max(geometry().top() - frame.top(), 1));
    if (const QPoint by = kit::LeastMoveInside(title, workArea_); !by.isNull()) move(pos() + by);
}

void TF_ver::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;  // no button to press: Esc does nothing
    QDialog::keyPressEvent(e);
}
