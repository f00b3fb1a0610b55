/*
 * Tests how MeasurementSession keeps a run's details and the notes on its chart, each test on its
 * own session with a stub clock. Details are tidied to one line and cut to RunDetails::MaxLength,
 * and detailsChanged fires once per real change. A note is refused before any point, for blank
 * text or at NaN, is tidied to one line, is gone when the chart is cleared, and comes back with an
 * adopted chart. Each note takes the run of the points at its x.
 */
#include "MeasurementSession.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

// The run's details and notes as the session keeps them: tidied to a line, told once per change,
// notes only on a chart with points and gone with it, both taken with an adopted run.
class TestRunNotes : public QObject {
    Q_OBJECT

private slots:
    void detailsTidiedAndToldOnce()
    {
        MeasurementSession session(AcquisitionClock{.now = [] { return 0.0; }, .set = [](double) {}});
        QSignalSpy changed(&session, &MeasurementSession::detailsChanged);
        // The name has whitespace at both ends and a tab inside, the second field is 300
        // characters, and the third has a NUL in it, given with an explicit length of 3 so the NUL
        // is kept.
        session.setDetails({QStringLiteral("  Jan\tNowak\n"), QString(300, QLatin1Char('x')), QString::fromUtf16(u"a\0b", 3)});
        // The tab becomes one space, the ends are trimmed, the long field is cut to MaxLength and
        // the NUL is dropped.
        const RunDetails tidied{QStringLiteral("Jan Nowak"), QString(RunDetails::MaxLength, QLatin1Char('x')),
                                QStringLiteral("ab")};
        QCOMPARE(session.details(), tidied);
        QCOMPARE(session.chart().details(), tidied);
        // Setting the tidied value again must not signal, so the spy still counts one.
        session.setDetails(tidied);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<RunDetails>(), tidied);
    }

    void notesOnAChartWithPoints()
    {
        double now = 0;
        // The clock's set writes back to now, so record can reset the time the samples are read
        // against.
        MeasurementSession session(AcquisitionClock{.now = [&] { return now; }, .set = [&](double s) { now = s; }});
        QSignalSpy added(&session, &MeasurementSession::noteAdded);
        // With no points recorded yet, a note has nowhere to go and is refused.
        QVERIFY(!session.addNote(0, QStringLiteral("za wcześnie")));
        session.record();
        for (int i = 0; i < 5; ++i)
            session.takeSample(Sample{.time = 0.5 * i});
        // Five samples at 0, 0.5, …, 2.0, so the last chart time is 2.0.
        QCOMPARE(session.lastChartTime(), std::optional(2.0));
        QVERIFY(!session.addNote(1, QStringLiteral(" \t ")));
        QVERIFY(session.addNote(1.25, QStringLiteral("zawór\nA")));
        QVERIFY(session.chart().notes() == std::vector<ChartNote>{(ChartNote{0, 1.25, QStringLiteral("zawór A")})});
        QCOMPARE(added.size(), 1);
        QVERIFY(session.chartUnsaved());

        // The copy is taken before the clear so that adopt can bring its note back.
        ChartData kept = session.chart();
        session.clearChart();
        QVERIFY(session.chart().notes().empty());
        QVERIFY(!session.addNote(1, QStringLiteral("po wyczyszczeniu")));

        QSignalSpy changed(&session, &MeasurementSession::detailsChanged);
        const RunDetails details{QStringLiteral("Anna"), QStringLiteral("filar 3"), {}};
        // Adopting with details replaces them and signals once; the adopted note survives.
        session.adopt(std::move(kept), RegisterStore(), 2.0, details);
        QCOMPARE(session.details(), details);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(session.chart().notes().size(), std::size_t(1));
        QCOMPARE(session.lastChartTime(), std::optional(2.0));
        QVERIFY(session.addNote(2.0, QStringLiteral("dalej")));
    }

    // A note goes on the run of the points where it is put: one on an earlier run is dated by it.
    void noteOnTheRunWhereItIsPut()
    {
        MeasurementSession session(AcquisitionClock{.now = [] { return 0.0; }, .set = [](double) {}});
        ChartData chart;
        // Points at x 0 and 1 get 0 as the second argument, those at 2 and 3 get 1; the notes'
        // runs below follow that split.
        for (double x : {0.0, 1.0})
            chart.addPoint(0, 0, x, 1);
        for (double x : {2.0, 3.0})
            chart.addPoint(0, 1, x, 1);
        session.adopt(std::move(chart), RegisterStore(), 3.0);
        QVERIFY(session.addNote(0.5, QStringLiteral("w pierwszym")));
        QVERIFY(session.addNote(2.5, QStringLiteral("w drugim")));
        // An x beyond the last point (3.0) is still accepted and goes on the last run.
        QVERIFY(session.addNote(9, QStringLiteral("za końcem")));
        QVERIFY(!session.addNote(std::nan(""), QStringLiteral("nigdzie")));
        const std::vector<ChartNote> &notes = session.chart().notes();
        QCOMPARE(notes.size(), std::size_t(3));
        QCOMPARE(notes[0].run, ChartRun(0));
        QCOMPARE(notes[1].run, ChartRun(1));
        QCOMPARE(notes[2].run, ChartRun(1));
    }
};

QTEST_GUILESS_MAIN(TestRunNotes)
#include "tst_runnotes.moc"
