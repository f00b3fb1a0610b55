// What happens before the main window: the working folder, one program per folder, Qt's texts
// in Polish, and an end asked for by a signal.
#include "ChartData.h"
#include "CommandLine.h"
#include "CsvExport.h"
#include "JournalFixtures.h"
#include "JournalRecovery.h"
#include "QtTranslation.h"
#include "RecordingDialogs.h"
#include "RegisterStore.h"
#include "WorkingFolder.h"

#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <csignal>

namespace {

// Creates the parent folders first, then writes the file, replacing any earlier contents. A failed
// open records a test failure and returns from this helper only.
void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A missing or unreadable file reads as an empty array, so the comparisons that use it simply
// fail.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The real program started in `folder`, without a screen.
struct StartedProgram {
    // Starts the built program in the given working folder. The offscreen platform means no
    // display is needed, and the program's output is forwarded to the test's own. The start is
    // asynchronous, so callers wait for the lock file or call waitForStarted.
    explicit StartedProgram(const QString &folder)
    {
        process.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(KX_PROGRAM), {});
    }
    // A program still running when the test ends, for example after a failed check, is killed and
    // waited for so it does not outlive the test.
    ~StartedProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QProcess process;
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void folderChoice_data();
    void folderChoice();
    void firstStartGetsTheShippedSettings();
    void secondProgramInAFolderIsRefused();
    void lockOfAKilledProgramIsTakenOver();
    void terminationSignalClosesCleanly_data();
    void terminationSignalClosesCleanly();
    void qtTextsArePolish();
    void missingTranslationIsNotFatal();
    void commandLine_data();
    void commandLine();
    void helpAndVersionWithoutADisplay_data();
    void helpAndVersionWithoutADisplay();
    void exportWithoutADisplay();
};

// Each row gives where the program lies, whether that folder can be written, and the working and
// shipped folders expected. A writable folder other than the installed bin folder works in the
// current folder and reads shipped files there too. Otherwise work moves to the user's data folder
// and shipped files to the installed data folder.
void StartupTest::folderChoice_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("shipped");
    const QString here = "/home/op/pomiary";
    const QString own = "/home/op/.local/share/KX520S-PC";
    const QString system = "/usr/share/kx520s-pc";
    QTest::newRow("build tree") << "/home/op/kx/build" << true << here << here;
    QTest::newRow("a writable folder of the user's") << "/opt/kx" << true << here << here;
    QTest::newRow("a folder the user cannot write") << "/opt/kx" << false << own << system;
    QTest::newRow("installed") << "/usr/bin" << false << own << system;
    // The trailing slash still names the installed bin folder, and a writable one is treated as
    // installed, not as the user's.
    QTest::newRow("installed, started by root") << "/usr/bin/" << true << own << system;
}

void StartupTest::folderChoice()
{
    QFETCH(QString, programDir);
    QFETCH(bool, writable);
    QFETCH(QString, work);
    QFETCH(QString, shipped);
    // Every other input is fixed, so only programDir and programDirWritable vary between rows.
    const ProgramFolders folders = chooseProgramFolders({.programDir = programDir,
                                                         .programDirWritable = writable,
                                                         .currentDir = "/home/op/pomiary",
                                                         .dataHome = "/home/op/.local/share",
                                                         .installedBinDir = "/usr/bin",
                                                         .installedDataDir = "/usr/share/kx520s-pc"});
    QCOMPARE(folders.work, work);
    QCOMPARE(folders.shipped, shipped);
}

// On first start, the read-only shipped settings are copied into the new working folder and made
// writable. Later starts leave the user's copy alone.
void StartupTest::firstStartGetsTheShippedSettings()
{
    QTemporaryDir root;
    // Both folders lie inside the temporary root, and the working folder does not exist yet.
    const ProgramFolders folders{root.filePath("home/KX520S-PC"), root.filePath("usr/share/kx520s-pc")};
    writeFile(folders.shipped + "/config.ini", "shipped\r\n");
    writeFile(folders.shipped + "/Grafika/MODE_1.jpg", "picture");
    // The shipped file is made read-only so the check below shows that the copy gains write
    // permission.
    QFile::setPermissions(folders.shipped + "/config.ini", QFileDevice::ReadOwner | QFileDevice::ReadOther);

    QVERIFY(prepareWorkingFolder(folders).ok);
    const QString config = folders.work + "/config.ini";
    QCOMPARE(contents(config), QByteArray("shipped\r\n"));
    QVERIFY(QFileInfo(config).isWritable());
    // Shipped files are read where they ship, unless the user has a copy of their own.
    QCOMPARE(folders.shippedFile("\\Grafika\\MODE_1.jpg"), folders.shipped + "/Grafika/MODE_1.jpg");
    writeFile(folders.work + "/grafika/mode_1.JPG", "own");
    // Once the working folder holds the same path in other letter case, that copy is used instead.
    QCOMPARE(folders.shippedFile("\\Grafika\\MODE_1.jpg"), folders.work + "/grafika/mode_1.JPG");

    // The user's settings are theirs from then on.
    writeFile(config, "user's\r\n");
    // A second preparation finds config.ini already present and does not copy over it.
    QVERIFY(prepareWorkingFolder(folders).ok);
    QCOMPARE(contents(config), QByteArray("user's\r\n"));
    QCOMPARE(contents(folders.shipped + "/config.ini"), QByteArray("shipped\r\n"));

    // A folder that cannot be made is said so.
    writeFile(root.filePath("file"), "x");
    // This working folder would lie under a regular file, so it cannot be created and the outcome
    // carries a reason.
    const Outcome failure = prepareWorkingFolder({root.filePath("file/KX520S-PC"), folders.shipped});
    QVERIFY(!failure.ok);
    QVERIFY2(failure.reason.startsWith("Nie można utworzyć folderu roboczego"), qPrintable(failure.reason));
}

// A working-folder lock refuses a second holder in the same folder with one dialog, allows a
// different folder, and is free again once released.
void StartupTest::secondProgramInAFolderIsRefused()
{
    QTemporaryDir folder;
    RecordingDialogs dialogs;
    {
        WorkingFolderLock first(folder.path());
        QVERIFY(first.take(dialogs));
        WorkingFolderLock second(folder.path());
        QVERIFY(!second.take(dialogs));
        // The folder in the message is written with native separators.
        QCOMPARE(dialogs.shown, QStringList{QStringLiteral("Program KX520S-PC już działa w folderze %1.\n"
                                                           "Drugi egzemplarz nie zostanie uruchomiony.")
                                                .arg(QDir::toNativeSeparators(folder.path()))});
        // Another folder is another program's.
        QTemporaryDir elsewhere;
        // The temporary lock is destroyed at the end of this statement.
        QVERIFY(WorkingFolderLock(elsewhere.path()).take(dialogs));
    }
    // The first lock was released when its scope ended, so the folder can be locked again, with no
    // new dialog.
    QVERIFY(WorkingFolderLock(folder.path()).take(dialogs));
    QCOMPARE(dialogs.shown.size(), 1);
}

// A lock file left by a program killed without cleanup does not block the next start, and no
// dialog is shown.
void StartupTest::lockOfAKilledProgramIsTakenOver()
{
    QTemporaryDir folder;
    StartedProgram program(folder.path());
    const QString lockFile = folder.filePath("KX520S-PC.lock");
    // The real program makes the lock file after starting, and the test waits up to 10 s for it.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(lockFile); }, 10000));
    RecordingDialogs dialogs;
    // While the program runs, its lock is refused.
    QVERIFY(!WorkingFolderLock(folder.path()).take(dialogs));
    // kill ends the process at once, so the program cannot remove its lock file.
    program.process.kill();
    QVERIFY(program.process.waitForFinished());
    QVERIFY(QFile::exists(lockFile)); // left behind, as by a crash
    // The earlier refusal's dialog is cleared so the check below sees only dialogs from the
    // takeover.
    dialogs.shown.clear();
    QVERIFY(WorkingFolderLock(folder.path()).take(dialogs));
    QCOMPARE(dialogs.shown, QStringList());
}

void StartupTest::terminationSignalClosesCleanly_data()
{
    QTest::addColumn<int>("laterMs");
    QTest::newRow("while starting") << 0;
    QTest::newRow("once running") << 500;
}

// SIGTERM must end the program normally with exit code 0 and remove its lock file, whether it
// comes as soon as the lock appears or 500 ms later.
void StartupTest::terminationSignalClosesCleanly()
{
    QTemporaryDir folder;
    // No port to connect to: the program starts and waits.
    writeFile(folder.filePath("config.ini"), contents(QStringLiteral(KX_SOURCE_DIR "/data/config.ini"))
                                                 .replace("domyslny_port_com= COM1", "domyslny_port_com= "));
    StartedProgram program(folder.path());
    // waitForStarted confirms the process exists before its processId is used for the signal.
    QVERIFY(program.process.waitForStarted());
    // Polled closely: a log-out can come a moment after the lock appears, while the windows
    // are still being built.
    QElapsedTimer waited;
    waited.start();
    // Sleeping only 100 µs per check keeps the gap between the lock appearing and the signal short
    // in the 0 ms row.
    while (!QFile::exists(folder.filePath("KX520S-PC.lock")) && waited.elapsed() < 10000)
        QThread::usleep(100);
    QVERIFY(QFile::exists(folder.filePath("KX520S-PC.lock")));
    QFETCH(int, laterMs);
    // With 0 ms the signal may arrive while the windows are still being built. With 500 ms the
    // program is already running.
    QTest::qWait(laterMs);
    ::kill(pid_t(program.process.processId()), SIGTERM);
    // A signal left to its default action would end the process abnormally. A normal exit with
    // code 0 and a removed lock show the program closed by its own path.
    QVERIFY(program.process.waitForFinished(10000));
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY(!QFile::exists(folder.filePath("KX520S-PC.lock")));
}

// The installed translator makes Qt's own button texts Polish. The '&' is removed because it only
// marks the keyboard shortcut.
void StartupTest::qtTextsArePolish()
{
    QTranslator translator;
    QVERIFY(installPolishQtTexts(translator));
    QMessageBox box(QMessageBox::Question, "KX520S-PC", "?", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QString("Tak"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QString("Nie"));
    // The translator is removed so that tests after this one see Qt's English texts again.
    QCoreApplication::removeTranslator(&translator);
}

// Given an empty folder to look in, no translation is found, the call returns false, and Qt's
// English texts stay.
void StartupTest::missingTranslationIsNotFatal()
{
    QTemporaryDir empty;
    QTranslator translator;
    QVERIFY(!installPolishQtTexts(translator, empty.path()));
    QMessageBox box(QMessageBox::Question, "KX520S-PC", "?", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QString("Yes"));
}

// The action is stored as an int so the column needs no metatype for the enum. The rows show that
// help after a broker still gives help with no broker address, that a near-miss option is refused,
// that Qt's own options pass, and that export needs both a run and an output file.
void StartupTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("mqtt");
    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << int(A::Run) << QString();
    QTest::newRow("broker") << QStringList{"--mqtt=mqtt://h:1884/p"} << int(A::Run) << "mqtt://h:1884/p";
    QTest::newRow("Qt's own option") << QStringList{"-platform", "xcb"} << int(A::Run) << QString();
    QTest::newRow("help") << QStringList{"--help"} << int(A::Help) << QString();
    QTest::newRow("help, short") << QStringList{"-h"} << int(A::Help) << QString();
    QTest::newRow("help after a broker") << QStringList{"--mqtt=mqtt://h/p", "--help"} << int(A::Help) << QString();
    QTest::newRow("version") << QStringList{"--version"} << int(A::Version) << QString();
    QTest::newRow("unknown") << QStringList{"--mqt=mqtt://h/p"} << int(A::Refuse) << QString();
    QTest::newRow("export") << QStringList{"--export", "run.kxj", "out.csv"} << int(A::Export) << QString();
    QTest::newRow("export without its file") << QStringList{"--export", "run.kxj"} << int(A::Refuse) << QString();
}

void StartupTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, mqtt);
    // The program name is prepended as the first argument, as on a real command line.
    const CommandLine line = readCommandLine(QStringList{"kx520s-pc"} + arguments);
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.mqttAddress, mqtt);
    // A problem text is given exactly when the line is refused.
    QCOMPARE(line.problem.isEmpty(), action != int(CommandLine::Action::Refuse));
    if (line.action == CommandLine::Action::Export)
        QCOMPARE(QStringList({line.exportRun, line.exportTo}), QStringList({"run.kxj", "out.csv"}));
}

// As any Linux program: answered and ended at once, with no display to open windows on.
void StartupTest::helpAndVersionWithoutADisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");
    // Help and version end with code 0 and an unknown option with 2. Each row expects a piece of
    // text in the output.
    QTest::newRow("help") << "--help" << 0 << "--mqtt=mqtt://HOST";
    QTest::newRow("version") << "--version" << 0 << "kx520s-pc 1.0";
    QTest::newRow("unknown") << "--nieznana" << 2 << "nieznana opcja";
}

// The display variables are removed, so the program has no display to open. XDG_DATA_HOME points
// into the empty temporary folder, so any folder set-up would leave entries there.
void StartupTest::helpAndVersionWithoutADisplay()
{
    QFETCH(QString, option);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    QTemporaryDir folder;
    QProcess process;
    process.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    environment.insert("XDG_DATA_HOME", folder.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KX_PROGRAM), {option});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    // Standard output and standard error are joined, so the expected text may appear on either.
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    QVERIFY2(output.contains(printed), qPrintable(output));
    // An empty folder shows that the program answered without preparing a working folder.
    QVERIFY(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()); // nothing set up
}

// For scripts: a kept run, named by its path or by its name in the kept runs' folder, written as
// the chart's CSV export writes it, with no display; a file that is no run is refused.
void StartupTest::exportWithoutADisplay()
{
    // Writes a journal of known chart points, replays it into a chart and saves the expected CSV
    // with saveCsv. The program's --export must then produce the same bytes.
    QTemporaryDir folder;
    // Run from the build, the program works in its current folder.
    const QString kept = folder.filePath("pomiary");
    QVERIFY(QDir().mkpath(kept));
    std::vector<JournalRecord> records;
    // 2000 points 4 ms apart span 0 to 7.996 s. Channel 0 takes the values (i mod 360) / 4, from 0
    // to 89.75, and every seventh point sets pk1State.
    for (int i = 0; i < 2000; ++i) {
        ChartSample point;
        point.measTime = 0.004 * i;
        point.channelValue[0] = float(i % 360) / 4;
        point.active[0] = true;
        point.pk1State = i % 7 == 0;
        records.push_back(JournalRecord::chartPoint(point));
    }
    records.push_back(JournalRecord::chartClock({0, 0, 1'800'000'000'000}));
    const QString run = QDir(kept).filePath("journal-2026-12-13_08-00-00.kxj");
    writeJournalFile(run, blocksJournalBytes(1'796'000'000'000, {records}));
    ChartData chart;
    RegisterStore rows;
    // The expected CSV is made from the journal file as written, not from the records in memory.
    replayJournal(run, chart, rows);
    const QString expected = folder.filePath("expected.csv");
    QVERIFY(saveCsv(chart, expected).ok);

    // Runs the program with --export in the temporary folder and with no display. It returns the
    // exit code and standard error, or -1 and empty text if the program has not finished within 20
    // s.
    const auto exportRun = [&](const QString &name, const QString &out) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(variable);
        environment.insert("XDG_DATA_HOME", folder.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral(KX_PROGRAM), {"--export", name, out});
        if (!process.waitForFinished(20000))
            return std::pair(-1, QString());
        return std::pair(process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()));
    };
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The run is named by its full path.
    QCOMPARE(exportRun(run, folder.filePath("by-path.csv")).first, 0);
    QCOMPARE(contents(folder.filePath("by-path.csv")), contents(expected));
    // The run is named by its bare file name, and the relative output name lands in the working
    // folder.
    QCOMPARE(exportRun("journal-2026-12-13_08-00-00.kxj", "by-name.csv").first, 0);
    QCOMPARE(contents(folder.filePath("by-name.csv")), contents(expected));
    // A CSV file is not a run: the program exits with 1, explains why on standard error and writes
    // no output file.
    const auto [code, said] = exportRun(folder.filePath("expected.csv"), "not-a-run.csv");
    QCOMPARE(code, 1);
    QVERIFY2(said.contains("nie jest to zapis pomiarów"), qPrintable(said));
    QVERIFY(!QFile::exists(folder.filePath("not-a-run.csv")));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
