// Runs kept aside by an end or a clear, going on with the side that stays, and taken up again.
#include "KeptRuns.h"
#include "RunJournalFixture.h"

using T = JournalRecord::Type;

class TestKeptAside : public QObject, JournalFolder {
    Q_OBJECT

private slots:
    void cleanup() { empty(); }

    // Whatever unsaved an end or a clear takes away is kept aside whole, as it stood before;
    // what was saved in full is not.
    void unsavedRunKeptAside_data()
    {
        // p: chart point, r: register row, C/R: chart/register cleared, e: chart exported,
        // s: register saved, f: clean exit. Kept: each kept run's chart points and rows.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("keptRuns");
        QTest::newRow("exit, unsaved") << "pprf" << QStringList{"2/1"};
        QTest::newRow("exit, all saved") << "ppresf" << QStringList{};
        QTest::newRow("exit, saved and more taken") << "ppepf" << QStringList{"3/0"};
        QTest::newRow("exit, register unsaved") << "ppresrf" << QStringList{"2/2"};
        QTest::newRow("record, register empty") << "ppC" << QStringList{"2/0"};
        QTest::newRow("record after an export") << "ppeC" << QStringList{};
        QTest::newRow("record, register keeps rows") << "pprCpf" << QStringList{"1/1", "2/1"};
        QTest::newRow("register cleared, chart exported") << "ppreRf" << QStringList{"2/1"};
        QTest::newRow("saved register cleared") << "rsRf" << QStringList{};
        QTest::newRow("both cleared one by one") << "prRC" << QStringList{"1/0", "1/1"};
    }
    void unsavedRunKeptAside()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, keptRuns);
        {
            RunJournal journal(path());
            ChartSample point;
            RegisterRow row;
            for (const QChar step : steps) {
                switch (step.toLatin1()) {
                case 'p':
                    point.measTime += 0.5;
                    journal.chartPoint(point);
                    break;
                case 'r':
                    row.measTime += 0.5;
                    journal.registerRow(row);
                    break;
                case 'C':
                    journal.chartCleared();
                    break;
                case 'R':
                    journal.registerCleared();
                    break;
                case 'e':
                    journal.chartExported();
                    break;
                case 's':
                    journal.registerSaved();
                    break;
                case 'f':
                    journal.finish();
                    break;
                }
            }
        } // copies are complete once the journal is gone
        QVERIFY(!QFile::exists(path()));
        QStringList got;
        for (const QString &run : kept()) {
            QVERIFY2(run.endsWith(QStringLiteral(".kxj")), qPrintable(run));
            const JournalScan scan = readJournal(run);
            QVERIFY(scan.valid && scan.goodLength == scan.fileLength);
            got << QStringLiteral("%1/%2").arg(scan.summary.chartPoints).arg(scan.summary.registerRows);
        }
        got.sort();
        QCOMPARE(got, keptRuns);
    }

    // A clear of unsaved points while the register holds rows: the run as it stood is kept
    // aside, and the new journal goes on with the register's rows (read back from it while
    // records keep coming), so that a crash loses neither.
    void clearKeepsTheRunAndGoesOnWithTheOtherSide()
    {
        ChartData chart;
        RegisterStore store;
        const std::vector<JournalRecord> run = sampleRunWithoutClears(60000);
        {
            RunJournal journal(path());
            feed(journal, run, chart, store);
            journal.chartCleared();
            RegisterRow row;
            for (int i = 0; i < 1000; ++i) {
                row.measTime = 1000.0 + i;
                journal.registerRow(row);
                store.append(row);
            }
        } // an unclean end
        QCOMPARE(kept().size(), 1);
        ChartData keptChart;
        RegisterStore keptStore;
        const JournalScan scan = replayJournal(kept().first(), keptChart, keptStore);
        QCOMPARE(scan.goodLength, scan.fileLength);
        compareCharts(keptChart, chart);
        QCOMPARE(keptStore.size(), store.size() - 1000);

        RecoveredStart start(path());
        QVERIFY(start.recovered);
        QCOMPARE(start.chart.longestSeries(), std::size_t(0));
        compareStores(start.store, store);
        const OutcomeOf<qint64> current = readJournalStart(path()), keptOne = readJournalStart(kept().first());
        QVERIFY(current.ok && keptOne.ok);
        QCOMPARE(current.value, keptOne.value); // the same run
    }

    void nextStepDuringASeed_data()
    {
        // Two chart points and two rows, then the record button: the run is kept aside and the
        // new journal's seed names it for the rows, held there while `during` happens (steps as
        // in unsavedRunKeptAside). Then: each kept run's chart points and rows, and the journal's.
        QTest::addColumn<QString>("during");
        QTest::addColumn<QStringList>("keptRuns");
        QTest::addColumn<QString>("journal");
        QTest::newRow("register cleared") << "rR" << QStringList{"0/3", "2/2"} << QString();
        QTest::newRow("saved register cleared") << "sR" << QStringList{"2/2"} << QString();
        QTest::newRow("a point, then the register cleared") << "pR" << QStringList{"1/2", "2/2"} << "1/0";
        QTest::newRow("a point, then the chart cleared again") << "pC" << QStringList{"1/2", "2/2"} << "0/2";
    }
    // A clear or a record while the last clear's seed is still being written neither waits for
    // it nor loses anything of it: what is kept aside or goes on holds all of it.
    void nextStepDuringASeed()
    {
        QFETCH(QString, during);
        QFETCH(QStringList, keptRuns);
        QFETCH(QString, journal);
        Gate copying;
        {
            int opened = 0;
            RunJournal run(path(), [&](const QString &at, JournalOpen mode) {
                OpenedSink sink = openJournalFile(at, mode);
                // The second journal's writes after its header are its seed.
                if (++opened == 2 && sink.ok)
                    sink.value = std::make_unique<HeldSink>(std::move(sink.value), copying, 1);
                return sink;
            });
            ChartSample point;
            RegisterRow row;
            for (const QChar step : QStringLiteral("pprrC") + during) {
                switch (step.toLatin1()) {
                case 'p':
                    point.measTime += 0.5;
                    run.chartPoint(point);
                    break;
                case 'r':
                    row.measTime += 0.5;
                    run.registerRow(row);
                    break;
                case 'C':
                    run.chartCleared();
                    break;
                case 'R':
                    run.registerCleared();
                    break;
                case 's':
                    run.registerSaved();
                    break;
                }
                if (step == u'C' && !copying.held()) {
                    QTRY_VERIFY(copying.held());
                    // Named before the held seed writes the name: nothing may take that run away.
                    QCOMPARE(run.sharedParts(), QStringList{QFileInfo(kept().value(0)).fileName()});
                }
            }
            QVERIFY2(copying.held(), "the steps waited for the seed");
            copying.release();
        } // an unclean end, once every copy is complete
        QStringList got;
        for (const QString &kept : kept()) {
            const JournalScan scan = readJournal(kept);
            QVERIFY(scan.valid && scan.goodLength == scan.fileLength);
            got << QStringLiteral("%1/%2").arg(scan.summary.chartPoints).arg(scan.summary.registerRows);
        }
        got.sort();
        QCOMPARE(got, keptRuns);
        const JournalScan left = readJournal(path());
        QCOMPARE(left.valid ? QStringLiteral("%1/%2").arg(left.summary.chartPoints).arg(left.summary.registerRows)
                            : QString(),
                 journal);
    }

    // A kept run taken up becomes the journal and goes on; the current unsaved run is kept
    // aside in its place, and a saved one is not.
    void keptRunTakenUp()
    {
        ChartData chart;
        RegisterStore store;
        {
            RunJournal journal(path());
            feed(journal, sampleRunWithoutClears(30), chart, store);
            journal.finish();
        }
        QCOMPARE(kept().size(), 1);
        const QString keptRun = kept().first();

        RunJournal journal(path());
        ChartSample point;
        point.measTime = 3.0;
        journal.chartPoint(point);
        RebuiltRun rebuilt;
        rebuilt.scan = replayJournal(keptRun, rebuilt.chart, rebuilt.rows);
        const Outcome taken = journal.takeUp(keptRun, rebuilt.scan);
        QVERIFY2(taken.ok, qPrintable(taken.reason));
        QVERIFY(!QFile::exists(keptRun));
        QCOMPARE(kept().size(), 1); // the current run, with its one point
        QCOMPARE(readJournal(kept().first()).summary.chartPoints, quint64(1));
        QFile::remove(kept().first());
        compareCharts(rebuilt.chart, chart);
        compareStores(rebuilt.rows, store);

        point.measTime = 99.0;
        journal.chartPoint(point);
        journal.finish();
        QCOMPARE(kept().size(), 1);
        ChartData gotChart;
        RegisterStore gotStore;
        replayJournal(kept().first(), gotChart, gotStore);
        appendSamplePoints(chart, point);
        compareCharts(gotChart, chart);
        compareStores(gotStore, store);
    }

    // A kept run gone before it could be taken up: the failure is told, and the current run,
    // already kept aside, is not lost.
    void takeUpOfAVanishedRunFails()
    {
        RunJournal journal(path());
        journal.registerRow(RegisterRow{});
        const Outcome taken = journal.takeUp(m_dir.filePath(QStringLiteral("pomiary/gone.kxj")), JournalScan{});
        QVERIFY(!taken.ok && !taken.cancelled);
        QVERIFY(!taken.reason.isEmpty());
        QCOMPARE(kept().size(), 1);
        QCOMPARE(readJournal(kept().first()).summary.registerRows, quint64(1));
    }

    // Record after record, each journal begins with the register's rows by naming the run kept
    // before it, not by copying them: the rows are on disk once, and the journal taken back
    // after an unclean end, and every kept run, still rebuild every row bit for bit.
    void recordsShareTheRegister()
    {
        ChartData chart;
        RegisterStore store;
        QList<quint64> rowsAtRecord;
        {
            RunJournal journal(path());
            feed(journal, sampleRunWithoutClears(4000), chart, store);
            for (int record = 0; record < 4; ++record) {
                rowsAtRecord << quint64(store.size());
                chart.clear();
                journal.chartCleared();
                std::vector<JournalRecord> more = sampleRunWithoutClears(40);
                for (JournalRecord &r : more)
                    (r.type == T::ChartPoint ? r.point.measTime : r.row.measTime) += 100.0 * (record + 1);
                feed(journal, more, chart, store);
            }
            // Each run kept names the one before once its writer is done: the journal needs them all.
            QTRY_COMPARE(runsOthersNeed(keptRunFiles(keptRunsFolder(path())), kept(), journal.sharedParts()).size(),
                         kept().size());
        } // an unclean end

        // Kept in turn, each with the rows of the one before and a few more.
        std::vector<std::pair<quint64, qint64>> runs; // rows, bytes
        for (const QString &run : kept()) {
            const JournalScan scan = readJournal(run);
            QVERIFY(scan.valid && scan.missingParts.isEmpty());
            runs.emplace_back(scan.summary.registerRows, QFileInfo(run).size());
        }
        std::sort(runs.begin(), runs.end());
        QCOMPARE(runs.size(), std::size_t(4));
        const qint64 first = runs.front().second;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            QCOMPARE(runs[i].first, rowsAtRecord[qsizetype(i)]);
            if (i > 0)
                QVERIFY2(runs[i].second < first / 10, "the rows were copied");
        }
        QVERIFY(QFileInfo(path()).size() < first / 10);
        const std::optional<JournalScan> end = readJournalEnd(path());
        QVERIFY(end);
        QCOMPARE(end->summary.registerRows, quint64(store.size()));
        QCOMPARE(end->summary.chartPoints, quint64(chart.longestSeries()));

        RecoveredStart start(path());
        QVERIFY(start.recovered);
        compareStores(start.store, store);
        compareCharts(start.chart, chart);
    }

    // The register cleared with the chart unsaved: the chart, its gaps, clock readings and notes
    // included, goes on by name the same way. Where the run named is gone, the rest comes back
    // and the missing part is named; a run that names itself is not read round and round.
    void registerClearSharesTheChart()
    {
        ChartData chart;
        RegisterStore store;
        {
            RunJournal journal(path());
            std::vector<JournalRecord> run;
            for (const JournalRecord &r : sampleRun(3000))
                if (r.type != T::ChartClear && r.type != T::RegisterClear && r.type != T::Text)
                    run.push_back(r);
            feed(journal, run, chart, store);
            const ChartNote note{1, 2.5, QStringLiteral("osiadanie filaru, pomiar kontrolny")};
            chart.addNote(note);
            journal.chartNote(note);
            store.clear();
            journal.registerCleared();
            feed(journal, sampleRunWithoutClears(30), chart, store);
        }
        QCOMPARE(kept().size(), 1);
        {
            RecoveredStart start(path());
            QVERIFY(start.recovered);
            compareCharts(start.chart, chart);
            compareStores(start.store, store);
            QCOMPARE(start.chart.notes().size(), std::size_t(1));
            QCOMPARE(start.chart.notes().front().text, chart.notes().front().text);
            start.journal.keepAside();
        }

        QStringList runs = kept();
        QCOMPARE(runs.size(), 2);
        if (readSharedParts(runs.first()).isEmpty())
            runs.swapItemsAt(0, 1); // the run that names the other first
        const QString named = readSharedParts(runs.first()).value(0);
        QCOMPARE(QFileInfo(runs.last()).fileName(), named);
        QVERIFY(QFile::remove(runs.last()));
        ChartData partChart;
        RegisterStore partStore;
        const JournalScan scan = replayJournal(runs.first(), partChart, partStore);
        QVERIFY(scan.valid);
        QCOMPARE(scan.missingParts, QStringList{named});
        QVERIFY(journalDamageText(scan).contains(named));
        compareStores(partStore, store);

        // The same name given to the run that names it.
        QVERIFY(QFile::rename(runs.first(), runs.last()));
        const JournalScan round = readJournal(runs.last());
        QVERIFY(round.valid);
        QCOMPARE(round.missingParts, QStringList{named});
        QCOMPARE(round.summary.registerRows, quint64(store.size()));
    }
};

QTEST_GUILESS_MAIN(TestKeptAside)
#include "tst_keptaside.moc"
