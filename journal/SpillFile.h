#pragma once

#include "JournalBlock.h"
#include "PointArchive.h"
#include "RowArchive.h"

#include <QString>

#include <condition_variable>

#include <memory>
#include <mutex>
#include <vector>

/// The register's and the chart's full chunks, put away in a file without a name in the working
/// folder: each chunk of rows one compressed block of the journal's kind (with its checksums), each
/// chunk of a chart line a few compressed frames (PointFrameCodec), a few bytes a row or point. The file
/// goes with the program; the room of a chunk nothing holds any more is given back to the disk at
/// once. The journal stays what a run is taken back from: this file only keeps the data out of
/// memory.
class SpillFile final : public RowArchive, public PointArchive, public std::enable_shared_from_this<SpillFile> {
public:
    /// Null when no such file can be made in `folder`; the data then stay in memory.
    static std::shared_ptr<SpillFile> create(const QString &folder);
    ~SpillFile() override;
    SpillFile(const SpillFile &) = delete;
    SpillFile &operator=(const SpillFile &) = delete;

    std::shared_ptr<const ArchivedRows> put(const RegisterRow *rows, std::size_t count) override;
    std::shared_ptr<const ArchivedPoints> put(std::span<const double> xs, std::span<const float> ySlots,
                                              std::span<const std::uint16_t> runs) override;
    /// What the file takes on the disk, once the room of what was let go has been given back.
    qint64 bytesOnDisk() const;

private:
    class Rows;
    class Points;
    explicit SpillFile(int fd) : fd_(fd) {}
    /// Writes the blocks in block_ at the end of the file; the offset, or -1 when the disk refuses.
    qint64 writeBlocks();
    /// The `count` records of the block at `offset`, `length` bytes long; false when damaged.
    bool readBlock(qint64 offset, qint64 length, std::size_t count, std::vector<JournalRecord> &records) const;
    /// Gives the room back on a thread of the pool: a day's chart cleared lets go of thousands of
    /// chunks, each a call to the file system, which the clearing thread must not wait for.
    void release(qint64 offset, qint64 length) const;
    void giveRoomBack() const;

    const int fd_;
    std::mutex writing_;
    JournalBlock::Encoder encoder_;
    std::vector<JournalRecord> records_;
    std::vector<unsigned char> block_;
    qint64 end_ = 0;

    mutable std::mutex releasing_;
    mutable std::condition_variable roomGivenBack_;
    mutable std::vector<std::pair<qint64, qint64>> toRelease_; // offsets and lengths, whole pages
    mutable bool givingBack_ = false;
};
