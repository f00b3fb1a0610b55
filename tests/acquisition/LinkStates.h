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

/// The device service whose connected instrument was lost and is waited for.
struct WaitingLink {
    PtyInstrument lost;
    DeviceLink link;

    WaitingLink()
    {
        if (link.open(QString::fromStdString(lost.portName()), 57600, true) != 0)
            qFatal("the simulated instrument's line did not open");
        runUntil([this] { return link.port().running(); }, 1000);
        link.beginConnecting();
        link.identifyInstrument();
        readInFull(link);
        QObject::connect(&link, &DeviceLink::instrumentLost, &link, [this] { link.awaitReturn(); });
        lost.disconnect();
        runUntil([this] { return link.connection().phase == ConnectionPhase::WaitingForReturn; }, 3000);
        if (link.connection().phase != ConnectionPhase::WaitingForReturn)
            qFatal("the lost instrument is not waited for");
    }
};
