// The widget kit on the offscreen platform: the error box and the guard, the plain message box,
// the pictured menu items in pixels, and the borderless window's move without a window manager.
#include "kit/bevel.h"
#include "kit/classicstyle.h"
#include "kit/form.h"
#include "kit/guard.h"
#include "kit/messagebox.h"
#include "kit/panel.h"
#include "kit/reach.h"
#include "kit/translations.h"
#include "widgettest.h"

#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace widgettest;

namespace {

// A form whose window move is started by the test.
class MovableForm : public kit::TForm {
  public:
    using kit::TForm::BeginWindowMove;
    using kit::TForm::TForm;
};

}  // namespace

// QtTest runs these private slots in declaration order. initTestCase installs the look before any
// widget is made.
class KitTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { kit::InstallLook(); }

    // ErrorBoxText appends "." unless the text ends in '.', ')', '!' or a space, or is empty. A
    // trailing slash or multibyte character still gets the full stop.
    void errorBoxFullStopRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "boom"
                               << "boom.";
        QTest::newRow("ends with a full stop") << "done."
                                               << "done.";
        QTest::newRow("ends with a parenthesis") << "I/O エラー (5)"
                                                 << "I/O エラー (5)";
        QTest::newRow("ends with a bang") << "no!"
                                          << "no!";
        QTest::newRow("ends with a slash (0x2F)") << "/tmp/"
                                                  << "/tmp/.";
        QTest::newRow("ends with a multibyte character") << "/x/Hopscoot.ini に書き込めません"
                                                         << "/x/Hopscoot.ini に書き込めません.";
        QTest::newRow("ends with a space") << "gap "
                                           << "gap ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxFullStopRule() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(kit::ErrorBoxText(text), shown);
    }

    // An exception thrown from OnMouseDown surfaces as a critical box with the expected title and
    // the full-stop rule applied. The box is armed before the press, so its text, icon and title
    // are captured.
    void anExceptionLeavingAHookShowsTheErrorBox() {
        kit::TForm form;
        auto* panel = new kit::TPanel(&form);
        panel->setGeometry(0, 0, 20, 20);
        panel->OnMouseDown = [](kit::TControl*, Qt::MouseButton, int, int) {
            throw std::runtime_error("boom");
        };
        BoxSeen seen;
        AnswerNextBox(&seen);
        Send(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {1, 1});
        QCOMPARE(seen.text, QStringLiteral("boom."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.title, QStringLiteral("Hopscoot"));
    }

    // The plain message is shown as given, with no full stop added and no icon.
    void plainMessageBox() {
        BoxSeen seen;
        AnswerNextBox(&seen);
        kit::ShowPlainMessage(QStringLiteral("起動に失敗しました"), QStringLiteral("Hopscoot"));
        QCOMPARE(seen.text, QStringLiteral("起動に失敗しました"));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
    }

    // Each box is checked with and without an owner whose font is a 20-point serif. Both must use
    // WindowFont(12)'s family at 12 pixels. The owner is cleared at the end so later tests never
    // see this destroyed widget.
    void bothBoxesUseTheWindowFont() {
        const QFont expected = kit::WindowFont(12);
        for (bool owned : {false, true}) {
            QWidget owner;
            owner.setFont(QFont(QStringLiteral("DejaVu Serif"), 20));  // not inherited
            kit::SetMessageOwner(owned ? &owner : nullptr);
            BoxSeen error, plain;
            AnswerNextBox(&error);
            kit::ShowErrorBox(QStringLiteral("boom"));
            AnswerNextBox(&plain);
            kit::ShowPlainMessage(QStringLiteral("ｽﾀｰﾄｱｯﾌﾟ削除失敗！"));
            for (const BoxSeen* seen : {&error, &plain}) {
                QCOMPARE(QFontInfo(seen->font).family(), QFontInfo(expected).family());
                QCOMPARE(seen->font.pixelSize(), 12);
            }
        }
        kit::SetMessageOwner(nullptr);
    }

    // The picture is olive, with a white 16×16 square at 4..19 on both axes.
    void thePainterDrawsPicturedItems() {
        // A 24 × 24 picture: a white sheet on an olive background.
        QImage picture(24, 24, QImage::Format_RGB32);
        picture.fill(QColor(128, 128, 0));
        for (int y = 4; y < 20; ++y)
            for (int x = 4; x < 20; ++x)
                picture.setPixel(x, y, qRgb(255, 255, 255));
        QMenu menu;
        QAction* pictured = menu.addAction(QStringLiteral("登録(&U)"));
        pictured->setIcon(kit::MenuPicture(picture));
        QAction* plain = menu.addAction(QStringLiteral("ｷｬﾝｾﾙ"));
        menu.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // A pictured row must be kPicturedItemHeight tall, and a plain row a different height.
        const QRect item = menu.actionGeometry(pictured);
        QCOMPARE(item.height(), kit::kPicturedItemHeight);
        QVERIFY(menu.actionGeometry(plain).height() != kit::kPicturedItemHeight);

        // Making the item active draws its highlight before the menu is grabbed into an image.
        menu.setActiveAction(pictured);
        const QImage img = menu.grab().toImage();
        const QPoint o = item.topLeft();
        QCOMPARE(At(img, o.x() + 5, o.y()), QColor(Qt::white));       // frame, top
        QCOMPARE(At(img, o.x(), o.y() + 5), QColor(Qt::white));       // frame, left
        QCOMPARE(At(img, o.x() + 17, o.y() + 5), kit::kGray);         // frame, right
        QCOMPARE(At(img, o.x() + 5, o.y() + 17), kit::kGray);         // frame, bottom
        QCOMPARE(At(img, o.x() + 18, o.y() + 2), QColor(0, 0, 128));  // highlight from here
        QCOMPARE(At(img, item.right() - 2, o.y() + 2), QColor(0, 0, 128));
        // Scaled into the cell: the sheet in the middle, the olive keyed out at the corner.
        QCOMPARE(At(img, o.x() + 1 + 8, o.y() + 1 + 8), QColor(Qt::white));
        // The olive corner comes out as the menu's silver.
        QCOMPARE(At(img, o.x() + 1, o.y() + 16), kit::kSilver);
        menu.hide();
    }

    // The form starts at 100,100, and the press point at local 30,25 is 130,125 on screen. Each
    // later move keeps the grab offset, so the form ends at 130,125 minus grab.
    void withoutAWindowManagerTheFormFollowsTheMouse() {
        MovableForm form;
        form.setGeometry(100, 100, 50, 20);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint grab = QCursor::pos() - form.pos();  // where the form was taken
        QVERIFY(!form.BeginWindowMove());  // the offscreen platform has no system move
        Send(&form, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {30, 25});
        const QPoint moved = QPoint(130, 125) - grab;  // the mouse is at 130,125 on the screen
        QCOMPARE(form.pos(), moved);
        Send(&form, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {30, 25});
        Send(&form, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {5, 5});
        QCOMPARE(form.pos(), moved);  // the release ended the move
    }

    // Runs last: the translations stay installed for the rest of the process.
    void aWindowOffEveryMonitorGoesToTheNearest_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("placed");
        // Two monitors side by side, the right one lower and smaller; the handle is the frame's
        // top 16 rows less 15 pixels at each end.
        QTest::newRow("reachable on the left one") << QRect(-60, -5, 101, 53) << QPoint(-60, -5);
        QTest::newRow("reachable on the right one")
            << QRect(1000, 250, 101, 53) << QPoint(1000, 250);
        QTest::newRow("9 pixels on each") << QRect(1000, 100, 101, 53) << QPoint(923, 100);
        QTest::newRow("off the right one's right")
            << QRect(2000, 300, 101, 53) << QPoint(1623, 300);
        QTest::newRow("above the right one") << QRect(1300, 0, 101, 53) << QPoint(1300, 200);
        QTest::newRow("far off the left one") << QRect(-99999, 400, 101, 53) << QPoint(0, 400);
        QTest::newRow("larger than the monitor")
            << QRect(5000, 5000, 2000, 53) << QPoint(1024, 747);
    }
    void aWindowOffEveryMonitorGoesToTheNearest() {
        QFETCH(QRect, frame);
        QFETCH(QPoint, placed);
        const QList<QRect> areas{QRect(0, 0, 1024, 768), QRect(1024, 200, 700, 600)};
        // Built from the frame: the handle is 71 columns by 16 rows for a 101-wide frame.
        const QRect handle = frame.adjusted(15, 0, -15, 0)
                                 .intersected(QRect(frame.left(), frame.top(), frame.width(), 16));
        QCOMPARE(kit::ReachablePlace(frame, handle, areas), placed);
    }

    // The offset brings the whole rectangle inside the area. A rectangle at (900,760) sized 215×20
    // ends at 1115,780, so it moves −91,−12. One already inside gets (0,0).
    void theLeastMoveThatPutsAPartInside() {
        const QRect area(0, 0, 1024, 768);
        QCOMPARE(kit::LeastMoveInside(QRect(-54, -39, 215, 20), area), QPoint(54, 39));
        QCOMPARE(kit::LeastMoveInside(QRect(900, 760, 215, 20), area), QPoint(-91, -12));
        QCOMPARE(kit::LeastMoveInside(QRect(400, 300, 215, 20), area), QPoint());
    }

    // Rows: the C locale gives "ja", the first listed language, while German with no German texts
    // gives "en", not the first.
    void theProgramSpeaksTheFirstLanguageItHas_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QString>("spoken");
        const QStringList jaEn{"ja", "en"};
        QTest::newRow("C") << "C" << jaEn << "ja";
        QTest::newRow("Japanese") << "ja_JP" << jaEn << "ja";
        QTest::newRow("English") << "en_US" << jaEn << "en";
        QTest::newRow("British English") << "en_GB" << jaEn << "en";
        QTest::newRow("German, no German texts") << "de_DE" << jaEn << "en";
        QTest::newRow("German, with German texts")
            << "de_DE" << QStringList{"ja", "en", "de"} << "de";
    }
    void theProgramSpeaksTheFirstLanguageItHas() {
        QFETCH(QString, locale);
        QFETCH(QStringList, available);
        QFETCH(QString, spoken);
        QCOMPARE(kit::ProgramLanguage(QLocale(locale), available), spoken);
    }

    // With no translation installed, known and unknown texts both come back unchanged, paths
    // included.
    void messagesKeepTheirPathsWhateverTheLanguage() {
        // No translation installed: the texts as written, and unknown texts as they are.
        QCOMPARE(kit::TranslatedMessage(QStringLiteral("/a b/c に書き込めません")),
                 QStringLiteral("/a b/c に書き込めません"));
        QCOMPARE(kit::TranslatedMessage(QStringLiteral("something else")),
                 QStringLiteral("something else"));
    }

    // Installing the Japanese translations returns "ja" and also changes Qt's own Cancel button. A
    // box made afterward shows the Japanese text, and on failure the actual text is printed.
    void theToolkitSpeaksTheProgramsLanguage() {
        QDialogButtonBox before(QDialogButtonBox::Cancel);
        QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
        QCOMPARE(kit::InstallTranslations(QLocale(QLocale::Japanese, QLocale::Japan)),
                 QStringLiteral("ja"));
        QDialogButtonBox after(QDialogButtonBox::Cancel);
        QVERIFY2(
            after.button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("キャンセル")),
            qPrintable(after.button(QDialogButtonBox::Cancel)->text()));
    }
};

QTEST_MAIN(KitTest)
#include "kit_test.moc"
