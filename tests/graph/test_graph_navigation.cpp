/*
 * Checks how GraphNavigator fits time and value axes to its tables of scale steps, where zooming,
 * panning and the wheel stop, how tracking pulls the newest point into view, and how x label
 * patterns follow the step. Times are day fractions built from clock times on one fixed day, so
 * expected axis ends can be written as clock times. Each test builds its own navigator and shares
 * no state with the others.
 */
#include "graph/GraphNavigator.h"
#include "graph/GraphScale.h"
#include "util/DateTimeText.h"

#include <QtTest>

namespace {

// Converts an "hh:mm:ss" clock time into the same day-number unit the navigator uses for x.
double at(const char *time) {
    return DateTimeToDays(
        QDateTime(QDate(2024, 3, 5), QTime::fromString(QString::fromLatin1(time), "hh:mm:ss")));
}

// Turns a length in seconds into a fraction of a day, the unit of x spans.
double seconds(double s) {
    return s / SecondsPerDay;
}

// Axis ends compared to a millisecond.
void compareTime(double actual, double expected) {
    // Day fractions rarely hit a clock time exactly, so ends within a millisecond pass, and a
    // failure prints the actual end as a date-time.
    QVERIFY2(std::abs(actual - expected) < seconds(0.001), qPrintable(DaysToDateTime(actual).toString()));
}

} // namespace

class TestGraphNavigation : public QObject {
    Q_OBJECT
private slots:
    void viewAllFitsShortSpanToTenSecondSteps() {
        GraphNavigator nav;
        // A five-second span fits the 10-second step (index 23), and the axis becomes a one-minute
        // window holding the data.
        nav.ViewAll(DataBounds{{at("10:00:00"), at("10:00:05")}, {1, 2}}, 0);
        QCOMPARE(nav.XScaleIndex, 23);
        compareTime(nav.x.min, at("09:59:30"));
        compareTime(nav.x.max, at("10:00:30"));
    }

    void yFit_data() {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("step");
        QTest::newRow("exactly ten steps of 1") << 10.0 << 1.0;
        // At step 1 a span of 10.002 needs more than ten steps, so the next coarser step, 2, is
        // chosen.
        QTest::newRow("just over ten steps of 1") << 10.002 << 2.0;
        // A zero span falls through to the finest value step.
        QTest::newRow("tiny span") << 0.0 << 0.00001;
        QTest::newRow("coarsest step still fits") << 1000000.0 << 100000.0;
    }
    void yFit() {
        QFETCH(double, span);
        QFETCH(double, step);
        GraphNavigator nav;
        nav.y = {0, span};
        // After fitting, the axis spans exactly ten steps: a span of 10.002 becomes 20.
        nav.ApplyYScale(true);
        QCOMPARE(nav.yStep(), step);
        QCOMPARE(nav.y.span(), 10 * step);
    }

    void tooWideLeavesAxisAndDisablesZoomOut() {
        GraphNavigator nav;
        // 2000000 exceeds ten coarsest steps (1000000), so no step fits: the range stays and
        // zooming out is switched off.
        nav.y = {0, 2000000};
        nav.ApplyYScale(true);
        QCOMPARE(nav.YScaleIndex, 0);
        QCOMPARE(nav.y, (AxisRange{0, 2000000}));
        QVERIFY(!nav.zoomOutY);
        nav.x = {0, 6000};
        nav.ApplyXScale(true);
        QCOMPARE(nav.x, (AxisRange{0, 6000}));
        QVERIFY(!nav.zoomOutX);
        QVERIFY(nav.zoomInX);
    }

    void mouseZoomRefitsIndexOnly_data() {
        QTest::addColumn<double>("spanSeconds");
        QTest::addColumn<int>("index");
        // Unlike ApplyXScale, AdjustXScaleIndex only chooses the index and leaves the range as
        // set: four minutes maps to the 1-minute step and three minutes to the 30-second step.
        QTest::newRow("4 minutes -> 1 minute") << 240.0 << 20;
        QTest::newRow("3 minutes -> 30 seconds") << 180.0 << 21;
    }
    void mouseZoomRefitsIndexOnly() {
        QFETCH(double, spanSeconds);
        QFETCH(int, index);
        GraphNavigator nav;
        const AxisRange range{at("10:00:00"), at("10:00:00") + seconds(spanSeconds)};
        nav.x = range;
        nav.AdjustXScaleIndex();
        QCOMPARE(nav.XScaleIndex, index);
        QCOMPARE(nav.x, range);
    }

    void zoomInXStopsAtFinestStep() {
        GraphNavigator nav;
        nav.x = {at("10:00:00"), at("10:01:00")};
        nav.ApplyXScale(true);
        QCOMPARE(nav.XScaleIndex, 23);
        nav.y = {0, 10};
        nav.ApplyYScale(true);
        nav.ZoomInX();
        // Index 24 is the finest x step, so zooming in is then disabled.
        QCOMPARE(nav.XScaleIndex, 24);
        QVERIFY(!nav.zoomInX);
        QVERIFY(nav.zoomOutX);
        const AxisRange x = nav.x;
        const int yIndex = nav.YScaleIndex;
        // One wheel notch moves the value scale one step finer and leaves x alone; a zero delta
        // changes nothing.
        nav.Wheel(+120);
        QCOMPARE(nav.x, x);
        QCOMPARE(nav.YScaleIndex, yIndex + 1);
        nav.Wheel(0);
        QCOMPARE(nav.YScaleIndex, yIndex + 1);
    }

    void zoomOutYStopsAtCoarsestStep() {
        GraphNavigator nav;
        // This span is exactly ten coarsest steps, so index 0 fits and ZoomOutY cannot go further.
        nav.y = {-500000, 500000};
        nav.ApplyYScale(true);
        QCOMPARE(nav.YScaleIndex, 0);
        nav.ZoomOutY();
        QCOMPARE(nav.YScaleIndex, 0);
        QVERIFY(!nav.zoomOutY);
    }

    void noDataGivesDefaultScale() {
        GraphNavigator nav;
        const double now = at("14:05:33");
        // With no data the window ends at 14:05:40, the next 10-second mark after now, and the
        // value axis defaults to step 1000 around zero.
        nav.ViewAll(std::nullopt, now);
        QCOMPARE(nav.XScaleIndex, 23);
        compareTime(nav.x.min, at("14:04:40"));
        compareTime(nav.x.max, at("14:05:40"));
        QCOMPARE(nav.YScaleIndex, 6);
        QCOMPARE(nav.y, (AxisRange{-5000, 5000}));
    }

    void panningMovesByATenthOfAStep() {
        GraphNavigator nav;
        nav.YScaleIndex = 15;
        nav.y = {0, 10};
        // Index 15 is step 1, so each pan moves the axis by 0.1; the x pans move by one second at
        // the 10-second step.
        nav.PanUp();
        QCOMPARE(nav.y, (AxisRange{-0.1, 9.9}));
        nav.PanDown();
        nav.XScaleIndex = 23;
        nav.x = {0, seconds(60)};
        nav.PanRight();
        QVERIFY(std::abs(nav.x.min + seconds(1)) < 1e-12);
        nav.PanLeft();
        QVERIFY(std::abs(nav.x.min) < 1e-12);
    }

    void trackingBringsTheNewestPointIn() {
        GraphNavigator nav;
        nav.XScaleIndex = 23;
        nav.YScaleIndex = 15;
        nav.x = {at("10:00:00"), at("10:01:00")};
        nav.y = {0, 10};
        nav.YTrackingStarted = true;
        // Three steps past the right edge: five steps of history, one ahead.
        QVERIFY(nav.Track(at("10:01:30"), 5));
        compareTime(nav.x.min, at("10:00:40"));
        compareTime(nav.x.max, at("10:01:40"));
        QCOMPARE(nav.y, (AxisRange{0, 10}));
        // Past the top: nine steps below, one above.
        QVERIFY(nav.Track(at("10:01:30"), 12.4));
        QCOMPARE(nav.y, (AxisRange{3, 13}));
        // Inside: nothing moves.
        QVERIFY(!nav.Track(at("10:01:20"), 8));
    }

    void trackingCentresYOnItsFirstTick() {
        GraphNavigator nav;
        nav.XScaleIndex = 23;
        nav.YScaleIndex = 15;
        nav.x = {at("10:00:00"), at("10:01:00")};
        nav.y = {0, 10};
        // Before tracking has started, the first point centres the value axis: 42.3 gives 37 to
        // 47.
        QVERIFY(nav.Track(at("10:00:30"), 42.3));
        QCOMPARE(nav.y, (AxisRange{37, 47}));
        QVERIFY(nav.YTrackingStarted);
    }

    void storedYRange_data() {
        QTest::addColumn<double>("yMin");
        QTest::addColumn<double>("yMax");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("axisMin");
        QTest::addColumn<double>("axisMax");
        QTest::newRow("0 to 10") << 0.0 << 10.0 << 15 << 0.0 << 10.0;
        // An empty range keeps the preset index 7 (step 500) and centres ten steps on zero.
        QTest::newRow("0 to 0 keeps the index") << 0.0 << 0.0 << 7 << -2500.0 << 2500.0;
        // Past the coarsest step, index 0 is used and its ten-step window is centred on the
        // midpoint of the stored range.
        QTest::newRow("beyond the coarsest step") << 0.0 << 5e7 << 0 << 24500000.0 << 25500000.0;
    }
    void storedYRange() {
        QFETCH(double, yMin);
        QFETCH(double, yMax);
        QFETCH(int, index);
        QFETCH(double, axisMin);
        QFETCH(double, axisMax);
        GraphNavigator nav;
        nav.YScaleIndex = 7;
        nav.ApplyStoredYRange(yMin, yMax);
        QCOMPARE(nav.YScaleIndex, index);
        QCOMPARE(nav.y, (AxisRange{axisMin, axisMax}));
    }

    void firstPointFollow() {
        QCOMPARE(FollowFirstX({10, 20}, 15), (AxisRange{10, 20}));
        // The width of 10 is kept, and the point lands one unit inside the low edge.
        QCOMPARE(FollowFirstX({10, 20}, 30), (AxisRange{29, 39}));
        // The value range is recentred on the point, keeping its width.
        QCOMPARE(FollowFirstY({0, 10}, 10), (AxisRange{5, 15}));
    }

    void labelPatternByStep_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::newRow("10 seconds") << 23 << "14:05:30";
        QTest::newRow("1 hour") << 14 << "14:05";
        QTest::newRow("1 day") << 9 << "05.03 14:05";
        QTest::newRow("2 days") << 8 << "05.03.2024";
    }
    void labelPatternByStep() {
        QFETCH(int, index);
        QFETCH(QString, label);
        const QDateTime t(QDate(2024, 3, 5), QTime(14, 5, 30));
        // The pattern drops seconds, then swaps in the day, then shows only the date as the step
        // grows.
        QCOMPARE(FormatDateTimePattern(QString::fromLatin1(XLabelPattern(XScaleSteps[index])), t,
                                       FormatSettings::with(u',', u'.')),
                 label);
    }
};

// Runs the slots without creating an application object; the moc include supplies the Q_OBJECT
// code for this class.
QTEST_APPLESS_MAIN(TestGraphNavigation)
#include "test_graph_navigation.moc"
