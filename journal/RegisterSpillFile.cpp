#include "RegisterSpillFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Chunks begin on whole pages of the file system, so that a chunk let go frees all its room.
constexpr qint64 Alignment = 4096;

// All `size` bytes at `offset`, by pread or pwrite, through interruptions and short counts.
template <typename Byte, typename Call> bool transferAll(Call call, int fd, Byte *data, std::size_t size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = call(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

} // namespace

class RegisterSpillFile::Chunk final : public ArchivedRows {
public:
    Chunk(std::shared_ptr<const RegisterSpillFile> file, qint64 offset, qint64 length)
        : file_(std::move(file)), offset_(offset), length_(length)
    {
    }
    ~Chunk() override { file_->release(offset_, length_); }
    bool load(RegisterRow *out, std::size_t count) const override { return file_->read(offset_, length_, out, count); }

private:
    std::shared_ptr<const RegisterSpillFile> file_;
    qint64 offset_, length_;
};

std::shared_ptr<RegisterSpillFile> RegisterSpillFile::create(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    int fd = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) { // a file system without unnamed files: a named one, its name removed at once
        QByteArray pattern = path + "/.kx520s-rows-XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(pattern.constData());
    }
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<RegisterSpillFile>(new RegisterSpillFile(fd));
}

RegisterSpillFile::~RegisterSpillFile()
{
    ::close(fd_);
}

std::shared_ptr<const ArchivedRows> RegisterSpillFile::put(const RegisterRow *rows, std::size_t count)
{
    if (count == 0 || count > JournalBlock::MaxRecords)
        return nullptr;
    const std::lock_guard lock(writing_);
    records_.clear();
    for (std::size_t i = 0; i < count; ++i)
        records_.push_back(JournalRecord::registerRow(rows[i]));
    block_.clear();
    JournalSummary summary;
    encoder_.encode(records_.data(), records_.size(), summary, block_);
    const qint64 offset = end_;
    if (!transferAll(::pwrite, fd_, block_.data(), block_.size(), offset)) {
        release(offset, qint64(block_.size())); // a partly written chunk leaves no room taken
        return nullptr;
    }
    end_ = (offset + qint64(block_.size()) + Alignment - 1) / Alignment * Alignment;
    return std::make_shared<Chunk>(shared_from_this(), offset, qint64(block_.size()));
}

bool RegisterSpillFile::read(qint64 offset, qint64 length, RegisterRow *out, std::size_t count) const
{
    std::vector<unsigned char> block(std::size_t(length), 0);
    if (length < qint64(JournalBlock::HeaderSize + JournalBlock::TrailerSize) ||
        !transferAll(::pread, fd_, block.data(), block.size(), offset))
        return false;
    const std::optional<JournalBlock::Header> header = JournalBlock::decodeHeader(block.data());
    if (!header || header->length() != length || header->records != count)
        return false;
    std::vector<JournalRecord> records;
    JournalBlock::Decoder decoder;
    if (!decoder.decode(*header, block.data() + JournalBlock::HeaderSize, records) || records.size() != count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (records[i].type != JournalRecord::Type::RegisterRow)
            return false;
        out[i] = records[i].row;
    }
    return true;
}

void RegisterSpillFile::release(qint64 offset, qint64 length) const
{
    // Freeing the room is a courtesy to the disk: where the file system cannot, the file keeps it
    // until the program ends.
    // The chunk's padding up to the next one is its own.
    const qint64 padded = (length + Alignment - 1) / Alignment * Alignment;
    ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, padded);
}

qint64 RegisterSpillFile::bytesOnDisk() const
{
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? qint64(st.st_blocks) * 512 : 0;
}
