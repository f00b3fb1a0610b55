#include "RegisterStore.h"

#include <QtDebug>

namespace {
// The chunk just filled and two that the archive refused before: more than fill meanwhile.
constexpr int MaxOfferedAtOnce = 3;
} // namespace

void RegisterStore::append(const RegisterRow &row)
{
    const auto chunk = size_t(size_ >> kChunkBits);
    const auto offset = size_t(size_ & kChunkMask);
    if (chunk == chunks_.size())
        chunks_.push_back({std::make_shared_for_overwrite<RegisterRow[]>(size_t(ChunkRows)), {}});
    chunks_[chunk].rows[offset] = row;
    if (size_ == 0 || row.measTime < lastTime_) {
        spansBefore_ += size_ > 0 ? lastTime_ - spanStart_ : 0.0;
        spanStart_ = row.measTime;
    }
    lastTime_ = row.measTime;
    ++size_;
    sampling_ |= row.flags & (RegisterRow::Continuous | RegisterRow::Timed);
    for (int k = 0; k < 3; ++k)
        if (row.channelReading(k))
            readingChannels_ |= 1u << k;
    if (offset == size_t(kChunkMask))
        archiveFullChunks();
}

void RegisterStore::archiveFullChunks()
{
    if (!archive_)
        return;
    // Only after a refusal are the chunks before the last looked through: a week has thousands.
    // A few go at each fill, so that catching up after hours of a full disk holds up no sample.
    const std::size_t oldest = someRefused_ ? 0 : chunks_.size() - 1;
    int offered = 0;
    for (std::size_t i = chunks_.size(); i-- > oldest;) {
        Chunk &chunk = chunks_[i];
        if (chunk.archived)
            continue;
        if (offered++ == MaxOfferedAtOnce)
            return;
        auto archived = archive_->put(chunk.rows.get(), size_t(ChunkRows));
        if (!archived) {
            someRefused_ = true; // offered again with the next chunk that fills
            return;
        }
        chunk.archived = std::move(archived);
        chunk.rows.reset(); // a snapshot sharing them keeps its own
    }
    someRefused_ = false;
}

void RegisterStore::clear()
{
    chunks_.clear();
    chunks_.shrink_to_fit();
    recent_ = {};
    someRefused_ = false;
    size_ = 0;
    readingChannels_ = 0;
    sampling_ = 0;
    spansBefore_ = spanStart_ = lastTime_ = 0;
}

const RegisterRow *RegisterStore::RecentChunks::rows(const std::shared_ptr<const ArchivedRows> &archived)
{
    for (const Slot &slot : slots_)
        if (slot.archived == archived)
            return slot.rows.get();
    newest_ = 1 - newest_;
    Slot &slot = slots_[newest_];
    if (!slot.rows)
        slot.rows = std::make_unique_for_overwrite<RegisterRow[]>(size_t(ChunkRows));
    if (!archived->load(slot.rows.get(), size_t(ChunkRows))) {
        // Only a damaged archive file gets here; the rows read as registered with nothing in them
        // rather than as another chunk's, and whoever saves them learns it.
        qWarning("register rows put away could not be read back");
        std::fill_n(slot.rows.get(), size_t(ChunkRows), RegisterRow{});
        failed_ = true;
    }
    slot.archived = archived;
    return slot.rows.get();
}
