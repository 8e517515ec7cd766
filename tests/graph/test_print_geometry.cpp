/*
 * Checks the geometry functions used for printing with table-driven cases. No QApplication is
 * created for them (QTEST_APPLESS_MAIN). The expected rects fix the exact arithmetic, truncation
 * included: fitting an aspect into an area, scaling a chart up, margins of the printable area, the
 * proportion-change rule, mapping the sheet picture to printer pixels, and clamped moves and
 * aspect-keeping resizes.
 */
#include "graph/PrintGeometry.h"

#include <QtTest>

class TestPrintGeometry : public QObject {
    Q_OBJECT
private slots:
    void fitRect_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("wide area, square picture") << QSize(200, 100) << 1.0 << QRect(50, 0, 100, 100);
        QTest::newRow("tall area, square picture") << QSize(100, 200) << 1.0 << QRect(0, 50, 100, 100);
        QTest::newRow("same proportions") << QSize(300, 200) << 1.5 << QRect(0, 0, 300, 200);
        // A 210 square in 297 across leaves 87, and half of it, 43.5, is truncated to 43.
        QTest::newRow("odd remainder truncates") << QSize(297, 210) << 1.0 << QRect(43, 0, 210, 210);
        // 297 / aspect gives 210 high, and (255 - 210) / 2 = 22.5 truncates to 22.
        QTest::newRow("A4 landscape in the preview")
            << QSize(297, 255) << 297.0 / 210.0 << QRect(0, 22, 297, 210);
    }
    void fitRect() {
        QFETCH(QSize, area);
        QFETCH(double, aspect);
        QFETCH(QRect, expected);
        QCOMPARE(FitRect(area.width(), area.height(), aspect), expected);
    }

    void ensurePlotSize_data() {
        QTest::addColumn<QSize>("chart");
        QTest::addColumn<QSize>("expected");
        // 80 x 60 becomes 101 x 76, one more than each side times 1.25. 50 x 300 becomes 101 x
        // 601, one more than each side doubled.
        QTest::newRow("80 x 60 scaled by 1.25") << QSize(80, 60) << QSize(101, 76);
        QTest::newRow("large enough") << QSize(100, 75) << QSize(100, 75);
        QTest::newRow("narrow") << QSize(50, 300) << QSize(101, 601);
        QTest::newRow("zero width stays refused") << QSize(0, 60) << QSize(0, 60);
    }
    void ensurePlotSize() {
        QFETCH(QSize, chart);
        QFETCH(QSize, expected);
        QCOMPARE(EnsurePlotSize(chart), expected);
        // Enlarging must never turn a refused size into a printable one, or the other way round.
        QCOMPARE(IsPrintableSize(EnsurePlotSize(chart)), IsPrintableSize(chart));
    }

    void placement() {
        const QRect sheet(4, 25, 297, 210);
        const QRect printable = PrintableArea(sheet);
        // The margins are 30 across (4 + 30 = 34, 297 - 60 = 237) and 21 at top and bottom (25 +
        // 21 = 46, 210 - 42 = 168).
        QCOMPARE(printable, QRect(34, 46, 237, 168));
        QCOMPARE(PlotPlacement(printable, QSize(400, 100), true), printable);
        // Not filling: a 4:1 picture 237 wide is 59 high (59.25 truncated), centred at 46 + (168 -
        // 59) / 2 = 100.
        QCOMPARE(PlotPlacement(printable, QSize(400, 100), false), QRect(34, 100, 237, 59));
    }

    void relayoutRule_data() {
        QTest::addColumn<QSize>("before");
        QTest::addColumn<QSize>("after");
        QTest::addColumn<bool>("changed");
        // A change in only one direction counts from some point between 1 % and 3 %. Scaling both
        // sides alike changes nothing.
        QTest::newRow("1 % wider") << QSize(500, 400) << QSize(505, 400) << false;
        QTest::newRow("3 % wider") << QSize(500, 400) << QSize(515, 400) << true;
        QTest::newRow("same factor both ways") << QSize(500, 400) << QSize(750, 600) << false;
    }
    void relayoutRule() {
        QFETCH(QSize, before);
        QFETCH(QSize, after);
        QFETCH(bool, changed);
        QCOMPARE(ProportionsChanged(before, after), changed);
    }

    void outputRect_data() {
        QTest::addColumn<QRect>("image");
        QTest::addColumn<QRect>("expected");
        // A sheet picture of 200 x 100 for a page of 2000 x 1000 printer pixels.
        QTest::newRow("top left corner") << QRect(10, 20, 50, 25) << QRect(0, 0, 500, 250);
        QTest::newRow("centred") << QRect(60, 45, 100, 50) << QRect(500, 250, 1000, 500);
        // Offsets (1, 1) and size 33 become 10 and 330.
        QTest::newRow("rounded") << QRect(11, 21, 33, 33) << QRect(10, 10, 330, 330);
    }
    void outputRect() {
        QFETCH(QRect, image);
        QFETCH(QRect, expected);
        QCOMPARE(PrintOutputRect(QRect(10, 20, 200, 100), image, QSize(2000, 1000)), expected);
    }

    void move_data() {
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside") << QPoint(5, 5) << QRect(25, 25, 40, 30);
        QTest::newRow("past the left and top") << QPoint(-50, -50) << QRect(10, 10, 40, 30);
        // The far stop is 10 + 100 - 40 = 70 across and 10 + 100 - 30 = 80 down.
        QTest::newRow("past the right and bottom") << QPoint(500, 500) << QRect(70, 80, 40, 30);
    }
    void move() {
        QFETCH(QPoint, by);
        QFETCH(QRect, expected);
        const QRect bounds(10, 10, 100, 100);
        QCOMPARE(MoveWithin(QRect(20, 20, 40, 30), by.x(), by.y(), bounds), expected);
    }

    void resize_data() {
        QTest::addColumn<QRect>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QRect>("expected"); // null: refused
        const QRect r(20, 20, 40, 20);
        // 40 + 20 = 60 wide, and the 2:1 aspect gives 30 high.
        QTest::newRow("wider keeps aspect") << r << 20 << true << QRect(20, 20, 60, 30);
        QTest::newRow("taller keeps aspect") << r << 10 << false << QRect(20, 20, 60, 30);
        // The height reaches the bounds at 10 + 100 - 20 = 90, which caps the width at 180.
        QTest::newRow("wider stops at the bottom") << r << 500 << true << QRect(20, 20, 180, 90);
        QTest::newRow("taller stops at the right") << r << 500 << false << QRect(20, 20, 180, 90);
        QTest::newRow("18 wide refused") << r << -30 << true << QRect();
        QTest::newRow("14 high refused") << QRect(20, 20, 20, 20) << -30 << false << QRect();
        // 40 - 21 = 19 wide leaves about 9.5 high, and the resize is still refused, so the height
        // is checked as well.
        QTest::newRow("19 wide but too low refused") << r << -21 << true << QRect();
    }
    void resize() {
        QFETCH(QRect, start);
        QFETCH(int, delta);
        QFETCH(bool, horizontal);
        QFETCH(QRect, expected);
        const QRect bounds(10, 10, 190, 100);
        const std::optional<QRect> result =
            ResizeWithin(start, delta, horizontal, double(start.width()) / start.height(), bounds);
        // A refused resize gives no value and is compared as a null QRect.
        QCOMPARE(result.value_or(QRect()), expected);
    }
};

QTEST_APPLESS_MAIN(TestPrintGeometry)
#include "test_print_geometry.moc"
