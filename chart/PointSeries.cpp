#include "PointSeries.h"

#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace {
// Unique across all series, so that a series assigned another's points never looks unchanged.
std::uint64_t nextGeneration()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// Summaries are brought up to date as points arrive, once per summary block, so that a frame
// drawn from a day's points (the first after a journal is replayed above all) only queries them.
constexpr std::size_t SummaryBlock = 64;

// The chunk just filled and two that the archive refused before: more than fill meanwhile.
constexpr int MaxOfferedAtOnce = 3;
} // namespace

const PointFrame &PointSeries::RecentFrames::frame(const PointChunk &chunk, std::size_t frame)
{
    for (const Slot &slot : slots_)
        if (slot.archived == chunk.archived() && slot.frame == frame)
            return slot.points;
    Slot &slot = slots_[next_];
    next_ = (next_ + 1) % slots_.size();
    slot.archived = nullptr; // named only once it holds the frame
    if (!chunk.archived()->load(frame, slot.points)) {
        // Points that cannot be read back read as NaN at the frame's start: x stays ascending.
        const std::size_t count = std::min(ArchivedPoints::FrameSize, chunk.size() - frame * ArchivedPoints::FrameSize);
        slot.points.xs.assign(count, chunk.frameStarts()[frame]);
        slot.points.ySlots.assign(count, std::numeric_limits<float>::quiet_NaN());
        slot.points.runs.assign(chunk.commonRun() ? 0 : count, 0);
        failed_ = true;
    }
    slot.archived = chunk.archived();
    slot.frame = frame;
    return slot.points;
}

PointSeries::PointSeries(std::size_t chunkCapacity, std::shared_ptr<PointArchive> archive)
    : chunkCapacity_(std::clamp<std::size_t>(chunkCapacity, 2, MinMaxPyramid::MaxValues)),
      generation_(nextGeneration()), archive_(std::move(archive))
{
}

std::uint16_t PointSeries::run(std::size_t i) const
{
    const Place at = place(i);
    const PointChunk &chunk = *chunks_[at.chunk];
    if (!chunk.archived())
        return chunk.run(at.offset);
    if (const auto common = chunk.commonRun())
        return *common;
    return recent_.frame(chunk, at.offset / ArchivedPoints::FrameSize).runs[at.offset % ArchivedPoints::FrameSize];
}

PointChunk &PointSeries::writable(std::size_t i)
{
    if (chunks_[i]->archived()) {
        chunks_[i] = std::make_shared<PointChunk>(chunks_[i]->broughtBack(
            [&](std::size_t frame) -> const PointFrame & { return recent_.frame(*chunks_[i], frame); }));
        // Points that did not come back are in memory now as NaN: every copy must still know.
        lost_ = lost_ || recent_.failed();
    } else if (chunks_[i].use_count() > 1)
        chunks_[i] = std::make_shared<PointChunk>(*chunks_[i]);
    else
        // A snapshot just let go on another thread: its reads are over before this write.
        std::atomic_thread_fence(std::memory_order_acquire);
    return *chunks_[i];
}

void PointSeries::putAwayFull()
{
    if (!archive_)
        return;
    // Only after a refusal are the chunks before the last looked through: a week has thousands.
    // A few go at each fill, so that catching up after hours of a full disk holds up no sample.
    const std::size_t oldest = someRefused_ ? 0 : chunks_.size() - 1;
    int offered = 0;
    for (std::size_t i = chunks_.size(); i-- > oldest;) {
        const PointChunk &chunk = *chunks_[i];
        if (chunk.archived() || chunk.size() != chunkCapacity_)
            continue;
        if (offered++ == MaxOfferedAtOnce)
            return;
        auto away = chunk.putAway(*archive_, codec_);
        if (!away) {
            someRefused_ = true; // offered again with the next chunk that fills
            return;
        }
        // A copy takes the chunk's place: a snapshot reading the chunk in memory keeps it.
        chunks_[i] = std::make_shared<PointChunk>(std::move(*away));
    }
    someRefused_ = false;
}

void PointSeries::add(double x, double y, std::uint16_t run)
{
    const float slot = codec_.encode(y);
    if (chunks_.empty() || x >= chunks_.back()->lastX()) {
        if (chunks_.empty() || chunks_.back()->size() == chunkCapacity_) {
            chunks_.push_back(std::make_shared<PointChunk>());
            starts_.push_back(size_);
        }
        PointChunk &last = writable(chunks_.size() - 1);
        last.append(x, slot, run, y);
        if (last.size() % SummaryBlock == 0)
            last.summarise(codec_);
        ++size_;
        if (last.size() == chunkCapacity_)
            putAwayFull();
        return;
    }
    // The first chunk whose last x is above x takes the point after its points not above x.
    auto chunk =
        std::size_t(std::partition_point(chunks_.begin(), chunks_.end(),
                                         [x](const std::shared_ptr<PointChunk> &c) { return c->lastX() <= x; }) -
                    chunks_.begin());
    const auto &xs = writable(chunk).xs();
    auto at = std::size_t(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
    if (chunks_[chunk]->size() == chunkCapacity_) {
        const std::size_t half = chunkCapacity_ / 2;
        const auto next = static_cast<std::ptrdiff_t>(chunk + 1);
        chunks_.insert(std::next(chunks_.begin(), next), std::make_shared<PointChunk>(writable(chunk).splitOff(half)));
        starts_.insert(std::next(starts_.begin(), next), starts_[chunk] + half);
        if (at > half) {
            ++chunk;
            at -= half;
        }
    }
    writable(chunk).insert(at, x, slot, run);
    generation_ = nextGeneration();
    for (std::size_t later = chunk + 1; later < starts_.size(); ++later)
        ++starts_[later];
    ++size_;
}

void PointSeries::clear()
{
    // Releases the memory too, on a thread of the pool: a week's chunks and their summaries
    // take a quarter of a second to free, which the record button's click should not wait for.
    if (!chunks_.empty())
        QThreadPool::globalInstance()->start([old = std::move(chunks_)] {});
    chunks_ = {};
    starts_ = {};
    codec_.clear();
    recent_ = {};
    lost_ = false;
    someRefused_ = false;
    size_ = 0;
    generation_ = nextGeneration();
}

std::size_t PointSeries::lowerBound(double x) const
{
    return partitionPoint([x](double px) { return px >= x; });
}

std::size_t PointSeries::upperBound(double x) const
{
    return partitionPoint([x](double px) { return px > x; });
}

PointSeries::Extremes PointSeries::minMax(std::size_t from, std::size_t to) const
{
    const Place first = place(from);
    const Place last = place(to - 1);
    std::optional<MinMaxScan> scan;
    for (std::size_t c = first.chunk; c <= last.chunk; ++c) {
        const PointChunk &chunk = *chunks_[c];
        const std::size_t begin = c == first.chunk ? first.offset : 0;
        const std::size_t end = c == last.chunk ? last.offset + 1 : chunk.size();
        const MinMaxScan found = chunk.minMax(codec_, begin, end, [&](std::size_t i) { return slotIn(chunk, i); });
        const std::size_t minAt = starts_[c] + found.found().minAt, maxAt = starts_[c] + found.found().maxAt;
        if (scan)
            scan->take(minAt, found.min(), maxAt, found.max());
        else
            scan.emplace(minAt, found.min(), maxAt, found.max());
    }
    // The x of an extreme a summary found is kept with it; one at a range's end is in a frame just read.
    const auto extreme = [&](std::size_t at, double y) {
        const Place place = this->place(at);
        const PointChunk &chunk = *chunks_[place.chunk];
        const std::optional<double> kept = chunk.archived() ? chunk.extremeX(place.offset) : std::nullopt;
        return Extreme{at, kept ? *kept : xIn(chunk, place.offset), y};
    };
    return {extreme(scan->found().minAt, scan->min()), extreme(scan->found().maxAt, scan->max())};
}

ValueSpread PointSeries::spread(std::size_t from, std::size_t to) const
{
    ValueSpread whole;
    if (from >= to)
        return whole;
    const Place first = place(from);
    const Place last = place(to - 1);
    for (std::size_t c = first.chunk; c <= last.chunk; ++c) {
        const PointChunk &chunk = *chunks_[c];
        const std::size_t begin = c == first.chunk ? first.offset : 0;
        const std::size_t end = c == last.chunk ? last.offset + 1 : chunk.size();
        whole.merge(chunk.spread(begin, end, [&](std::size_t i) { return codec_.decode(slotIn(chunk, i)); }),
                    starts_[c]);
    }
    return whole;
}

std::size_t PointSeries::bytesUsed() const
{
    std::size_t bytes =
        chunks_.capacity() * sizeof(chunks_[0]) + starts_.capacity() * sizeof(std::size_t) + codec_.bytesUsed();
    for (const auto &chunk : chunks_)
        bytes += sizeof(PointChunk) + chunk->bytesUsed();
    return bytes;
}
