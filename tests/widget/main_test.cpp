// The bar window on the offscreen platform, with a recording desktop: layout in real pixels,
// the title strip's drag arming and collapse, the bar build from the settings file, launch
// buttons, the bar menu, registration, deletion, the start-at-login toggle and the tray icon.
#include "main/main.h"
#include "kit/bevel.h"
#include "kit/classicstyle.h"
#include "kit/guard.h"
#include "settings/errors.h"
#include "settings/launchlist.h"
#include "shell/fakeshell.h"
#include "ver/ver.h"
#include "widgettest.h"

#include <QAccessible>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <vector>

using namespace widgettest;

namespace {

// A bar whose window-manager move and menu are recorded instead of started.
class RecordingBar : public TF_main {
  public:
    using TF_main::TF_main;
    // Counts calls to BeginWindowMove; dragArming compares it with each row's expected number of
    // window-manager moves.
    int moves = 0;
    // Counts right-button releases that reach RightButtonReleased; dragArming expects it to equal
    // the number of right releases it sent.
    int menus = 0;
    // Replaces the bar menu with a count, so a right release in dragArming leaves no popup open to
    // block the next step.
    void RightButtonReleased(QPoint) override { ++menus; }

  protected:
    // Returning true reports the move as started. The rows show that a started move clears
    // DragArmed, so a second move adds nothing to this count.
    bool BeginWindowMove() override {
        ++moves;
        return true;
    }
};

// One synthetic mouse event on a named control of the bar.
struct Step {
    // Object name of the target, found with findChild on the bar; a name that is not found fails
    // the row with that name.
    const char* control;
    QEvent::Type type;
    // For presses and double clicks this is both the changing button and the held buttons. For
    // moves the loop sends it only as held, and for releases only as the changing button.
    Qt::MouseButton button;
    // Position in the target control's own coordinates.
    QPoint pos;
};
using Steps = std::vector<Step>;

// Three entries whose targets /a, /b and /c get red, green and blue icons from init. BTN2's name
// holds a '|' for the tooltip cut, and BTN3's holds an '&' that the delete menu shows as it
// stands.
const char kThree[] =
    "[BUTTON]\ncount=3\n[OnClick]\nBTN1=/a\nBTN2=/b\nBTN3=/c\n"
    "[Button_Name]\nBTN1=a\nBTN2=b|second part\nBTN3=c&d\n";

}  // namespace

// Registers Steps with the meta-type system so it can be a QTest data column and come back through
// QFETCH.
Q_DECLARE_METATYPE(Steps)

class MainTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The recording desktop: it stores opens, icon lookups, tray calls and answers. init resets
    // it, so every counter starts at zero in each test.
    shell::TFakeShell shell_;
    // Lives in the temporary folder; init deletes it before each test, so a test that seeds
    // nothing starts with no file.
    QString ini() const { return dir_.filePath(QStringLiteral("Hopscoot.ini")); }

    // Seeds the file before constructing, because the bar reads its settings in the constructor.
    // The unique_ptr lets a test destroy the bar early, and destruction is when the position is
    // saved.
    std::unique_ptr<TF_main> Bar(const std::string& bytes) {
        Seed(ini(), bytes);
        return std::make_unique<TF_main>(ini().toStdString(), shell_);
    }

  private slots:
    // Runs once for the whole suite; every kit::kGray and kit::kSilver pixel check below relies on
    // the installed look.
    void initTestCase() { kit::InstallLook(); }
    // Runs before every test function, so no test sees the file or the shell state of the one
    // before.
    void init() {
        QFile::remove(ini());
        shell_ = shell::TFakeShell();
        // The fake returns a solid icon of this colour for each target, which is why glyph checks
        // read the colour at the centre pixel (8, 8).
        shell_.iconColours = {{"/a", Qt::red}, {"/b", Qt::green}, {"/c", Qt::blue}};
    }

    // Widths follow 31 × count + 7 with 101 as the least: 4 gives 131 and 10 gives 317, while 3
    // would give 100 and is raised to 101. labelLeft matches (width − 4 − 60) / 2 rounded down,
    // e.g. (131 − 64) / 2 = 33.
    void layoutInPixels_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("labelLeft");
        QTest::newRow("no entries") << 0 << 101 << 18;
        QTest::newRow("three entries") << 3 << 101 << 18;
        QTest::newRow("four entries") << 4 << 131 << 33;
        QTest::newRow("ten entries") << 10 << 317 << 126;
    }
    void layoutInPixels() {
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(int, labelLeft);
        // Only the count is written, so the row's width depends on the count alone.
        Seed(ini(), "[BUTTON]\ncount=" + std::to_string(count) + "\n");
        TF_main bar(ini().toStdString(), shell_);
        // The height stays 53 whatever the count, and only the width follows it.
        QCOMPARE(bar.size(), QSize(width, 53));
        const QImage img = bar.grab().toImage();
        const QColor white(Qt::white), gray = kit::kGray, silver = kit::kSilver;
        const int w = width, h = 53;

        // Panel0: raised outer ring at 0 and raised inner ring at 1.
        for (int ring = 0; ring < 2; ++ring) {
            // Ring 0 is the window's edge and ring 1 lies one pixel inside it. The +3 and +30
            // offsets keep the edge checks away from the corners, which are tested apart.
            const int l = ring, t = ring, r = w - 1 - ring, b = h - 1 - ring;
            QCOMPARE(At(img, l + 3, t), white);   // top
            QCOMPARE(At(img, l, t + 30), white);  // left
            QCOMPARE(At(img, r, t + 30), gray);   // right
            QCOMPARE(At(img, l + 3, b), gray);    // bottom
            QCOMPARE(At(img, r, t), gray);        // top-right corner takes the shadow
            QCOMPARE(At(img, l, b), gray);        // bottom-left corner too
        }
        // Panel1 at (2,18): two lowered rings, then silver. Buttons (top 2, 30 high) cover the
        // inner bottom ring, so it is checked in the one-pixel gap after BTN1 (well x 32).
        QCOMPARE(bar.Panel1->geometry(), QRect(2, 18, w - 4, 33));
        // Lowered rings invert the raised colours: gray at top and left, white at bottom and
        // right. Row 18 + 32 − ring is Panel1's last two rows, because Panel1 is 33 high.
        for (int ring = 0; ring < 2; ++ring) {
            QCOMPARE(At(img, 2 + 32, 18 + ring), gray);
            QCOMPARE(At(img, 2 + ring, 18 + 10), gray);
            QCOMPARE(At(img, 2 + 32, 18 + 32 - ring), white);
            QCOMPARE(At(img, w - 3 - ring, 18 + 10), white);
        }
        // A point well inside Panel1, clear of its rings, must read silver.
        QCOMPARE(At(img, 10, 30), silver);

        // Stripes: white rows at strip tops 2,4..12 from 19, gray rows 3..13 from 20, both
        // stretched with the strip, under Label1's silver box.
        QCOMPARE(bar.Label1->geometry(), QRect(labelLeft, 2, 60, 12));
        // How far the strip is wider than 242 pixels; it is negative for narrow bars. At width 101
        // it is 97 − 242 = −145, so the white stripe runs from x 21 to 21 + 202 − 145 − 1 = 77.
        const int stretch = (w - 4) - 242;
        // Window columns of Label1, which is 60 wide: at labelLeft 18 they are 20 to 79.
        const int labelL = 2 + labelLeft, labelR = labelL + 59;
        for (int row = 0; row < 12; ++row) {
            const bool isWhite = row % 2 == 0;
            // Strip row 2 + row in window coordinates, so the twelve stripe rows are window rows 4
            // to 15.
            const int y = 2 + 2 + row;
            // White rows start at strip x 19 and gray rows one pixel later; gray rows are also one
            // pixel longer (203 against 202).
            const int first = 2 + (isWhite ? 19 : 20);
            const int last = first + (isWhite ? 202 : 203) + stretch - 1;
            const QColor line = isWhite ? white : gray;
            // The pixels just outside both ends must be silver, which pins each stripe's length
            // exactly.
            QCOMPARE(At(img, first - 1, y), silver);
            QCOMPARE(At(img, last + 1, y), silver);
            for (int x = first; x <= last; ++x) {
                // Label1 spans window rows 4 to 15, so every stripe row is covered and only the
                // column decides.
                const bool underLabel = x >= labelL && x <= labelR && y <= 2 + 13;
                if (!underLabel) QCOMPARE(At(img, x, y), line);
            }
        }
        // Label1's box is silver where no letter is (its top row holds no glyph pixels).
        for (int x = labelL; x <= labelR; ++x)
            QCOMPARE(At(img, x, 4), silver);

        // Panel4 keeps 16 pixels to the strip's right edge; its lowered ring shows it.
        QCOMPARE(bar.Panel4->geometry(), QRect(w - 4 - 16, 2, 13, 13));
        // Panel4's left column is window x 2 + (w − 4 − 16) = w − 18, and its row 5 is window y 9.
        // Gray on the left and white at +12 on the right make a lowered ring 13 pixels wide.
        QCOMPARE(At(img, w - 18, 4 + 5), gray);
        QCOMPARE(At(img, w - 18 + 12, 4 + 5), white);
        // The left box mirrors Panel4 at the strip's left edge.
        QCOMPARE(bar.Panel3->geometry(), QRect(2, 2, 13, 13));
        // Both close buttons are 11 × 11 at offset (1, 1) in their parent's coordinates.
        QCOMPARE(bar.CL1->geometry(), QRect(1, 1, 11, 11));
        QCOMPARE(bar.CL2->geometry(), QRect(1, 1, 11, 11));
    }

    // All rows are above the button limit. The last is the largest int, so a plain 31 × count
    // would overflow.
    void aStoredCountBeyondTheLimit_data() {
        QTest::addColumn<QByteArray>("count");
        QTest::newRow("1001") << QByteArray("1001");
        QTest::newRow("5000") << QByteArray("5000");
        QTest::newRow("2147483647") << QByteArray("2147483647");
    }
    void aStoredCountBeyondTheLimit() {
        QFETCH(QByteArray, count);
        auto bar =
            Bar("[POSITION]\ntop=200\nleft=300\n[BUTTON]\ncount=" + count.toStdString() + "\n");
        // The width stops at 1000 buttons: 31 × 1000 + 7 = 31007, for every row.
        QCOMPARE(bar->size(), QSize(31 * 1000 + 7, 53));
        // An oversized count does not stop the position section from being read.
        QCOMPARE(bar->pos(), QPoint(300, 200));
        // BarWidth clamps on its own; count.toInt() fits in an int for every row.
        QCOMPARE(TF_main::BarWidth(count.toInt()), 31007);
    }

    // No seed, so the file is missing and the bar has no entries and the least width, 101.
    void collapseAndExpand() {
        TF_main bar(ini().toStdString(), shell_);
        // A left double click on the title strip collapses the bar.
        Send(bar.Panel2, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {50, 8});
        // 20 = Panel2's 16 rows plus Panel0's two-pixel ring above and below; Panel1 keeps zero
        // height.
        QCOMPARE(bar.height(), 20);
        QCOMPARE(bar.Panel1->height(), 0);
        QCOMPARE(bar.Panel2->height(), 16);
        QCOMPARE(bar.width(), 101);
        const QImage img = bar.grab().toImage();
        QCOMPARE(img.height(), 20);
        // Rows 19 and 18 are Panel0's outer and inner shadow rings along the new bottom edge.
        QCOMPARE(At(img, 10, 19), kit::kGray);  // Panel0's outer shadow row closes the strip
        QCOMPARE(At(img, 10, 18), kit::kGray);
        // A double click on Label1 toggles as well, so the label counts as part of the strip.
        Send(bar.Label1, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {5, 5});
        QCOMPARE(bar.height(), 53);
        QCOMPARE(bar.Panel1->height(), 33);
        // Stripes and right-button double clicks do not toggle.
        Send(bar.Shape1, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {5, 0});
        Send(bar.Panel2, QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, {5, 5});
        QCOMPARE(bar.height(), 53);
    }

    // armed and start are the expected DragArmed and DragStartX/Y. moves is the expected number of
    // BeginWindowMove calls.
    void dragArming_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<bool>("armed");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<int>("moves");
        const auto P = QEvent::MouseButtonPress, R = QEvent::MouseButtonRelease,
                   M = QEvent::MouseMove, D = QEvent::MouseButtonDblClick;
        const auto L = Qt::LeftButton, Rt = Qt::RightButton, Mid = Qt::MiddleButton;
        QTest::newRow("press and release stays armed")
            << Steps{{"Panel2", P, L, {5, 5}}, {"Panel2", R, L, {5, 5}}} << true << QPoint(5, 5)
            << 0;
        // Moving two pixels from the press point with the left button held starts the
        // window-manager move and disarms.
        QTest::newRow("a move away from the press point starts one move")
            << Steps{{"Panel2", P, L, {5, 5}}, {"Panel2", M, L, {7, 5}}} << false << QPoint(5, 5)
            << 1;
        QTest::newRow("a move onto the press point does nothing")
            << Steps{{"Panel2", P, L, {5, 5}}, {"Panel2", M, L, {5, 5}}} << true << QPoint(5, 5)
            << 0;
        // Right button held: it arms at the press point, but a move without the left button starts
        // nothing.
        QTest::newRow("a move without the left button does nothing")
            << Steps{{"Label1", P, Rt, {3, 4}}, {"Label1", M, Rt, {9, 9}}} << true << QPoint(3, 4)
            << 0;
        QTest::newRow("any button arms")
            << Steps{{"Shape1", P, Mid, {6, 0}}} << true << QPoint(6, 0) << 0;
        QTest::newRow("a second move after the move started does nothing")
            << Steps{{"Panel2", P, L, {5, 5}}, {"Panel2", M, L, {7, 5}}, {"Panel2", M, L, {9, 5}}}
            << false << QPoint(5, 5) << 1;
        // A press on Shape5 does not arm, so the move after it starts nothing, and the start is
        // not compared.
        QTest::newRow("Shape5 press arms nothing")
            << Steps{{"Shape5", P, L, {3, 0}}, {"Shape5", M, L, {9, 0}}} << false << QPoint(0, 0)
            << 0;
        // A release on Shape5 arms even without a press that armed, taking the release point as
        // the start.
        QTest::newRow("Shape5 release arms with the release point")
            << Steps{{"Shape5", P, L, {3, 0}}, {"Shape5", R, L, {40, 7}}} << true << QPoint(40, 7)
            << 0;
        // Label1's press arms at (4, 4) and its release keeps it. Shape5's press does not re-arm,
        // so its move starts from (4, 4).
        QTest::newRow("Shape5 move after an earlier press elsewhere starts the move")
            << Steps{{"Label1", P, L, {4, 4}},
                     {"Label1", R, L, {4, 4}},
                     {"Shape5", P, L, {3, 0}},
                     {"Shape5", M, L, {9, 0}}}
            << false << QPoint(4, 4) << 1;
        // The release point (30, 13) on Panel2 lies over Shape12; the expected start (10, 0) is
        // that point in Shape12's own coordinates.
        QTest::newRow("a right release over Shape12 arms with its point")
            << Steps{{"Panel2", P, Rt, {30, 6}}, {"Panel2", R, Rt, {30, 13}}} << true
            << QPoint(10, 0) << 0;
        // The release point lies six pixels above Shape12, off it, so nothing arms.
        QTest::newRow("a right release elsewhere does not arm")
            << Steps{{"Shape12", P, Rt, {3, 0}}, {"Shape12", R, Rt, {3, -6}}} << false
            << QPoint(0, 0) << 0;
        // The double-click event arms again at its own point (6, 6), replacing the earlier (5, 5).
        QTest::newRow("the second press of a double click re-arms")
            << Steps{{"Panel2", P, L, {5, 5}}, {"Panel2", R, L, {5, 5}}, {"Panel2", D, L, {6, 6}}}
            << true << QPoint(6, 6) << 0;
    }
    void dragArming() {
        QFETCH(Steps, steps);
        QFETCH(bool, armed);
        QFETCH(QPoint, start);
        QFETCH(int, moves);
        Seed(ini(), "[BUTTON]\ncount=10\n");  // wide: at 101 Label1 covers Shape12 whole
        RecordingBar bar(ini().toStdString(), shell_);
        bar.show();  // the control under the pointer is found among visible ones
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        int rightReleases = 0;
        for (const Step& step : steps) {
            // Controls are found by object name among the bar's children.
            auto* target = bar.findChild<QWidget*>(QString::fromLatin1(step.control));
            QVERIFY2(target, step.control);
            const bool move = step.type == QEvent::MouseMove;
            const bool release = step.type == QEvent::MouseButtonRelease;
            // Follows Qt's convention: a move carries no changing button, and after a release no
            // button is held.
            Send(target, step.type, move ? Qt::NoButton : step.button,
                 release ? Qt::NoButton : Qt::MouseButtons(step.button), step.pos);
            // Right releases are counted here because each one should reach RightButtonReleased.
            rightReleases += release && step.button == Qt::RightButton;
        }
        QCOMPARE(bar.DragArmed, armed);
        // Rows that neither arm nor move leave the start undefined, so it is checked only where it
        // means something.
        if (armed || moves) QCOMPARE(QPoint(bar.DragStartX, bar.DragStartY), start);
        QCOMPARE(bar.moves, moves);
        QCOMPARE(bar.menus, rightReleases);  // every right release opens the menu
    }

    // The offscreen platform has one 800 × 800 screen.
    void positionIsRestoredWhereReachableAndSavedAtDestruction_data() {
        QTest::addColumn<QPoint>("stored");  // left, top
        QTest::addColumn<QPoint>("placed");
        // 33 × 8 pixels of the drag area on the screen: the user can take hold of it.
        QTest::newRow("half off the top-left corner") << QPoint(-50, -10) << QPoint(-50, -10);
        QTest::newRow("half off the bottom-right") << QPoint(750, 790) << QPoint(750, 790);
        // Less than 10 × 8: brought whole onto the screen, at the nearest place.
        QTest::newRow("7 rows of the strip showing") << QPoint(100, -11) << QPoint(100, 0);
        // 699 = 800 − 101, the bar's width, so the bar's right edge meets the screen's.
        QTest::newRow("beyond the right") << QPoint(5000, 100) << QPoint(699, 100);
        // 747 = 800 − 53, the bar's height; x is clamped to 699 as in the row above.
        QTest::newRow("beyond the bottom-right") << QPoint(2500, 1500) << QPoint(699, 747);
        QTest::newRow("far negative") << QPoint(-99999, -99999) << QPoint(0, 0);
    }
    void positionIsRestoredWhereReachableAndSavedAtDestruction() {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, placed);
        // The exact bytes matter: the check after construction compares the whole file with them.
        const std::string file = "[POSITION]\ntop=" + std::to_string(stored.y()) +
                                 "\nleft=" + std::to_string(stored.x()) + "\n";
        Seed(ini(), file);
        {
            TF_main bar(ini().toStdString(), shell_);
            QCOMPARE(bar.pos(), placed);
            QCOMPARE(Slurp(ini()), file);  // the correction alone writes nothing
            // Moving the bar is what changes the position; it is written only when the bar is
            // destroyed at the end of the block.
            bar.move(33, 44);
        }
        // The save rewrites the file to the position section alone, top before left.
        QCOMPARE(Slurp(ini()), std::string("[POSITION]\ntop=44\nleft=33\n"));
    }

    void firstBuildCreatesAnEmptyFile() {
        TF_main bar(ini().toStdString(), shell_);
        // A missing file reads as empty after the build, and the build writes no defaults into it.
        QCOMPARE(Slurp(ini()), std::string());
        QCOMPARE(bar.pos(), QPoint(0, 0));
        // With no entries and no position, the bar sits at the origin with the least width.
        QCOMPARE(bar.size(), QSize(101, 53));
    }

    void aFailedBuildShowsTheErrorBoxAndKeepsTheStoredSize() {
        // The parent folder does not exist, so the settings file can be neither read nor created.
        const QString path = dir_.filePath(QStringLiteral("missing/Hopscoot.ini"));
        BoxSeen seen, atExit;
        // seen receives the text, title and icon of the box the failed build shows.
        AnswerNextBox(&seen);
        auto bar = std::make_unique<TF_main>(path.toStdString(), shell_);
        QCOMPARE(seen.text, QStringLiteral("不正なファイル名です."));
        QCOMPARE(seen.title, QStringLiteral("Hopscoot"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        // 246 − 4 − 242 = 0: the width at which the stripes in layoutInPixels need no stretch.
        QCOMPARE(bar->size(), QSize(246, 53));
        QCOMPARE(bar->pos(), QPoint(0, 0));
        AnswerNextBox(&atExit);
        bar.reset();  // saving the position is refused as well, and says so
        // The save refused at destruction names the full path in its message.
        QCOMPARE(atExit.text, path + QStringLiteral(" に書き込めません."));
    }

    void closeButtonsCloseTheBar() {
        // Each name gets a fresh bar, because the first click hides the bar it belongs to.
        for (const char* name : {"CL1", "CL2"}) {
            TF_main bar(ini().toStdString(), shell_);
            bar.show();
            QVERIFY(QTest::qWaitForWindowExposed(&bar));
            auto* button = bar.findChild<QWidget*>(QString::fromLatin1(name));
            // (5, 5) is inside the 11 × 11 button.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY2(!bar.isVisible(), name);
        }
    }

    void buttonsSitInTheWellWithCentredGlyphs() {
        auto bar = Bar(kThree);
        QCOMPARE(bar->Buttons().size(), std::size_t(3));
        for (int i = 0; i < 3; ++i) {
            // Buttons() keeps the buttons in entry order, so index i is BTN(i + 1).
            kit::TSpeedButton* b = bar->Buttons()[static_cast<std::size_t>(i)];
            QCOMPARE(b->objectName(), QStringLiteral("BTN%1").arg(i + 1));
            QCOMPARE(b->parentWidget(), bar->Panel1);
            // Each slot is 30 wide plus a one-pixel gap, so x = 31 × i + 2; BTN3 is at 64.
            QCOMPARE(b->geometry(), QRect(31 * i + 2, 2, 30, 30));
        }
        // Face 26 × 26 inside a 2-pixel frame: a 16-pixel glyph starts at 2 + (26 - 16 + 1) / 2.
        const QImage img = bar->grab().toImage();
        const int bx = 2 + 2, by = 18 + 2;  // BTN1's corner in the window
        // (26 − 16 + 1) / 2 = 5, so the glyph starts 7 pixels in and ends at 7 + 15 = 22, the two
        // red corners checked.
        QCOMPARE(At(img, bx + 7, by + 7), QColor(Qt::red));
        QCOMPARE(At(img, bx + 22, by + 22), QColor(Qt::red));
        // One pixel outside the glyph on each side is the silver face.
        QCOMPARE(At(img, bx + 6, by + 7), kit::kSilver);
        QCOMPARE(At(img, bx + 23, by + 22), kit::kSilver);
        QCOMPARE(At(img, bx, by), QColor(Qt::white));  // raised frame
        // The raised frame's far corner is black: the dark shadow.
        QCOMPARE(At(img, bx + 29, by + 29), QColor(Qt::black));
        // BTN2 starts 31 pixels further right and shows /b's green icon.
        QCOMPARE(At(img, bx + 31 + 7, by + 7), QColor(Qt::green));

        // Held down: pressed frame, glyph one pixel right and down.
        kit::TSpeedButton* b1 = bar->Buttons()[0];
        // A press without a release keeps the button held down for the grab.
        QTest::mousePress(b1, Qt::LeftButton, {}, QPoint(5, 5));
        const QImage down = bar->grab().toImage();
        // The glyph now covers 8 to 23, so its old top-left pixel shows the face.
        QCOMPARE(At(down, bx + 7, by + 7), kit::kSilver);
        QCOMPARE(At(down, bx + 8, by + 8), QColor(Qt::red));
        QCOMPARE(At(down, bx + 23, by + 23), QColor(Qt::red));
        // The pressed frame turns the top-left corner dark.
        QCOMPARE(At(down, bx, by), QColor(Qt::black));
        QTest::mouseRelease(b1, Qt::LeftButton, {}, QPoint(5, 5));
        // The release inside the held button launches its target through the shell.
        QCOMPARE(shell_.opened, QStringList{"/a"});
        // Other buttons never press it; the right one's release opens the bar menu instead.
        QTest::mousePress(b1, Qt::RightButton, {}, QPoint(5, 5));
        // A right press never puts the button down.
        QVERIFY(!b1->Down());
        bool menuOpened = false;
        // The menu runs its own event loop, so this zero-delay timer fires while it is open.
        // Closing it lets mouseRelease return.
        QTimer::singleShot(0, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuOpened = popup == bar->PopupMenu1;
                popup->close();
            }
        });
        QTest::mouseRelease(b1, Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(menuOpened);
        // Only the earlier left click launched anything.
        QCOMPARE(shell_.opened.size(), 1);
    }

    // Run at ratio 1 with the suite, and again by ctest with QT_SCALE_FACTOR=2: the icon fills its
    // 16 × 16 logical cell with 16 × ratio device pixels.
    void theIconFillsItsCellAtTheDevicePixelRatio() {
        auto bar = Bar(kThree);
        // 1 in the plain suite and 2 under QT_SCALE_FACTOR=2.
        const qreal ratio = bar->devicePixelRatioF();
        const QImage glyph = bar->Buttons()[0]->Glyph();  // taken at the ratio, not upscaled
        QCOMPARE(glyph.size(), QSize(16, 16) * ratio);
        QCOMPARE(glyph.devicePixelRatio(), ratio);
        const QImage img = bar->grab().toImage();
        QCOMPARE(img.devicePixelRatio(), ratio);
        // At ratio 2 the cell starts at device pixel (22, 54) and is 32 pixels across.
        const int r = qRound(ratio);
        const int left = (2 + 2 + 7) * r, top = (18 + 2 + 7) * r, size = 16 * r;  // device pixels
        for (int y = top; y < top + size; ++y) {
            for (int x = left; x < left + size; ++x) {
                if (x == left && y == top + size - 1) continue;  // the icon's clear key pixel
                QVERIFY2(At(img, x, y) == QColor(Qt::red),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        // The pixels just left and right of the cell show the face, so the icon is not larger than
        // its cell.
        QCOMPARE(At(img, left - 1, top), kit::kSilver);
        QCOMPARE(At(img, left + size, top), kit::kSilver);
        QCOMPARE(At(img, left, top + size - 1), kit::kSilver);
    }

    void clicksReadTheTargetAfreshAndSkipEmptyOnes() {
        // The bar is built with BTN1=/a, then the file is rewritten below without rebuilding.
        auto bar = Bar("[BUTTON]\ncount=2\n[OnClick]\nBTN1=/a\nBTN2=\n");
        // The key is lower case in the rewritten file, and the expected launch shows it is still
        // found. BTN2 stays empty.
        Seed(ini(), "[BUTTON]\ncount=2\n[OnClick]\nbtn1=/edited by hand\nBTN2=\n");
        QTest::mouseClick(bar->Buttons()[0], Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(bar->Buttons()[1], Qt::LeftButton, {}, QPoint(5, 5));
        // Only the edited target opens: a click reads the file at the time of the click, and an
        // empty target launches nothing.
        QCOMPARE(shell_.opened, QStringList{"/edited by hand"});
    }

    void specialNamesShowTheBuiltInGlyphs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("picture");  // 0 icon, 1 desktop, 2 documents
        QTest::newRow("desktop") << "[デスクトップ]" << 1;
        QTest::newRow("desktop, half-width") << "[ﾃﾞｽｸﾄｯﾌﾟ]" << 1;
        QTest::newRow("documents") << "[My Documents]" << 2;
        QTest::newRow("documents, Japanese") << "[マイ ドキュメント]" << 2;
        // The match is case-sensitive, so a lower-case name gets the target's own icon.
        QTest::newRow("other case is not special") << "[my documents]" << 0;
        QTest::newRow("English desktop is not special") << "[Desktop]" << 0;
    }
    void specialNamesShowTheBuiltInGlyphs() {
        QFETCH(QString, name);
        QFETCH(int, picture);
        auto bar =
            Bar("[BUTTON]\ncount=1\n[OnClick]\nBTN1=/a\n[Button_Name]\nBTN1=" + name.toStdString() +
                "\n");
        const QImage glyph = bar->Buttons()[0]->Glyph();
        // Image1 and Image2 hold the built-in desktop and documents pictures.
        const QImage& desktop = bar->Image1->Picture;
        const QImage& documents = bar->Image2->Picture;
        QCOMPARE(desktop.size(), QSize(17, 17));
        QCOMPARE(documents.size(), QSize(18, 18));
        QCOMPARE(desktop.pixel(0, 16), qRgb(0, 0, 255));  // blue, so the background drops out
        // The glyph takes the picture's own size: 17 for desktop, 18 for documents, and 16 for an
        // icon.
        const QSize expected = picture == 1   ? QSize(17, 17)
                               : picture == 2 ? QSize(18, 18)
                                              : QSize(16, 16);
        QCOMPARE(glyph.size(), expected);
        // An ordinary entry shows /a's red icon.
        if (picture == 0) QCOMPARE(QColor(glyph.pixel(8, 8)), QColor(Qt::red));
        // The picture's bottom-left pixel becomes transparent in the glyph.
        if (picture != 0) QCOMPARE(qAlpha(glyph.pixel(0, glyph.height() - 1)), 0);
    }

    void tooltipTextStopsAtTheFirstBar() {
        auto bar = Bar(kThree);
        // Hint keeps the whole name, and HintText cuts it before the first '|'.
        QCOMPARE(bar->Buttons()[1]->Hint, QStringLiteral("b|second part"));
        QCOMPARE(kit::TSpeedButton::HintText(bar->Buttons()[1]->Hint), QStringLiteral("b"));
        QCOMPARE(kit::TSpeedButton::HintText(QStringLiteral("plain")), QStringLiteral("plain"));
        // The installed look sets the tooltip wake-up delay to 500 milliseconds.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    }

    void aScreenReaderSeesPushButtons() {
        auto bar = Bar(kThree);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(bar->Buttons()[1]);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        // The accessible name is the full Hint, '|' included, and the description is the launch
        // target.
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("b|second part"));
        QCOMPARE(button->text(QAccessible::Description), QStringLiteral("/b"));
        QAccessibleActionInterface* actions = button->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // The press action launches like a click does.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(shell_.opened, QStringList{"/b"});
        // Both close buttons report the same accessible name.
        for (QWidget* close : {static_cast<QWidget*>(bar->CL1), static_cast<QWidget*>(bar->CL2)}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(close);
            QCOMPARE(a->role(), QAccessible::Button);
            QCOMPARE(a->text(QAccessible::Name), QStringLiteral("閉じる"));
        }
    }

    void theKeyboardMovesAMarkAndLaunches() {
        auto bar = Bar(kThree);
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
        const QImage untouched = bar->grab().toImage();
        // Returns the 1-based numbers of the marked buttons.
        auto marked = [&] {
            QList<int> on;
            for (std::size_t i = 0; i < bar->Buttons().size(); ++i)
                if (bar->Buttons()[i]->Marked()) on << static_cast<int>(i) + 1;
            return on;
        };
        QCOMPARE(marked(), QList<int>{});  // shown only once a key has been pressed
        // Right and Left stop at the ends (Right at 3 stays 3, Left at 1 stays 1). Tab and Backtab
        // wrap (3 to 1, 1 to 3), and Home and End jump to the first and last.
        struct Row {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int mark;
        } rows[] = {
            {Qt::Key_Right, {}, 1},  // the first key shows the mark where it starts
            {Qt::Key_Right, {}, 2}, {Qt::Key_Right, {}, 3},
            {Qt::Key_Right, {}, 3}, {Qt::Key_Home, {}, 1},
            {Qt::Key_Left, {}, 1},  {Qt::Key_End, {}, 3},
            {Qt::Key_Tab, {}, 1},   {Qt::Key_Backtab, Qt::ShiftModifier, 3},
            {Qt::Key_Left, {}, 2},
        };
        for (const Row& r : rows) {
            QTest::keyClick(bar.get(), r.key, r.mods);
            QCOMPARE(marked(), QList<int>{r.mark});
        }
        QVERIFY(shell_.opened.isEmpty());  // no movement key launches
        // Return and Space both launch the marked button, BTN2, so /b opens twice.
        QTest::keyClick(bar.get(), Qt::Key_Return);
        QTest::keyClick(bar.get(), Qt::Key_Space);
        QCOMPARE(shell_.opened, (QStringList{"/b", "/b"}));
        // The mark in pixels: dotted, inside the marked button's face.
        const QImage img = bar->grab().toImage();
        // (3, 3) inside BTN2, mapped to window coordinates for the grab.
        const QPoint face = bar->Buttons()[1]->mapTo(bar.get(), QPoint(3, 3));
        // Dotted mark: black here, silver one pixel to the right.
        QCOMPARE(At(img, face.x(), face.y()), QColor(Qt::black));
        QCOMPARE(At(img, face.x() + 1, face.y()), kit::kSilver);
        // A click puts the bar back, pixel for pixel, as a mouse user knows it.
        QTest::mouseClick(bar->Buttons()[0], Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(marked(), QList<int>{});
        QCOMPARE(bar->grab().toImage(), untouched);
    }

    void theMenuTree() {
        auto bar = Bar(kThree);
        QCOMPARE(Texts(bar->PopupMenu1->actions()),
                 (QStringList{"登録(&U)", "削除(&W)", "-", "ｽﾀｰﾄｱｯﾌﾟ", "-", "Ver情報(&V)", "-",
                              "ｷｬﾝｾﾙ", "-", "閉じる(&Z)"}));
        QCOMPARE(Texts(bar->Post1->menu()->actions()), (QStringList{"フォルダ", "ファイル"}));
        // The start-at-login submenu has a single item, whose caption theStartAtLoginToggle
        // follows.
        QCOMPARE(Texts(bar->N6->menu()->actions()), QStringList{"登録"});
        QCOMPARE(Texts(bar->Delete1->menu()->actions()),
                 (QStringList{"a", "b|second part", "c&d"}));
        QStringList names;
        for (QAction* a : bar->Delete1->menu()->actions())
            names << a->objectName();
        // Delete actions are named App1, App2 and so on, by position.
        QCOMPARE(names, (QStringList{"App1", "App2", "App3"}));

        auto empty = Bar("");
        // With no entries, Delete1 has no submenu at all rather than an empty one.
        QVERIFY(!empty->Delete1->menu());
    }

    void appendingAFourthWidensTheBar() {
        auto bar = Bar(kThree);
        QCOMPARE(bar->width(), 101);
        bar->LaunchPathAdd(QStringLiteral("/c"), true);
        // 31 × 4 + 7 = 131.
        QCOMPARE(bar->width(), 131);
        QCOMPARE(bar->Buttons().size(), std::size_t(4));
        // 31 × 3 + 2 = 95, the fourth slot.
        QCOMPARE(bar->Buttons()[3]->geometry(), QRect(95, 2, 30, 30));
        QCOMPARE(bar->Buttons()[3]->objectName(), QStringLiteral("BTN4"));
        // Label1 re-centred: (131 − 4 − 60) / 2 = 33.
        QCOMPARE(bar->Label1->x(), 33);
        // The new entry is named after the path's last component.
        QCOMPARE(bar->Delete1->menu()->actions().last()->text(), QStringLiteral("c"));
        QCOMPARE(bar->Delete1->menu()->actions().last()->objectName(), QStringLiteral("App4"));
    }

    void anUnstorablePathChangesNothing() {
        auto bar = Bar(kThree);
        QVERIFY_THROWS_EXCEPTION(settings::WriteError,
                                 bar->LaunchPathAdd(QStringLiteral("/tmp/line\nbreak"), true));
        QCOMPARE(bar->width(), 101);
        QCOMPARE(bar->Buttons().size(), std::size_t(3));
    }

    void appendingAfterAnOutsideChangeShowsTheFile() {
        auto bar = Bar(kThree);
        // The file now counts five entries while the bar still shows three.
        Seed(ini(), "[BUTTON]\ncount=5\n");  // another copy sharing the file registered two more
        bar->LaunchPathAdd(QStringLiteral("/a"), true);
        // The bar reads the file before appending, so it shows 5 + 1 = 6 buttons.
        QCOMPARE(bar->Buttons().size(), std::size_t(6));
        // 31 × 6 + 7 = 193.
        QCOMPARE(bar->width(), 31 * 6 + 7);
    }

    void deletingTheSecondOfThreeShiftsTheRest() {
        auto bar = Bar(kThree);
        // ButtonDelete takes the menu action, so actions()[1] removes the second entry.
        bar->ButtonDelete(bar->Delete1->menu()->actions()[1]);
        QCOMPARE(bar->Buttons().size(), std::size_t(2));
        QCOMPARE(bar->Buttons()[0]->geometry(), QRect(2, 2, 30, 30));
        QCOMPARE(bar->Buttons()[1]->geometry(), QRect(33, 2, 30, 30));
        // Names follow positions, so the former BTN3 is now BTN2.
        QCOMPARE(bar->Buttons()[1]->objectName(), QStringLiteral("BTN2"));
        QCOMPARE(bar->Buttons()[1]->Hint, QStringLiteral("c&d"));
        // /c's blue icon moved with its entry.
        QCOMPARE(QColor(bar->Buttons()[1]->Glyph().pixel(8, 8)), QColor(Qt::blue));
        QCOMPARE(Texts(bar->Delete1->menu()->actions()), (QStringList{"a", "c&d"}));
        bar->ButtonDelete(bar->Delete1->menu()->actions()[0]);
        bar->ButtonDelete(bar->Delete1->menu()->actions()[0]);
        QVERIFY(bar->Buttons().empty());
        // Deleting every entry drops the submenu, as a build from an empty file does.
        QVERIFY(!bar->Delete1->menu());
    }

    void aDeleteFromAStaleMenuRemovesNothingAndShowsTheFile() {
        auto bar = Bar(kThree);
        QAction* second = bar->Delete1->menu()->actions()[1];  // "b|second part" as shown
        // Another copy sharing the file deleted "a" meanwhile.
        Seed(ini(),
             "[BUTTON]\ncount=2\n[OnClick]\nBTN1=/b\nBTN2=/c\nBTN3=\n"
             "[Button_Name]\nBTN1=b|second part\nBTN2=c&d\nBTN3=\n");
        bar->ButtonDelete(second);  // entry 2 is now "c&d": it stays
        // The entry shown as second no longer matches the file's second entry, so the file still
        // counts two.
        QCOMPARE(settings::ReadBar(bar->Store(), 10).list.count, 2);
        // The refused delete still refreshes the menu from the file.
        QCOMPARE(Texts(bar->Delete1->menu()->actions()), (QStringList{"b|second part", "c&d"}));
        QCOMPARE(bar->Buttons().size(), std::size_t(2));
        bar->ButtonDelete(bar->Delete1->menu()->actions()[0]);  // chosen again: now it goes
        QCOMPARE(Texts(bar->Delete1->menu()->actions()), QStringList{"c&d"});
    }

    void theLocalPathsADragOffers_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");  // offered only when there are no URLs
        QTest::addColumn<QStringList>("paths");
        // Both an empty host and localhost count as local, and %20 decodes to a space.
        QTest::newRow("files and a folder, in order")
            << QList<QUrl>{QUrl(QStringLiteral("file:///data/b.txt")),
                           QUrl(QStringLiteral("file:///data/Photos")),
                           QUrl(QStringLiteral("file://localhost/data/a%20b.txt"))}
            << QString() << QStringList{"/data/b.txt", "/data/Photos", "/data/a b.txt"};
        QTest::newRow("other URIs are skipped")
            << QList<QUrl>{QUrl(QStringLiteral("https://example.org/x")),
                           QUrl(QStringLiteral("trash:///x")),
                           QUrl(QStringLiteral("smb://server/share/x")),
                           QUrl(QStringLiteral("file://server/share/x")),
                           QUrl(QStringLiteral("file:///kept"))}
            << QString() << QStringList{"/kept"};
        QTest::newRow("nothing usable")
            << QList<QUrl>{QUrl(QStringLiteral("https://a/b"))} << QString() << QStringList();
        // Both \r\n and \n end lines, and relative and empty lines are dropped.
        QTest::newRow("plain text: absolute paths, one per line")
            << QList<QUrl>() << QStringLiteral("/a/one\r\nrelative\n\n/b/two\n")
            << QStringList{"/a/one", "/b/two"};
        // The decoded line break is kept in the path; storing it is what fails later.
        QTest::newRow("a line break inside a file URI")
            << QList<QUrl>{QUrl(QStringLiteral("file:///tmp/a%0Ab"))} << QString()
            << QStringList{"/tmp/a\nb"};
    }
    void theLocalPathsADragOffers() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        QMimeData mime;
        // Set only when there are URLs, so the plain-text row offers text alone.
        if (!urls.isEmpty()) mime.setUrls(urls);
        if (!text.isEmpty()) mime.setText(text);
        QCOMPARE(TF_main::LocalPaths(&mime), paths);
    }

    void droppedPathsRegisterInOrderUntilARefusal() {
        const QString folder = dir_.filePath(QStringLiteral("Music"));
        QDir().mkpath(folder);
        auto bar = Bar(kThree);
        // (5, 6) is the position that must reach the file alongside the registrations.
        bar->move(5, 6);
        Send(bar->Panel2, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {50, 8});
        // Collapsing first shows that the bar's height plays no part in a drop.
        QCOMPARE(bar->height(), 20);  // dropping onto a collapsed bar works the same
        BoxSeen seen;
        AnswerNextBox(&seen);
        // Guard runs the call and shows what it throws in the error box that seen captures.
        kit::Guard([&] {
            // The third path cannot be stored; the refusal stops the run, so /x/never.txt is never
            // tried.
            bar->PathsDropped({QStringLiteral("/x/one.txt"), folder, QStringLiteral("/x/a\nb"),
                               QStringLiteral("/x/never.txt")});
        });
        // The message names the settings file.
        QCOMPARE(seen.text, ini() + QStringLiteral(" に書き込めません."));
        QCOMPARE(Texts(bar->Delete1->menu()->actions()),
                 (QStringList{"a", "b|second part", "c&d", "one.txt", "[Music]"}));
        // The bar's top, 6, is in the file after the drop.
        QCOMPARE(settings::ReadBar(bar->Store(), 10).top, 6);
    }

    void dragAButtonOntoAnotherToMoveIt() {
        auto bar = Bar(kThree);
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
        kit::TSpeedButton* first = bar->Buttons()[0];
        kit::TSpeedButton* third = bar->Buttons()[2];
        // A point over the third button in first's coordinates, because first keeps the mouse
        // events from the press on.
        const QPoint over3 = first->mapFromGlobal(third->mapToGlobal(QPoint(10, 10)));
        Send(first, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
        Send(first, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, over3);
        QVERIFY(bar->DropMark->isVisible());  // where it would land
        // The drop mark covers the target button's place exactly.
        QCOMPARE(bar->DropMark->geometry(), third->geometry());
        Send(first, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {6, 6});
        QVERIFY(!bar->DropMark->isVisible());  // back over its own place
        Send(first, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, over3);
        Send(first, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, over3);
        QVERIFY(!bar->DropMark->isVisible());
        // QTRY_COMPARE waits for the reorder, which need not be done when the release returns.
        QTRY_COMPARE(Texts(bar->Delete1->menu()->actions()),
                     (QStringList{"b|second part", "c&d", "a"}));
        // The first entry moved to the end, and the others shifted left.
        QCOMPARE(bar->Buttons()[2]->Hint, QStringLiteral("a"));
        // /a's red icon moved with its entry.
        QCOMPARE(QColor(bar->Buttons()[2]->Glyph().pixel(8, 8)), QColor(Qt::red));
        QVERIFY(shell_.opened.isEmpty());  // a move is not a click

        // Released over its own button it is a click; released elsewhere, nothing.
        kit::TSpeedButton* b1 = bar->Buttons()[0];
        Send(b1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
        // Released at (7, 7), inside its own button, so it is a click launching /b, now the first.
        Send(b1, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {7, 7});
        QCOMPARE(shell_.opened, QStringList{"/b"});
        Send(b1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
        // Released above the bar, over no button: no move and no launch, and the wait lets any
        // queued work run before the check.
        Send(b1, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, -30});
        QTest::qWait(20);
        QCOMPARE(Texts(bar->Delete1->menu()->actions()),
                 (QStringList{"b|second part", "c&d", "a"}));
    }

    void entriesPastTheLimitGetNoButton() {
        // 1005 entries, more than kMaxButtons.
        auto bar = Bar("[BUTTON]\ncount=1005\n");
        QCOMPARE(bar->Buttons().size(), std::size_t(TF_main::kMaxButtons));
        // The delete menu is capped at the same limit.
        QCOMPARE(bar->Delete1->menu()->actions().size(), TF_main::kMaxButtons);
        bar->LaunchPathAdd(QStringLiteral("/a"), true);  // stored, not shown
        QCOMPARE(bar->Buttons().size(), std::size_t(TF_main::kMaxButtons));
        // The file holds 1005 + 1 = 1006 entries even though no button shows the new one.
        QCOMPARE(settings::ReadBar(bar->Store(), 0).list.count, 1006);
    }

    void registeringAFile() {
        auto bar = Bar("");
        bar->move(7, 9);
        // Answers in order: cancel, a name with quotes and shell characters, and a path with a
        // line break.
        shell_.fileAnswers = {std::nullopt, QStringLiteral("/data/it's \"q\" $HOME;.sh"),
                              QStringLiteral("/tmp/line\nbreak")};
        bar->Post1Click();  // cancelled: only the position was saved
        // The cancelled run saved the position (7, 9) and nothing else.
        QCOMPARE(Slurp(ini()), std::string("[POSITION]\ntop=9\nleft=7\n"));
        bar->Post1Click();
        QCOMPARE(bar->Buttons().size(), std::size_t(1));
        // Quotes, $ and ; stay as they are in both the hint and the stored target.
        QCOMPARE(bar->Buttons()[0]->Hint, QStringLiteral("it's \"q\" $HOME;.sh"));
        QCOMPARE(settings::ReadBar(bar->Store(), 10).list.entries[0].target,
                 std::string("/data/it's \"q\" $HOME;.sh"));
        // In the program the guard shows the refusal in the error box.
        QVERIFY_THROWS_EXCEPTION(settings::WriteError, bar->Post1Click());
        QCOMPARE(bar->Buttons().size(), std::size_t(1));
        // Each run starts with the last chosen file; a cancelled run changes nothing.
        QCOMPARE(shell_.fileStarts,
                 (QStringList{QString(), QString(), QStringLiteral("/data/it's \"q\" $HOME;.sh")}));
    }

    void registeringAFolder() {
        auto bar = Bar("");
        // Answers in order: cancel, a folder, the root, and a path with a line break.
        shell_.folderAnswers = {std::nullopt, QStringLiteral("/data/Photos"), QStringLiteral("/"),
                                QStringLiteral("/x\ny")};
        bar->Folder1Click();
        QVERIFY(bar->Buttons().empty());
        bar->Folder1Click();
        bar->Folder1Click();
        // The root shows as [/].
        QCOMPARE(Texts(bar->Delete1->menu()->actions()), (QStringList{"[Photos]", "[/]"}));
        QVERIFY_THROWS_EXCEPTION(settings::WriteError, bar->Folder1Click());
        QCOMPARE(bar->Buttons().size(), std::size_t(2));
        QCOMPARE(shell_.folderStarts,
                 QStringList(4, QStringLiteral("/")));  // every run opens on "/"
    }

    void theStartAtLoginToggle() {
        shell_.autostart = true;
        auto bar = Bar("");
        QCOMPARE(bar->Post2->text(), QStringLiteral("削除"));  // read at the build
        bar->Post2Click();
        QCOMPARE(bar->Post2->text(), QStringLiteral("登録"));
        QVERIFY(!shell_.autostart);
        bar->Post2Click();
        QCOMPARE(bar->Post2->text(), QStringLiteral("削除"));
        // Only the second click wrote an entry, and it names the running program.
        QCOMPARE(shell_.autostartWrites, QStringList{QCoreApplication::applicationFilePath()});

        // The entry was removed by hand meanwhile: the delete fails, says so, keeps the caption.
        shell_.autostartDeleteFails = true;
        BoxSeen seen;
        AnswerNextBox(&seen);
        bar->Post2Click();
        // The failure box has this text and no icon.
        QCOMPARE(seen.text, QStringLiteral("ｽﾀｰﾄｱｯﾌﾟ削除失敗！"));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(bar->Post2->text(), QStringLiteral("削除"));
    }

    void aRefusedStartAtLoginWriteKeepsTheCaption() {
        // The fake's write throws with this message.
        shell_.autostartWriteError = QStringLiteral("/home/x/.config/autostart を作成できません");
        auto bar = Bar("");
        // The error propagates, and neither the caption nor the autostart state changes.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, bar->Post2Click());
        QCOMPARE(bar->Post2->text(), QStringLiteral("登録"));
        QVERIFY(!shell_.autostart);
    }

    void rememberedIconsPaintFirstAndAreCheckedAfter() {
        // /a is remembered as it still is, /b as it was (yellow, now green); /c is not remembered.
        shell_.rememberedColours = {{"/a", Qt::red}, {"/b", Qt::yellow}};
        shell_.rememberedCurrent = false;  // the shell sees that the icons may have changed
        auto bar = Bar(kThree);
        auto centre = [&](int i) { return QColor(bar->Buttons()[i]->Glyph().pixel(8, 8)); };
        QCOMPARE(shell_.smallIconCalls, 1);  // only /c was looked up before the first paint
        QCOMPARE(centre(0), QColor(Qt::red));
        // /b first shows its remembered yellow icon, even though the shell's current icon is
        // green.
        QCOMPARE(centre(1), QColor(Qt::yellow));
        QCOMPARE(centre(2), QColor(Qt::blue));
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
        // Once the bar has been painted, remembered icons are checked and /b's is replaced with
        // green.
        QTRY_COMPARE(centre(1), QColor(Qt::green));  // redrawn once the bar is up
        QCOMPARE(centre(0), QColor(Qt::red));
        // 1 lookup before the first paint plus one for each of the three targets after it.
        QCOMPARE(shell_.smallIconCalls, 4);
        bar->ButtonDelete(bar->Delete1->menu()->actions()[2]);  // a rebuild looks icons up
        // The rebuild looks up the two remaining targets: 4 + 2 = 6.
        QCOMPARE(shell_.smallIconCalls, 6);
        QCOMPARE(centre(1), QColor(Qt::green));
    }

    void rememberedIconsTheShellFindsCurrentAreNotLookedUpAgain() {
        shell_.rememberedColours = {{"/a", Qt::red}, {"/b", Qt::yellow}, {"/c", Qt::cyan}};
        shell_.rememberedCurrent = true;
        auto bar = Bar(kThree);
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
        // trayAdds rises only once the work after the first paint has run, so it serves as the
        // signal here.
        QTRY_COMPARE(shell_.trayAdds, 1);  // the work after the first paint has run
        // Every remembered icon is current, so nothing is looked up.
        QCOMPARE(shell_.smallIconCalls, 0);
        QCOMPARE(QColor(bar->Buttons()[1]->Glyph().pixel(8, 8)), QColor(Qt::yellow));
    }

    void whatIsWatchedFollowsTheBar() {
        auto bar = Bar(kThree);
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
        // The targets are handed to the shell only after the first paint, hence the polling.
        QTRY_COMPARE(shell_.watchedTargets, (QStringList{"/a", "/b", "/c"}));
        QCOMPARE(shell_.watchedSettings, ini());
        bar->ButtonDelete(bar->Delete1->menu()->actions()[0]);  // a rebuild watches anew
        // The rebuild after deleting /a replaces the watched list.
        QCOMPARE(shell_.watchedTargets, (QStringList{"/b", "/c"}));
    }

    void aListChangedByAnotherProgramIsShownWhereTheBarIs() {
        auto bar = Bar(kThree);
        bar->move(300, 200);
        const QImage before = bar->Buttons()[0]->Glyph();
        shell_.OnDesktopChange({}, false, true);  // the bar's own write: the list is as shown
        QCOMPARE(bar->Buttons()[0]->Glyph(), before);
        QCOMPARE(bar->Buttons().size(), std::size_t(3));
        Seed(ini(),
             "[POSITION]\ntop=5\nleft=5\n[BUTTON]\ncount=4\n[OnClick]\nBTN1=/c\n"
             "BTN2=/a\nBTN3=/b\nBTN4=/d\n[Button_Name]\nBTN1=c\nBTN2=a\nBTN3=b\nBTN4=d\n");
        // The same notice after the file really changed rebuilds from it: four entries in the
        // file's order.
        shell_.OnDesktopChange({}, false, true);
        QCOMPARE(bar->Buttons().size(), std::size_t(4));
        QCOMPARE(bar->Buttons()[0]->AccessibleDescription, QStringLiteral("/c"));
        // 31 × 4 + 7 = 131.
        QCOMPARE(bar->size(), QSize(131, 53));
        QCOMPARE(bar->pos(), QPoint(300, 200));  // where it is, not where the file says
        Seed(ini(), "[BUTTON]\ncount=1\n[OnClick]\nBTN1=/c\n[Button_Name]\nBTN1=c\n");
        shell_.OnDesktopChange({}, false, true);  // a hand edit of the count
        // The file's count alone decides how many entries are built.
        QCOMPARE(bar->Buttons().size(), std::size_t(1));
    }

    void aTargetThatChangedIsLookedUpAgain() {
        auto bar = Bar(kThree);
        const auto centre = [&](int i) {
            return At(bar->Buttons()[static_cast<std::size_t>(i)]->Glyph(), 8, 8);
        };
        QCOMPARE(centre(0), QColor(Qt::red));
        // The fake now gives /a no icon, as for a deleted target.
        shell_.iconColours.remove("/a");  // deleted: no icon
        shell_.iconColours.insert("/c", Qt::yellow);
        // Only /a is named, so only it is looked up again.
        shell_.OnDesktopChange({"/a"}, false, false);
        // The glyph changed from red; the test does not fix what replaces it.
        QVERIFY(centre(0) != QColor(Qt::red));
        QCOMPARE(centre(2), QColor(Qt::blue));    // not touched: not looked up
        // The second flag makes every target be looked up, so /c now shows yellow.
        shell_.OnDesktopChange({}, true, false);  // the theme's folders changed: every icon
        QCOMPARE(centre(2), QColor(Qt::yellow));
    }

    void theTrayIcon() {
        {
            auto bar = Bar(kThree);
            QCOMPARE(shell_.trayAdds, 0);          // it comes once the bar has been painted
            QCOMPARE(shell_.prepareOpenCalls, 0);  // and so does what the first click needs
            bar->show();
            QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
            QTRY_COMPARE(shell_.trayAdds, 1);
            QCOMPARE(shell_.prepareOpenCalls, 1);
            QCOMPARE(shell_.trayTip, QStringLiteral("Hopscoot"));
            bar->ButtonDelete(bar->Delete1->menu()->actions()[0]);  // a rebuild adds again
            // trayAdds stays 1 after the rebuild: the tray icon is added only once.
            QCOMPARE(shell_.trayAdds, 1);
            QVERIFY(shell_.trayShown);

            bar->showMinimized();
            // A left press on the tray icon brings back a minimized bar.
            shell_.PressTray(Qt::LeftButton);
            QVERIFY(!bar->isMinimized());

            bool menuOpened = false;
            QTimer::singleShot(0, [&] {
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    menuOpened = popup == bar->PopupMenu1;
                    popup->close();
                }
            });
            // A right press on the tray icon opens PopupMenu1, which the zero-delay timer closes.
            shell_.PressTray(Qt::RightButton, {40, 50});
            QVERIFY(menuOpened);
            QCOMPARE(shell_.trayRemoves, 0);
        }
        QCOMPARE(shell_.trayRemoves, 1);  // removed when the bar goes
        // Destruction clears the tray press callback, so the shell holds no handler into the
        // destroyed bar.
        QVERIFY(!shell_.OnTrayPress);
        // The skip-taskbar call is made once over the bar's life.
        QCOMPARE(shell_.skipTaskbarCalls, 1);
    }

    void theVersionWindowShownTwiceNests() {
        auto bar = Bar("");
        QList<TF_ver*> seen;
        // The tray's menu can open the window again while it shows; each closes on its own.
        QTimer::singleShot(0, [&] {
            // The outer window, opened by the Hopscoot1Click at the end of this test.
            seen << bar->F_ver;
            QTimer::singleShot(0, [&] {
                // The inner window, opened while the outer one is still showing.
                seen << bar->F_ver;
                bar->F_ver->close();
            });
            bar->Hopscoot1Click();
            // When the inner window closes, F_ver points at the outer one again.
            seen << bar->F_ver;
            bar->F_ver->close();
        });
        bar->Hopscoot1Click();
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen[0] && seen[1] && seen[0] != seen[1]);
        QCOMPARE(seen[2], seen[0]);  // the outer one again once the inner one closed
        // Once both windows have closed, no window is left referenced.
        QCOMPARE(bar->F_ver, nullptr);
    }
};

// Creates the application, runs every private slot as a test, and needs the moc include because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainTest)
#include "main_test.moc"
