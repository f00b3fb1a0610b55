/*
 * Turns what QSerialPortInfo and /sys report about serial devices into the names the port opens
 * and the lines the port lists show. systemPorts gathers each present device together with the USB
 * socket path that usbPathOf finds. entriesOf maps each device through portNameFor, drops names
 * the port cannot hold, and builds the display text with describe. presentPorts returns just those
 * entries, while wizardEntries puts USB adapters first and adds the standard COM names that are
 * not present. targetOf resolves a typed path to a port name, or gives the OpenFailure that makes
 * an open not worth trying.
 */
#include "PortList.h"

#include "Tserial_event.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>

namespace PortList {

namespace {

// wizardEntries adds the standard names COM1 to COM16 from this count.
constexpr int kStandardPorts = 16;
// A ttyS number must stay below this, so COM<n+1> keeps at most three digits: ttyS998 becomes
// COM999, and ttyS999 keeps its own name.
constexpr int kHighestCom = 999; // the port maps at most three digits of "COM<n>"

// Builds the display text: the opened name, followed by the system name in parentheses when the
// two differ, then the non-blank trimmed description, manufacturer and serial number joined by
// commas; ttyS0 with description "Port" gives "COM1 (ttyS0) – Port".
QString describe(const QString &name, const PresentPort &port)
{
    QStringList details;
    for (const QString &detail : {port.description, port.manufacturer})
        if (!detail.trimmed().isEmpty())
            details << detail.trimmed();
    if (!port.serialNumber.trimmed().isEmpty())
        details << QStringLiteral("nr seryjny %1").arg(port.serialNumber.trimmed());
    // A COM name does not say which device it is.
    const QString shown = name == port.systemName ? name : QStringLiteral("%1 (%2)").arg(name, port.systemName);
    return details.isEmpty() ? shown : shown + QStringLiteral(" – ") + details.join(QStringLiteral(", "));
}

} // namespace

int maxNameLength()
{
    // entriesOf drops any mapped name longer than this, so the lists offer only names the port can
    // hold.
    return Tserial_event::kPortNameSize - 1;
}

QString portNameFor(const QString &systemName)
{
    // Only ttyS names are renamed; ttyUSB0, pts/3 and any other name pass through unchanged.
    if (!systemName.startsWith(QLatin1String("ttyS")))
        return systemName;
    // The rest must be a plain decimal: "ttyS01" fails the round-trip because QString::number(1)
    // is "1", a bare "ttyS" fails toInt, and "-1" fails the sign check, so each of these keeps its
    // system name.
    const QString digits = systemName.mid(4);
    bool numbered = false;
    const int number = digits.toInt(&numbered);
    // Only where "COM<n+1>" leads back to this very device.
    const bool roundTrips = numbered && number >= 0 && number < kHighestCom && QString::number(number) == digits;
    // ttyS0 becomes COM1 and ttyS4 becomes COM5.
    return roundTrips ? QStringLiteral("COM%1").arg(number + 1) : systemName;
}

QList<PresentPort> systemPorts()
{
    QList<PresentPort> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        PresentPort port{info.portName(), info.description(), info.manufacturer(), info.serialNumber()};
        // A device without ids keeps them empty, which is what makes wizardEntries rank it after
        // the USB adapters.
        if (info.hasVendorIdentifier())
            port.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            port.productId = info.productIdentifier();
        // When the /sys link cannot be resolved, canonicalFilePath is empty and so is the USB
        // path.
        port.usbPath =
            usbPathOf(QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(info.portName())).canonicalFilePath());
        ports.append(port);
    }
    return ports;
}

QString usbPathOf(const QString &sysDevicePath)
{
    // The last part named like "1-1.2" (bus, then hub ports): the interface "1-1.2:1.0" and the
    // tty follow it.
    static const QRegularExpression usbPort(QStringLiteral("^\\d+-\\d+(\\.\\d+)*$"));
    // In ".../usb1/1-1/1-1.2/1-1.2:1.0/ttyUSB0" both "1-1" and "1-1.2" match, and the later one
    // overwrites found; "usb1" and "1-1.2:1.0" do not match.
    QString found;
    for (const QString &part : sysDevicePath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (usbPort.match(part).hasMatch())
            found = part;
    return found;
}

namespace {

QList<PortEntry> entriesOf(const QList<PresentPort> &present)
{
    QList<PortEntry> entries;
    for (const PresentPort &port : present) {
        const QString name = portNameFor(port.systemName);
        // Empty names and names too long for the port are skipped instead of cut short.
        if (name.isEmpty() || name.size() > maxNameLength())
            continue;
        entries.append({name, describe(name, port), true});
    }
    return entries;
}

} // namespace

QList<PortEntry> presentPorts(const PortEnumerator &enumerate)
{
    return entriesOf(enumerate());
}

QList<PortEntry> wizardEntries(const PortEnumerator &enumerate)
{
    // Taken by value so that it can be reordered; stable_partition keeps the system's order within
    // the USB group and within the rest.
    QList<PresentPort> present = enumerate();
    // The adapter the instrument hangs on is nearly always a USB one.
    std::stable_partition(present.begin(), present.end(),
                          [](const PresentPort &port) { return port.vendorId.has_value(); });
    QList<PortEntry> entries = entriesOf(present);
    // The check runs against the mapped names, so a present ttyS0 listed as COM1 suppresses the
    // bare COM1 line; each name that is missing is added with present false and its own name as
    // display text.
    for (int number = 1; number <= kStandardPorts; ++number) {
        const QString name = QStringLiteral("COM%1").arg(number);
        if (std::none_of(entries.begin(), entries.end(),
                         [&name](const PortEntry &entry) { return entry.name == name; }))
            entries.append({name, name, false});
    }
    return entries;
}

PortTarget targetOf(const QString &typed)
{
    // Text without a leading slash, such as "COM3" or "ttyUSB0", is returned unchanged to be
    // opened.
    if (!typed.startsWith(QLatin1Char('/')))
        return {typed, {}};
    // canonicalFilePath follows every link, so /dev/serial/by-id/... ends at the real device; it
    // is empty for a path that leads to nothing, which is refused below with ENOENT.
    const QString device = QFileInfo(typed).canonicalFilePath();
    const QString devices = QStringLiteral("/dev/");
    OpenFailure refusal;
    refusal.portName = typed.toStdString();
    if (device.isEmpty()) {
        refusal.reason = OpenFailureReason::NoSuchDevice;
        refusal.error = ENOENT;
        refusal.devicePath = QFile::encodeName(typed).toStdString();
        return {typed, refusal};
    }
    // A path that resolves outside /dev, such as a regular file, is refused as not serial, and
    // devicePath records where it led.
    if (!device.startsWith(devices)) {
        refusal.reason = OpenFailureReason::NotSerial;
        refusal.devicePath = QFile::encodeName(device).toStdString();
        return {typed, refusal};
    }
    // The "/dev/" prefix is stripped before mapping: /dev/ttyS0 gives COM1 and /dev/pts/3 gives
    // "pts/3".
    return {portNameFor(device.mid(devices.size())), {}};
}

} // namespace PortList
