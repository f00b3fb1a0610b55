#pragma once

#include "OpenFailure.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

/// A serial port present on this machine, as the system describes it.
struct PresentPort {
    // Listed by what is known; a USB identity only where there is one.
    PresentPort(QString systemName = {}, QString description = {}, QString manufacturer = {}, QString serialNumber = {},
                std::optional<quint16> vendorId = {}, std::optional<quint16> productId = {}, QString usbPath = {})
        : systemName(std::move(systemName)), description(std::move(description)), manufacturer(std::move(manufacturer)),
          serialNumber(std::move(serialNumber)), vendorId(vendorId), productId(productId), usbPath(std::move(usbPath))
    {
    }

    QString systemName; ///< the device's name under /dev: "ttyS0", "ttyUSB0"
    QString description;
    QString manufacturer;
    QString serialNumber;
    std::optional<quint16> vendorId;  ///< a USB device's
    std::optional<quint16> productId; ///< a USB device's
    QString usbPath;                  ///< where it is plugged in: "1-1.2" (bus 1, hub port 1, port 2)
};

using PortEnumerator = std::function<QList<PresentPort>()>;

/// One line of the port list.
struct PortEntry {
    QString name;        ///< what the port opens and config.ini keeps: "COM1", "ttyUSB0"
    QString displayText; ///< the name, and for a present port its description, maker and serial number
    bool present = false;
};

namespace PortList {

/// The longest name the port holds.
int maxNameLength();

/// "ttyS<n>" is opened as "COM<n+1>"; other devices by their own name.
QString portNameFor(const QString &systemName);

/// The ports QSerialPortInfo finds, with where each USB one is plugged in.
QList<PresentPort> systemPorts();

/// The USB port path in a tty's device path under /sys: ".../usb1/1-1/1-1.2/1-1.2:1.0/ttyUSB0"
/// gives "1-1.2"; empty for a device that is not on USB.
QString usbPathOf(const QString &sysDevicePath);

/// Present ports under the names the port takes; a name the port cannot hold is left out.
QList<PortEntry> presentPorts(const PortEnumerator &enumerate = systemPorts);

/// The wizard's list: the present ports described, USB adapters first, then the standard names
/// "COM1" ... "COM16" not present.
QList<PortEntry> wizardEntries(const PortEnumerator &enumerate = systemPorts);

/// What the port opens for a name the user typed: `name`, or else why no open is worth trying.
struct PortTarget {
    QString name;
    OpenFailure refusal; ///< reason None when `name` is to be opened
};

/// A path ("/dev/ttyUSB0", a link such as /dev/serial/by-id/usb-…) is followed to its device,
/// which is opened by its own name ("ttyUSB0", "pts/3", "COM1" for /dev/ttyS0); a path to nothing,
/// or to something outside /dev, is refused as an open would be. Any other text is a port name
/// already.
PortTarget targetOf(const QString &typed);

} // namespace PortList
