/*
 * Keeps a chunk's points and its caches in step, and builds the compact copy that stands in for a
 * full chunk once it is put away. Appending updates the running spread; inserting or splitting
 * instead invalidates the pyramid from the changed position and marks the spread stale for a later
 * recount.
 */
#include "PointChunk.h"

#include <iterator>

void PointChunk::takeRun(std::size_t at, std::uint16_t run)
{
    // The first point sets run_; the first differing run expands runs_ to one copy of run_ per
    // existing point, then inserts.
    if (runs_.empty()) {
        if (xs_.empty())
            run_ = run;
        if (run == run_)
            return;
        runs_.assign(xs_.size(), run_);
    }
    runs_.insert(std::next(runs_.begin(), static_cast<std::ptrdiff_t>(at)), run);
}

void PointChunk::append(double x, float slot, std::uint16_t run, double value)
{
    takeRun(xs_.size(), run);
    if (!spreadStale_)
        spread_.add(xs_.size(), value);
    xs_.push_back(x);
    slots_.push_back(slot);
}

void PointChunk::insert(std::size_t at, double x, float slot, std::uint16_t run)
{
    takeRun(at, run);
    const auto offset = static_cast<std::ptrdiff_t>(at);
    xs_.insert(std::next(xs_.begin(), offset), x);
    slots_.insert(std::next(slots_.begin(), offset), slot);
    pyramid_.invalidateFrom(at);
    spreadStale_ = true;
}

PointChunk PointChunk::splitOff(std::size_t at)
{
    const auto offset = static_cast<std::ptrdiff_t>(at);
    PointChunk tail;
    tail.xs_.assign(std::next(xs_.begin(), offset), xs_.end());
    tail.slots_.assign(std::next(slots_.begin(), offset), slots_.end());
    // The tail keeps run_, so an empty runs_ still means the same common run.
    tail.run_ = run_;
    if (!runs_.empty()) {
        tail.runs_.assign(std::next(runs_.begin(), offset), runs_.end());
        runs_.resize(at);
    }
    // The head keeps its capacity: it is about to take the point that caused the split.
    xs_.resize(at);
    slots_.resize(at);
    pyramid_.invalidateFrom(at);
    spreadStale_ = tail.spreadStale_ = true;
    return tail;
}

std::optional<PointChunk> PointChunk::putAway(PointArchive &archive, const CompactValues &codec) const
{
    auto archived = archive.put(xs_, slots_, runs_);
    if (!archived)
        return std::nullopt;
    // Summaries and the whole spread are completed first, because the copy holds no points to
    // recount them from.
    summarise(codec);
    spread(0, size(), [&](std::size_t i) { return codec.decode(slots_[i]); });
    PointChunk away;
    away.run_ = run_;
    away.pyramid_ = pyramid_;
    away.spread_ = spread_;
    away.archived_ = std::move(archived);
    away.count_ = xs_.size();
    away.lastX_ = xs_.back();
    away.runsPutAway_ = !runs_.empty();
    // One start x per frame, e.g. 16384 points give 64 frames.
    for (std::size_t at = 0; at < xs_.size(); at += ArchivedPoints::FrameSize)
        away.frameStarts_.push_back(xs_[at]);
    // Only complete first-level blocks record extreme xs; a trailing partial block gets none.
    const std::size_t blocks = xs_.size() / MinMaxPyramid::BlockSize;
    away.extremeXs_.reserve(2 * blocks);
    for (std::size_t block = 0; block < blocks; ++block) {
        const MinMaxAt extremes = pyramid_.blockExtremes(block);
        away.extremeXs_.push_back(xs_[extremes.minAt]);
        away.extremeXs_.push_back(xs_[extremes.maxAt]);
    }
    return away;
}

std::optional<double> PointChunk::extremeX(std::size_t at) const
{
    const std::size_t block = at / MinMaxPyramid::BlockSize;
    // A chunk in memory has no kept xs, so this also yields none for it.
    if (2 * block >= extremeXs_.size())
        return std::nullopt;
    const MinMaxAt extremes = pyramid_.blockExtremes(block);
    if (extremes.minAt == at)
        return extremeXs_[2 * block];
    if (extremes.maxAt == at)
        return extremeXs_[2 * block + 1];
    return std::nullopt;
}

std::size_t PointChunk::bytesUsed() const
{
    // Capacities, not sizes, are counted, since reserved room is held too.
    return xs_.capacity() * sizeof(double) + slots_.capacity() * sizeof(float) +
           runs_.capacity() * sizeof(std::uint16_t) + pyramid_.bytesUsed() +
           (frameStarts_.capacity() + extremeXs_.capacity()) * sizeof(double);
}
