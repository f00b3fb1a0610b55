// What the program sends to the instrument, byte for byte, in the connection's main scenarios:
// a change to how the connection is built must leave the line's traffic as it was.
#include "ProtocolFrame.h"
#include "ReconnectRig.h"

#include <QLineEdit>
#include <QtTest>

namespace {

/// Each request as it came, "R"/"W", command and data in hex; a request repeated at once
/// (a read asked again while its answer is on its way, the measurements of a run) is listed
/// once, so that the listing does not follow the machine's speed.
QStringList traffic(const std::vector<PtyInstrument::LoggedRequest> &log)
{
    QStringList lines;
    for (const PtyInstrument::LoggedRequest &request : log) {
        const kx::ProtocolFrame &f = request.frame;
        const QString line = QString::asprintf("%c %02x %02x%02x%02x%02x %02x", request.write ? 'W' : 'R', f[2], f[3],
                                               f[4], f[5], f[6], f[7]);
        if (lines.isEmpty() || lines.last() != line)
            lines << line;
    }
    return lines;
}

// The connection sequence's reads: identification, versions, sensors, every parameter and the
// three resolutions.
const QStringList kSequence = {
    "R 20 00000000 20", "R 23 00000000 23", "R 22 00000000 22", "R 1a 00000000 1a", "R 04 00000000 04",
    "R 01 00000000 01", "R 08 00000000 08", "R 09 00000000 09", "R 0c 00000000 0c", "R 03 00000000 03",
    "R 02 00000000 02", "R 0d 00000000 0d", "R 0e 00000000 0e", "R 0f 00000000 0f", "R 10 00000000 10",
    "R 11 00000000 11", "R 12 00000000 12", "R 13 00000000 13", "R 14 00000000 14", "R 15 00000000 15",
    "R 25 00000000 25", "R 26 00000000 26", "R 27 00000000 27",
};

// The panel's 1024 steps written to the three sensors.
const QStringList kResolutionWrites = {"W 25 00008044 e9", "W 26 00008044 ea", "W 27 00008044 eb"};

} // namespace

class WireTrafficTest : public QObject {
    Q_OBJECT

private:
    /// Connected at start-up and the parameters in step, the panel's resolutions written.
    static bool settled(Rig &rig)
    {
        rig.form().show();
        const DeviceState &state = rig.device().device();
        const bool inStep = runUntil(
            [&] {
                return rig.device().connection().deviceFound() && !state.panelRefreshPending &&
                       !firstDifference(state.Set, state.Stan) &&
                       std::equal(std::begin(state.Set.Res), std::end(state.Set.Res), std::begin(state.Stan.Res));
            },
            15000);
        if (!inStep) {
            const auto difference = firstDifference(state.Set, state.Stan);
            qWarning("not in step: found %d, refresh pending %d, first difference %x, LED %d/%d, reloading %d",
                     rig.device().connection().deviceFound(), state.panelRefreshPending,
                     difference ? difference->cmd : 0, state.Set.LED, state.Stan.LED, rig.device().reloading());
        }
        return inStep;
    }

private slots:
    // One connection through its everyday steps, each step's traffic on its own.
    void connectingSynchronisingAndSampling()
    {
        Rig rig;
        rig.sim.startRequestLog();
        QVERIFY(settled(rig));
        QCOMPARE(traffic(rig.sim.requestLog()), kSequence + kResolutionWrites);

        rig.sim.startRequestLog();
        auto *led = rig.form().findChild<QLineEdit *>("Edit4");
        led->clear();
        QTest::keyClicks(led, "7");
        QTest::keyClick(led, Qt::Key_Return);
        QVERIFY(settled(rig));
        QCOMPARE(traffic(rig.sim.requestLog()), QStringList{"W 0c 07000000 13"});

        for (const bool continuous : {false, true}) {
            rig.form().findChild<QCheckBox *>("CheckBox18")->setChecked(continuous);
            rig.sim.startRequestLog();
            const qint64 rowsBefore = rig.session().rows().size();
            rig.form().SpeedButton10Click();
            QVERIFY(runUntil([&] { return rig.session().rows().size() >= rowsBefore + 5; }, 5000));
            rig.form().SpeedButton11Click(); // what leaves after it is no longer the run's
            QVERIFY2(traffic(rig.sim.requestLog()) == QStringList{"R 07 00000000 07"},
                     qPrintable(traffic(rig.sim.requestLog()).join(" | ")));
        }
    }

    void losingAndResuming()
    {
        Rig rig("kxusb0", {{"kxusb0", "USB serial", "maker", "A1", 0x0403, 0x6001, "1-1.2"}});
        QVERIFY(rig.sampling());
        QVERIFY(rig.unplugFor(AbsenceMs, [&] { rig.sim.startRequestLog(); })); // none of the lost line's
        QVERIFY(rig.resumed());
        const qint64 rowsResumed = rig.session().rows().size();
        QVERIFY(runUntil([&] { return rig.session().rows().size() >= rowsResumed + 5; }, 5000));
        rig.form().SpeedButton11Click();
        QCOMPARE(traffic(rig.sim.requestLog()), kSequence + QStringList{"R 07 00000000 07"});
    }

    void anotherInstrumentType()
    {
        Rig rig;
        rig.sim.setIdentity("KQ5");
        rig.sim.startRequestLog();
        QVERIFY(settled(rig));
        QCOMPARE(traffic(rig.sim.requestLog()), kSequence + kResolutionWrites);
    }
};

QTEST_MAIN(WireTrafficTest)
#include "tst_wiretraffic.moc"
