#pragma once

#include <QDateTime>
#include <functional>

/// The clocks a session reads: the acquisition time as the device service keeps it (read for
/// a registration by hand, set when the chart starts or stops recording) and the local time
/// that registrations with a date or time show.
struct AcquisitionClock {
    std::function<double()> now;
    std::function<void(double seconds)> set;
    std::function<QDateTime()> localTime = [] { return QDateTime::currentDateTime(); };
    /// The time of day the chart's points are dated by, ms since 1970 UTC.
    std::function<qint64()> utcMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    /// A run taken back goes on from its last time, the next START included.
    std::function<void(double seconds)> goOnFrom = [](double) {};
};
