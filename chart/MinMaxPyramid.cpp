/*
 * Keeps the smallest and largest value of fixed blocks of slots, one vector of blocks per level.
 * Level 0 scans its slots directly, and each higher level combines BlockSize blocks of the level
 * below. Each block keeps both extremes as stored slot values together with their positions.
 * invalidateFrom lowers validCount_, and the next summarise rebuilds every block touching slots
 * from there on.
 */
#include "MinMaxPyramid.h"

#include <algorithm>

void MinMaxPyramid::invalidateFrom(std::size_t first)
{
    validCount_ = std::min(validCount_, first);
}

std::size_t MinMaxPyramid::bytesUsed() const
{
    // Counts capacity rather than size: the outer vector plus each level's reserved blocks.
    std::size_t bytes = levels_.capacity() * sizeof(levels_[0]);
    for (const auto &level : levels_)
        bytes += level.capacity() * sizeof(Block);
    return bytes;
}

void MinMaxPyramid::summarise(std::span<const float> slots, const CompactValues &codec) const
{
    const std::size_t count = slots.size();
    // Nothing was added, removed or invalidated since the last summary, so the blocks stand.
    if (validCount_ == count)
        return;
    const auto value = [&](std::size_t i) { return codec.decode(slots[i]); };
    // Only complete blocks are kept: a query uses a block only when the whole block lies in its range.
    for (std::size_t level = 0; levelSpan(level) <= count; ++level) {
        if (levels_.size() <= level)
            levels_.emplace_back();
        auto &blocks = levels_[level];
        const std::size_t span = levelSpan(level);
        // Blocks reaching into invalidated slots are dropped. With span 64 and validCount_ 200,
        // blocks 0..2 (slots 0..191) stay and block 3 onward is rebuilt.
        blocks.resize(std::min(blocks.size(), validCount_ / span));
        for (std::size_t b = blocks.size(); b < count / span; ++b) {
            const std::size_t first = b * span;
            MinMaxScan extremes(first, value(first));
            if (level == 0) {
                for (std::size_t i = first + 1; i < first + span; ++i) {
                    const double v = value(i);
                    extremes.take(i, v, i, v);
                }
            } else {
                const auto &below = levels_[level - 1];
                for (std::size_t i = b * BlockSize; i < (b + 1) * BlockSize; ++i)
                    extremes.take(below[i].minAt, codec.decode(below[i].min), below[i].maxAt,
                                  codec.decode(below[i].max));
            }
            const MinMaxAt &found = extremes.found();
            blocks.push_back(
                {slots[found.minAt], slots[found.maxAt], std::uint16_t(found.minAt), std::uint16_t(found.maxAt)});
        }
    }
    for (std::size_t level = 0; level < levels_.size(); ++level)
        levels_[level].resize(std::min(levels_[level].size(), count / levelSpan(level)));
    validCount_ = count;
}
