/*
 * Runs the whole program against a simulated instrument on a pseudo-terminal and checks the
 * connection wizard, the service menu's open and close, sampling, and how the program reacts to
 * faulty or unplugged instruments. Rig builds each case in order: a working folder whose
 * config.ini names the port, the simulator, a dialog recorder, and then the Program. Cases that
 * need exact control stop the start-up timer and the wizard's sequence timer, then call
 * tickSequence themselves and read the wizard's step, its done or failed marks, and the recorded
 * dialog texts after each tick. FreshUser and LinkedInstrument prepare per-user port settings and
 * a stable link path for the first-start cases.
 */
#include "AsystenLaczenia.h"
#include "Com_debugger.h"
#include "ConfigText.h"
#include "DeviceLink.h"
#include "EventLoop.h"
#include "Main.h"
#include "Program.h"
#include "PtyInstrument.h"
#include "Reconnection.h"
#include "RecordingDialogs.h"
#include "ScopedWorkDir.h"
#include "SettingsFile.h"
#include "UserSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <algorithm>

namespace {

// The exact warning expected once when the instrument identifies as another type.
const QString kTypeWarning = "Podłączone urządzenie nie zostało rozpoznane jako KX520S!\nProgram będzie kontynuował "
                             "pracę, ale nie gwarantuje poprawnego działania.";

/// The program in a working folder whose config.ini names the simulated instrument's port.
struct Rig {
    ScopedWorkDir dir;
    PtyInstrument sim;
    RecordingDialogs dialogs;
    // Held by pointer, so it is built in the constructor body only after config.ini is written; as
    // the last member it is also destroyed first, before the simulator and the folder.
    std::unique_ptr<Program> program;

    explicit Rig(bool connectAtStart = true, const QString &port = QString())
    {
        // An empty port argument means the simulator's own port name.
        dir.write("config.ini", configText(port.isEmpty() ? QString::fromStdString(sim.portName()) : port));
        program = std::make_unique<Program>(dialogs);
        if (!connectAtStart)
            timer(&form(), "Timer3")->stop();
    }

    TForm1 &form() { return program->main(); }
    TAsystentForm &wizard() { return program->wizard(); }
    QString port() const { return QString::fromStdString(sim.portName()); }

    static QTimer *timer(QObject *owner, const char *name) { return owner->findChild<QTimer *>(name); }
    template <class T = QLabel> T *wizardChild(const QString &name) { return wizard().findChild<T *>(name); }
    template <class T> T *formChild(const char *name) { return form().findChild<T *>(name); }

    /// The connection sequence's 50 ms ticks, made by hand once "Połącz" has opened the port.
    void connectByHand()
    {
        bool tried = false;
        // The lambda stops the wizard's sequence timer as soon as the open finishes, so no step
        // runs unless tickSequence is called.
        QTimer *steps = timer(&program->link(), "sequenceTimer");
        const auto stop = QObject::connect(&wizard(), &TAsystentForm::openFinished, [&] {
            steps->stop();
            tried = true;
        });
        wizard().BitBtn3Click();
        QTRY_VERIFY(tried);
        // Disconnected before returning, because the lambda refers to this function's locals.
        QObject::disconnect(stop);
    }

    bool markIs(int image, int templateImage)
    {
        // Compares the rendered images, so a step's mark matches its template by content.
        return wizardChild(QString("Image%1").arg(image))->pixmap().toImage() ==
               wizardChild(QString("Image%1").arg(templateImage))->pixmap().toImage();
    }

    QStringList sentReads()
    {
        QStringList commands;
        const QStringList lines = program->monitor().findChild<QPlainTextEdit *>("Memo1")->toPlainText().split('\n');
        for (const QString &line : lines)
            if (line.startsWith(">sending read cmd: "))
                commands << line.section(' ', 3, 3).chopped(1);
        commands.removeDuplicates();
        return commands;
    }
};

/// The per-user port settings of a fresh installation, for the test and again after it.
struct FreshUser {
    // Cleared on construction and again on destruction, so neither this case nor later ones see a
    // stored port choice.
    FreshUser() { clear(); }
    ~FreshUser() { clear(); }
    static void clear()
    {
        UserSettings().remove("Polaczenie/port");
        UserSettings().remove("Polaczenie/portWybrany");
    }
};

/// A simulated instrument behind a stable link, as /dev/serial/by-id gives a USB adapter.
struct LinkedInstrument {
    QTemporaryDir links;
    QString path = links.filePath("serial/by-id/usb-KX520S_Symulator_SIM1-if00-port0");
    bool made = QDir(links.path()).mkpath("serial/by-id");
    // Declared after links, path and made, so the serial/by-id folder already exists when the
    // simulator is built with that path.
    PtyInstrument sim{path.toStdString()};
    QString port() const { return QString::fromStdString(sim.portName()); }
};

// The wizard images holding the done and failed marks that markIs compares against.
constexpr int kDoneMark = 3;
constexpr int kFailedMark = 4;

// Takes both by value and zeroes their Res arrays, so resolutions, which the program replaces
// after connecting, do not count; every other byte must match.
bool sameExceptResolutions(DeviceParams a, DeviceParams b)
{
    std::fill(std::begin(a.Res), std::end(a.Res), 0.0f);
    std::fill(std::begin(b.Res), std::end(b.Res), 0.0f);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class ConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void startUpConnectionReadsEverything();
    void connectsOverAPacedLine();
    void pacedLineAnswersEveryTicksRequestApart();
    void otherTypeWarnsOnceAndCompletes();
    void silentInstrumentShowsFailureAndLateReplyResumes();
    void abortClosesThePort();
    void abortBeforeTheOpenOpensNothing();
    void wizardTakesOverThePortOpenedByHand();
    void secondConnectSkipsWhatIsKnown();
    void startUpConnectionActsOnceAfterFailure();
    void servicePathMessages();
    void quietOpenOnlyForTheWizardsOwnOpen();
    void startWithoutDeviceOpensTheWizard();
    void lostRepliesAreMadeUp();
    void corruptRepliesStallIdentification();
    void unpluggedInstrumentReportsTheClose();
    void connectsAgainBehindTheSameLink();
    void continuousSamplingShowsItsPeriod();
    void firstStartListsThePortsAndOpensNothing();
    void longPathConnectsAndIsKeptPerUser();
    void abortKeepsTheStepsDone();
};

void ConnectionTest::startUpConnectionReadsEverything()
{
    // A default Rig connects by itself at start-up.
    Rig rig;
    QVERIFY(rig.wizardChild<QComboBox>("ComboBox1")->currentText() == rig.port());
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 15000);
    QVERIFY(rig.wizard().isVisible());
    QVERIFY2(rig.dialogs.shown.isEmpty(), qPrintable(rig.dialogs.shown.join(" / ")));
    // Images 5 to 23 mark the wizard's steps; every one must show done and be visible.
    for (int image = 5; image <= 23; ++image) {
        QVERIFY2(rig.markIs(image, kDoneMark), qPrintable(QString("Image%1").arg(image)));
        QVERIFY(rig.wizardChild(QString("Image%1").arg(image))->isVisibleTo(&rig.wizard()));
    }
    // The abort button is hidden once the connection is complete.
    QVERIFY(!rig.wizardChild<QPushButton>("BitBtn2")->isVisibleTo(&rig.wizard()));
    QVERIFY(sameExceptResolutions(rig.program->link().device().Set, rig.program->link().device().Stan));
    QCOMPARE(rig.formChild<QLabel>("Label63")->text(), QString("KX520S"));
    QCOMPARE(rig.formChild<QLabel>("Label64")->text(), QString("Hardware: 1.0 , Software: 1.2"));
    QCOMPARE(rig.formChild<QLabel>("Label65")->text(), QString("3"));

    // The panel's resolutions (1024) replace the instrument's 4096.
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.withModel([](SimInstrument &m) {
        return m.params().Res == std::array<float, 3>{1024, 1024, 1024};
    }),
                             5000);
    QTRY_COMPARE(rig.formChild<QLabel>("Label66")->text(), QString("gotowy do pracy"));

    runUntil([] { return false; }, 200); // idle passes as in the running program
    rig.formChild<QPushButton>("SpeedButton10")->click();
    // Start sets GO and disables GroupBox10 until Stop enables it again.
    QVERIFY(rig.program->link().acquisition().GO);
    QVERIFY(!rig.formChild<QGroupBox>("GroupBox10")->isEnabled());
    // A non-zero value on channel 1 and more than half a second of run time show that samples are
    // flowing.
    QVERIFY(runUntil([&] { return rig.program->link().channels().channelValue[1] != 0.0f; }, 5000));
    QVERIFY(runUntil([&] { return rig.program->link().acquisition().measTime > 0.5; }, 5000));
    QTRY_COMPARE(rig.formChild<QLabel>("Label66")->text(), QString("praca"));
    rig.formChild<QPushButton>("SpeedButton11")->click();
    QVERIFY(!rig.program->link().acquisition().GO);
    QVERIFY(rig.formChild<QGroupBox>("GroupBox10")->isEnabled());
}

void ConnectionTest::connectsOverAPacedLine()
{
    Rig rig;
    // Even with lineTiming set, the connection must complete within 15 s.
    rig.sim.setFaults({.lineTiming = true});
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 15000);
}

void ConnectionTest::pacedLineAnswersEveryTicksRequestApart()
{
    Rig rig(false);
    rig.sim.setFaults({.lineTiming = true});
    rig.sim.startRequestLog();
    rig.wizard().BitBtn3Click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 15000);

    // Each answer is handed over on its own before the next tick asks again: every step
    // is asked once. Answers run together would be lost in pairs and the steps repeated.
    QList<int> asked;
    for (const auto &request : rig.sim.requestLog())
        asked << request.cmd;
    QList<int> steps; // identification is sent by step 1 and waited for by step 2
    for (int step = WizardFirstWait; step <= WizardLastWait; ++step)
        steps << wizardWait(step)->request;
    QList<int> distinct = asked;
    // std::unique collapses only neighbouring repeats, so a step asked twice in a row counts once,
    // while a step asked again later would break the comparison.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    QCOMPARE(distinct, steps);
    // One tick late by most of its period on a loaded machine may ask a step twice.
    QVERIFY2(asked.size() <= steps.size() + 2, qPrintable(QString::number(asked.size())));
}

void ConnectionTest::otherTypeWarnsOnceAndCompletes()
{
    Rig rig;
    rig.sim.setIdentity("KQ5");
    int stepWhenShown = -1;
    int stepAfterTicks = -1;
    // whileOpen runs while a recorded box is open, so the sequence can be ticked underneath it.
    rig.dialogs.whileOpen = [&] {
        // Ticks that fall while the wizard's own box is open run no step.
        stepWhenShown = rig.wizard().wizardStep();
        for (int tick = 0; tick < 3; ++tick)
            rig.program->link().tickSequence();
        stepAfterTicks = rig.wizard().wizardStep();
    };
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 15000);
    // Exactly one box, the warning, appears for the whole connection.
    QCOMPARE(rig.dialogs.shown, QStringList{kTypeWarning});
    QCOMPARE(stepWhenShown, 3); // identification done, hardware version next
    QCOMPARE(stepAfterTicks, stepWhenShown);
    QCOMPARE(rig.formChild<QLabel>("Label63")->text(), QString("KX520Q"));
}

void ConnectionTest::silentInstrumentShowsFailureAndLateReplyResumes()
{
    Rig rig(false);
    rig.sim.setFaults({.silent = true});
    rig.connectByHand();
    // After the open the wizard stands at step 1.
    QCOMPARE(rig.wizard().wizardStep(), 1);
    rig.program->link().tickSequence(); // identification asked once
    QCOMPARE(rig.wizard().wizardStep(), 2);
    QTRY_COMPARE(rig.sim.requestsServed(), 1);
    // Five repeats at step 2, each sending the request again, still show no failure mark.
    for (int tick = 1; tick <= 5; ++tick) {
        QTest::qWait(50); // ticks are 50 ms apart: the previous request has left the port
        rig.program->link().tickSequence();
        QTRY_COMPARE(rig.sim.requestsServed(), 1 + tick); // asked again on every tick
        QVERIFY2(rig.wizardChild("Image9")->isHidden(), "no failure before the 6th tick");
    }
    QTest::qWait(50);
    // The sixth repeat gives up: Image9 and the final Image23 show the failed mark, and the
    // connect button is enabled again.
    rig.program->link().tickSequence();
    QVERIFY(!rig.wizardChild("Image9")->isHidden());
    QVERIFY(rig.markIs(9, kFailedMark));
    QVERIFY(rig.markIs(23, kFailedMark));
    QVERIFY(rig.wizardChild<QPushButton>("BitBtn3")->isEnabled());
    // Seven requests in all: the first plus six repeats.
    QTRY_COMPARE(rig.sim.requestsServed(), 7);

    // With the fault cleared, ticks continue 70 ms apart until a reply moves the wizard on; the
    // cap of 40 makes a stuck step fail rather than hang.
    rig.sim.setFaults({});
    for (int i = 0; i < 40 && rig.wizard().wizardStep() == 2; ++i) {
        rig.program->link().tickSequence();
        QTest::qWait(70);
    }
    QCOMPARE(rig.wizard().wizardStep(), 3);
    QVERIFY(rig.markIs(9, kDoneMark));
    // Restarts the stopped sequence timer, so the remaining steps run on their own.
    Rig::timer(&rig.program->link(), "sequenceTimer")->start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 15000);
}

void ConnectionTest::abortClosesThePort()
{
    Rig rig(false);
    rig.sim.setFaults({.silent = true});
    rig.connectByHand();
    // Waits for the port's worker to run before aborting.
    QTRY_VERIFY(rig.program->link().port().running());
    rig.wizard().BitBtn2Click();
    QVERIFY(!rig.program->link().port().running());
    QVERIFY(!rig.program->link().connection().portOpen());
    QVERIFY(!rig.program->link().connection().deviceFound());
    // Abort returns the wizard to step 0 and hides the abort button.
    QCOMPARE(rig.wizard().wizardStep(), 0);
    QVERIFY(!rig.wizardChild<QPushButton>("BitBtn2")->isVisibleTo(&rig.wizard()));
    QTRY_COMPARE(rig.dialogs.shown, QStringList{"OK|Zamknieto port " + rig.port()});
}

void ConnectionTest::abortBeforeTheOpenOpensNothing()
{
    Rig rig(false);
    rig.sim.startRequestLog();
    rig.wizard().BitBtn3Click();
    rig.wizard().BitBtn2Click(); // within the moment the rows stay readable before the open
    // Waits long enough for an open to have happened had the abort not prevented it.
    QTest::qWait(400);
    QVERIFY(!rig.program->link().port().running());
    QVERIFY(!rig.program->link().connection().portOpen());
    QVERIFY(rig.sim.requestLog().empty());
    QVERIFY(!Rig::timer(&rig.program->link(), "sequenceTimer")->isActive());
    // The port step's mark shows failed.
    QVERIFY(rig.markIs(5, kFailedMark));
}

void ConnectionTest::wizardTakesOverThePortOpenedByHand()
{
    Rig rig(false);
    rig.form().pocz1Click();
    // The service menu's open announces the port and its speed of 57600.
    QTRY_COMPARE(rig.dialogs.shown, QStringList{"OK|Otwarto port " + rig.port() + "\n Predkosc: 57600 kb/s"});
    rig.wizard().BitBtn3Click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 15000);
    // The port left behind closes on the way; that is no news for the connection made after it.
    QTest::qWait(300);
    // Only the box from the menu's open remains; the wizard's connection adds none.
    QCOMPARE(rig.dialogs.shown.size(), 1);
    QVERIFY(rig.program->link().connection().portOpen());
    QVERIFY(rig.program->link().port().running());
    QVERIFY(rig.markIs(23, kDoneMark));
}

void ConnectionTest::secondConnectSkipsWhatIsKnown()
{
    Rig rig;
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 15000);
    Rig::timer(&rig.program->link(), "syncTimer")->stop(); // the loop's own reads stay out of the count
    QVERIFY(!rig.wizardChild("Image23")->isHidden());
    // BitBtn4 disconnects; the close is announced and the finished marks are cleared.
    rig.wizard().BitBtn4Click();
    QTRY_VERIFY(!rig.dialogs.shown.isEmpty());       // "Zamknieto port"
    QVERIFY(rig.wizardChild("Image23")->isHidden()); // no step stands any more
    rig.program->monitor().show();
    rig.wizard().BitBtn3Click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 15000);
    // The second connection still reads these commands but skips those in the second list.
    const QStringList reads = rig.sentReads();
    for (const char *asked :
         {"32", "4", "1", "8", "9", "12", "3", "2", "13", "14", "15", "16", "17", "18", "19", "20", "21"})
        QVERIFY2(reads.contains(asked), asked);
    for (const char *skipped : {"34", "35", "26", "37", "38", "39"})
        QVERIFY2(!reads.contains(skipped), skipped);
}

void ConnectionTest::startUpConnectionActsOnceAfterFailure()
{
    // Nothing is behind ttyNONE9, so the start-up connection fails.
    Rig rig(true, "ttyNONE9");
    QTRY_COMPARE_WITH_TIMEOUT(rig.dialogs.shown.size(), 1, 3000);
    // The box's first line is the wizard's own; the second says why, naming the device.
    QVERIFY2(rig.dialogs.shown[0].startsWith("Nie znaleziono wybranego portu COM\n"), qPrintable(rig.dialogs.shown[0]));
    // The reason names /dev/ttyNONE9, the device path built from the configured name.
    QVERIFY(rig.dialogs.shown[0].contains("/dev/ttyNONE9"));
    QVERIFY(!Rig::timer(&rig.form(), "Timer3")->isActive());
    // 1.3 s later there is still only one box: the start-up attempt is not repeated, and the
    // wizard stays at step 0.
    QTest::qWait(1300);
    QCOMPARE(rig.dialogs.shown.size(), 1);
    QCOMPARE(rig.wizard().wizardStep(), 0);
}

void ConnectionTest::servicePathMessages()
{
    Rig rig(false);
    const QString openTitle = "Blad otwarcia portu COM|";
    rig.form().pocz1Click();
    QTRY_COMPARE(rig.dialogs.shown, QStringList{"OK|Otwarto port " + rig.port() + "\n Predkosc: 57600 kb/s"});
    rig.form().pocz1Click();
    // A second open while a port is open is refused with its own message under the open-error
    // title.
    QCOMPARE(rig.dialogs.shown.last(), openTitle + "Jeden z portow juz zostal otwarty.");
    rig.form().rozcz1Click();
    QTRY_COMPARE(rig.dialogs.shown.last(), "OK|Zamknieto port " + rig.port());
    rig.form().rozcz1Click();
    // Closing with nothing open is refused in the same way.
    QCOMPARE(rig.dialogs.shown.last(), QString("Blad zamkniecia portu COM|Zaden port jeszcze nie zostal otwarty."));

    // COM12 is picked from the port menu, and after auto1Click the connection's port name must be
    // COM12.
    rig.form().portItemClick(rig.form().findChild<QAction *>("COM12"));
    rig.form().auto1Click();
    QCOMPARE(rig.program->link().connection().portName(), QString("COM12"));
    rig.form().portItemClick(rig.form().findChild<QAction *>("COM14"));
    rig.form().pocz1Click();
    // Opening COM14 fails, and the message names /dev/ttyS13, one below the COM number, just as
    // COM1 pairs with ttyS0 further down.
    QVERIFY(rig.dialogs.shown.last().startsWith(openTitle + "Nie mozna otworzyc portu COM14\n"));
    QVERIFY(rig.dialogs.shown.last().contains("/dev/ttyS13"));
    QVERIFY(!rig.program->link().connection().deviceFound());
}

void ConnectionTest::quietOpenOnlyForTheWizardsOwnOpen()
{
    Rig rig(false);
    rig.connectByHand();
    QThread::msleep(200); // the worker's PortOpened waits in the queue well after the open returned
    QCoreApplication::processEvents();
    // The wizard's own open shows no box, even after its late PortOpened notice has been handled.
    QVERIFY(rig.dialogs.shown.isEmpty());
    rig.wizard().BitBtn4Click();
    QTRY_COMPARE(rig.dialogs.shown, QStringList{"OK|Zamknieto port " + rig.port()});
    // An open from the service menu afterwards is announced again, so only the wizard's open is
    // quiet.
    rig.form().pocz1Click();
    QTRY_COMPARE(rig.dialogs.shown.size(), 2);
    QCOMPARE(rig.dialogs.shown.last(), "OK|Otwarto port " + rig.port() + "\n Predkosc: 57600 kb/s");
}

void ConnectionTest::startWithoutDeviceOpensTheWizard()
{
    Rig rig(false);
    // Starting with no device found shows a message, opens the wizard and leaves GO clear.
    rig.form().SpeedButton10Click();
    QCOMPARE(rig.dialogs.shown, QStringList{"Nie odnaleziono urządznia!"});
    QVERIFY(rig.wizard().isVisible());
    QVERIFY(!rig.program->link().acquisition().GO);
}

void ConnectionTest::lostRepliesAreMadeUp()
{
    Rig rig;
    // With every third reply dropped, the connection must still finish within 20 s, with Set and
    // Stan agreeing apart from resolutions.
    rig.sim.setFaults({.dropEvery = 3});
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 20000);
    QVERIFY(sameExceptResolutions(rig.program->link().device().Set, rig.program->link().device().Stan));
}

void ConnectionTest::corruptRepliesStallIdentification()
{
    Rig rig(false);
    rig.program->monitor().show();
    rig.sim.setFaults({.corruptChecksums = true});
    rig.connectByHand();
    auto *memo = rig.program->monitor().findChild<QPlainTextEdit *>("Memo1");
    // Each tick sends one request whose reply fails its check, logging one more BAD CRC line.
    for (int tick = 0; tick < 7; ++tick) {
        rig.program->link().tickSequence();
        QTRY_COMPARE(memo->toPlainText().count("  <<BAD CRC :("), 1 + tick);
    }
    // After seven bad replies the wizard is still at step 2 with no device type, and
    // identification shows failed.
    QCOMPARE(rig.wizard().wizardStep(), 2);
    QCOMPARE(rig.program->link().device().deviceType, 0);
    QVERIFY(!rig.wizardChild("Image9")->isHidden());
    QVERIFY(rig.markIs(9, kFailedMark));
}

// With the waiting for a return switched off.
void ConnectionTest::unpluggedInstrumentReportsTheClose()
{
    Rig rig;
    rig.program->reconnection().setEnabled(false);
    // PK1 lit by every reading, so that the unplug has a lamp to put out.
    rig.sim.withModel([](SimInstrument &model) {
        SimParams params = model.params();
        params.PK1 = -1.0f;
        model.setParams(params);
    });
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 15000);
    auto *value = rig.formChild<QLineEdit>("Edit1");
    auto *lamp = rig.formChild<QLabel>("Panel1");
    // The lamp's unlit colour, kept for the check after the unplug.
    const QColor dark = lamp->palette().color(QPalette::Window);
    rig.formChild<QCheckBox>("CheckBox1")->setChecked(true);
    rig.form().SpeedButton10Click();
    // Waits until a value replaces the dashes and the lamp is lit.
    QTRY_VERIFY_WITH_TIMEOUT(!value->text().startsWith('-') && lamp->palette().color(QPalette::Window) != dark, 5000);
    QVERIFY(rig.formChild<QLineEdit>("Edit22")->text() != QStringLiteral("-------------"));
    rig.sim.disconnect();
    // The port must close within 3 s, with only the close announced.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.program->link().connection().portOpen(), 3000);
    QCOMPARE(rig.dialogs.shown, QStringList{"OK|Zamknieto port " + rig.port()});
    QVERIFY(!rig.program->link().port().running());
    // Nothing shown as live any more (the chart's fields too), the run's clock stopped, the wizard
    // ready to connect again.
    QCOMPARE(value->text(), QStringLiteral("-------------"));
    for (const char *field : {"Edit22", "Edit26", "Edit27"})
        QCOMPARE(rig.formChild<QLineEdit>(field)->text(), QStringLiteral("-------------"));
    QCOMPARE(lamp->palette().color(QPalette::Window), dark);
    // The run's time must not move after the close.
    const double stoppedAt = rig.program->link().acquisitionTime();
    QTest::qWait(300);
    QCOMPARE(rig.program->link().acquisitionTime(), stoppedAt);
    // The status label, the sensor's group title, the marks and the buttons all show the
    // disconnected state.
    QTRY_COMPARE(rig.formChild<QLabel>("Label66")->text(), QString("nie wykryto"));
    QCOMPARE(rig.formChild<QGroupBox>("GroupBox1")->title(), QString("Czujnik nr 0 - brak połączenia"));
    QVERIFY(rig.wizardChild("Image23")->isHidden());
    QVERIFY(rig.wizardChild<QPushButton>("BitBtn3")->isEnabled());
    QVERIFY(!rig.wizardChild<QPushButton>("BitBtn4")->isEnabled());
}

// An instrument whose terminal comes back under another name is reached again by the name
// that leads to it, as a device's stable link does.
void ConnectionTest::connectsAgainBehindTheSameLink()
{
    QTemporaryDir links;
    const std::string link = links.filePath("kxlink").toStdString();
    ScopedWorkDir dir;
    PtyInstrument sim(link);
    dir.write("config.ini", configText("kxlink"));
    RecordingDialogs dialogs;
    Program program(dialogs);
    // Only the name kxlink resolves to the simulator's link; any other name gives an empty path.
    program.link().setDevicePaths([&](const char *name) { return name == std::string("kxlink") ? link : ""; });
    QTRY_VERIFY_WITH_TIMEOUT(program.link().connection().deviceFound(), 15000);

    sim.disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(!program.link().connection().portOpen(), 3000);
    // The simulator comes back behind the same link.
    QVERIFY(sim.reconnect());
    program.wizard().BitBtn3Click();
    QTRY_VERIFY_WITH_TIMEOUT(program.link().connection().portOpen() && program.link().connection().deviceFound(),
                             15000);
    // The connection still goes by the link's name.
    QCOMPARE(program.link().connection().portName(), QStringLiteral("kxlink"));
}

void ConnectionTest::continuousSamplingShowsItsPeriod()
{
    Rig rig;
    rig.sim.setFaults({.lineTiming = true});
    // Checking CheckBox18 shows Label67, the period, even before a connection.
    rig.formChild<QCheckBox>("CheckBox18")->setChecked(true);
    QVERIFY(rig.formChild<QLabel>("Label67")->isVisibleTo(&rig.form()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link().connection().deviceFound(), 15000);
    runUntil([] { return false; }, 200);
    rig.form().SpeedButton10Click();
    QVERIFY(runUntil([&] { return rig.formChild<QLabel>("Label67")->text() != "0"; }, 5000));
    bool ok = false;
    // The label uses the Polish decimal comma, which is turned into a point before parsing.
    const double periodMs = rig.formChild<QLabel>("Label67")->text().replace(',', '.').toDouble(&ok);
    QVERIFY(ok);
    // Request and frame of three sensors take 23 bytes, 3.99 ms, on the line; frames handed
    // over only after the 50 ms read gap would make it over 54 ms.
    QVERIFY2(periodMs >= 3.9 && periodMs < 25, qPrintable(QString::number(periodMs)));
}

void ConnectionTest::firstStartListsThePortsAndOpensNothing()
{
    FreshUser fresh;
    LinkedInstrument instrument;
    ScopedWorkDir dir;
    dir.write("config.ini", configText()); // as shipped: COM1
    RecordingDialogs dialogs;
    Program program(dialogs);
    // The wizard lists ports from this provider: a plain ttyS0, and the instrument's USB port with
    // its details.
    program.wizard().setPorts([&] {
        return QList<PresentPort>{{"ttyS0", "16550A", "", ""},
                                  {instrument.port(), "KX520S USB", "Producent", "SIM1", 0x0403, 0x6001}};
    });
    // On a first start the wizard opens by itself within 3 s, while no port is opened and no box
    // is shown.
    QTRY_VERIFY_WITH_TIMEOUT(program.wizard().isVisible(), 3000);
    QVERIFY(!Rig::timer(&program.main(), "Timer3")->isActive());
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join(" / ")));
    QVERIFY(!program.link().port().running());
    QCOMPARE(program.wizard().wizardStep(), 0);
    auto *hint = program.wizard().findChild<QLabel *>("wskazowka");
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QString("Wybierz port przyrządu z listy i naciśnij „Połącz”."));
    auto *list = program.wizard().findChild<QComboBox *>("ComboBox1");
    // The instrument's port is listed first although it is given second; its item carries the port
    // as data and shows the USB details.
    QCOMPARE(list->itemData(0).toString(), instrument.port());
    for (const char *detail : {"KX520S USB", "Producent", "SIM1"})
        QVERIFY2(list->itemText(0).contains(detail), qPrintable(list->itemText(0)));
    // The plain port appears as COM1 together with its terminal and type.
    QCOMPARE(list->itemText(1), QString("COM1 (ttyS0) – 16550A"));

    list->setCurrentIndex(0);
    // activated is emitted by hand, because setCurrentIndex alone does not emit it.
    emit list->activated(0);
    program.wizard().BitBtn3Click();
    QVERIFY(hint->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(program.link().connection().deviceFound(), 15000);
    QVERIFY(dialogs.shown.isEmpty());
    // Closing without a question stores the settings checked below.
    program.main().closeUnasked();
    // From now on the start-up connects to the port used.
    QVERIFY(UserSettings().value("Polaczenie/portWybrany").toBool());
    // config.ini now names the instrument's port, with a CRLF line ending.
    QVERIFY(dir.read("config.ini").contains("domyslny_port_com= " + instrument.port().toLatin1() + "\r\n"));
}

void ConnectionTest::longPathConnectsAndIsKeptPerUser()
{
    FreshUser fresh;
    LinkedInstrument instrument;
    // The link path must exist and be longer than the config's port-name limit.
    QVERIFY(instrument.made && instrument.path.size() > Settings::kMaxPortNameLength);
    ScopedWorkDir dir;
    dir.write("config.ini", configText("COM3"));
    {
        RecordingDialogs dialogs;
        Program program(dialogs);
        Rig::timer(&program.main(), "Timer3")->stop();
        // First run: the long path is typed into the list's edit field and connected by hand.
        program.wizard().findChild<QComboBox *>("ComboBox1")->setEditText(instrument.path);
        program.wizard().BitBtn3Click();
        QTRY_VERIFY_WITH_TIMEOUT(program.link().connection().deviceFound(), 15000);
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join(" / ")));
        QCOMPARE(program.wizard().findChild<QLabel *>("Label3")->text(), instrument.path);
        program.main().closeUnasked();
    }
    QVERIFY(dir.read("config.ini").contains("domyslny_port_com= COM3\r\n")); // what it held
    // The long path is kept in the user settings instead of config.ini.
    QCOMPARE(UserSettings().value("Polaczenie/port").toString(), instrument.path);

    RecordingDialogs dialogs;
    Program program(dialogs);
    // A second run offers the long path from the user settings and connects to it at start-up.
    QCOMPARE(program.wizard().findChild<QComboBox *>("ComboBox1")->currentText(), instrument.path);
    QTRY_VERIFY_WITH_TIMEOUT(program.link().connection().deviceFound(), 15000); // by itself, at start
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.join(" / ")));
}

void ConnectionTest::abortKeepsTheStepsDone()
{
    Rig rig(false);
    rig.connectByHand();
    // Up to the sensors' presence: port and identification done.
    for (int i = 0; i < 100 && rig.wizard().wizardStep() < 5; ++i) {
        rig.program->link().tickSequence();
        QTest::qWait(60); // a tick's period, for the reply
    }
    // Aborted at step 5, with the port and identification already done.
    QCOMPARE(rig.wizard().wizardStep(), 5);
    rig.wizard().BitBtn2Click();
    QTRY_COMPARE(rig.dialogs.shown, QStringList{"OK|Zamknieto port " + rig.port()});
    // Images 5 to 12 keep the done mark after the abort.
    for (int image = 5; image <= 12; ++image)
        QVERIFY2(rig.markIs(image, kDoneMark), qPrintable(QString("Image%1").arg(image)));
    // The step under way and those not begun did not happen.
    for (int image = 13; image <= 23; ++image) {
        QVERIFY2(rig.markIs(image, kFailedMark), qPrintable(QString("Image%1").arg(image)));
        QVERIFY(rig.wizardChild(QString("Image%1").arg(image))->isVisibleTo(&rig.wizard()));
    }
}

QTEST_MAIN(ConnectionTest)
#include "tst_connection.moc"
