#include "AsystenLaczenia.h"
#include "ReconnectRig.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

/// How the waiting for a lost instrument ends: only the adapter and the instrument that were
/// lost are taken up again; another instrument, the switch off, STOP or a disconnection by hand
/// end the waiting and the run.
class WaitingEndsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void anotherAdapterIsNotTaken();
    void anotherInstrumentEndsTheWaiting_data();
    void anotherInstrumentEndsTheWaiting();
    void waitingSwitchedOffEndsTheRun();
    void stopEndsTheWaiting();
    void disconnectingByHandEndsTheWaiting_data();
    void disconnectingByHandEndsTheWaiting();
    void openingByHandEndsTheWaiting();
    void connectingWhileResumingKeepsTheWizardsRows();
};

void WaitingEndsTest::anotherAdapterIsNotTaken()
{
    const PresentPort ours{"kxusb0", "USB serial", "maker", "A1", 0x0403, 0x6001, "1-1.2"};
    Rig rig("kxusb0", {ours});
    QVERIFY(rig.sampling());
    QVERIFY(rig.unplugFor(500, [&] {
        // Another adapter of the same make, in another socket: it leads to the instrument too,
        // so a mistaken take would connect.
        rig.list({{"kxusb1", "USB serial", "maker", "B2", 0x0403, 0x6001, "1-1.3"}});
    }));
    QTest::qWait(2500);
    QVERIFY(rig.program->reconnection().waiting());
    QVERIFY(!rig.device().connection().portOpen());
    rig.list({{"kxusb2", "USB serial", "maker", "B2", 0x0403, 0x6001, "1-1.3"}, {ours}});
    QVERIFY(rig.resumed());
    QCOMPARE(rig.device().connection().portName(), QString("kxusb0"));
    QVERIFY(rig.dialogs.shown.isEmpty());
}

void WaitingEndsTest::anotherInstrumentEndsTheWaiting_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("named");
    QTest::newRow("another type") << "type" << "KX520Q zamiast KX520S";
    QTest::newRow("the same type, another software") << "software" << "wersja oprogramowania 1.3 zamiast 1.2";
    QTest::newRow("the same type, another hardware") << "hardware" << "wersja sprzętu 1.1 zamiast 1.0";
    QTest::newRow("the same type, other sensors") << "sensors" << "czujniki 0, 1 zamiast 0, 1, 2";
}

// Only the instrument that was lost is taken up again: another one behind the same adapter,
// even of the same type, ends the waiting and is named.
void WaitingEndsTest::anotherInstrumentEndsTheWaiting()
{
    QFETCH(QString, change);
    QFETCH(QString, named);
    Rig rig;
    QVERIFY(rig.sampling());
    QVERIFY(rig.unplugFor(500, [&] {
        if (change == "type")
            rig.sim.setIdentity("KQ5");
        else if (change == "sensors")
            rig.sim.setSensorPresent(2, false);
        else
            rig.sim.withModel([&](SimInstrument &model) {
                change == "software" ? model.setSoftwareVersion(13) : model.setHardwareVersion(11);
            });
    }));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.program->reconnection().waiting(), 8000);
    QTRY_COMPARE(rig.dialogs.shown.size(), 1);
    QCOMPARE(rig.dialogs.shown[0], "Po ponownym podłączeniu zgłosiło się inne urządzenie (" + named +
                                       ").\nPomiary nie zostaną wznowione; połącz się z nim przez asystenta.");
    QTRY_VERIFY(!rig.device().connection().portOpen());
    QVERIFY(!rig.banner()->isVisible());
    QVERIFY(!rig.device().acquisition().GO);
    QVERIFY(rig.form().findChild<QGroupBox *>("GroupBox6")->isEnabled()); // the run is over
    QTest::qWait(300);
    QCOMPARE(rig.dialogs.shown.size(), 1); // the close that follows brings no box of its own
}

// Switched off, a loss ends the connection as before: its message, and the run's clock stops.
void WaitingEndsTest::waitingSwitchedOffEndsTheRun()
{
    Rig rig;
    rig.program->reconnection().setEnabled(false);
    QVERIFY(rig.sampling());
    rig.sim.disconnect();
    QTRY_COMPARE(rig.dialogs.shown, QStringList{"OK|Zamknieto port kxlink"});
    QVERIFY(!rig.banner()->isVisible());
    const double stoppedAt = rig.device().acquisitionTime();
    QTest::qWait(400);
    QCOMPARE(rig.device().acquisitionTime(), stoppedAt);
    QVERIFY(!rig.device().acquisition().GO);
    QTRY_COMPARE(rig.status(), QString("nie wykryto"));
    QVERIFY(rig.sim.reconnect());
    QTest::qWait(1000);
    QVERIFY(!rig.device().connection().portOpen());
}

void WaitingEndsTest::stopEndsTheWaiting()
{
    Rig rig;
    QVERIFY(rig.sampling());
    rig.sim.disconnect();
    QTRY_VERIFY(rig.program->reconnection().waiting());
    rig.form().SpeedButton11Click();
    QVERIFY(!rig.program->reconnection().waiting());
    QVERIFY(!rig.banner()->isVisible());
    QVERIFY(rig.sim.reconnect());
    QTest::qWait(1000);
    QVERIFY(!rig.device().connection().portOpen());
    QVERIFY(rig.dialogs.shown.isEmpty());
}

void WaitingEndsTest::disconnectingByHandEndsTheWaiting_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Rozłącz in the connection window") << "wizard";
    QTest::newRow("komunikacja → rozłącz") << "menu";
}

// The user disconnecting while the program waits has the last word: the waiting ends, the run
// with it, and the instrument coming back is not taken.
void WaitingEndsTest::disconnectingByHandEndsTheWaiting()
{
    QFETCH(QString, how);
    Rig rig;
    QVERIFY(rig.sampling());
    QVERIFY(!rig.form().findChild<QGroupBox *>("GroupBox6")->isEnabled());
    rig.sim.disconnect();
    QTRY_VERIFY(rig.program->reconnection().waiting());
    if (how == "wizard")
        rig.program->wizard().BitBtn4Click();
    else
        rig.form().rozcz1Click();
    QVERIFY(!rig.program->reconnection().waiting());
    QVERIFY(!rig.banner()->isVisible());
    QVERIFY(!rig.device().acquisition().GO);
    QVERIFY(rig.form().findChild<QGroupBox *>("GroupBox6")->isEnabled());
    QVERIFY(rig.sim.reconnect());
    QTest::qWait(1000);
    QVERIFY(!rig.device().connection().portOpen());
    QVERIFY2(rig.dialogs.shown.isEmpty(), qPrintable(rig.dialogs.shown.join(" / ")));
}

// Opening the port by hand while the program waits takes over from it: the waiting ends, and the
// port the user opened stays open.
void WaitingEndsTest::openingByHandEndsTheWaiting()
{
    const PresentPort ours{"kxusb0", "USB serial", "maker", "A1", 0x0403, 0x6001, "1-1.2"};
    Rig rig("kxusb0", {ours});
    QVERIFY(rig.sampling());
    QVERIFY(rig.unplugFor(300, [&] { rig.list({}); })); // back, but not listed: not taken up
    QVERIFY(rig.program->reconnection().waiting());
    rig.form().pocz1Click();
    QTRY_VERIFY(!rig.program->reconnection().waiting());
    QTest::qWait(300);
    QVERIFY(rig.device().connection().portOpen());
    QVERIFY(!rig.device().connection().awaitingReturn());
    QCOMPARE(rig.dialogs.shown, QStringList{"OK|Otwarto port kxusb0\n Predkosc: 57600 kb/s"});
}

// "Połącz" while the instrument is being read again ends the waiting: the closing of the
// resumption's port on the way brings no box and leaves the rows "Połącz" has just shown.
void WaitingEndsTest::connectingWhileResumingKeepsTheWizardsRows()
{
    Rig rig;
    QVERIFY(rig.sampling());
    rig.sim.disconnect();
    QTRY_VERIFY(rig.program->reconnection().waiting());
    rig.sim.setFaults({.silent = true}); // it opens and stays unanswered: the resumption goes on
    QVERIFY(rig.sim.reconnect());
    QTRY_VERIFY_WITH_TIMEOUT(rig.device().connection().portOpen(), 3000);
    QSignalSpy closed(&rig.device(), &DeviceLink::closed);
    TAsystentForm &wizard = rig.program->wizard();
    wizard.BitBtn3Click();
    QVERIFY(!rig.program->reconnection().waiting());
    QTRY_COMPARE(closed.size(), 1);
    QVERIFY(!wizard.findChild<QLabel *>("Image5")->isHidden());
    QVERIFY(!wizard.findChild<QLabel *>("Label3")->isHidden());
    QVERIFY(!wizard.findChild<QPushButton *>("BitBtn3")->isEnabled());
    QVERIFY2(rig.dialogs.shown.isEmpty(), qPrintable(rig.dialogs.shown.join(" / ")));
}

QTEST_MAIN(WaitingEndsTest)
#include "tst_waitingends.moc"
