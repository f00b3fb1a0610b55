#pragma once

#include "JournalBlock.h"
#include "RowArchive.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

/// The register's full chunks of rows, put away in a file without a name in the working folder:
/// each chunk one compressed block of the journal's kind (with its checksums), a few bytes a row.
/// The file goes with the program; the room of a chunk no store holds any more is given back to
/// the disk at once. The journal stays what a run is taken back from: this file only keeps the
/// rows out of memory.
class RegisterSpillFile final : public RowArchive, public std::enable_shared_from_this<RegisterSpillFile> {
public:
    /// Null when no such file can be made in `folder`; the rows then stay in memory.
    static std::shared_ptr<RegisterSpillFile> create(const QString &folder);
    ~RegisterSpillFile() override;
    RegisterSpillFile(const RegisterSpillFile &) = delete;
    RegisterSpillFile &operator=(const RegisterSpillFile &) = delete;

    std::shared_ptr<const ArchivedRows> put(const RegisterRow *rows, std::size_t count) override;
    /// What the file takes on the disk now.
    qint64 bytesOnDisk() const;

private:
    class Chunk;
    explicit RegisterSpillFile(int fd) : fd_(fd) {}
    bool read(qint64 offset, qint64 length, RegisterRow *out, std::size_t count) const;
    void release(qint64 offset, qint64 length) const;

    const int fd_;
    std::mutex writing_;
    JournalBlock::Encoder encoder_;
    std::vector<JournalRecord> records_;
    std::vector<unsigned char> block_;
    qint64 end_ = 0;
};
