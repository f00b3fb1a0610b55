#pragma once

#include "Sample.h"

#include <QDateTime>
#include <functional>

/// The clocks a session reads: the acquisition time as the device service keeps it (read for
/// a registration by hand, set when the chart starts or stops recording) and the local time a
/// registration by hand shows; a sample brings its own times.
struct AcquisitionClock {
    std::function<double()> now;
    std::function<void(double seconds)> set;
    std::function<QDateTime()> localTime = [] { return QDateTime::currentDateTime(); };
    /// A run taken back goes on from its last time, the next START included.
    std::function<void(double seconds)> goOnFrom = [](double) {};
    /// What the acquisition time counts from now: a sample stamped under an earlier one was
    /// taken before the time was last set.
    std::function<TimeBase()> timeBase = [] { return TimeBase{}; };
};
