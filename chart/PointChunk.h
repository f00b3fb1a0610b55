#pragma once

#include "CompactValues.h"
#include "MinMaxPyramid.h"
#include "PointArchive.h"
#include "ValueSpread.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

/// A run of consecutive points of a series, x ascending, with its own min/max
/// summary, so that a point put among old ones moves only the points of its chunk.
/// The y slots are encoded by the series' CompactValues. Each point also tells the run it was
/// taken in; a chunk whose points share one run keeps it once.
/// A full chunk may be put away in a PointArchive: it then keeps its summaries, the first x of
/// each frame and the x of each first-level block's extremes, so that the chart's coarse views
/// and the searches by x read the points of a frame or two at most.
class PointChunk {
public:
    std::size_t size() const { return archived_ ? count_ : xs_.size(); }
    double lastX() const { return archived_ ? lastX_ : xs_.back(); }

    /// Of a chunk in memory: its points.
    double x(std::size_t i) const { return xs_[i]; }
    float slot(std::size_t i) const { return slots_[i]; }
    std::uint16_t run(std::size_t i) const { return runs_.empty() ? run_ : runs_[i]; }
    const std::vector<double> &xs() const { return xs_; }

    /// Of a chunk put away: where its points are read back from, and the first x of each frame.
    const std::shared_ptr<const ArchivedPoints> &archived() const { return archived_; }
    const std::vector<double> &frameStarts() const { return frameStarts_; }
    /// The run of every point, when the chunk was put away without its points' runs.
    std::optional<std::uint16_t> commonRun() const
    {
        return runsPutAway_ ? std::nullopt : std::optional<std::uint16_t>(run_);
    }
    /// The x of the point at `at`, when a first-level block's extreme lies there.
    std::optional<double> extremeX(std::size_t at) const;

    /// `value` is what `slot` decodes to.
    void append(double x, float slot, std::uint16_t run, double value);
    void insert(std::size_t at, double x, float slot, std::uint16_t run);
    /// Moves the points from position `at` on into a new chunk.
    PointChunk splitOff(std::size_t at);

    /// A copy of this chunk in memory with its points put away and its summaries kept; none when
    /// the archive does not take them.
    std::optional<PointChunk> putAway(PointArchive &archive, const CompactValues &codec) const;
    /// A copy of this chunk put away with its points back in memory, read frame by frame by `frame`.
    template <typename Frame> PointChunk broughtBack(Frame frame) const
    {
        PointChunk back = *this;
        back.archived_ = nullptr;
        back.frameStarts_ = {};
        back.extremeXs_ = {};
        back.xs_.reserve(count_);
        back.slots_.reserve(count_);
        for (std::size_t f = 0; f < frameStarts_.size(); ++f) {
            const PointFrame &points = frame(f);
            back.xs_.insert(back.xs_.end(), points.xs.begin(), points.xs.end());
            back.slots_.insert(back.slots_.end(), points.ySlots.begin(), points.ySlots.end());
            if (runsPutAway_)
                back.runs_.insert(back.runs_.end(), points.runs.begin(), points.runs.end());
        }
        back.runsPutAway_ = false;
        // Summarised again from what came back: a frame that did not read back holds NaN now.
        back.pyramid_.invalidateFrom(0);
        back.spreadStale_ = true;
        return back;
    }

    /// The spread of the non-empty position range [from, to), whose y `yAt(i)` gives: the one
    /// kept when it is the whole chunk.
    template <typename YAt> ValueSpread spread(std::size_t from, std::size_t to, YAt yAt) const
    {
        const bool whole = from == 0 && to == size();
        if (whole && !spreadStale_)
            return spread_;
        ValueSpread part;
        for (std::size_t i = from; i < to; ++i)
            part.add(i, yAt(i));
        if (whole) {
            spread_ = part;
            spreadStale_ = false;
        }
        return part;
    }

    /// Smallest and largest y among the non-empty position range [from, to) of this chunk;
    /// `slotAt(i)` is read only where no summary covers the range.
    template <typename SlotAt>
    MinMaxScan minMax(const CompactValues &codec, std::size_t from, std::size_t to, SlotAt slotAt) const
    {
        if (!archived_)
            pyramid_.summarise(slots_, codec);
        return pyramid_.find(codec, from, to, slotAt);
    }

    /// Summarises the points appended so far, so that the next query reads summaries only.
    void summarise(const CompactValues &codec) const
    {
        if (!archived_)
            pyramid_.summarise(slots_, codec);
    }

    /// Memory held beyond the object itself.
    std::size_t bytesUsed() const;

private:
    /// Makes room for a point of `run`: the runs are kept one per point once they differ.
    void takeRun(std::size_t at, std::uint16_t run);

    std::vector<double> xs_;
    std::vector<float> slots_;
    std::uint16_t run_ = 0;           // of every point, while runs_ is empty
    std::vector<std::uint16_t> runs_; // one per point once two runs mix
    MinMaxPyramid pyramid_;
    // Of every point: kept up while appending, counted again when asked after an insertion or
    // a split. Like the pyramid, a cache the drawing thread alone brings up to date.
    mutable ValueSpread spread_;
    mutable bool spreadStale_ = false;

    // Of a chunk put away.
    std::shared_ptr<const ArchivedPoints> archived_;
    std::size_t count_ = 0;
    double lastX_ = 0;
    bool runsPutAway_ = false;
    std::vector<double> frameStarts_;
    std::vector<double> extremeXs_; // of each first-level block: its smallest's x, then its largest's
};
