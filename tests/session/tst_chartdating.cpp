#include "ChartData.h"
#include "CsvExport.h"
#include "IsoTime.h"
#include "MeasurementSession.h"

#include <QBuffer>
#include <QDateTime>
#include <QRandomGenerator>
#include <QtTest>

#include <array>

#include <map>

namespace {

constexpr qint64 Start = 1796943063000; // 2026-12-10T22:51:03Z

/// A session on a clock of its own, as the device service keeps it: setting the time begins a
/// new time base, as a start or stop of the acquisition does.
struct Rig {
    double measTime = 0;
    TimeBase base{1, Start};
    MeasurementSession session{{.now = [this] { return measTime; },
                                .set =
                                    [this](double seconds) {
                                        measTime = seconds;
                                        restart();
                                    },
                                .goOnFrom =
                                    [this](double seconds) {
                                        measTime = seconds;
                                        restart();
                                    },
                                .timeBase = [this] { return base; }}};

    void restart() { base = {base.id + 1, base.startUtcMs}; }
    /// START or STOP of the acquisition: a new time base from 0.
    void startAgain()
    {
        measTime = 0;
        restart();
    }
    /// A sample stamped now under the present time base.
    Sample stamped(double time, qint64 utcMs, float value = 1) const
    {
        Sample sample;
        sample.time = time;
        sample.utcMs = utcMs;
        sample.base = base;
        sample.value = {value, value, value};
        sample.present = {true, true, true};
        return sample;
    }
    void take(double time, qint64 utcMs, float value = 1) { session.takeSample(stamped(time, utcMs, value)); }
};

/// Series 0's points from the CSV export: x → the UTC text of its time column.
std::map<double, QByteArray> exportedTimes(const ChartData &chart)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString reason;
    if (!writeCsv(chart, buffer, reason))
        qFatal("CSV not written: %s", qPrintable(reason));
    std::map<double, QByteArray> times;
    const QList<QByteArray> lines = buffer.data().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].trimmed().split(',');
        if (fields.size() > 2 && !fields[1].isEmpty())
            times[fields[1].toDouble()] = fields[2];
    }
    return times;
}

QByteArray iso(qint64 utcMs)
{
    QByteArray text;
    appendIsoUtc(text, utcMs);
    return text;
}

} // namespace

class ChartDatingTest : public QObject {
    Q_OBJECT

private slots:
    void isoTimeAsQtWritesIt();
    void pointsDatedAcrossPausesAndGaps();
    void eachPointDatedByItsOwnRun_data();
    void eachPointDatedByItsOwnRun();
    void aGapCutsOnlyItsOwnRun();
    void sampleStampedBeforeTheTimeWasSet_data();
    void sampleStampedBeforeTheTimeWasSet();
    void rowsCarryTheArrivalTime();
    void keptRunTakenUpWhileTheLineIsGoneKeepsTheGap();
};

void ChartDatingTest::isoTimeAsQtWritesIt()
{
    QRandomGenerator random(520);
    const qint64 from = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2200, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch();
    QList<qint64> times = {from, to, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch(),
                           QDateTime(QDate(2000, 3, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()};
    for (int i = 0; i < 20000; ++i)
        times << from + qint64(random.bounded(double(to - from)));
    for (qint64 ms : times) {
        QByteArray text;
        appendIsoUtc(text, ms);
        QCOMPARE(text, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1());
        // The local time with its offset, east and west, in whole and in part hours.
        const int offset = int(std::array{3600, 7200, -18000, 19800, 20700, -34200, 0}[std::size_t(ms & 0xFF) % 7]);
        text.clear();
        appendIsoWithOffset(text, ms, offset);
        QByteArray expected =
            QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset).toString(Qt::ISODateWithMs).toLatin1();
        if (offset == 0)
            expected.replace("Z", "+00:00");
        QCOMPARE(text, expected);
    }
}

// Points keep the time of day their frame arrived at, though the acquisition time stood still
// during a pause.
void ChartDatingTest::pointsDatedAcrossPausesAndGaps()
{
    Rig rig;
    std::vector<ClockAnchor> journaled;
    connect(&rig.session, &MeasurementSession::clockAnchored, this,
            [&](const ClockAnchor &anchor) { journaled.push_back(anchor); });
    rig.session.record();
    for (int i = 0; i < 100; ++i) // the clocks read together jitter by a few ms
        rig.take(i * 0.1, Start + i * 100 + (i % 5) * 2);
    rig.take(10.0, Start + 60000); // paused for 50 s
    rig.take(10.1, Start + 60100);
    const ChartData &chart = rig.session.chart();
    QCOMPARE(chart.clockAnchors().size(), std::size_t(2));
    QCOMPARE(chart.utcAt(0, 0), std::optional<qint64>(Start));
    QCOMPARE(chart.utcAt(0, 5.0), std::optional<qint64>(Start + 5000));
    QCOMPARE(chart.utcAt(0, 10.1), std::optional<qint64>(Start + 60100));
    QCOMPARE(chart.utcAt(0, -1), std::nullopt);
    QVERIFY(journaled == chart.clockAnchors());
    rig.session.clearChart();
    QVERIFY(chart.clockAnchors().empty());
}

// The chart kept across STOP and START: the second run's time starts at 0 again and its points
// land among the first's, yet the export dates each from its own run's clock.
void ChartDatingTest::eachPointDatedByItsOwnRun_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<qint64>("between"); // ms from one run's end to the next one's start
    QTest::newRow("two runs 4.48 s apart") << 2 << qint64(4480);
    QTest::newRow("three runs a day apart") << 3 << qint64(86'400'000);
    QTest::newRow("two runs back to back") << 2 << qint64(0);
}

void ChartDatingTest::eachPointDatedByItsOwnRun()
{
    QFETCH(int, runs);
    QFETCH(qint64, between);
    Rig rig;
    rig.session.record();
    std::map<double, QByteArray> expected;
    qint64 clock = Start;
    for (int run = 0; run < runs; ++run) {
        if (run > 0) { // STOP, START
            rig.startAgain();
            clock += between;
        }
        const qint64 runStart = clock;
        for (int i = 0; i < 31; ++i) {
            // Apart by a few ms from run to run, so that every x is one point's.
            const double x = i * 0.13 + run * 0.004;
            clock = runStart + qint64(std::llround(x * 1000));
            rig.take(x, clock, float(run * 100 + i));
            expected[x] = iso(clock);
        }
    }
    const ChartData &chart = rig.session.chart();
    QCOMPARE(chart.series(0).size(), std::size_t(31 * runs));
    QCOMPARE(chart.runCount(), std::size_t(runs));
    QCOMPARE(exportedTimes(chart), expected);
}

// The line was lost in the first run while the second one's points went on in the same span of
// x: the second one's line is not cut, and the first one's last point before the gap is not
// joined to its first after it without the second one's points between.
void ChartDatingTest::aGapCutsOnlyItsOwnRun()
{
    Rig rig;
    rig.session.record();
    for (int i = 0; i <= 20; ++i)
        rig.take(i * 0.1, Start + i * 100);
    rig.session.markGap(2.05);
    for (int i = 60; i <= 80; ++i)
        rig.take(i * 0.1, Start + i * 100);
    const ChartData &chart = rig.session.chart();
    QVERIFY(chart.gapBetween(2.0, 6.0)); // alone, the first run's line is cut
    QVERIFY(!chart.gapBetween(2.0, 5.9));
    QVERIFY(!chart.gapBetween(2.1, 6.0));

    rig.startAgain();
    for (int i = 0; i <= 80; ++i)
        rig.take(i * 0.1 + 0.01, Start + 60000 + i * 100);
    const PointSeries &series = chart.series(0);
    for (std::size_t i = 1; i < series.size(); ++i)
        QVERIFY2(!chart.gapBetween(series.x(i - 1), series.x(i)), qPrintable(QString::number(series.x(i))));
    const std::vector<ChartGap> expected{{0, 2.05}};
    QVERIFY(chart.gaps() == expected);
}

// A sample stamped just before the chart's record button (or a run taken up) set the time, and
// handled just after: it never lands after the new start with its old time.
void ChartDatingTest::sampleStampedBeforeTheTimeWasSet_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("lastRowTime");
    // The register goes on across the record button: the late sample is a reading of before it,
    // registered in its place. A run taken up replaces the rows: the late one is not of it.
    QTest::newRow("record") << "record" << 1 << 3 << 0.004;
    QTest::newRow("run taken up") << "adopt" << 1 << 2 << 50.004;
}

void ChartDatingTest::sampleStampedBeforeTheTimeWasSet()
{
    QFETCH(QString, action);
    QFETCH(int, points);
    QFETCH(int, rows);
    QFETCH(double, lastRowTime);
    Rig rig;
    rig.session.setAutoRegister(true);
    rig.session.record();
    rig.measTime = 100.0;
    rig.take(100.0, Start + 100000);
    const Sample late = rig.stamped(100.004, Start + 100004);
    if (action == "record") {
        rig.session.record();
    } else {
        ChartData chart;
        ChartSample point;
        point.measTime = 50;
        point.active[0] = true;
        appendSamplePoints(chart, point);
        RegisterStore kept;
        kept.append(RegisterRow{});
        rig.session.adopt(std::move(chart), std::move(kept), 50);
    }
    rig.session.takeSample(late);
    rig.take(rig.measTime + 0.004, Start + 100010);
    const ChartData &chart = rig.session.chart();
    QCOMPARE(chart.series(0).size() - (action == "adopt" ? 1 : 0), std::size_t(points));
    QVERIFY(chart.series(0).x(chart.series(0).size() - 1) < 60);
    QCOMPARE(rig.session.rows().size(), qint64(rows));
    const RegisterRow &last = rig.session.rows().at(rig.session.rows().size() - 1);
    QCOMPARE(last.measTime, lastRowTime);
}

// A row's date and time are those of its frame's arrival, however late the sample is handled.
void ChartDatingTest::rowsCarryTheArrivalTime()
{
    Rig rig;
    RegisterChoice choice;
    choice.date = choice.time = true;
    rig.session.setRegisterChoice(choice);
    rig.session.setAutoRegister(true);
    const qint64 arrived = Start + 1234;
    rig.take(1.234, arrived);
    QCOMPARE(rig.session.rows().size(), qint64(1));
    RegisterSample expected;
    expected.now = QDateTime::fromMSecsSinceEpoch(arrived);
    QCOMPARE(rig.session.rows().at(0).localMs, registerRow(expected, choice).localMs);
    // And how it was sampled, as the register file's header says.
    QVERIFY(rig.session.rows().at(0).flags & RegisterRow::Timed);
    Sample continuous = rig.stamped(1.238, arrived + 4);
    continuous.continuous = true;
    rig.session.takeSample(continuous);
    QVERIFY(rig.session.rows().at(1).flags & RegisterRow::Continuous);
}

// The instrument is away when a kept run is taken up: the first point after its return is not
// joined to the run's last one.
void ChartDatingTest::keptRunTakenUpWhileTheLineIsGoneKeepsTheGap()
{
    Rig rig;
    rig.session.record();
    rig.take(1.0, Start + 1000);
    rig.session.markGap(1.5);
    ChartData kept;
    for (double x : {40.0, 50.0}) {
        ChartSample point;
        point.measTime = x;
        point.active[0] = true;
        appendSamplePoints(kept, point);
    }
    rig.session.adopt(std::move(kept), RegisterStore{}, 50);
    rig.measTime = 80;
    rig.take(80, Start + 90000);
    const ChartData &chart = rig.session.chart();
    QCOMPARE(chart.series(0).size(), std::size_t(3));
    QVERIFY(chart.gapBetween(50, 80));
    QVERIFY(!chart.gapBetween(40, 50));
}

QTEST_GUILESS_MAIN(ChartDatingTest)
#include "tst_chartdating.moc"
