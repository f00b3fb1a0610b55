#pragma once

#include "CompactValues.h"
#include "MinMaxPyramid.h"
#include "ValueSpread.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// A run of consecutive points of a series, x ascending, with its own min/max
/// summary, so that a point put among old ones moves only the points of its chunk.
/// The y slots are encoded by the series' CompactValues. Each point also tells the run it was
/// taken in; a chunk whose points share one run keeps it once.
class PointChunk {
public:
    std::size_t size() const { return xs_.size(); }
    double x(std::size_t i) const { return xs_[i]; }
    float slot(std::size_t i) const { return slots_[i]; }
    std::uint16_t run(std::size_t i) const { return runs_.empty() ? run_ : runs_[i]; }
    const std::vector<double> &xs() const { return xs_; }

    /// `value` is what `slot` decodes to.
    void append(double x, float slot, std::uint16_t run, double value);
    void insert(std::size_t at, double x, float slot, std::uint16_t run);
    /// Moves the points from position `at` on into a new chunk.
    PointChunk splitOff(std::size_t at);
    /// The spread of the non-empty position range [from, to): the one kept when it is the whole chunk.
    ValueSpread spread(const CompactValues &codec, std::size_t from, std::size_t to) const;

    /// Smallest and largest y among the non-empty position range [from, to) of this chunk.
    MinMaxAt minMax(const CompactValues &codec, std::size_t from, std::size_t to) const
    {
        return pyramid_.find(slots_, codec, from, to);
    }

    /// Summarises the points appended so far, so that the next query reads summaries only.
    void summarise(const CompactValues &codec) const { pyramid_.summarise(slots_, codec); }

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
};
