#pragma once

#include <array>
#include <cstdint>

/// The acquisition time's origin: each start, stop or setting of the time begins a new one, so
/// that a sample stamped before a restart is never taken for one after it.
struct TimeBase {
    std::uint64_t id = 0;
    std::int64_t startUtcMs = 0; ///< the clock's time when it began, ms since 1970 UTC
    bool operator==(const TimeBase &) const = default;
};

/// One decoded measurement as the pages take it: when it was taken on the acquisition
/// time axis and by the clock (both read when its frame arrived), the three readings with
/// their presence and cycle counters, and the two output lines.
struct Sample {
    double time = 0; ///< measTime, seconds
    std::int64_t utcMs = 0; ///< the clock's time when the frame arrived, ms since 1970 UTC
    TimeBase base;          ///< the origin `time` counts from
    bool continuous = false; ///< taken in continuous sampling, not every set period
    std::array<float, 3> value{};
    std::array<bool, 3> present{};
    std::array<float, 3> cycles{};
    bool pk1 = false;
    bool pk2 = false;
};
