/*
 * Checks how a failed serial-port open is turned into text for the user: a fixed headline per
 * failure reason, a reason line built from an OpenFailure and the DeviceFacts gathered about the
 * device, and the message joining a caller's first line with that reason. Most rows hand-build the
 * facts and feed them straight to PortFailureText::reasonLine, so the expected text depends on
 * nothing on the machine. Other tests gather the facts for real: from a fake /proc tree, from a
 * pseudo-terminal's owner and mode, or from an injected port enumerator. The holder tests start
 * the KX_PORT_HOLDER helper to keep a port open, and the last test runs the KX_PORT_PROBE program
 * as "nobody" through setpriv, so it needs root and skips itself otherwise.
 */
#include "PortFailureText.h"
#include "PtyPair.h"
#include "Tserial_event.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets QTest data columns and QFETCH carry these two types.
Q_DECLARE_METATYPE(OpenFailure)
Q_DECLARE_METATYPE(DeviceFacts)

namespace {

// Builds an OpenFailure in declaration order: reason, errno value, device path, typed name. Only
// the NameRefused rows pass a name, so it defaults to empty.
OpenFailure failureOf(OpenFailureReason reason, int error, const char *device, const char *name = "")
{
    return {reason, error, device, name};
}

// Facts for a permission failure on a root-owned device in the given group. groupMayOpen says
// whether that group has read and write, and joinPending marks an account that was already added
// to the group but whose session does not show it yet, as in the "already added, not logged in
// again" row.
DeviceFacts groupFacts(const QString &group, bool groupMayOpen, bool joinPending = false)
{
    DeviceFacts facts;
    facts.account = QStringLiteral("jan");
    facts.owner = QStringLiteral("root");
    facts.group = group;
    facts.groupMayOpen = groupMayOpen;
    facts.joinPending = joinPending;
    return facts;
}

// Facts carrying only the processes found holding the port. A holder with an empty name is shown
// by its PID alone, as the "two holders" row expects.
DeviceFacts heldBy(const QList<PortHolder> &holders)
{
    DeviceFacts facts;
    facts.holders = holders;
    return facts;
}

// Facts listing only the ports that exist, for the missing-device rows.
DeviceFacts withPorts(const QStringList &ports)
{
    DeviceFacts facts;
    facts.presentPorts = ports;
    return facts;
}

/// kx-port-holder keeping a port, as another program would, until the object goes.
class HeldPort {
public:
    // Waits up to 5 s for the helper's first line. ready_ stays false on a time-out or on any line
    // other than ready, so callers must check ready() before counting on the port being held.
    explicit HeldPort(const QByteArray &portName)
    {
        process_.start(QStringLiteral(KX_PORT_HOLDER), {QString::fromLocal8Bit(portName)});
        ready_ = process_.waitForReadyRead(5000) && process_.readLine().trimmed() == "ready";
    }
    ~HeldPort()
    {
        // Closing the helper's input comes first. A helper still running 3 s later is killed, so
        // the destructor never returns with the process left running.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000))
            process_.kill();
    }
    bool ready() const { return ready_; }
    // The expected busy message must name this PID.
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
    bool ready_ = false;
};

} // namespace

class PortFailureTest : public QObject {
    Q_OBJECT

private slots:
    void reasonLine_data();
    void reasonLine();
    void headlineSaysWhatHappened_data();
    void headlineSaysWhatHappened();
    void holdersAreFoundThroughTheirDescriptors();
    void ownershipIsReadFromTheDevice();
    void missingDeviceListsThePortsThatExist();
    void heldPortNamesItsHolder();
    void unprivilegedAccountIsToldWhatToDo_data();
    void unprivilegedAccountIsToldWhatToDo();
};

// Each row pairs a failure with hand-made facts and the exact reason line expected, so the wording
// is checked apart from any real device.
void PortFailureTest::reasonLine_data()
{
    QTest::addColumn<OpenFailure>("failure");
    QTest::addColumn<DeviceFacts>("facts");
    QTest::addColumn<QString>("line");

    // EACCES and EPERM give the same kind of line. The group named in it comes from the facts, not
    // a fixed name: the EPERM row uses uucp.
    const auto denied = [](int error) { return failureOf(OpenFailureReason::NoPermission, error, "/dev/ttyUSB0"); };
    QTest::newRow("EACCES, group dialout")
        << denied(EACCES) << groupFacts("dialout", true)
        << "Brak uprawnień do /dev/ttyUSB0 (grupa dialout): dodaj użytkownika do grupy dialout i zaloguj się "
           "ponownie (sudo usermod -aG dialout jan).";
    QTest::newRow("EPERM, the group the device really has")
        << denied(EPERM) << groupFacts("uucp", true)
        << "Brak uprawnień do /dev/ttyUSB0 (grupa uucp): dodaj użytkownika do grupy uucp i zaloguj się ponownie "
           "(sudo usermod -aG uucp jan).";
    // When the device's group lacks read and write, joining it would not help. The expected line
    // therefore names the owner and asks for group rights instead of giving a usermod command.
    QTest::newRow("group may not open it")
        << denied(EACCES) << groupFacts("root", false)
        << "Brak uprawnień do /dev/ttyUSB0: otwierać go może tylko właściciel (root), grupa root nie ma prawa "
           "odczytu i zapisu; nadaj te prawa grupie urządzenia (np. regułą udev).";
    // With joinPending the usermod command is dropped and only a new login is asked for.
    QTest::newRow("already added, not logged in again")
        << denied(EACCES) << groupFacts("dialout", true, true)
        << "Brak uprawnień do /dev/ttyUSB0 (grupa dialout): użytkownik jest już w grupie dialout, ale ta sesja "
           "jeszcze tego nie widzi – zaloguj się ponownie.";
    // Empty facts, as when the device vanished before it was examined, fall back to generic advice
    // that names dialout as the usual group.
    QTest::newRow("device gone before it could be looked at")
        << denied(EACCES) << DeviceFacts{}
        << "Brak uprawnień do /dev/ttyUSB0: dodaj użytkownika do grupy, do której należy urządzenie (zwykle "
           "dialout), i zaloguj się ponownie.";

    // Known holders get their own advice after the holder list, and any other holder gets the
    // generic close-and-retry sentence. EWOULDBLOCK is treated as busy just like EBUSY.
    const auto busy = [](int error) { return failureOf(OpenFailureReason::Busy, error, "/dev/ttyACM0"); };
    QTest::newRow("held by the modem manager")
        << busy(EBUSY) << heldBy({{812, "ModemManager"}})
        << "Port /dev/ttyACM0 jest zajęty przez: ModemManager (PID 812). ModemManager sprawdza nowe porty w "
           "poszukiwaniu modemów – zatrzymaj go (sudo systemctl stop ModemManager) albo wyłącz na stałe (sudo "
           "systemctl disable ModemManager).";
    QTest::newRow("held by the braille daemon")
        << busy(EBUSY) << heldBy({{640, "brltty"}})
        << "Port /dev/ttyACM0 jest zajęty przez: brltty (PID 640). brltty (obsługa monitorów brajlowskich) "
           "przejmuje adaptery USB – jeśli go nie używasz, usuń go (sudo apt remove brltty) i podłącz adapter "
           "ponownie.";
    QTest::newRow("locked by a terminal program")
        << busy(EWOULDBLOCK) << heldBy({{4242, "minicom"}})
        << "Port /dev/ttyACM0 jest zajęty przez: minicom (PID 4242). Zamknij ten program i spróbuj ponownie.";
    // Holders are listed in the order given, a nameless one as its PID only. The specific advice
    // for the known holder follows, then a closing sentence for the rest.
    QTest::newRow("two holders")
        << busy(EBUSY) << heldBy({{812, "ModemManager"}, {4242, ""}})
        << "Port /dev/ttyACM0 jest zajęty przez: ModemManager (PID 812), PID 4242. ModemManager sprawdza nowe porty "
           "w poszukiwaniu modemów – zatrzymaj go (sudo systemctl stop ModemManager) albo wyłącz na stałe (sudo "
           "systemctl disable ModemManager). Zamknij pozostałe programy i spróbuj ponownie.";
    // With no holder visible, the line is one generic sentence with no list.
    QTest::newRow("holder not visible")
        << busy(EBUSY) << DeviceFacts{}
        << "Port /dev/ttyACM0 jest zajęty przez inny program; zamknij go i spróbuj ponownie.";

    // The present ports are listed in the order the facts hold them, separated by commas.
    QTest::newRow("ENOENT, other ports present")
        << failureOf(OpenFailureReason::NoSuchDevice, ENOENT, "/dev/ttyS0") << withPorts({"ttyUSB0", "ttyACM0"})
        << "Urządzenie /dev/ttyS0 nie istnieje. Dostępne porty: ttyUSB0, ttyACM0.";
    // ENXIO opens differently from ENOENT, and an empty port list turns the list into advice to
    // check the adapter.
    QTest::newRow("ENXIO, no port at all")
        << failureOf(OpenFailureReason::NoSuchDevice, ENXIO, "/dev/ttyS3") << DeviceFacts{}
        << "Pod /dev/ttyS3 nie ma działającego portu. Nie znaleziono żadnego portu szeregowego – sprawdź, czy "
           "adapter jest podłączony.";
    QTest::newRow("ENOTTY") << failureOf(OpenFailureReason::NotSerial, ENOTTY, "/dev/null") << DeviceFacts{}
                            << "/dev/null nie jest portem szeregowym; wybierz inny port.";
    // The stated limit is 9 characters, and ttyUSB0123 has 10.
    QTest::newRow("name too long") << failureOf(OpenFailureReason::NameRefused, ENAMETOOLONG, "/dev/ttyUSB0123",
                                                "ttyUSB0123")
                                   << DeviceFacts{} << "Nazwa portu „ttyUSB0123” jest za długa (najwyżej 9 znaków).";
    // A name refused before any device path exists carries errno 0 and an empty path, so the line
    // quotes the typed name instead.
    QTest::newRow("name outside /dev") << failureOf(OpenFailureReason::NameRefused, 0, "", "../etc") << DeviceFacts{}
                                       << "„../etc” nie jest nazwą portu; wpisz np. COM1 lub ttyUSB0.";
    QTest::newRow("no name") << failureOf(OpenFailureReason::NameRefused, 0, "", "") << DeviceFacts{}
                             << "Nie podano nazwy portu; wpisz np. COM1 lub ttyUSB0.";
    // Other reasons fall back to strerror's text for the errno, so this row's expectation follows
    // the C library's message in the current locale.
    QTest::newRow("settings refused") << failureOf(OpenFailureReason::Other, EINVAL, "/dev/ttyUSB0") << DeviceFacts{}
                                      << "Błąd portu /dev/ttyUSB0: " + QString::fromLocal8Bit(strerror(EINVAL)) + ".";
    // A default-constructed OpenFailure yields an empty reason line.
    QTest::newRow("nothing failed") << OpenFailure{} << DeviceFacts{} << QString();
}

void PortFailureTest::reasonLine()
{
    QFETCH(OpenFailure, failure);
    QFETCH(DeviceFacts, facts);
    QFETCH(QString, line);
    QCOMPARE(PortFailureText::reasonLine(failure, facts), line);
}

// Each reason maps to one fixed headline; neither the errno nor the device path appears in it.
void PortFailureTest::headlineSaysWhatHappened_data()
{
    QTest::addColumn<OpenFailure>("failure");
    QTest::addColumn<QString>("headline");
    QTest::newRow("no such port") << failureOf(OpenFailureReason::NoSuchDevice, ENOENT, "/dev/ttyUSB3")
                                  << "Nie znaleziono wybranego portu COM";
    QTest::newRow("no permission") << failureOf(OpenFailureReason::NoPermission, EACCES, "/dev/ttyUSB0")
                                   << "Brak uprawnień do wybranego portu";
    QTest::newRow("busy") << failureOf(OpenFailureReason::Busy, EWOULDBLOCK, "/dev/ttyUSB0")
                          << "Wybrany port jest zajęty";
    QTest::newRow("not a terminal") << failureOf(OpenFailureReason::NotSerial, ENOTTY, "/dev/null")
                                    << "Wybrane urządzenie nie jest portem szeregowym";
    QTest::newRow("name too long") << failureOf(OpenFailureReason::NameRefused, ENAMETOOLONG, "", "ttyUSB0123")
                                   << "Nieprawidłowa nazwa portu";
    QTest::newRow("anything else") << failureOf(OpenFailureReason::Other, EIO, "/dev/ttyUSB0")
                                   << "Nie można otworzyć wybranego portu";
}

void PortFailureTest::headlineSaysWhatHappened()
{
    QFETCH(OpenFailure, failure);
    QFETCH(QString, headline);
    QCOMPARE(PortFailureText::headline(failure), headline);
}

// Builds a fake /proc tree in a temporary directory and points holdersOf at it, so the descriptor
// scan runs without real processes.
void PortFailureTest::holdersAreFoundThroughTheirDescriptors()
{
    QTemporaryDir proc;
    QVERIFY(proc.isValid());
    // Makes <pid>/fd with one symlink per target, numbered from 0 as descriptors are. It writes
    // comm with a trailing newline unless comm is a null QByteArray, which leaves that entry
    // without a comm file.
    const auto process = [&proc](const QString &pid, const QByteArray &comm, const QStringList &targets) {
        QDir(proc.path()).mkpath(pid + "/fd");
        if (!comm.isNull()) {
            QFile file(proc.filePath(pid + "/comm"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(comm + '\n');
        }
        for (int fd = 0; fd < targets.size(); ++fd)
            QVERIFY(QFile::link(targets[fd], proc.filePath(QStringLiteral("%1/fd/%2").arg(pid).arg(fd))));
    };
    const QString device = QStringLiteral("/dev/ttyKXTEST7");
    process("812", "ModemManager", {"/dev/null", device});
    process("90", "picocom", {device + "0"}); // another device whose name begins alike
    // Two descriptors on the device must still give a single entry for 4242.
    process("4242", "minicom", {device, device});
    process("self", "kx520s-pc", {device}); // not a process number
    // Without a comm file the holder is still reported, with an empty name.
    process("7", QByteArray(), {device});

    const QList<PortHolder> holders = PortFailureText::holdersOf(device, proc.path());
    QStringList found;
    for (const PortHolder &holder : holders)
        found << QStringLiteral("%1:%2").arg(holder.pid).arg(holder.name);
    // The expected list is in ascending PID order, not the order the directories were made. It
    // leaves out PID 90, whose link only begins with the device's name, and the non-numeric self
    // entry.
    QCOMPARE(found, (QStringList{"7:", "812:ModemManager", "4242:minicom"}));
}

// Compares gatherFacts with stat and the passwd and group databases on a real pseudo-terminal, so
// it holds for whatever owner and mode the system gives the device.
void PortFailureTest::ownershipIsReadFromTheDevice()
{
    PtyPair pty;
    QVERIFY(pty.ok());
    const QByteArray device = "/dev/" + pty.portName();
    struct stat info {};
    QCOMPARE(::stat(device.constData(), &info), 0);

    const DeviceFacts facts =
        PortFailureText::gatherFacts(failureOf(OpenFailureReason::NoPermission, EACCES, device.constData()));
    QCOMPARE(facts.owner, QString::fromLocal8Bit(getpwuid(info.st_uid)->pw_name));
    QCOMPARE(facts.group, QString::fromLocal8Bit(getgrgid(info.st_gid)->gr_name));
    // groupMayOpen requires both the group read bit (040) and the group write bit (020). For
    // example, mode 0620 gives false, because 0620 & 060 is 020.
    QCOMPARE(facts.groupMayOpen, (info.st_mode & 060) == 060);
    // The account is the effective user, not the real one.
    QCOMPARE(facts.account, QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
}

void PortFailureTest::missingDeviceListsThePortsThatExist()
{
    // The injected enumerator means no real ports are read. ttyS0 comes back as COM1 and ttyUSB0
    // keeps its name, while ttyUSB0123456 (13 characters) is dropped because it is longer than a
    // port name may be.
    const PortEnumerator enumerate = [] {
        return QList<PresentPort>{
            {"ttyS0", "", "", ""}, {"ttyUSB0", "CP2102", "Silicon Labs", "0001"}, {"ttyUSB0123456", "", "", ""}};
    };
    const OpenFailure missing = failureOf(OpenFailureReason::NoSuchDevice, ENOENT, "/dev/ttyUSB1");
    QCOMPARE(PortFailureText::gatherFacts(missing, enumerate).presentPorts, (QStringList{"COM1", "ttyUSB0"}));
}

// End to end: the helper holds a real pseudo-terminal, Tserial_event's open fails on it, and the
// failure it records becomes a two-line message. The first line is the caller's text unchanged;
// the second names the helper and its PID.
void PortFailureTest::heldPortNamesItsHolder()
{
    PtyPair pty;
    QVERIFY(pty.ok());
    HeldPort held(pty.portName());
    QVERIFY(held.ready());

    Tserial_event port;
    QCOMPARE(port.open(pty.portName().constData(), 57600, 0, 8, false), int(Tserial_event::OpenFailed));
    const QString first = QStringLiteral("Nie mozna otworzyc portu ") + pty.portName();
    const QStringList lines = PortFailureText::message(first, port.lastFailure()).split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], first);
    QCOMPARE(lines[1], QStringLiteral("Port /dev/%1 jest zajęty przez: kx-port-holder (PID %2). Zamknij ten "
                                      "program i spróbuj ponownie.")
                           .arg(QString::fromLocal8Bit(pty.portName()))
                           .arg(held.pid()));
}

// Rows vary only the device's mode and whether a holder keeps it open. %1 is replaced with the
// /dev path when the output is compared.
void PortFailureTest::unprivilegedAccountIsToldWhatToDo_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("line");
    QTest::newRow("group may open it")
        << 0660 << false
        << "Brak uprawnień do %1 (grupa tty): dodaj użytkownika do grupy tty i zaloguj się ponownie (sudo usermod "
           "-aG tty nobody).";
    QTest::newRow("only the owner may open it")
        << 0600 << false
        << "Brak uprawnień do %1: otwierać go może tylko właściciel (root), grupa tty nie ma prawa odczytu i "
           "zapisu; nadaj te prawa grupie urządzenia (np. regułą udev).";
    // Open to everyone, but under another program's exclusive hold: busy, not a permission problem.
    QTest::newRow("held by another account")
        << 0666 << true << "Port %1 jest zajęty przez inny program; zamknij go i spróbuj ponownie.";
}

void PortFailureTest::unprivilegedAccountIsToldWhatToDo()
{
    QFETCH(int, mode);
    QFETCH(bool, held);
    QFETCH(QString, line);

    // chown, chmod and switching to another account all need root, so any other account skips.
    if (geteuid() != 0)
        QSKIP("needs root: the test hands a pseudo-terminal to root:tty and opens it as \"nobody\"");
    const passwd *nobody = getpwnam("nobody");
    const group *tty = getgrnam("tty");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (!nobody || !tty || setpriv.isEmpty())
        QSKIP("needs the account \"nobody\", the group \"tty\" and setpriv (util-linux)");

    PtyPair pty;
    QVERIFY(pty.ok());
    const QByteArray device = "/dev/" + pty.portName();
    // root:tty ownership makes the gathered facts show owner root and group tty, whatever the
    // pseudo-terminal had before.
    QCOMPARE(::chown(device.constData(), 0, tty->gr_gid), 0);
    QCOMPARE(::chmod(device.constData(), mode), 0);
    std::unique_ptr<HeldPort> holder;
    if (held) {
        // The holder runs as root and opens the port before the probe starts. The probe, as
        // nobody, gets the generic busy line that names no holder.
        holder = std::make_unique<HeldPort>(pty.portName());
        QVERIFY(holder->ready());
    }

    QProcess probe;
    // setpriv switches to nobody's uid and gid and clears supplementary groups, so nobody is not
    // in tty and the 0660 row really fails on permission.
    probe.start(setpriv, {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                          QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                          QStringLiteral(KX_PORT_PROBE), QString::fromLocal8Bit(pty.portName())});
    QVERIFY(probe.waitForFinished(10000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    // A non-zero exit means the probe could not run under that account on this machine, so the
    // test skips instead of failing.
    if (probe.exitCode() != 0)
        QSKIP(qPrintable("cannot run the probe as \"nobody\" here: " + probe.readAllStandardError().trimmed()));

    const QString first = QStringLiteral("Nie mozna otworzyc portu ") + pty.portName();
    // Exact match: the first line, one newline, then the reason line, with nothing after it.
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()), first + '\n' + line.arg(QString::fromLocal8Bit(device)));
}

QTEST_GUILESS_MAIN(PortFailureTest)
#include "tst_portfailure.moc"
