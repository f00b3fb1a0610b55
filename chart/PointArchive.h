#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/// Some points of a chart line as they were put away: x, the value's slot (CompactValues) and,
/// where the points' runs differ, each point's run.
struct PointFrame {
    std::vector<double> xs;
    std::vector<float> ySlots;
    std::vector<std::uint16_t> runs; ///< empty where the points were put away without their runs
};

/// A full chunk of a chart line put away out of memory, read back a frame of FrameSize points at a
/// time, so that a view of a few points reads only those around them. The handle's owners share
/// it; once the last one lets it go, the archive may give its room back.
class ArchivedPoints {
public:
    static constexpr std::size_t FrameSize = 256;

    virtual ~ArchivedPoints() = default;
    /// Replaces `out` with the points of frame `frame`; on any thread. False when they cannot be
    /// read back (the archive's file damaged or unreadable).
    virtual bool load(std::size_t frame, PointFrame &out) const = 0;
};

/// Where a chart line puts its full chunks of points, so that its memory does not grow with the run.
class PointArchive {
public:
    virtual ~PointArchive() = default;
    /// Puts the points away in frames of ArchivedPoints::FrameSize; `runs` is empty or one per
    /// point. Null when they could not be (a full disk): the caller then keeps them.
    virtual std::shared_ptr<const ArchivedPoints> put(std::span<const double> xs, std::span<const float> ySlots,
                                                      std::span<const std::uint16_t> runs) = 0;
};
