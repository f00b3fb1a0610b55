/*
 * Tests the chart's axis helpers against numbers the tests compute themselves. They cover wheel
 * zoom around the mouse position, the span of the last seconds shown, and the value axis fitted to
 * the points in view. A ShownSeries of five flags selects which series count.
 */
#include "AxisNavigation.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

class TestAxisNavigation : public QObject {
    Q_OBJECT

private slots:
    // The value under the mouse keeps its place on the axis; a notch and its reverse cancel.
    void wheelZoomKeepsThePointUnderTheMouse_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("at");
        QTest::addColumn<int>("notches");
        QTest::newRow("in, at the middle") << 0.0 << 100.0 << 50.0 << 1;
        QTest::newRow("in, near the start") << 0.0 << 100.0 << 3.0 << 2;
        // Zooming out by one notch widens the span from 360 to 360 / 0.85.
        QTest::newRow("out, at the end") << -20.0 << 340.0 << 340.0 << -1;
        QTest::newRow("in, a day's axis") << 0.0 << 86400.0 << 61234.5 << 5;
    }
    // A notch is 120 wheel units and scales the span by 0.85. For example, one notch on 0..100 at
    // 50 gives size 85, so 7.5..92.5, and 50 stays at place 0.5. The opposite notches must then
    // restore the original span to within 1e-9 of its width.
    void wheelZoomKeepsThePointUnderTheMouse()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, at);
        QFETCH(int, notches);
        const AxisSpan before{lower, upper};
        const AxisSpan after = zoomedAround(before, at, wheelFactor(120 * notches));
        const auto place = [](const AxisSpan &span, double x) { return (x - span.lower) / (span.upper - span.lower); };
        QVERIFY(std::abs(place(after, at) - place(before, at)) < 1e-12);
        const double size = after.upper - after.lower;
        QVERIFY(std::abs(size - (upper - lower) * std::pow(0.85, notches)) < 1e-9 * (upper - lower));
        const AxisSpan back = zoomedAround(after, at, wheelFactor(-120 * notches));
        QVERIFY(std::abs(back.lower - lower) < 1e-9 * (upper - lower) && std::abs(back.upper - upper) < 1e-9 * (upper - lower));
    }

    void lastSecondsEndAtTheLastShownPoint()
    {
        ChartData chart;
        for (int i = 0; i < 500; ++i)
            chart.addPoint(0, 0, 0.1 * i, i);
        chart.addPoint(1, 0, 70.0, 1);
        const double last = 0.1 * 499;
        // Series 0 ends at 49.9, giving 39.9..49.9. Once series 1 is shown, its point at 70 is the
        // last, giving 60..70. A shown series with no points gives no span.
        QCOMPARE(lastSeconds(chart, {true, false, false, false, false}, 10), (AxisSpan{last - 10, last}));
        QCOMPARE(lastSeconds(chart, {true, true, false, false, false}, 10), (AxisSpan{60, 70}));
        QVERIFY(!lastSeconds(chart, {false, false, true, false, false}, 10));
    }

    // The fitted axis holds exactly the extremes of the shown points in the span, with room
    // around them, however the points lie across the summaries' chunks.
    void fittedValuesHoldWhatIsInView()
    {
        ChartData chart;
        QRandomGenerator random(11);
        std::vector<std::vector<std::pair<double, double>>> points(2);
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 60'000; ++i) {
                // The fixed seed keeps the readings the same on every run. Series 1 is shifted
                // down by 20, so the two series' extremes differ.
                const double x = 0.01 * i, y = random.bounded(36000) / 100.0 - 20 * s;
                chart.addPoint(s, 0, x, y);
                // The expected extremes use the y as the chart stored it, so the QCOMPAREs below
                // can demand exact equality.
                points[std::size_t(s)].emplace_back(x, chart.series(s).y(std::size_t(i))); // as stored
            }
        // The spans are the whole run, a short one inside it, one only a few points wide, and one
        // running past the last x of 599.99.
        for (const AxisSpan time : {AxisSpan{0, 600}, AxisSpan{12.345, 13.0}, AxisSpan{163.83, 163.85},
                                    AxisSpan{500, 1000}}) {
            double low = 1e9, high = -1e9;
            for (const auto &series : points)
                for (const auto &[x, y] : series)
                    if (x >= time.lower && x <= time.upper) {
                        low = std::min(low, y);
                        high = std::max(high, y);
                    }
            const std::optional<AxisSpan> fitted = fittedValues(chart, {true, true, false, false, false}, time);
            QVERIFY(fitted);
            // The room is a twentieth of the range, or 1 when all values are equal.
            const double room = high > low ? (high - low) / 20 : 1.0;
            QCOMPARE(fitted->lower, low - room);
            QCOMPARE(fitted->upper, high + room);
        }
        // No point lies in 700..800, so no axis is fitted.
        QVERIFY(!fittedValues(chart, {true, true, false, false, false}, {700, 800}));
        QVERIFY(!fittedValues(chart, {false, false, true, true, true}, {0, 600}));
        chart.clear();
        chart.addPoint(0, 0, 1, 45);
        // A single value of 45 has no range, so the room is 1, giving 44..46.
        QCOMPARE(fittedValues(chart, {true, false, false, false, false}, {0, 2}), (AxisSpan{44, 46}));
    }
};

QTEST_GUILESS_MAIN(TestAxisNavigation)
#include "tst_axisnavigation.moc"
