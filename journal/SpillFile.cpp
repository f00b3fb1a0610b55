#include "SpillFile.h"

#include "PointFrameCodec.h"

#include <QFile>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

// Chunks begin on whole pages of the file system, so that a chunk let go frees all its room.
constexpr qint64 Alignment = 4096;

// Up to the next whole page: each chunk begins on one, and its padding is its own.
qint64 wholePages(qint64 bytes)
{
    return (bytes + Alignment - 1) / Alignment * Alignment;
}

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

class SpillFile::Rows final : public ArchivedRows {
public:
    Rows(std::shared_ptr<const SpillFile> file, qint64 offset, qint64 length)
        : file_(std::move(file)), offset_(offset), length_(length)
    {
    }
    ~Rows() override { file_->release(offset_, length_); }
    bool load(RegisterRow *out, std::size_t count) const override
    {
        std::vector<JournalRecord> records;
        if (!file_->readBlock(offset_, length_, count, records))
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            if (records[i].type != JournalRecord::Type::RegisterRow)
                return false;
            out[i] = records[i].row;
        }
        return true;
    }

private:
    std::shared_ptr<const SpillFile> file_;
    qint64 offset_, length_;
};

// A chart line's chunk is kept in frames side by side, each with its checksum here: eight bytes
// of memory a frame, as a week's chart holds millions of them.
class SpillFile::Points final : public ArchivedPoints {
public:
    struct Frame {
        quint32 at; ///< from the chunk's offset
        quint32 crc;
    };
    Points(std::shared_ptr<const SpillFile> file, qint64 offset, std::vector<Frame> frames, quint32 length,
           std::size_t count, bool runs)
        : file_(std::move(file)), offset_(offset), frames_(std::move(frames)), length_(length), count_(count),
          runs_(runs)
    {
    }
    ~Points() override { file_->release(offset_, length_); }
    bool load(std::size_t frame, PointFrame &out) const override
    {
        thread_local std::vector<unsigned char> bytes;
        if (frame >= frames_.size())
            return false;
        const quint32 end = frame + 1 < frames_.size() ? frames_[frame + 1].at : length_;
        bytes.resize(end - frames_[frame].at);
        return transferAll(::pread, file_->fd_, bytes.data(), bytes.size(), offset_ + frames_[frame].at) &&
               JournalFormat::crc32(bytes.data(), bytes.size()) == frames_[frame].crc &&
               PointFrameCodec::decode(bytes, std::min(FrameSize, count_ - frame * FrameSize), runs_, out);
    }

private:
    std::shared_ptr<const SpillFile> file_;
    qint64 offset_;
    std::vector<Frame> frames_;
    quint32 length_;
    std::size_t count_;
    bool runs_;
};

std::shared_ptr<SpillFile> SpillFile::create(const QString &folder)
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
    return std::shared_ptr<SpillFile>(new SpillFile(fd));
}

SpillFile::~SpillFile()
{
    ::close(fd_);
}

qint64 SpillFile::writeBlocks()
{
    const qint64 offset = end_;
    if (!transferAll(::pwrite, fd_, block_.data(), block_.size(), offset)) {
        // A partly written chunk leaves no room taken. At once, not on the pool: the next chunk
        // is written at the same offset, and a later punch would erase it.
        ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, wholePages(qint64(block_.size())));
        return -1;
    }
    end_ = wholePages(offset + qint64(block_.size()));
    return offset;
}

std::shared_ptr<const ArchivedRows> SpillFile::put(const RegisterRow *rows, std::size_t count)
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
    const qint64 offset = writeBlocks();
    if (offset < 0)
        return nullptr;
    return std::make_shared<Rows>(shared_from_this(), offset, qint64(block_.size()));
}

std::shared_ptr<const ArchivedPoints> SpillFile::put(std::span<const double> xs, std::span<const float> ySlots,
                                                     std::span<const std::uint16_t> runs)
{
    if (xs.empty() || ySlots.size() != xs.size() || (!runs.empty() && runs.size() != xs.size()))
        return nullptr;
    const std::lock_guard lock(writing_);
    block_.clear();
    std::vector<Points::Frame> frames;
    frames.reserve((xs.size() + ArchivedPoints::FrameSize - 1) / ArchivedPoints::FrameSize);
    for (std::size_t first = 0; first < xs.size(); first += ArchivedPoints::FrameSize) {
        const std::size_t count = std::min(ArchivedPoints::FrameSize, xs.size() - first);
        const std::size_t at = block_.size();
        // Far more than a chunk, or no compressor: the caller keeps them.
        if (at > std::numeric_limits<quint32>::max() ||
            !PointFrameCodec::encode(xs.subspan(first, count), ySlots.subspan(first, count),
                                     runs.empty() ? runs : runs.subspan(first, count), block_))
            return nullptr;
        frames.push_back({quint32(at), JournalFormat::crc32(block_.data() + at, block_.size() - at)});
    }
    if (block_.size() > std::numeric_limits<quint32>::max())
        return nullptr;
    const qint64 offset = writeBlocks();
    if (offset < 0)
        return nullptr;
    return std::make_shared<Points>(shared_from_this(), offset, std::move(frames), quint32(block_.size()), xs.size(),
                                    !runs.empty());
}

bool SpillFile::readBlock(qint64 offset, qint64 length, std::size_t count, std::vector<JournalRecord> &records) const
{
    // Each thread reads with its own: a save reads rows on its thread while the table reads others.
    thread_local std::vector<unsigned char> block;
    thread_local JournalBlock::Decoder decoder;
    block.resize(std::size_t(length));
    if (length < qint64(JournalBlock::HeaderSize + JournalBlock::TrailerSize) ||
        !transferAll(::pread, fd_, block.data(), block.size(), offset))
        return false;
    const std::optional<JournalBlock::Header> header = JournalBlock::decodeHeader(block.data());
    if (!header || header->length() != length || header->records != count)
        return false;
    return decoder.decode(*header, block.data() + JournalBlock::HeaderSize, records) && records.size() == count;
}

void SpillFile::release(qint64 offset, qint64 length) const
{
    const qint64 padded = wholePages(length);
    const std::lock_guard lock(releasing_);
    toRelease_.emplace_back(offset, padded);
    if (givingBack_)
        return;
    givingBack_ = true;
    QThreadPool::globalInstance()->start([file = shared_from_this()] { file->giveRoomBack(); });
}

void SpillFile::giveRoomBack() const
{
    std::unique_lock lock(releasing_);
    while (!toRelease_.empty()) {
        std::vector<std::pair<qint64, qint64>> ranges;
        ranges.swap(toRelease_);
        lock.unlock();
        // Chunks let go together mostly lie side by side: one call for each stretch.
        std::sort(ranges.begin(), ranges.end());
        for (std::size_t i = 0; i < ranges.size();) {
            const qint64 from = ranges[i].first;
            qint64 to = from + ranges[i].second;
            for (++i; i < ranges.size() && ranges[i].first == to; ++i)
                to += ranges[i].second;
            // Freeing the room is a courtesy to the disk: where the file system cannot, the file
            // keeps it until the program ends.
            ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, from, to - from);
        }
        lock.lock();
    }
    givingBack_ = false;
    roomGivenBack_.notify_all();
}

qint64 SpillFile::bytesOnDisk() const
{
    std::unique_lock lock(releasing_);
    roomGivenBack_.wait(lock, [this] { return !givingBack_; });
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? qint64(st.st_blocks) * 512 : 0;
}
