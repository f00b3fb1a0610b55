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
    // Cheap adapters share serial numbers, so the make counts too; without a serial number
    // only the socket tells two of one make apart.
    const auto sameAdapter = [&](const PresentPort &port) {
        const bool sameMake = port.vendorId == was.vendorId && port.productId == was.productId;
        return was.serialNumber.isEmpty()
                   ? sameMake && !was.usbPath.isEmpty() && port.usbPath == was.usbPath
                   : sameMake && port.serialNumber.trimmed() == was.serialNumber;
    };
    const PresentPort *found = nullptr;
    for (const PresentPort &port : present) {
        if (!sameAdapter(port))
            continue;
        if (port.usbPath == was.usbPath) // in the socket it left: that one, whatever else matches
            return PortList::portNameFor(port.systemName);
        if (!found)
            found = &port;
    }
    if (found)
        return PortList::portNameFor(found->systemName);
    return std::nullopt;
}
