#include "ChartReadout.h"

#include <QtTest>

#include <cmath>
#include <random>

// What the cursors and the statistics box read off the chart: snapping to points that were
// taken, the reading of each series there, and a span's statistics against a direct count.
class ChartReadoutTest : public QObject {
    Q_OBJECT

private slots:
    void spreadMatchesDirectCount();
    void statisticsOfSpansAndPages();
    void cursorSnapsToReadings_data();
    void cursorSnapsToReadings();
    void valueAtTheCursorsPoint();
    void readingTexts_data();
    void readingTexts();
};

namespace {

struct Direct {
    std::size_t count = 0;
    double min = 0, max = 0, minX = 0, maxX = 0, mean = 0, deviation = 0;
};

/// The statistics of positions [from, to) counted the plain way, in long double.
Direct direct(const PointSeries &s, std::size_t from, std::size_t to)
{
    Direct d;
    long double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double y = s.y(i);
        if (std::isnan(y))
            continue;
        if (d.count == 0 || y < d.min)
            d.min = y, d.minX = s.x(i);
        if (d.count == 0 || y > d.max)
            d.max = y, d.maxX = s.x(i);
        sum += y;
        ++d.count;
    }
    if (d.count == 0)
        return d;
    const long double mean = sum / d.count;
    long double squares = 0;
    for (std::size_t i = from; i < to; ++i)
        if (const double y = s.y(i); !std::isnan(y))
            squares += (y - mean) * (y - mean);
    d.mean = double(mean);
    d.deviation = d.count > 1 ? double(std::sqrt(squares / (d.count - 1))) : 0.0;
    return d;
}

bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

// Random readings in small chunks, a second run put among the first's (the summaries of the
// chunks it lands in counted again), NaN readings not counted: every span agrees with a
// direct count, on chunk borders too.
void ChartReadoutTest::spreadMatchesDirectCount()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    PointSeries series(64);
    const auto agrees = [&](std::size_t from, std::size_t to) {
        const ValueSpread spread = series.spread(from, to);
        const Direct d = direct(series, from, to);
        return spread.count == d.count &&
               (d.count == 0 ||
                (spread.min == d.min && spread.max == d.max && series.x(spread.minAt) == d.minX &&
                 series.x(spread.maxAt) == d.maxX && near(spread.mean, d.mean) &&
                 near(spread.standardDeviation(), d.deviation)));
    };
    const auto spansAgree = [&] {
        std::uniform_int_distribution<std::size_t> position(0, series.size());
        std::vector<std::pair<std::size_t, std::size_t>> spans{{0, series.size()}, {0, 64}, {63, 129}, {5, 6}, {7, 7}};
        for (int i = 0; i < 50; ++i) {
            const std::size_t a = position(random), b = position(random);
            spans.emplace_back(std::min(a, b), std::max(a, b));
        }
        for (const auto &[from, to] : spans)
            if (!agrees(from, to)) {
                qWarning("%zu..%zu of %zu", from, to, series.size());
                return false;
            }
        return true;
    };
    for (int i = 0; i < 3000; ++i)
        series.add(i * 0.1, i % 997 == 0 ? std::nan("") : angle(random), 0);
    QVERIFY(spansAgree());
    // The next run, restarted at 0 without clearing, read now and then while it comes.
    for (int i = 0; i < 700; ++i) {
        series.add(i * 0.37, 1000.0 + angle(random), 1);
        if (i % 50 == 0)
            QVERIFY(spansAgree());
    }
    QVERIFY(spansAgree());
}

// The statistics box reads the points the page shows within the span, ends included, of the
// shown series only; a long span of equal readings has no spread and its first time for both
// extremes.
void ChartReadoutTest::statisticsOfSpansAndPages()
{
    ChartData chart;
    for (int i = 0; i < 40000; ++i) {
        chart.addPoint(0, 0, i, std::sin(i * 0.001) * 90);
        chart.addPoint(3, 0, i, 5);
    }
    ShownSeries shown{true, false, false, true, false};
    ChartPaging paging;
    std::vector<SeriesStatistics> all = spanStatistics(chart, shown, paging, {100, 30000});
    QCOMPARE(all.size(), std::size_t(2));
    const Direct d = direct(chart.series(0), 100, 30001);
    QCOMPARE(all[0].series, 0);
    QCOMPARE(all[0].count, std::size_t(29901));
    QCOMPARE(all[0].max, d.max);
    QCOMPARE(all[0].maxX, d.maxX);
    QCOMPARE(all[0].min, d.min);
    QVERIFY(near(all[0].mean, d.mean) && near(all[0].standardDeviation, d.deviation));
    QCOMPARE(all[0].peakToPeak(), d.max - d.min);
    QCOMPARE(all[1].series, 3);
    QCOMPARE(all[1].standardDeviation, 0.0);
    QCOMPARE(all[1].minX, 100.0);
    QCOMPARE(all[1].maxX, 100.0);

    paging.setPerPage(1000, chart, shown);
    paging.selectPage(3, chart, shown); // points 2000..2999
    all = spanStatistics(chart, shown, paging, {0, 1e9});
    QCOMPARE(all[0].count, std::size_t(1000));
    QCOMPARE(all[0].min, direct(chart.series(0), 2000, 3000).min);
    QVERIFY(spanStatistics(chart, shown, paging, {5000, 6000}).empty());
}

void ChartReadoutTest::cursorSnapsToReadings_data()
{
    QTest::addColumn<double>("mouse");
    QTest::addColumn<double>("snapped");
    QTest::newRow("on a point") << 3.0 << 3.0;
    QTest::newRow("between, nearer the earlier") << 1.4 << 1.0;
    QTest::newRow("between, nearer the later") << 1.6 << 2.0;
    QTest::newRow("halfway: the earlier") << 1.5 << 1.0;
    QTest::newRow("in a gap, near its start") << 7.0 << 5.0;
    QTest::newRow("in a gap, near its end") << 18.0 << 20.0;
    QTest::newRow("before the first") << -3.0 << 0.0;
    QTest::newRow("beyond the last") << 99.0 << 25.0;
    QTest::newRow("a point of a hidden series is passed by") << 12.0 << 5.0;
}

// Series 0 at 0..5 and 20..25 (the line lost between), a hidden series with a point at 12.
void ChartReadoutTest::cursorSnapsToReadings()
{
    QFETCH(double, mouse);
    QFETCH(double, snapped);
    ChartData chart;
    for (int x : {0, 1, 2, 3, 4, 5, 20, 21, 22, 23, 24, 25})
        chart.addPoint(0, 0, x, x * 2.0);
    chart.addGap({0, 5.5});
    chart.addPoint(1, 0, 12, 1);
    const ChartPaging paging;
    const auto at = snapToPoint(chart, {true, false, false, false, false}, paging, mouse);
    QVERIFY(at.has_value());
    QCOMPARE(at->x, snapped);
    QCOMPARE(valueAt(chart.series(0), *at), snapped * 2.0);
    QVERIFY(!snapToPoint(chart, {false, false, true, false, false}, paging, mouse));
}

// A series reads at the cursor only its own point of the cursor's time and run: none where it
// has no point there, and of two runs at the same time the cursor's.
void ChartReadoutTest::valueAtTheCursorsPoint()
{
    ChartData chart;
    for (int x = 0; x < 10; ++x) {
        chart.addPoint(0, 0, x, x);
        if (x >= 5)
            chart.addPoint(1, 0, x, -x); // the channel switched on at 5
    }
    for (int x = 0; x < 4; ++x)
        chart.addPoint(0, 1, x, 100 + x); // a second run over the first's times
    QCOMPARE(valueAt(chart.series(0), {2, 0}), std::optional<double>(2));
    QCOMPARE(valueAt(chart.series(0), {2, 1}), std::optional<double>(102));
    QCOMPARE(valueAt(chart.series(1), {2, 0}), std::nullopt);
    QCOMPARE(valueAt(chart.series(1), {7, 0}), std::optional<double>(-7));
    QCOMPARE(valueAt(chart.series(0), {2.5, 0}), std::nullopt);
    QCOMPARE(valueAt(chart.series(0), {7, 1}), std::nullopt);
}

void ChartReadoutTest::readingTexts_data()
{
    QTest::addColumn<int>("series");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("reading");
    QTest::newRow("sensor, two decimals") << 0 << 12.345678 << 2 << QStringLiteral("12.35°");
    QTest::newRow("sensor, none") << 2 << -7.5 << 0 << QStringLiteral("-8°");
    QTest::newRow("sensor, the readout's four") << 1 << 359.99995 << 4 << QStringLiteral("360.0000°");
    QTest::newRow("PK1 on: H1 + F1") << 3 << 130.0 << 4 << QStringLiteral("wł.");
    QTest::newRow("PK1 off: F1") << 3 << 30.0 << 4 << QStringLiteral("wył.");
    QTest::newRow("PK2 on: H2 + F2") << 4 << 250.0 << 4 << QStringLiteral("wł.");
    QTest::newRow("PK2 at a level of other lines") << 4 << 130.0 << 4 << QStringLiteral("130");
}

void ChartReadoutTest::readingTexts()
{
    QFETCH(int, series);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, reading);
    QCOMPARE(readingText(series, value, {decimals, {100, 30, 200, 50}}), reading);
}

QTEST_GUILESS_MAIN(ChartReadoutTest)
#include "tst_chartreadout.moc"
