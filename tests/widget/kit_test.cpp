// The widget kit on the offscreen platform: the error box and the guard, the plain message box,
// the pictured menu items and the captions in pixels, and the borderless window's move without a
// window manager.
#include "kit/bevel.h"
#include "kit/caption.h"
#include "kit/classicstyle.h"
#include "kit/form.h"
#include "kit/guard.h"
#include "kit/messagebox.h"
#include "kit/panel.h"
#include "kit/translations.h"
#include "widgettest.h"

#include <QDialogButtonBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

using namespace widgettest;

namespace {

// A silver image of `size` logical pixels at `ratio` with a caption drawn in the box `r`, by
// `draw`, in the window font of `pixels` (bold when asked) and black.
template <typename Draw>
QImage Captioned(QSize size, qreal ratio, int pixels, bool bold, Draw draw) {
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(kit::kSilver);
    QPainter p(&image);
    p.setFont(kit::WindowFont(pixels, bold));
    p.setPen(Qt::black);
    draw(p);
    return image;
}

// A form whose window move is started by the test.
class MovableForm : public kit::TForm {
  public:
    using kit::TForm::BeginWindowMove;
    using kit::TForm::TForm;
};

}  // namespace

class KitTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { kit::InstallLook(); }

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

    void plainMessageBox() {
        BoxSeen seen;
        AnswerNextBox(&seen);
        kit::ShowPlainMessage(QStringLiteral("起動に失敗しました"), QStringLiteral("Hopscoot"));
        QCOMPARE(seen.text, QStringLiteral("起動に失敗しました"));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
    }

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
        const QRect item = menu.actionGeometry(pictured);
        QCOMPARE(item.height(), kit::kPicturedItemHeight);
        QVERIFY(menu.actionGeometry(plain).height() != kit::kPicturedItemHeight);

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
        QCOMPARE(At(img, o.x() + 1, o.y() + 16), kit::kSilver);
        menu.hide();
    }

    void captionsLookAsTextDrawnDirectly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<qreal>("ratio");
        const int centre = Qt::AlignCenter | Qt::TextSingleLine;
        const int topLeft = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        QTest::newRow("title") << "Hopscoot" << QRect(90, 2, 60, 12) << centre << 12 << false
                               << 1.0;
        QTest::newRow("title, ratio 2")
            << "Hopscoot" << QRect(90, 2, 60, 12) << centre << 12 << false << 2.0;
        QTest::newRow("title, ratio 3")
            << "Hopscoot" << QRect(7, 3, 61, 13) << centre << 12 << false << 3.0;
        QTest::newRow("Japanese, bold")
            << "閉じる 登録" << QRect(5, 5, 80, 14) << topLeft << 11 << true << 1.0;
        QTest::newRow("wider than its box") << "A caption far too long for its box"
                                            << QRect(20, 4, 40, 12) << centre << 12 << false << 1.0;
        QTest::newRow("empty") << "" << QRect(0, 0, 30, 12) << centre << 12 << false << 1.0;
    }

    void captionsLookAsTextDrawnDirectly() {
        QFETCH(QString, text);
        QFETCH(QRect, box);
        QFETCH(int, flags);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(qreal, ratio);
        const QSize size(160, 24);
        const QImage direct = Captioned(size, ratio, pixels, bold,
                                        [&](QPainter& p) { p.drawText(box, flags, text); });
        QByteArray keptKey;
        QImage kept;
        kit::SetCaptionMemory({[](const QByteArray&) { return std::optional<QImage>(); },
                               [&](const QByteArray& key, const QImage& picture) {
                                   keptKey = key;
                                   kept = picture;
                               }});
        const auto captioned = [&] {
            return Captioned(size, ratio, pixels, bold,
                             [&](QPainter& p) { kit::DrawCaption(p, box, flags, text); });
        };
        kit::RedrawCaptions();
        QCOMPARE(captioned(), direct);
        QVERIFY(!keptKey.isEmpty());
        QCOMPARE(kept.isNull(), text.isEmpty());
        // The picture kept is drawn as the text was, by a later run that draws no text.
        kit::RedrawCaptions();
        int found = 0;
        kit::SetCaptionMemory({[&](const QByteArray& key) {
                                   ++found;
                                   return key == keptKey ? std::optional(kept) : std::nullopt;
                               },
                               [](const QByteArray&, const QImage&) { QFAIL("drawn again"); }});
        QCOMPARE(captioned(), direct);
        QCOMPARE(found, 1);
        QCOMPARE(captioned(), direct);
        QCOMPARE(found, 1);  // looked up once
        kit::SetCaptionMemory({});
    }

    void aRememberedCaptionIsDrawnUntilTheCaptionsAreRedrawn() {
        const QRect box(10, 2, 60, 12);
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        const QString text = QStringLiteral("Hopscoot");
        // What an earlier run kept under other fonts: a red bar.
        QImage stale(20, 3, QImage::Format_ARGB32_Premultiplied);
        stale.fill(Qt::red);
        stale.setOffset(QPoint(4, 5));
        bool remembered = true;
        kit::SetCaptionMemory(
            {[&](const QByteArray&) { return remembered ? std::optional(stale) : std::nullopt; },
             [](const QByteArray&, const QImage&) {}});
        kit::RedrawCaptions();
        auto draw = [&] {
            return Captioned(QSize(80, 16), 1, 12, false,
                             [&](QPainter& p) { kit::DrawCaption(p, box, flags, text); });
        };
        const QImage before = draw();
        QCOMPARE(At(before, box.x() + 4, box.y() + 5), QColor(Qt::red));
        QCOMPARE(At(before, box.x() + 23, box.y() + 7), QColor(Qt::red));
        QCOMPARE(At(before, box.x() + 24, box.y() + 7), kit::kSilver);
        remembered = false;  // the fonts changed: the memory forgot it
        kit::RedrawCaptions();
        const QImage after = draw();
        QCOMPARE(after, Captioned(QSize(80, 16), 1, 12, false,
                                  [&](QPainter& p) { p.drawText(box, flags, text); }));
        kit::SetCaptionMemory({});
    }

    void antialiasedTextIsDrawnDirectly() {
        int asked = 0;
        kit::SetCaptionMemory({[&](const QByteArray&) {
                                   ++asked;
                                   return std::optional<QImage>();
                               },
                               [&](const QByteArray&, const QImage&) { ++asked; }});
        QImage image(40, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QFont smooth = kit::WindowFont(12);
        smooth.setStyleStrategy(QFont::PreferAntialias);
        p.setFont(smooth);
        kit::DrawCaption(p, image.rect(), Qt::AlignCenter, QStringLiteral("Hop"));
        p.end();
        QCOMPARE(asked, 0);
        QImage white(40, 16, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(image != white);  // drawn all the same
        kit::SetCaptionMemory({});
    }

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
    void theToolkitSpeaksTheUsersLanguage() {
        QVERIFY(!kit::InstallToolkitTranslations(QLocale(QLocale::English, QLocale::UnitedStates)));
        QDialogButtonBox before(QDialogButtonBox::Cancel);
        QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
        QVERIFY(kit::InstallToolkitTranslations(QLocale(QLocale::Japanese, QLocale::Japan)));
        QDialogButtonBox after(QDialogButtonBox::Cancel);
        QVERIFY2(
            after.button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("キャンセル")),
            qPrintable(after.button(QDialogButtonBox::Cancel)->text()));
    }
};

QTEST_MAIN(KitTest)
#include "kit_test.moc"
