#include "PortIdentity.h"

PortIdentity identityOf(const QString &name, const QList<PresentPort> &present)
{
    for (const PresentPort &port : present)
        if (PortList::portNameFor(port.systemName) == name)
            return {name, port.serialNumber.trimmed(), port.vendorId, port.productId, port.usbPath};
    return {name, {}, {}, {}, {}};
}

std::optional<QString> returnedName(const PortIdentity &was, const QList<PresentPort> &present)
{
    const bool usb = was.vendorId && was.productId;
    if (was.serialNumber.isEmpty() && !usb)
        return was.name;
    for (const PresentPort &port : present) {
        const bool same = !was.serialNumber.isEmpty()
                              ? port.serialNumber.trimmed() == was.serialNumber
                              : port.vendorId == was.vendorId && port.productId == was.productId &&
                                    !was.usbPath.isEmpty() && port.usbPath == was.usbPath;
        if (same)
            return PortList::portNameFor(port.systemName);
    }
    return std::nullopt;
}
