// The version window on the offscreen platform: its controls, the shadowed name in pixels, the
// bevels, its place over the bar, and Esc.
#include "ver/ver.h"
#include "kit/bevel.h"
#include "kit/classicstyle.h"

#include <QtTest>

class VerTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { kit::InstallLook(); }

    void theVersionWindow() {
        TF_ver ver(nullptr);
        QCOMPARE(ver.size(), QSize(209, 131));
        QCOMPARE(ver.windowTitle(), QStringLiteral("Ver情報"));
        struct Row {
            QWidget* control;
            QRect geometry;
        } rows[] = {
            {ver.Bevel1, {8, 8, 193, 41}},    {ver.Label1, {59, 12, 95, 19}},
            {ver.Label2, {67, 32, 75, 12}},   {ver.Label3, {57, 10, 95, 19}},
            {ver.Bevel2, {0, 56, 209, 75}},   {ver.Image1, {8, 64, 60, 30}},
            {ver.Label4, {75, 73, 121, 12}},  {ver.Label5, {12, 112, 134, 12}},
            {ver.Label6, {12, 101, 185, 12}},
        };
        for (const Row& r : rows)
            QCOMPARE(r.control->geometry(), r.geometry);
        QCOMPARE(ver.Label2->Caption, QStringLiteral("Version 1.00"));
        QVERIFY(ver.Label5->Caption.startsWith(QStringLiteral("Email")));
        QVERIFY(ver.Label6->Caption.startsWith(QStringLiteral("URL")));

        // The white name over its black shadow two pixels down and right.
        const QImage img = ver.grab().toImage();
        int whiteWithShadow = 0, white = 0;
        for (int y = 10; y < 29; ++y) {
            for (int x = 57; x < 152; ++x) {
                if (QColor(img.pixel(x, y)) != QColor(Qt::white)) continue;
                ++white;
                // Where the white copy does not cover it, the black copy shows 2 px down-right.
                const QColor below(img.pixel(x + 2, y + 2));
                whiteWithShadow += below == QColor(Qt::black) || below == QColor(Qt::white);
            }
        }
        QVERIFY(white > 50);
        QCOMPARE(whiteWithShadow, white);
        QCOMPARE(QColor(img.pixel(100, 60)), kit::kSilver);
        QCOMPARE(QColor(img.pixel(0, 56)), kit::kGray);  // Bevel2, lowered box
        QCOMPARE(QColor(img.pixel(208, 130)), QColor(Qt::white));
        QCOMPARE(QColor(img.pixel(8, 8)), kit::kGray);  // Bevel1, raised frame
        QCOMPARE(QColor(img.pixel(9, 9)), QColor(Qt::white));
    }

    void theVersionWindowIsCentredOverTheBar_data() {
        QTest::addColumn<QRect>("bar");
        QTest::addColumn<QPoint>("place");
        // Halves truncate toward zero: (131 - 209) / 2 = -39, (53 - 131) / 2 = -39.
        QTest::newRow("4 entries") << QRect(300, 120, 131, 53) << QPoint(261, 81);
        QTest::newRow("collapsed at the corner, partly off screen")
            << QRect(0, 0, 101, 20) << QPoint(-54, -55);
        QTest::newRow("10 entries") << QRect(400, 300, 317, 53) << QPoint(454, 261);
    }
    void theVersionWindowIsCentredOverTheBar() {
        QFETCH(QRect, bar);
        QFETCH(QPoint, place);
        TF_ver ver(nullptr);
        ver.CentreOver(bar);
        QCOMPARE(ver.pos(), place);
    }

    void escapeDoesNothing() {
        TF_ver ver(nullptr);
        ver.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ver));
        QTest::keyClick(&ver, Qt::Key_Escape);
        QVERIFY(ver.isVisible());
    }
};

QTEST_MAIN(VerTest)
#include "ver_test.moc"
