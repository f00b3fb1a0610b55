#include "ScheduledRecording.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

constexpr qint64 Second = 1000;

// 13:50:00 in Warsaw on the given day.
QDateTime armedAt(QDate day = QDate(2026, 12, 13))
{
    return QDateTime(day, QTime(13, 50), QTimeZone("Europe/Warsaw"));
}

ScheduleSettings endingAfter(ScheduleSettings::End end, std::optional<QTime> startAt = std::nullopt)
{
    ScheduleSettings s;
    s.end = end;
    s.startAt = startAt;
    s.durationSeconds = 60;
    s.samples = 3;
    return s;
}

} // namespace

// When the schedule starts and stops the recording, and what it tells meanwhile.
class TestSchedule : public QObject {
    Q_OBJECT

private slots:
    // The course as a table: after arming at 13:50:00, the steps at the given moments (ms after
    // arming; -1 a sample taken then) and what the status says after the last.
    void course_data()
    {
        using End = ScheduleSettings::End;
        using Step = RecordingSchedule::Step;
        QTest::addColumn<ScheduleSettings>("settings");
        QTest::addColumn<Step>("armed");
        QTest::addColumn<QList<qint64>>("moments");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("status");
        const qint64 Sample = -1;
        QTest::newRow("now, a minute") << endingAfter(End::Duration) << Step::Start
                                       << QList<qint64>{1500, 59'999, 60'000, 61'000}
                                       << QList<Step>{Step::None, Step::None, Step::Stop, Step::None} << QString();
        QTest::newRow("now, a minute, the time left") << endingAfter(End::Duration) << Step::Start
                                                      << QList<qint64>{1500} << QList<Step>{Step::None}
                                                      << QStringLiteral("harmonogram: pozostało 0:00:59");
        // Ten minutes to wait, then a minute of recording counted from the start.
        QTest::newRow("at 14:00") << endingAfter(End::Duration, QTime(14, 0)) << Step::None
                                  << QList<qint64>{599'999, 600'000, 659'999, 660'000}
                                  << QList<Step>{Step::None, Step::Start, Step::None, Step::Stop} << QString();
        QTest::newRow("at 14:00, waiting") << endingAfter(End::Duration, QTime(14, 0)) << Step::None
                                           << QList<qint64>{1000} << QList<Step>{Step::None}
                                           << QStringLiteral("harmonogram: start za 0:09:59");
        const qint64 untilTomorrow = (23 * 3600 + 10 * 60) * Second;
        QTest::newRow("13:00 has passed: tomorrow") << endingAfter(End::Duration, QTime(13, 0)) << Step::None
                                                    << QList<qint64>{untilTomorrow - 1, untilTomorrow}
                                                    << QList<Step>{Step::None, Step::Start}
                                                    << QStringLiteral("harmonogram: pozostało 0:01:00");
        // Samples before the start do not count; the third after it stops.
        QTest::newRow("three samples") << endingAfter(End::Samples, QTime(14, 0)) << Step::None
                                       << QList<qint64>{Sample, 600'000, Sample, Sample, 10'000'000, Sample, Sample}
                                       << QList<Step>{Step::None, Step::Start, Step::None, Step::None, Step::None,
                                                      Step::Stop, Step::None}
                                       << QString();
        QTest::newRow("samples left") << endingAfter(End::Samples) << Step::Start << QList<qint64>{Sample}
                                      << QList<Step>{Step::None} << QStringLiteral("harmonogram: pozostało 2 próbek");
        QTest::newRow("never") << endingAfter(End::Never) << Step::Start << QList<qint64>{Sample, 10'000'000'000}
                               << QList<Step>{Step::None, Step::None} << QStringLiteral("harmonogram: zapis bez końca");
    }
    void course()
    {
        const qint64 T0 = armedAt().toMSecsSinceEpoch();
        QFETCH(ScheduleSettings, settings);
        QFETCH(RecordingSchedule::Step, armed);
        QFETCH(QList<qint64>, moments);
        QFETCH(QList<RecordingSchedule::Step>, steps);
        QFETCH(QString, status);
        RecordingSchedule schedule;
        QCOMPARE(schedule.arm(settings, armedAt()), armed);
        qint64 now = T0;
        for (qsizetype i = 0; i < moments.size(); ++i) {
            if (moments[i] < 0) {
                QCOMPARE(schedule.sampleTaken(), steps[i]);
            } else {
                now = T0 + moments[i];
                QCOMPARE(schedule.tick(now), steps[i]);
            }
        }
        QCOMPARE(schedule.statusText(now), status);
    }

    // Run on a clock: the start and the stop each once, the duration on the wall clock however
    // long the instrument was away; the operator's cancel stops a recording, not a waiting.
    void runsOnTheClock()
    {
        QDateTime now = armedAt();
        int starts = 0, stops = 0;
        ScheduledRecording recording({[&](const ScheduleSettings &) { ++starts; },
                                      [&](const ScheduleSettings &) { ++stops; }},
                                     [&] { return now; });
        recording.arm(endingAfter(ScheduleSettings::End::Duration));
        QCOMPARE(starts, 1);
        recording.sampleTaken();
        now = now.addSecs(40); // unplugged meanwhile: no samples
        recording.tick();
        QCOMPARE(stops, 0);
        now = now.addSecs(20);
        recording.tick();
        recording.tick();
        QCOMPARE(stops, 1);
        QCOMPARE(recording.statusText(), QString());

        recording.arm(endingAfter(ScheduleSettings::End::Never));
        QCOMPARE(starts, 2);
        recording.arm(endingAfter(ScheduleSettings::End::Duration)); // again at once: the recording goes on
        QCOMPARE(starts, 3);
        QCOMPARE(stops, 1);
        recording.arm(endingAfter(ScheduleSettings::End::Never, QTime(14, 0))); // waiting: the recording ends
        QCOMPARE(stops, 2);
        recording.cancel();
        QCOMPARE(stops, 2);
        QCOMPARE(recording.schedule().phase(), RecordingSchedule::Phase::Off);
    }

    // The night the clocks go back has an hour more: 13:00 the next day is 24 h 10 min away.
    void startTimeOnTheLocalClock()
    {
        RecordingSchedule schedule;
        const QDateTime before = armedAt(QDate(2026, 10, 24));
        QCOMPARE(schedule.arm(endingAfter(ScheduleSettings::End::Never, QTime(13, 0)), before),
                 RecordingSchedule::Step::None);
        const qint64 wait = (24 * 3600 + 10 * 60) * Second;
        QCOMPARE(schedule.tick(before.toMSecsSinceEpoch() + wait - 1), RecordingSchedule::Step::None);
        QCOMPARE(schedule.tick(before.toMSecsSinceEpoch() + wait), RecordingSchedule::Step::Start);
    }

    // 02:30 does not happen the night summer time begins: the start is the hour after, 03:30.
    void startTimeSkippedByTheClocks()
    {
        RecordingSchedule schedule;
        const QDateTime before = armedAt(QDate(2026, 3, 28));
        schedule.arm(endingAfter(ScheduleSettings::End::Never, QTime(2, 30)), before);
        const qint64 wait = (12 * 3600 + 40 * 60) * Second;
        QCOMPARE(schedule.tick(before.toMSecsSinceEpoch() + wait - 1), RecordingSchedule::Step::None);
        QCOMPARE(schedule.tick(before.toMSecsSinceEpoch() + wait), RecordingSchedule::Step::Start);
    }

    void settingsKeptBetweenRuns()
    {
        QTemporaryDir dir;
        QSettings stored(dir.filePath("a.conf"), QSettings::IniFormat);
        QCOMPARE(ScheduleSettings::load(stored), ScheduleSettings());
        ScheduleSettings s = endingAfter(ScheduleSettings::End::Samples, QTime(6, 30));
        s.samples = 5'000'000'000;
        s.chart = false;
        s.save(stored);
        QCOMPARE(ScheduleSettings::load(stored), s);
    }
};

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
