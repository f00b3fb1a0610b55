#include "PointChunk.h"

#include <iterator>

void PointChunk::takeRun(std::size_t at, std::uint16_t run)
{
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

ValueSpread PointChunk::spread(const CompactValues &codec, std::size_t from, std::size_t to) const
{
    const bool whole = from == 0 && to == slots_.size();
    if (whole && !spreadStale_)
        return spread_;
    ValueSpread part;
    for (std::size_t i = from; i < to; ++i)
        part.add(i, codec.decode(slots_[i]));
    if (whole) {
        spread_ = part;
        spreadStale_ = false;
    }
    return part;
}

std::size_t PointChunk::bytesUsed() const
{
    return xs_.capacity() * sizeof(double) + slots_.capacity() * sizeof(float) +
           runs_.capacity() * sizeof(std::uint16_t) + pyramid_.bytesUsed();
}
