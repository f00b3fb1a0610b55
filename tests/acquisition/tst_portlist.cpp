/*
 * Checks how serial ports are listed and named: how an enumerated port is shown, which names the
 * setup wizard offers and in what order, how a typed name or path is reduced to the port's own
 * name or refused, how the USB socket is read from a sysfs device path, and how a port that
 * disappeared is recognised when it returns. Enumerators are injected as lambdas over fixed lists.
 * Only the typed-name test touches the file system, through a pseudo-terminal and a temporary
 * directory.
 */
#include "PortIdentity.h"
#include "PortList.h"
#include "PtyPair.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Lets PresentPort, and lists of it, go in QTest data columns.
Q_DECLARE_METATYPE(PresentPort)

namespace {

// The list is captured by value, so each call returns the same copy even after the caller's
// temporary is gone.
PortEnumerator fixedPorts(const QList<PresentPort> &ports)
{
    return [ports] { return ports; };
}

QStringList namesOf(const QList<PortEntry> &entries)
{
    QStringList names;
    for (const PortEntry &entry : entries)
        names << entry.name;
    return names;
}

} // namespace

class PortListTest : public QObject {
    Q_OBJECT

private slots:
    void presentPortIsShownWithWhatItIs_data();
    void presentPortIsShownWithWhatItIs();
    void wizardListDescribesPresentPortsAndKeepsNamesBare();
    void typedNameLeadsToThePortsOwnName_data();
    void typedNameLeadsToThePortsOwnName();
    void usbPathFromTheDevicePath_data();
    void usbPathFromTheDevicePath();
    void theSameAdapterComesBack_data();
    void theSameAdapterComesBack();
};

// ttyS<n> is offered as COM<n+1> (ttyS0 → COM1, ttyS4 → COM5), and other families keep their own
// name. The display text adds the system name in parentheses when the name differs, then
// description, maker and serial after a dash, skipping blank fields. The maker-only row's
// description of a single space is dropped.
void PortListTest::presentPortIsShownWithWhatItIs_data()
{
    QTest::addColumn<PresentPort>("port");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("displayText");

    QTest::newRow("USB adapter") << PresentPort{"ttyUSB0", "CP2102 USB to UART Bridge Controller", "Silicon Labs",
                                                "0001"}
                                 << "ttyUSB0"
                                 << "ttyUSB0 – CP2102 USB to UART Bridge Controller, Silicon Labs, nr seryjny 0001";
    QTest::newRow("built-in port, nothing known") << PresentPort{"ttyS0", "", "", ""} << "COM1"
                                                  << "COM1 (ttyS0)";
    QTest::newRow("maker only") << PresentPort{"ttyS4", " ", "Intel", ""} << "COM5"
                                << "COM5 (ttyS4) – Intel";
    QTest::newRow("serial number only") << PresentPort{"ttyACM0", "", "", "A5X"} << "ttyACM0"
                                        << "ttyACM0 – nr seryjny A5X";
    QTest::newRow("longest name the port holds") << PresentPort{"ttyUSB123", "", "", ""} << "ttyUSB123"
                                                 << "ttyUSB123";
    // ttyUSB1234 has 10 characters, one more than ttyUSB123, so the port gets no entry at all. An
    // empty expected name stands for that.
    QTest::newRow("longer than the port holds")
        << PresentPort{"ttyUSB1234", "FT232R", "FTDI", "X"} << QString() << QString();
    // "COM1000" would be opened as /dev/COM1000, not as this device.
    QTest::newRow("ttyS beyond COM999") << PresentPort{"ttyS999", "", "", ""} << "ttyS999"
                                        << "ttyS999";
    // Only plain numbers map to COM names: ttyS01 and ttySAC0 keep their own names.
    QTest::newRow("ttyS with a leading zero") << PresentPort{"ttyS01", "", "", ""} << "ttyS01"
                                              << "ttyS01";
    QTest::newRow("other ttyS family") << PresentPort{"ttySAC0", "", "", ""} << "ttySAC0"
                                       << "ttySAC0";
}

void PortListTest::presentPortIsShownWithWhatItIs()
{
    QFETCH(PresentPort, port);
    QFETCH(QString, name);
    QFETCH(QString, displayText);

    const QList<PortEntry> entries = PortList::presentPorts(fixedPorts({port}));
    if (name.isEmpty()) {
        QVERIFY(entries.isEmpty());
        return;
    }
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].name, name);
    QCOMPARE(entries[0].displayText, displayText);
    QVERIFY(entries[0].present);
}

void PortListTest::wizardListDescribesPresentPortsAndKeepsNamesBare()
{
    // ttyUSB0 carries USB ids, so it comes before ttyS2 (shown as COM3) and ttyACM0, which have
    // none. The 16-character ttyUSB0123456789 is left out even though it has ids.
    const QList<PortEntry> entries = PortList::wizardEntries(fixedPorts({
        {"ttyS2", "16550A", "", ""},
        {"ttyACM0", "", "", ""},
        {"ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", 0x0403, 0x6001},
        {"ttyUSB0123456789", "CH340", "QinHeng", "", 0x1a86, 0x7523},
    }));

    // Present ports first, USB adapters before the rest; then the standard names not present.
    QStringList expected{"ttyUSB0", "COM3", "ttyACM0"};
    // The standard names COM1 to COM16 follow, skipping COM3 because ttyS2 is already listed under
    // that name.
    for (int number = 1; number <= 16; ++number)
        if (number != 3)
            expected << QStringLiteral("COM%1").arg(number);
    QCOMPARE(namesOf(entries), expected);

    QCOMPARE(entries[0].displayText, QStringLiteral("ttyUSB0 – FT232R USB UART, FTDI, nr seryjny A50285BI"));
    QCOMPARE(entries[1].displayText, QStringLiteral("COM3 (ttyS2) – 16550A"));
    QVERIFY(entries[1].present);
    // entries[3] is COM1, the first standard name not present. It is shown bare and marked not
    // present.
    QCOMPARE(entries[3].displayText, QStringLiteral("COM1"));
    QVERIFY(!entries[3].present);
}

// Entries starting with @ are placeholders the test replaces with real paths. A by-id link and the
// /dev path both lead to the pseudo-terminal's own name, a bare name passes unchanged, a path to
// nothing is NoSuchDevice, and a regular file is NotSerial.
void PortListTest::typedNameLeadsToThePortsOwnName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("refusal");

    QTest::newRow("port name as it is") << "ttyUSB0"
                                        << "ttyUSB0" << int(OpenFailureReason::None);
    QTest::newRow("COM name as it is") << "COM3"
                                       << "COM3" << int(OpenFailureReason::None);
    QTest::newRow("stable link to a terminal") << "@link"
                                               << "@pts" << int(OpenFailureReason::None);
    QTest::newRow("device path") << "@device"
                                 << "@pts" << int(OpenFailureReason::None);
    QTest::newRow("path to nothing") << "@missing"
                                     << "@missing" << int(OpenFailureReason::NoSuchDevice);
    QTest::newRow("path outside /dev") << "@file"
                                       << "@file" << int(OpenFailureReason::NotSerial);
}

void PortListTest::typedNameLeadsToThePortsOwnName()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(int, refusal);
    PtyPair pty;
    QVERIFY(pty.ok());
    QTemporaryDir dir;
    const QString device = "/dev/" + QString::fromLatin1(pty.portName());
    const QString link = dir.filePath("serial/by-id/usb-KX520S_A1-if00-port0");
    QVERIFY(QDir(dir.path()).mkpath("serial/by-id") && QFile::link(device, link));
    QFile file(dir.filePath("zwykly.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // @pts is the device path without its first five characters, "/dev/"; for example, /dev/pts/3
    // gives pts/3.
    const QHash<QString, QString> places{{"@link", link},
                                         {"@device", device},
                                         {"@pts", device.mid(5)},
                                         {"@missing", dir.filePath("serial/by-id/usb-none")},
                                         {"@file", file.fileName()}};
    // Values that are not placeholders stay as typed.
    typed = places.value(typed, typed);
    name = places.value(name, name);

    const PortList::PortTarget target = PortList::targetOf(typed);
    QCOMPARE(int(target.refusal.reason), refusal);
    QCOMPARE(target.name, name);
    // A refusal must carry the path it was about, so the failure text can name it.
    if (target.refusal.reason != OpenFailureReason::None)
        QVERIFY(!target.refusal.devicePath.empty());
}

void PortListTest::usbPathFromTheDevicePath_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("usbPath");
    // The expected USB path is the device directory that holds the interface directory
    // <ports>:<config>.<interface>. For example, 1-1.2:1.0 gives 1-1.2, even behind hub 1-1. A
    // path without a USB part, or an empty one, gives an empty string.
    QTest::newRow("behind a hub") << "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.0/ttyUSB0"
                                  << "1-1.2";
    QTest::newRow("root port") << "/sys/devices/pci0000:00/0000:00:14.0/usb3/3-4/3-4:1.0/tty/ttyACM0"
                               << "3-4";
    QTest::newRow("built-in port") << "/sys/devices/pnp0/00:04/tty/ttyS0"
                                   << "";
    QTest::newRow("nothing there") << ""
                                   << "";
}

void PortListTest::usbPathFromTheDevicePath()
{
    QFETCH(QString, device);
    QFETCH(QString, usbPath);
    QCOMPARE(PortList::usbPathOf(device), usbPath);
}

void PortListTest::theSameAdapterComesBack_data()
{
    QTest::addColumn<PresentPort>("before");
    QTest::addColumn<QList<PresentPort>>("now");
    QTest::addColumn<QString>("returned"); ///< empty: not back
    // Fields in order: system name, description, maker, serial number, vendor id, product id, USB
    // path. The helpers below change one field on a copy, taking the port by value.
    const PresentPort adapter{"ttyUSB0", "FT232R", "FTDI", "A1", 0x0403, 0x6001, "1-1.2"};
    auto renamed = [](PresentPort port, const QString &name) {
        port.systemName = name;
        return port;
    };
    auto withSerial = [](PresentPort port, const QString &serial) {
        port.serialNumber = serial;
        return port;
    };
    auto at = [](PresentPort port, const QString &usbPath) {
        port.usbPath = usbPath;
        return port;
    };
    auto madeBy = [](PresentPort port, quint16 vendor, quint16 product) {
        port.vendorId = vendor;
        port.productId = product;
        return port;
    };
    const PresentPort unnumbered = withSerial(adapter, "");
    QTest::newRow("same serial, same name") << adapter << QList{adapter} << "ttyUSB0";
    QTest::newRow("same serial, new name, another socket")
        << adapter << QList{at(renamed(adapter, "ttyUSB1"), "1-3")} << "ttyUSB1";
    // The same name with a different serial number is another adapter, so nothing is returned.
    QTest::newRow("another adapter under the old name") << adapter << QList{withSerial(adapter, "B2")} << "";
    QTest::newRow("another adapter beside the returned one")
        << adapter << QList{withSerial(adapter, "B2"), renamed(adapter, "ttyUSB1")} << "ttyUSB1";
    QTest::newRow("same serial, another make") << adapter << QList{madeBy(adapter, 0x10c4, 0xea60)} << "";
    // With two ports carrying the serial number, the one still at 1-1.2 wins over ttyUSB1 at 1-3.
    QTest::newRow("same serial twice: the one in the socket it left")
        << adapter << QList{at(renamed(adapter, "ttyUSB1"), "1-3"), renamed(adapter, "ttyUSB2")} << "ttyUSB2";
    // The port in the old socket has another make and is rejected, so the matching adapter at 1-4
    // is taken.
    QTest::newRow("same serial, another make in its socket")
        << adapter << QList{madeBy(adapter, 0x10c4, 0xea60), at(renamed(adapter, "ttyUSB3"), "1-4")} << "ttyUSB3";
    QTest::newRow("not back") << adapter << QList<PresentPort>{} << "";
    // Without a serial number, the ids and the socket must both match, so moving to 1-4 is not a
    // return.
    QTest::newRow("no serial: same ids at the same socket")
        << unnumbered << QList{renamed(unnumbered, "ttyUSB2")} << "ttyUSB2";
    QTest::newRow("no serial: same ids at another socket") << unnumbered << QList{at(unnumbered, "1-4")} << "";
    // A port with no USB identity is given back under its own name (COM1 for ttyS0), even with
    // nothing present.
    QTest::newRow("no USB identity: its own name, to be tried")
        << PresentPort{"ttyS0", "", "", ""} << QList<PresentPort>{} << "COM1";
}

// The adapter that comes back is the one that went: by serial number and ids, the socket it left
// first, else by ids and socket,
// else (a built-in port, a pseudo-terminal) by its name; another adapter is never taken.
void PortListTest::theSameAdapterComesBack()
{
    QFETCH(PresentPort, before);
    QFETCH(QList<PresentPort>, now);
    QFETCH(QString, returned);
    // The identity is built from the port's offered name (ttyS0 → COM1) and the list as it was.
    // returnedName's empty optional is compared as an empty string.
    const PortIdentity was = identityOf(PortList::portNameFor(before.systemName), {before});
    QCOMPARE(returnedName(was, now).value_or(QString()), returned);
}

QTEST_GUILESS_MAIN(PortListTest)
#include "tst_portlist.moc"
