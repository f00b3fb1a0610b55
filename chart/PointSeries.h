#pragma once

#include "CompactValues.h"
#include "MinMaxPyramid.h"
#include "PointArchive.h"
#include "PointChunk.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/// The points of one chart line in ascending x, twelve bytes a point (x as double,
/// y in a four-byte CompactValues slot) plus a small min/max summary for drawing.
/// Points are kept in chunks of at most a fixed number, so that a point put among
/// old ones (a run restarted without clearing the chart) moves one chunk only.
/// A copy shares the chunks and costs next to nothing; a chunk shared with a copy is
/// copied before it changes, so a copy is a snapshot another thread may read (each object on one
/// thread at a time: it keeps the frames it read last).
/// With an archive, each chunk that fills is put away and read back a frame at a time, so that
/// memory does not grow with the run: the full view is drawn from the summaries kept.
class PointSeries {
public:
    static constexpr std::size_t DefaultChunkCapacity = 16384;

    /// `chunkCapacity` is clamped to 2..MinMaxPyramid::MaxValues.
    explicit PointSeries(std::size_t chunkCapacity = DefaultChunkCapacity,
                         std::shared_ptr<PointArchive> archive = nullptr);
    const std::shared_ptr<PointArchive> &archive() const { return archive_; }

    std::size_t size() const { return size_; }
    /// Changes whenever points already held move or go: a clear, a point put among old ones,
    /// another series assigned. Appending at the end leaves it, so a view drawn from the
    /// series can tell that only its end grew.
    std::uint64_t generation() const { return generation_; }
    bool empty() const { return size_ == 0; }
    double x(std::size_t i) const
    {
        const Place at = place(i);
        return xIn(*chunks_[at.chunk], at.offset);
    }
    double y(std::size_t i) const
    {
        const Place at = place(i);
        return codec_.decode(slotIn(*chunks_[at.chunk], at.offset));
    }
    /// The run the point was taken in.
    std::uint16_t run(std::size_t i) const;

    /// Adds a point of `run` after the last point whose x does not exceed `x`, so equal x
    /// keep their order of arrival. Constant time when `x` is not below the last x;
    /// otherwise it moves at most one chunk's points.
    void add(double x, double y, std::uint16_t run = 0);
    void clear();

    /// Position of the first point for which `after(x of point)` holds (size() if none): `after`
    /// must be false for a prefix of the series and true for the rest. It reads the summaries
    /// kept and the points of one frame at most.
    template <typename After> std::size_t partitionPoint(After after) const;
    /// Position of the first point whose x is not below `x` (size() if none).
    std::size_t lowerBound(double x) const;
    /// Position of the first point whose x is above `x` (size() if none).
    std::size_t upperBound(double x) const;

    /// The position, x and y of a range's smallest or largest y.
    struct Extreme {
        std::size_t at;
        double x;
        double y;
    };
    struct Extremes {
        Extreme min;
        Extreme max;
    };
    /// Smallest and largest y among the non-empty position range [from, to) (the first of
    /// equals): from the summaries kept, so that a chunk put away is not read back for them.
    Extremes minMax(std::size_t from, std::size_t to) const;
    /// Count, extremes, mean and spread of the y among the position range [from, to), positions
    /// counted from the series' start: whole chunks from their kept summaries, so a day costs
    /// a few thousand merges and the points of the two end chunks.
    ValueSpread spread(std::size_t from, std::size_t to) const;

    std::size_t bytesUsed() const;
    /// Whether some points put away could not be read back: they read as NaN at their frame's
    /// first x, and a file written from this series would be wrong.
    bool pointsLost() const { return lost_ || recent_.failed(); }

private:
    /// The frames of chunks put away read last, a few per object: a copy begins with none, so
    /// that copies on other threads share nothing that changes.
    class RecentFrames {
    public:
        RecentFrames() = default;
        RecentFrames(const RecentFrames &) {}
        RecentFrames &operator=(const RecentFrames &)
        {
            slots_ = {};
            failed_ = false;
            return *this;
        }
        RecentFrames(RecentFrames &&) = default;
        RecentFrames &operator=(RecentFrames &&) = default;

        const PointFrame &frame(const PointChunk &chunk, std::size_t frame);
        bool failed() const { return failed_; }

    private:
        struct Slot {
            std::shared_ptr<const ArchivedPoints> archived;
            std::size_t frame = 0;
            PointFrame points;
        };
        // The ends of a column of the full view lie in one frame or two, and a scan reads one.
        std::array<Slot, 4> slots_;
        std::size_t next_ = 0;
        bool failed_ = false;
    };

    float slotIn(const PointChunk &chunk, std::size_t offset) const
    {
        if (!chunk.archived())
            return chunk.slot(offset);
        return recent_.frame(chunk, offset / ArchivedPoints::FrameSize).ySlots[offset % ArchivedPoints::FrameSize];
    }
    double xIn(const PointChunk &chunk, std::size_t offset) const
    {
        if (!chunk.archived())
            return chunk.x(offset);
        return recent_.frame(chunk, offset / ArchivedPoints::FrameSize).xs[offset % ArchivedPoints::FrameSize];
    }
    /// Position in `chunk` of its first point for which `after(x)` holds, or its size.
    template <typename After> std::size_t firstInChunk(const PointChunk &chunk, After after) const;
    /// Puts away the full chunks still in memory, newest first, as far as the archive takes
    /// them: the one just filled, and any the archive refused before (a full disk).
    void putAwayFull();
    struct Place {
        std::size_t chunk;
        std::size_t offset;
    };

    Place place(std::size_t i) const
    {
        // Chunks filled by appending alone are all full, so the quotient is usually right.
        std::size_t chunk = std::min(i / chunkCapacity_, starts_.size() - 1);
        if (starts_[chunk] > i || (chunk + 1 < starts_.size() && starts_[chunk + 1] <= i))
            chunk = std::size_t(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
        return {chunk, i - starts_[chunk]};
    }

    std::size_t chunkCapacity_;
    std::size_t size_ = 0;
    /// The chunk at `i`, its own copy first when a snapshot shares it.
    PointChunk &writable(std::size_t i);

    std::vector<std::shared_ptr<PointChunk>> chunks_; // never an empty one
    std::vector<std::size_t> starts_;                 // position of each chunk's first point
    CompactValues codec_;
    std::uint64_t generation_;
    std::shared_ptr<PointArchive> archive_;
    mutable RecentFrames recent_;
    bool lost_ = false; // points that did not read back were brought back into memory
    bool someRefused_ = false; // full chunks the archive did not take are still in memory
};

template <typename After> std::size_t PointSeries::firstInChunk(const PointChunk &chunk, After after) const
{
    if (!chunk.archived()) {
        const auto &xs = chunk.xs();
        return std::size_t(std::partition_point(xs.begin(), xs.end(), [&](double x) { return !after(x); }) -
                           xs.begin());
    }
    // The point lies in the frame before the first whose start is after, or starts that one.
    const auto &starts = chunk.frameStarts();
    const auto next = std::size_t(
        std::partition_point(starts.begin(), starts.end(), [&](double x) { return !after(x); }) - starts.begin());
    if (next == 0)
        return 0;
    const auto &xs = recent_.frame(chunk, next - 1).xs;
    const auto at = std::partition_point(xs.begin(), xs.end(), [&](double x) { return !after(x); });
    return (next - 1) * ArchivedPoints::FrameSize + std::size_t(at - xs.begin());
}

template <typename After> std::size_t PointSeries::partitionPoint(After after) const
{
    const auto chunk = std::partition_point(chunks_.begin(), chunks_.end(),
                                            [&](const std::shared_ptr<PointChunk> &c) { return !after(c->lastX()); });
    if (chunk == chunks_.end())
        return size_;
    return starts_[std::size_t(chunk - chunks_.begin())] + firstInChunk(**chunk, after);
}
