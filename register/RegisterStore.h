#pragma once

#include "RegisterRow.h"
#include "RowArchive.h"

#include <array>
#include <memory>
#include <vector>

/// The registered rows in fixed-size chunks: appending never moves earlier rows, so it costs
/// constant time and the memory stays close to the rows' own size. With an archive, each chunk
/// that fills leaves memory for it, and is read back a chunk at a time when asked for, so the
/// memory no longer grows with the run. A copy shares the chunks and costs next to nothing: rows
/// are only ever added after the copy's last one, so the copy is a snapshot that another thread
/// may read while the rows go on growing or are cleared. Each object is read by one thread at a
/// time: reading fills its cache.
class RegisterStore {
public:
    RegisterStore() = default;
    explicit RegisterStore(std::shared_ptr<RowArchive> archive) : archive_(std::move(archive)) {}

    qint64 size() const { return size_; }
    RegisterRow at(qint64 i) const
    {
        const Chunk &chunk = chunks_[size_t(i >> kChunkBits)];
        const RegisterRow *rows = chunk.rows ? chunk.rows.get() : recent_.rows(chunk.archived);
        return rows[size_t(i & kChunkMask)];
    }

    void append(const RegisterRow &row);
    /// Empties the store; it keeps its archive.
    void clear();
    const std::shared_ptr<RowArchive> &archive() const { return archive_; }
    /// Whether rows put away could not be read back by this object (they read as empty rows):
    /// what was read from it is not the table.
    bool rowsLost() const { return recent_.failed(); }

    /// Whether any row holds a reading (not dashes) of channel k.
    bool channelHasReading(int k) const { return readingChannels_ & (1u << k); }
    /// The time the rows span, from the first row's measurement time to the last one's. Where
    /// the time begins again (a new START), the spans before and after it add up.
    double duration() const { return size_ > 0 ? spansBefore_ + (lastTime_ - spanStart_) : 0.0; }
    /// RegisterRow::Continuous and RegisterRow::Timed, for each found on some row.
    quint16 sampling() const { return sampling_; }

    static constexpr qint64 ChunkRows = qint64(1) << 16;

private:
    static constexpr int kChunkBits = 16;
    static constexpr qint64 kChunkMask = ChunkRows - 1;

    /// Rows in memory, or put away once full.
    struct Chunk {
        std::shared_ptr<RegisterRow[]> rows;
        std::shared_ptr<const ArchivedRows> archived;
    };

    /// The chunks last read back from the archive: two, so that a table showing the rows where
    /// one chunk ends and the next begins reads neither again at each repaint. Each store object
    /// has its own (a copy begins with none), so a snapshot read on another thread shares none.
    class RecentChunks {
    public:
        RecentChunks() = default;
        RecentChunks(const RecentChunks &) {}
        RecentChunks &operator=(const RecentChunks &)
        {
            slots_ = {};
            failed_ = false;
            return *this;
        }
        RecentChunks(RecentChunks &&) = default;
        RecentChunks &operator=(RecentChunks &&) = default;

        const RegisterRow *rows(const std::shared_ptr<const ArchivedRows> &archived);
        bool failed() const { return failed_; }

    private:
        struct Slot {
            std::shared_ptr<const ArchivedRows> archived;
            std::unique_ptr<RegisterRow[]> rows;
        };
        std::array<Slot, 2> slots_;
        std::size_t newest_ = 0;
        bool failed_ = false;
    };

    /// Puts away the full chunks still in memory, newest first, as far as the archive takes
    /// them: the one just filled, and any the archive refused before (a full disk).
    void archiveFullChunks();

    std::shared_ptr<RowArchive> archive_;
    std::vector<Chunk> chunks_;
    mutable RecentChunks recent_;
    bool someRefused_ = false; // full chunks the archive did not take are still in memory
    qint64 size_ = 0;
    unsigned readingChannels_ = 0;
    quint16 sampling_ = 0;
    double spansBefore_ = 0;
    double spanStart_ = 0;
    double lastTime_ = 0;
};
