#include "ProtocolFrame.h"
#include "ReconnectRig.h"
#include "RegisterPage.h"
#include "ScheduledRecording.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QtTest>

namespace {

/// The register's times in order: consecutive samples, with one step as long as the absence:
/// at least the time unplugged, at most the time from the unplug until sampling went on.
void checkRowsFollowTheClock(const RegisterStore &rows, double absenceSeconds, double outSeconds)
{
    int jumps = 0;
    for (qint64 i = 1; i < rows.size(); ++i) {
        const double step = rows.at(i).measTime - rows.at(i - 1).measTime;
        QVERIFY2(step > 0, qPrintable(QString("row %1 comes %2 s after the one before").arg(i).arg(step)));
        if (step > 0.5) {
            ++jumps;
            QVERIFY2(step > absenceSeconds - 0.2 && step < outSeconds + 0.3,
                     qPrintable(QString("row %1: a step of %2 s").arg(i).arg(step)));
        }
    }
    QCOMPARE(jumps, 1);
}

} // namespace

class ReconnectTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void resumesAfterTheAdapterComesBack_data();
    void resumesAfterTheAdapterComesBack();
    void switchIsKeptPerUser();
    void scheduleRunsAcrossAnUnplug();
};

void ReconnectTest::resumesAfterTheAdapterComesBack_data()
{
    QTest::addColumn<QString>("nameBefore");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("pk1Changed"); // by the user: "before" the loss (not yet written), "away"
    QTest::addColumn<bool>("continuous");
    // clang-format off
    QTest::newRow("no USB identity, the same name") << "kxlink" << "kxlink" << "" << "" << false;
    QTest::newRow("the same serial number under a new name") << "kxusb0" << "kxusb1" << "A1" << "" << false;
    QTest::newRow("a threshold changed while away") << "kxlink" << "kxlink" << "" << "away" << false;
    QTest::newRow("a threshold changed just before the loss") << "kxlink" << "kxlink" << "" << "before" << false;
    QTest::newRow("continuous sampling") << "kxlink" << "kxlink" << "" << "" << true;
    // clang-format on
}

// Unplugged for 3 s during timed sampling with the chart recording and every sample registered:
// no box, a banner and a monitor line meanwhile, then sampling goes on by itself. The chart shows
// the gap, the register goes on with the next real reading at the clock's time, and nothing is
// written to the instrument but what the user changed while it was away.
void ReconnectTest::resumesAfterTheAdapterComesBack()
{
    QFETCH(QString, nameBefore);
    QFETCH(QString, nameAfter);
    QFETCH(QString, serial);
    QFETCH(QString, pk1Changed);
    const bool userChangesPK1 = !pk1Changed.isEmpty();
    QFETCH(bool, continuous);
    const auto listed = [&](const QString &name) {
        return serial.isEmpty() ? QList<PresentPort>{}
                                : QList<PresentPort>{{name, "USB serial", "maker", serial, 0x0403, 0x6001, "1-1.2"}};
    };
    Rig rig(nameBefore, listed(nameBefore));
    QElapsedTimer run;
    QVERIFY(rig.sampling(continuous));
    run.start();
    const double timeAtStart = rig.device().acquisitionTime();
    const qint64 rowsBefore = rig.session().rows().size();
    const std::size_t pointsBefore = rig.session().chart().series(0).size();

    const auto changePK1 = [&] {
        DeviceParams wanted = rig.device().device().Set;
        wanted.PK1 = 77.5f;
        rig.device().want(wanted);
    };
    if (pk1Changed == "before")
        changePK1();
    QElapsedTimer out;
    out.start();
    QVERIFY(rig.unplugFor(AbsenceMs, [&] {
        QVERIFY(rig.banner()->isVisible());
        QVERIFY2(rig.banner()->text().startsWith(kWaitingText), qPrintable(rig.banner()->text()));
        QTRY_COMPARE(rig.status(), QString("brak połączenia"));
        QCOMPARE(rig.form().findChild<QLineEdit *>("Edit1")->text(), QString("-------------"));
        QCOMPARE(rig.form().findChild<QGroupBox *>("GroupBox1")->title(), QString("Czujnik nr 0 - brak połączenia"));
        QVERIFY(rig.monitorText().contains("Utracono połączenie z urządzeniem"));
        QTRY_VERIFY(rig.banner()->text().contains("(od 1 s)"));
        const qint64 rowsAway = rig.session().rows().size();
        rig.program->session().registerReading(); // "Odczytaj pozycje": nothing to read now
        QCOMPARE(rig.session().rows().size(), rowsAway);
        if (pk1Changed == "away")
            changePK1();
        rig.list(listed(nameAfter));
        rig.sim.startRequestLog();
    }));
    QVERIFY(rig.resumed());
    // The resumption reads every parameter again, a few seconds on a busy machine; the last
    // sample came up to one period before the unplug, the next comes up to one after this.
    const double outSeconds = out.elapsed() / 1000.0 + (continuous ? 0.0 : 0.2);
    QVERIFY2(rig.dialogs.shown.isEmpty(), qPrintable(rig.dialogs.shown.join(" / ")));
    QCOMPARE(rig.device().connection().portName(), nameAfter);
    QVERIFY(!rig.banner()->isVisible());
    QVERIFY(rig.monitorText().contains("Połączenie z urządzeniem przywrócone"));
    const qint64 rowsAtReturn = rig.session().rows().size();
    QVERIFY(runUntil([&] { return rig.session().rows().size() >= rowsAtReturn + 10; }, 5000));
    QTRY_COMPARE(rig.status(), QString("praca"));
    QCOMPARE(rig.form().findChild<QGroupBox *>("GroupBox1")->title(), QString("Czujnik nr 0 - gotowy"));

    // The run's time is the clock's, the absence included.
    const double runTime = rig.device().acquisitionTime() - timeAtStart;
    QVERIFY2(std::abs(runTime - run.elapsed() / 1000.0) < 0.3, qPrintable(QString::number(runTime)));
    const RegisterStore &rows = rig.session().rows();
    QVERIFY(rows.size() >= rowsBefore + 10);
    // Not the sampling period: a late timer on a busy machine catches up with a sample a few
    // milliseconds after the one before.
    checkRowsFollowTheClock(rows, AbsenceMs / 1000.0, outSeconds);
    const ChartData &chart = rig.session().chart();
    QCOMPARE(chart.gaps().size(), std::size_t(1));
    const double gap = chart.gaps().front().at;
    QVERIFY(chart.series(0).size() >= pointsBefore + 10);
    QVERIFY(chart.series(0).x(0) < gap && chart.series(0).x(chart.series(0).size() - 1) > gap + 2.8);
    QVERIFY(chart.gapBetween(chart.series(0).x(chart.series(0).lowerBound(gap) - 1),
                             chart.series(0).x(chart.series(0).lowerBound(gap))));

    // Nothing stale went to the instrument: only the value the user set while it was away.
    rig.device().findChild<QTimer *>("syncTimer")->stop();
    std::vector<uint8_t> writes;
    for (const PtyInstrument::LoggedRequest &request : rig.sim.requestLog())
        if (request.write)
            writes.push_back(request.cmd);
    QCOMPARE(writes, userChangesPK1 ? std::vector<uint8_t>{kx::CMD_PK1} : std::vector<uint8_t>{});
    if (userChangesPK1)
        QCOMPARE(rig.sim.withModel([](SimInstrument &m) { return m.params().PK1; }), 77.5f);

    // A new name is the port from now on, kept at close.
    rig.form().closeUnasked();
    QVERIFY(rig.dir.read("config.ini").contains(("domyslny_port_com= " + nameAfter).toUtf8()));
}

// The menu's switch is the user's: kept in the per-user settings, not in config.ini.
void ReconnectTest::switchIsKeptPerUser()
{
    ScopedWorkDir dir;
    dir.write("config.ini", configText());
    RecordingDialogs dialogs;
    const auto resumeSwitch = [](Program &program) { return program.main().findChild<QAction *>("wznawiaj1"); };
    auto program = std::make_unique<Program>(dialogs);
    const bool before = resumeSwitch(*program)->isChecked();
    QCOMPARE(program->reconnection().enabled(), before);
    resumeSwitch(*program)->trigger();
    QCOMPARE(program->reconnection().enabled(), !before);
    program->main().closeUnasked();
    program.reset();
    QVERIFY(!dir.read("config.ini").contains("wznawiaj"));

    program = std::make_unique<Program>(dialogs);
    QCOMPARE(resumeSwitch(*program)->isChecked(), !before);
    QCOMPARE(program->reconnection().enabled(), !before);
    resumeSwitch(*program)->trigger(); // as it was, for the tests after
    QCOMPARE(program->reconnection().enabled(), before);
}

QTEST_MAIN(ReconnectTest)
// A schedule started at once turns on the sampling, the chart's recording and "autoodczyt"; its
// duration runs on the clock through an unplug, and at its end the recording stops with what it
// took kept, the line still sampling.
void ReconnectTest::scheduleRunsAcrossAnUnplug()
{
    Rig rig;
    rig.form().show();
    QVERIFY(runUntil([&] { return rig.device().connection().deviceFound(); }, 15000));
    for (const char *box : {"CheckBox1", "CheckBox2", "CheckBox3"})
        rig.form().findChild<QCheckBox *>(box)->setChecked(true);
    QCheckBox *autoRegister = rig.program->registerPage().findChild<QCheckBox *>("CheckBox16");
    autoRegister->setChecked(false);
    ScheduleSettings settings;
    settings.end = ScheduleSettings::End::Duration;
    settings.durationSeconds = 6;
    QElapsedTimer run;
    run.start();
    rig.program->schedule().arm(settings);
    QVERIFY(rig.session().recording());
    QVERIFY(autoRegister->isChecked());
    QVERIFY(runUntil([&] { return rig.session().rows().size() >= 10; }, 5000));
    const auto statusLineSays = [&](const QString &text) {
        const QList<QLabel *> labels = rig.form().findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel *label) { return label->text().contains(text); });
    };
    QVERIFY(runUntil([&] { return statusLineSays("harmonogram: pozostało 0:00:0"); }, 3000));
    QVERIFY(rig.unplugFor(AbsenceMs));
    QVERIFY(rig.resumed());
    QVERIFY(runUntil([&] { return !rig.session().recording(); }, 8000));
    QVERIFY2(run.elapsed() >= 6000 && run.elapsed() < 6000 + AbsenceMs - 200, qPrintable(QString::number(run.elapsed())));
    QVERIFY(!autoRegister->isChecked());
    QVERIFY(rig.session().chart().longestSeries() > 0);
    const qint64 rows = rig.session().rows().size();
    const std::size_t points = rig.session().chart().longestSeries();
    QVERIFY(rig.device().acquisition().GO);
    runUntil([] { return false; }, 500);
    QCOMPARE(rig.session().rows().size(), rows);
    QCOMPARE(rig.session().chart().longestSeries(), points);
    QVERIFY(runUntil([&] { return !statusLineSays("harmonogram"); }, 2000));
}

#include "tst_reconnect.moc"
