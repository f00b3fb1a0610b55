#include "BackgroundJob.h"
#include "FirmwareUpdate.h"
#include "JobProgress.h"
#include "RecordingDialogs.h"
#include "RecordingLauncher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// KX_SOURCE_DIR is joined to the path as a string literal, so the real wrapper is taken from the
// source tree.
const QString kWrapperSource = QStringLiteral(KX_SOURCE_DIR "/data/bootloader/run-programmer.sh");
// The terminal program and its leading arguments; expected command lines begin with this "-e", and
// wrapperPassesTheArgumentsIntact strips as many leading entries as this list holds.
const TerminalCommand kTerminal{QStringLiteral("terminal"), {QStringLiteral("-e")}};

/// Stands in for the programmer: writes the arguments it received, one a line, beside itself.
const QByteArray kStandInProgrammer = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n";

// A file that cannot be opened reads as an empty array, so comparisons against a missing copy fail
// as checks instead of aborting.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // QVERIFY in a void helper returns only from the helper, so a failed open is recorded as a
    // failed check while the caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

/// The link as the main window has it: closing is asked for, and the closed notification
/// comes later as a queued call that clears the open flag and shows its box.
class FakePort : public PortControl {
public:
    FakePort(QStringList &events, UserDialogs &dialogs) : events(events), dialogs(dialogs) {}

    bool open = true;
    bool notifies = true;

    bool portOpen() const override { return open; }
    // Records "close" at once; the rest happens later, from the event loop. With notifies false
    // nothing more follows and open stays true.
    void closePort() override
    {
        events << "close";
        if (!notifies)
            return;
        // Queued on the application object, so it runs only after closePort has returned; it then
        // clears open, records "closed" and shows the box in one step, and the box adds "box" to
        // events through whileOpen.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                open = false;
                events << "closed";
                dialogs.information(QStringLiteral("Zamknieto port COM1"), QStringLiteral("OK"));
            },
            Qt::QueuedConnection);
    }

private:
    QStringList &events;
    UserDialogs &dialogs;
};

/// A working folder with the programmer's folder, a stand-in programmer, the real wrapper
/// and a HEX file to choose.
struct Fixture {
    explicit Fixture(const QString &workName = QStringLiteral("work"),
                     const QString &folder = QStringLiteral("Bootloader"))
        : startDir(root.filePath(workName)), toolDir(startDir + '/' + folder)
    {
        QDir().mkpath(toolDir);
        writeFile(programmer(), kStandInProgrammer);
        QFile::setPermissions(programmer(), QFile::permissions(programmer()) | QFileDevice::ExeOwner);
        QFile::copy(kWrapperSource, wrapper());
        writeFile(chosenHex(), ":020000040000FA\n:00000001FF\n");
        // Runs as the launcher starts, so each start event holds the copy's bytes at that moment
        // and shows whether the copy was written before the start.
        launcher.whileStarting = [this] { events << "start with " + contents(hexCopy()); };
        // Each recorded box also enters events, so boxes take their place in the order among
        // close, closed and start.
        dialogs.whileOpen = [this] { events << "box"; };
    }

    QString programmer() const { return toolDir + "/AVROSP"; }
    QString wrapper() const { return toolDir + "/run-programmer.sh"; }
    QString hexCopy() const { return toolDir + "/program.hex"; }
    QString chosenHex() const { return root.filePath("new firmware.hex"); }
    // Queues one answer for the next file dialog; when the queue is empty, the dialog reads as
    // cancelled.
    void choose(const QString &path) { dialogs.files.append({path, 0}); }
    /// Runs the update as a user's click does and waits for its steps to end.
    bool click()
    {
        update.Aktualizacja1Click();
        // qWaitFor keeps the event loop running, so queued steps such as the closed notification
        // can arrive; it returns false if busy() is still true after 5 seconds.
        return QTest::qWaitFor([this] { return !update.busy(); }, 5000);
    }

    QStringList expectedArguments() const
    {
        return {"-e", "sh", wrapper(), programmer(), "-dATmega32", "-pf", "-vf", "-if" + hexCopy(), "-e"};
    }

    QTemporaryDir root;
    QString startDir;
    QString toolDir;
    QStringList events;
    RecordingDialogs dialogs;
    RecordingLauncher launcher;
    // port and update are declared after events, dialogs and launcher, so the references they take
    // point to members that are already constructed.
    FakePort port{events, dialogs};
    // The same startDir fills both ProgramFolders fields; installedProgramCopiesIntoTheUsersFolder
    // gives them separate folders.
    FirmwareUpdate update{dialogs, launcher, port, {startDir, startDir}, kTerminal};
};

} // namespace

class FirmwareUpdateTest : public QObject {
    Q_OBJECT

private slots:
    void cancelledDialogChangesNothing();
    void update_data();
    void update();
    void secondUpdateReplacesTheCopy();
    void installedProgramCopiesIntoTheUsersFolder();
    void cancelledCopyLeavesTheOldCopy();
    void failedCopyStartsNothing_data();
    void failedCopyStartsNothing();
    void missingFileStopsBeforeClosing_data();
    void missingFileStopsBeforeClosing();
    void terminalThatCannotStartIsReported();
    void lostNotificationEndsTheWaitAtTheDeadline();
    void wrapperPassesTheArgumentsIntact();
};

void FirmwareUpdateTest::cancelledDialogChangesNothing()
{
    Fixture f;
    QVERIFY(f.click());
    // With no file queued, the dialog is cancelled: exactly one request was made and nothing else
    // may follow.
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    const FileDialogRequest &request = f.dialogs.fileRequests.first();
    QCOMPARE(request.title, QString("Wskaż plik HEX do wgrania"));
    QCOMPARE(request.filter, QString("EEPROM hex file | *.hex"));
    QVERIFY(request.mustExist);
    QVERIFY(f.port.open);
    // An empty events list means no close, no box and no start took place.
    QVERIFY(f.events.isEmpty());
    QVERIFY(!QFile::exists(f.hexCopy()));
    QVERIFY(f.launcher.started.isEmpty());
}

void FirmwareUpdateTest::update_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("workName");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("events");
    const QByteArray hex = ":020000040000FA\n:00000001FF\n";
    // When the port is open, the expected order is: close is asked for, the closed notification
    // arrives, its box is shown, and only then does the start run with the copied HEX bytes.
    const QStringList afterClosing = {"close", "closed", "box", "start with " + hex};
    QTest::newRow("port open: closed first, then copied and started") << true << "work"
                                                                      << "Bootloader" << afterClosing;
    QTest::newRow("port already closed") << false << "work"
                                         << "Bootloader" << QStringList{"start with " + hex};
    QTest::newRow("working folder with blanks") << true << "my work dir"
                                                << "Bootloader" << afterClosing;
    // The tool folder in a different case still receives the copy, and expectedArguments points
    // into it through toolDir.
    QTest::newRow("folder in another case") << false << "work"
                                            << "BOOTloader" << QStringList{"start with " + hex};
}

void FirmwareUpdateTest::update()
{
    QFETCH(bool, portOpen);
    QFETCH(QString, workName);
    QFETCH(QString, folder);
    QFETCH(QStringList, events);
    Fixture f(workName, folder);
    f.port.open = portOpen;
    f.choose(f.chosenHex());
    QVERIFY(f.click());
    QCOMPARE(f.events, events);
    QVERIFY(!f.port.open);
    QCOMPARE(f.launcher.started.size(), 1);
    QCOMPARE(f.launcher.started[0].program, kTerminal.program);
    QCOMPARE(f.launcher.started[0].arguments, f.expectedArguments());
    // program.hex must be the only HEX file left in the tool folder, so no temporary or extra
    // copies may remain.
    QCOMPARE(QDir(f.toolDir).entryList({"*.hex"}, QDir::Files, QDir::Name), QStringList{"program.hex"});
    // The box comes from FakePort's notification, so it appears only in the rows where the port
    // starts open.
    QCOMPARE(f.dialogs.shown, portOpen ? QStringList{"OK|Zamknieto port COM1"} : QStringList{});
}

void FirmwareUpdateTest::installedProgramCopiesIntoTheUsersFolder()
{
    // Installed: the wrapper ships read-only, the programmer is the user's own, and the
    // user's folder has no bootloader folder until the first update.
    QTemporaryDir root;
    // The shipped tree holds the wrapper under a lowercase bootloader folder, while the user's
    // programmer is later placed under Bootloader in the work folder.
    const ProgramFolders folders{root.filePath("home/KX520S-PC"), root.filePath("share/kx520s-pc")};
    QDir().mkpath(folders.shipped + "/bootloader");
    QVERIFY(QFile::copy(kWrapperSource, folders.shipped + "/bootloader/run-programmer.sh"));
    writeFile(root.filePath("chosen.hex"), ":00000001FF\n");
    QStringList events;
    RecordingDialogs dialogs;
    RecordingLauncher launcher;
    FakePort port{events, dialogs};
    port.open = false;
    FirmwareUpdate update(dialogs, launcher, port, folders, kTerminal);
    dialogs.files.append({root.filePath("chosen.hex"), 0});
    update.Aktualizacja1Click();
    QVERIFY(QTest::qWaitFor([&] { return !update.busy(); }, 5000));
    const QString programmer = folders.work + "/Bootloader/AVROSP";
    // The first click finds no programmer in the user's folder and reports its full path; the
    // single start counted later shows this click started nothing.
    QCOMPARE(dialogs.shown, QStringList{QStringLiteral("Nie znaleziono pliku %1.\n"
                                                       "Aktualizacja firmware nie została rozpoczęta.")
                                            .arg(programmer)});

    QDir().mkpath(folders.work + "/Bootloader");
    writeFile(programmer, kStandInProgrammer);
    dialogs.shown.clear();
    dialogs.files.append({root.filePath("chosen.hex"), 0});
    update.Aktualizacja1Click();
    QVERIFY(QTest::qWaitFor([&] { return !update.busy(); }, 5000));
    QCOMPARE(dialogs.shown, QStringList{});
    QCOMPARE(launcher.started.size(), 1);
    const QStringList arguments = launcher.started[0].arguments;
    // Entries 1 to 3 are sh, the shipped wrapper and the user's programmer.
    QCOMPARE(arguments.mid(1, 3), (QStringList{"sh", folders.shipped + "/bootloader/run-programmer.sh", programmer}));
    // The copy goes beside the user's programmer, whatever the case of its folder.
    QCOMPARE(arguments.at(7), "-if" + folders.work + "/Bootloader/program.hex");
    QCOMPARE(contents(folders.work + "/Bootloader/program.hex"), QByteArray(":00000001FF\n"));
}

void FirmwareUpdateTest::secondUpdateReplacesTheCopy()
{
    Fixture f;
    f.port.open = false;
    f.choose(f.chosenHex());
    QVERIFY(f.click());
    const QString second = f.root.filePath("second.hex");
    writeFile(second, ":00000001FF\n");
    f.choose(second);
    QVERIFY(f.click());
    QCOMPARE(f.dialogs.fileRequests[1].fileName, f.chosenHex()); // the dialog offers the last choice
    // The last event shows that the second file's contents reached the copy before the second
    // start.
    QCOMPARE(f.events.last(), QString("start with :00000001FF\n"));
    QCOMPARE(contents(f.hexCopy()), QByteArray(":00000001FF\n"));
    QCOMPARE(f.launcher.started.size(), 2);
    QVERIFY(f.dialogs.shown.isEmpty());
}

// "Przerwij" while the HEX file is still coming: the copy from before stays as it was, and
// nothing is started or told.
void FirmwareUpdateTest::cancelledCopyLeavesTheOldCopy()
{
    Fixture f;
    f.port.open = false;
    writeFile(f.hexCopy(), "old firmware");
    // A file whose bytes come only when the test writes them, as from a slow drive.
    const QByteArray slow = QFile::encodeName(f.root.filePath("slow.hex"));
    // A FIFO holds a reader until data is written, so the copy stays under way until the test
    // writes its bytes.
    QCOMPARE(::mkfifo(slow.constData(), 0600), 0);
    QList<Outcome> results;
    // Takes the one BackgroundJob child of the update; results gathers each finished outcome so
    // the case can check that exactly one arrives.
    connect(f.update.findChild<BackgroundJob *>(), &BackgroundJob::finished, this,
            [&](const Outcome &result) { results << result; });
    f.choose(QFile::decodeName(slow));
    f.update.Aktualizacja1Click();
    int source = -1;
    QVERIFY(QTest::qWaitFor([&] { // until the copy is reading
        // A non-blocking write-open of a FIFO fails until a reader has it open, so success means
        // the copy has opened its source.
        source = ::open(slow.constData(), O_WRONLY | O_NONBLOCK);
        return source >= 0;
    }));
    f.update.findChild<JobProgress *>()->cancelButton()->click();
    // Cancel comes first; then the full data is written and the FIFO closed, so the copy receives
    // complete input after cancellation and must still leave the old copy alone.
    QCOMPARE(::write(source, ":00000001FF\n", 12), 12);
    ::close(source);
    QVERIFY(QTest::qWaitFor([&] { return !f.update.busy(); }, 5000));
    QCOMPARE(results.size(), 1);
    QVERIFY(results[0].cancelled);
    QVERIFY(f.launcher.started.isEmpty());
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join('\n')));
    QCOMPARE(contents(f.hexCopy()), QByteArray("old firmware"));
    // The pattern also catches leftover partial or temporary files named after the copy.
    QCOMPARE(QDir(f.toolDir).entryList({"program.hex*"}, QDir::Files), QStringList{"program.hex"});
}

void FirmwareUpdateTest::failedCopyStartsNothing_data()
{
    QTest::addColumn<bool>("targetIsFolder");
    QTest::addColumn<bool>("sourceVanished");
    QTest::newRow("copy cannot replace what is there") << true << false;
    QTest::newRow("chosen file gone, old copy left from before") << false << true;
}

void FirmwareUpdateTest::failedCopyStartsNothing()
{
    QFETCH(bool, targetIsFolder);
    QFETCH(bool, sourceVanished);
    Fixture f;
    f.port.open = false;
    // A folder at the copy's path makes writing the copy fail; removing the chosen file makes
    // reading fail while an old copy is in place.
    if (targetIsFolder)
        QVERIFY(QDir().mkpath(f.hexCopy() + "/inside"));
    else
        writeFile(f.hexCopy(), "old firmware");
    if (sourceVanished)
        QVERIFY(QFile::remove(f.chosenHex()));
    f.choose(f.chosenHex());
    QVERIFY(f.click());
    QVERIFY(f.launcher.started.isEmpty());
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY2(f.dialogs.shown[0].startsWith("Nie można skopiować pliku " + f.chosenHex()),
             qPrintable(f.dialogs.shown[0]));
    QVERIFY(f.dialogs.shown[0].contains("Programator nie został uruchomiony."));
    // For a folder, contents reads empty; in the vanished-source row this check requires that the
    // old copy is no longer left as it was.
    QVERIFY(contents(f.hexCopy()) != "old firmware");
}

void FirmwareUpdateTest::missingFileStopsBeforeClosing_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("programmer") << "AVROSP";
    QTest::newRow("wrapper") << "run-programmer.sh";
}

void FirmwareUpdateTest::missingFileStopsBeforeClosing()
{
    QFETCH(QString, missing);
    Fixture f;
    // Removing either tool file must stop the update before the port is closed or the copy is
    // made.
    QVERIFY(QFile::remove(f.toolDir + '/' + missing));
    f.choose(f.chosenHex());
    QVERIFY(f.click());
    QVERIFY(f.port.open);
    QVERIFY(!QFile::exists(f.hexCopy()));
    QVERIFY(f.launcher.started.isEmpty());
    QCOMPARE(f.dialogs.shown, QStringList{"Nie znaleziono pliku " + f.toolDir + '/' + missing +
                                          ".\nAktualizacja firmware nie została rozpoczęta."});
}

void FirmwareUpdateTest::terminalThatCannotStartIsReported()
{
    Fixture f;
    f.port.open = false;
    // The launcher reports that the start failed; the attempt is still recorded, and the only box
    // names the terminal program.
    f.launcher.succeeds = false;
    f.choose(f.chosenHex());
    QVERIFY(f.click());
    QCOMPARE(f.launcher.started.size(), 1);
    QCOMPARE(f.dialogs.shown, QStringList{"Nie można uruchomić programatora w oknie terminala (terminal)."});
}

void FirmwareUpdateTest::lostNotificationEndsTheWaitAtTheDeadline()
{
    QTemporaryDir root;
    const QString startDir = root.path();
    QDir().mkpath(startDir + "/bootloader");
    writeFile(startDir + "/bootloader/AVROSP", kStandInProgrammer);
    QFile::copy(kWrapperSource, startDir + "/bootloader/run-programmer.sh");
    writeFile(startDir + "/a.hex", ":00000001FF\n");
    QStringList events;
    RecordingDialogs dialogs;
    dialogs.files.append({startDir + "/a.hex", 0});
    RecordingLauncher launcher;
    FakePort port(events, dialogs);
    port.notifies = false;
    // The last argument is the deadline for the closed notification; 150 ms keeps the case short.
    FirmwareUpdate update(dialogs, launcher, port, {startDir, startDir}, kTerminal, std::chrono::milliseconds(150));
    QElapsedTimer clock;
    clock.start();
    update.Aktualizacja1Click();
    QVERIFY(update.busy()); // the window is free meanwhile
    QVERIFY(QTest::qWaitFor([&] { return !update.busy(); }, 5000));
    // An elapsed time between 150 ms and 3 s shows the wait ended at the deadline rather than at
    // qWaitFor's 5 s limit, and the start still went ahead without a notification.
    QVERIFY(clock.elapsed() >= 150);
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(events, QStringList{"close"});
    QCOMPARE(launcher.started.size(), 1);
}

void FirmwareUpdateTest::wrapperPassesTheArgumentsIntact()
{
    Fixture f(QStringLiteral("work with  blanks"));
    f.port.open = false;
    f.choose(f.chosenHex());
    QVERIFY(f.click());
    QCOMPARE(f.launcher.started.size(), 1);
    // What the terminal would run, run here without a terminal; the shell at its end finds
    // no input and ends.
    const QStringList command = f.launcher.started[0].arguments.mid(kTerminal.leadingArguments.size());
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Sets SHELL to /bin/sh for this run, whatever the environment of the test run holds.
    environment.insert("SHELL", "/bin/sh");
    run.setProcessEnvironment(environment);
    run.start(command.first(), command.mid(1));
    QVERIFY(run.waitForStarted());
    run.closeWriteChannel();
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(QString::fromUtf8(run.readAllStandardOutput()).contains("Programator zakończył pracę (kod wyjścia 0)."));
    const QStringList received =
        QString::fromUtf8(contents(f.toolDir + "/arguments.txt")).split('\n', Qt::SkipEmptyParts);
    // received must match the programmer's arguments from "-dATmega32" on, one argument a line, so
    // each one reached the programmer unchanged and unsplit.
    QCOMPARE(received, f.expectedArguments().mid(4));
    // The doubled blank in the folder name shows that the path was neither split nor squeezed on
    // its way.
    QVERIFY(received[3].contains("work with  blanks"));
}

QTEST_MAIN(FirmwareUpdateTest)
#include "tst_firmwareupdate.moc"
