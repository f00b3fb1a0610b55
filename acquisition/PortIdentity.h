#pragma once

#include "PortList.h"

#include <QString>
#include <optional>

/// What tells one adapter from another when it comes back, taken while it is plugged in.
struct PortIdentity {
    QString name; ///< the port's name as it was opened: "ttyUSB0", "COM1"
    QString serialNumber;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
    QString usbPath;
};

/// The identity of the port opened as `name`, from the ports present now; the name alone for
/// a port the system does not list (a pseudo-terminal).
PortIdentity identityOf(const QString &name, const QList<PresentPort> &present);

/// The name under which the same adapter is present again: the one with the same serial number,
/// vendor and product ids, preferably in the same USB socket; without a serial number, the one
/// with the same ids in the same socket. A port with no USB identity is known only by its name,
/// which is then to be tried (it may not be listed). Empty while the adapter is not back;
/// another adapter is never taken.
std::optional<QString> returnedName(const PortIdentity &was, const QList<PresentPort> &present);
