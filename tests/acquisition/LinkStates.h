#pragma once

#include "DeviceLink.h"
#include "EventLoop.h"
#include "PtyInstrument.h"

// The device service brought to the states of a connection that tests start from.

/// Until the sequence under way has read the instrument in full; ticked at every turn of the
/// event loop, not only every 50 ms, so that the test does not wait for the service's pace.
inline bool readInFull(DeviceLink &link)
{
    return runUntil(
        [&] {
            link.tickSequence();
            return link.connection().deviceFound();
        },
        5000);
}

/// Opens the port as the wizard does and reads the instrument behind it in full.
inline bool connectInFull(DeviceLink &link, const QString &portName, bool quiet = true)
{
    if (!link.open(portName, 57600, quiet).ok || !runUntil([&] { return link.port().running(); }, 1000))
        return false;
    link.beginConnecting();
    link.identifyInstrument();
    return readInFull(link);
}

/// The device service whose connected instrument was lost and is waited for.
struct WaitingLink {
    PtyInstrument lost;
    DeviceLink link;

    WaitingLink()
    {
        if (!connectInFull(link, QString::fromStdString(lost.portName())))
            qFatal("the simulated instrument was not connected");
        QObject::connect(&link, &DeviceLink::instrumentLost, &link, [this] { link.awaitReturn(); });
        lost.disconnect();
        runUntil([this] { return link.connection().phase == ConnectionPhase::WaitingForReturn; }, 3000);
        if (link.connection().phase != ConnectionPhase::WaitingForReturn)
            qFatal("the lost instrument is not waited for");
    }
};
