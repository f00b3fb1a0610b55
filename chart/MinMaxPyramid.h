#pragma once

#include "CompactValues.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// Positions of the smallest and the largest value of a range (the first of equals).
struct MinMaxAt {
    std::size_t minAt = 0;
    std::size_t maxAt = 0;
};

/// Running extremes of a scan from left to right; strict comparisons keep the first of equals.
class MinMaxScan {
public:
    MinMaxScan(std::size_t at, double value) : found_{at, at}, min_(value), max_(value) {}
    MinMaxScan(std::size_t minAt, double min, std::size_t maxAt, double max)
        : found_{minAt, maxAt}, min_(min), max_(max)
    {
    }

    void take(std::size_t minAt, double min, std::size_t maxAt, double max)
    {
        if (min < min_) {
            min_ = min;
            found_.minAt = minAt;
        }
        if (max > max_) {
            max_ = max;
            found_.maxAt = maxAt;
        }
    }
    const MinMaxAt &found() const { return found_; }
    double min() const { return min_; }
    double max() const { return max_; }

private:
    MinMaxAt found_;
    double min_;
    double max_;
};

/// Block summaries of a column of at most MaxValues slots, 64 values per block on
/// the first level and 64 blocks per block above, so that the smallest and largest
/// value of any range are found by looking at a few hundred entries. A block keeps
/// its extremes as slots with their positions (twelve bytes per 64 values), so a
/// query reads blocks alone and not the column behind them, which may then be out of memory.
/// Summaries are brought up to date when asked: appending costs nothing until then and only the
/// new tail is summarised; a change redoes the blocks after it.
class MinMaxPyramid {
public:
    static constexpr std::size_t MaxValues = std::size_t(1) << 16;

    /// Values from position `first` on have changed or moved.
    void invalidateFrom(std::size_t first);

    /// Brings the summaries up to date with `slots`; a query reads them alone afterwards.
    void summarise(std::span<const float> slots, const CompactValues &codec) const;

    /// The extremes of the non-empty range [from, to) of a column summarised whole: `slotAt(i)`
    /// is read only for the few positions at the range's ends that no block covers.
    template <typename SlotAt>
    MinMaxScan find(const CompactValues &codec, std::size_t from, std::size_t to, SlotAt slotAt) const
    {
        // Begun with what covers `from`, so that a range beginning with a block reads no slot.
        std::optional<MinMaxScan> extremes;
        const auto take = [&](std::size_t minAt, double min, std::size_t maxAt, double max) {
            if (extremes)
                extremes->take(minAt, min, maxAt, max);
            else
                extremes.emplace(minAt, min, maxAt, max);
        };
        std::size_t i = from;
        while (i < to) {
            // The largest block that starts here and ends inside the range.
            std::size_t level = 0;
            while (level < levels_.size() && i % levelSpan(level) == 0 && i + levelSpan(level) <= to)
                ++level;
            if (level == 0) {
                const double v = codec.decode(slotAt(i));
                take(i, v, i, v);
                ++i;
                continue;
            }
            const Block &block = levels_[level - 1][i / levelSpan(level - 1)];
            take(block.minAt, codec.decode(block.min), block.maxAt, codec.decode(block.max));
            i += levelSpan(level - 1);
        }
        return *extremes;
    }

    /// The positions of the extremes of first-level block `block`, which must be complete.
    MinMaxAt blockExtremes(std::size_t block) const { return {levels_[0][block].minAt, levels_[0][block].maxAt}; }
    static constexpr std::size_t BlockSize = 64;

    std::size_t bytesUsed() const;

private:
    struct Block {
        float min;
        float max;
        std::uint16_t minAt;
        std::uint16_t maxAt;
    };

    static std::size_t levelSpan(std::size_t level)
    {
        std::size_t span = BlockSize;
        for (std::size_t i = 0; i < level; ++i)
            span *= BlockSize;
        return span;
    }

    // Summaries are a cache of the column; refreshing them does not change what the series holds.
    mutable std::vector<std::vector<Block>> levels_;
    mutable std::size_t validCount_ = 0;
};
