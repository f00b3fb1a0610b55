#pragma once

#include "RegisterRow.h"
#include "SamplePoints.h"

#include <cmath>

/// The samples the kill loop journals: sample i is known from i alone, so that what comes back
/// after a kill can be checked bit for bit.
inline ChartSample killRunPoint(qint64 i)
{
    ChartSample p;
    p.measTime = 0.004 * double(i);
    for (int c = 0; c < 3; ++c) {
        p.channelValue[c] = float(std::round(18000 * std::sin(double(i) * 1e-3 * (c + 1)))) / 100;
        p.active[c] = true;
    }
    p.pk1State = (i / 700) % 2;
    p.H1 = 50;
    return p;
}

inline RegisterRow killRunRow(qint64 i)
{
    RegisterRow row;
    const ChartSample p = killRunPoint(i);
    row.measTime = p.measTime;
    row.localMs = 1'796'000'000'000 + 4 * i;
    for (int c = 0; c < 3; ++c)
        row.value[c] = p.channelValue[c];
    row.flags = RegisterRow::SampleNumber | RegisterRow::MeasTime | RegisterRow::Channel0 | RegisterRow::Reading0;
    return row;
}
