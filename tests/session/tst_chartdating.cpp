#include "ChartData.h"
#include "IsoTime.h"
#include "MeasurementSession.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QtTest>

class ChartDatingTest : public QObject {
    Q_OBJECT

private slots:
    void isoTimeAsQtWritesIt();
    void pointsDatedAcrossPausesAndGaps();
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
    }
}

// Points keep the time of day they were taken at, though the acquisition time stood still during
// a pause and the samples are handed over a little late now and then.
void ChartDatingTest::pointsDatedAcrossPausesAndGaps()
{
    double measTime = 0;
    qint64 clock = 1796943063000;
    MeasurementSession session({[&] { return measTime; }, [&](double seconds) { measTime = seconds; },
                                [] { return QDateTime(); }, [&] { return clock; }});
    std::vector<ClockAnchor> journaled;
    connect(&session, &MeasurementSession::clockAnchored, this,
            [&](const ClockAnchor &anchor) { journaled.push_back(anchor); });
    session.record();
    const auto sampleAt = [&](double time, qint64 utcMs) {
        measTime = time;
        clock = utcMs;
        Sample sample;
        sample.time = time;
        session.takeSample(sample);
    };
    const qint64 start = 1796943063000;
    for (int i = 0; i < 100; ++i) // handed over up to 40 ms late
        sampleAt(i * 0.1, start + i * 100 + (i % 5) * 10);
    sampleAt(10.0, start + 60000); // paused for 50 s
    sampleAt(10.1, start + 60100);
    const ChartData &chart = session.chart();
    QCOMPARE(chart.clockAnchors().size(), std::size_t(2));
    QCOMPARE(chart.utcAt(0), std::optional<qint64>(start));
    QCOMPARE(chart.utcAt(5.0), std::optional<qint64>(start + 5000));
    QCOMPARE(chart.utcAt(10.1), std::optional<qint64>(start + 60100));
    QCOMPARE(chart.utcAt(-1), std::nullopt);
    QVERIFY(journaled == chart.clockAnchors());
    session.clearChart();
    QVERIFY(chart.clockAnchors().empty());
}

QTEST_GUILESS_MAIN(ChartDatingTest)
#include "tst_chartdating.moc"
