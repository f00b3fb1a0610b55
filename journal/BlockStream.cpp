#include "BlockStream.h"

#include "BackgroundPriority.h"
#include "JournalBlock.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Enough records a batch that handing batches over costs nothing beside decoding them, and few
// enough batches that the reading runs only a little ahead.
constexpr std::size_t BatchRecords = 1 << 14;
constexpr std::size_t BatchSteps = 256;
constexpr int Batches = 3;

bool readAt(int fd, qint64 at, unsigned char *into, qint64 size)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, std::size_t(size), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        at += got;
        size -= got;
    }
    return true;
}

// The next sound block header at or after `from`; -1 when there is none before `end`.
qint64 findBlock(int fd, qint64 from, qint64 end)
{
    constexpr qint64 Header = qint64(JournalBlock::HeaderSize);
    std::vector<unsigned char> window(1 << 20);
    for (qint64 base = from; base + Header <= end;) {
        const qint64 got = std::min<qint64>(qint64(window.size()), end - base);
        if (!readAt(fd, base, window.data(), got))
            return -1;
        for (qint64 i = 0; i + Header <= got; ++i)
            if (window[i] == JournalBlock::Magic[0] && JournalBlock::decodeHeader(window.data() + i))
                return base + i;
        base += got - Header + 1;
    }
    return -1;
}

bool trailerMatches(const unsigned char *trailer, const JournalBlock::Header &header)
{
    const std::optional<quint32> length = JournalBlock::decodeTrailer(trailer);
    return length && qint64(*length) == header.length();
}

} // namespace

BlockStream::BlockStream(int fd, qint64 from, qint64 fileLength, Reading reading)
    : m_fd(fd), m_fileLength(fileLength), m_batches(Batches), m_at(from)
{
    for (Batch &batch : m_batches)
        m_empty.push_back(&batch);
    if (reading == Ahead)
        m_thread = std::thread(&BlockStream::run, this);
}

BlockStream::~BlockStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

const BlockStream::Batch &BlockStream::next()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_full.empty()) {
            if (m_taken)
                m_empty.push_back(m_taken);
            m_taken = m_full.front();
            m_full.pop_front();
            m_changed.notify_all();
            return *m_taken;
        }
        // Nothing read ahead, and the stream's thread not at it: the cores are busy, so read here.
        if (std::unique_lock reading(m_reading, std::try_to_lock); reading.owns_lock()) {
            if (!m_taken) {
                m_taken = m_empty.front(); // the thread holds one batch at most, of three
                m_empty.pop_front();
            }
            lock.unlock();
            fill(*m_taken);
            return *m_taken;
        }
        m_changed.wait(lock);
    }
}

BlockStream::Batch *BlockStream::emptyBatch()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopping || !m_empty.empty(); });
    if (m_stopping)
        return nullptr;
    Batch *batch = m_empty.front();
    m_empty.pop_front();
    return batch;
}

bool BlockStream::hand(Batch *batch)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        m_full.push_back(batch);
    }
    m_changed.notify_all();
    return true;
}

void BlockStream::run()
{
    runOnlyWhenIdle();
    while (Batch *batch = emptyBatch()) {
        // Handed while still reading, so that the caller, which reads only when it can take the
        // reading, never reads past a batch not yet handed.
        std::lock_guard reading(m_reading);
        if (m_done)
            return;
        fill(*batch);
        if (!hand(batch) || batch->last)
            return;
    }
}

void BlockStream::fill(Batch &batch)
{
    batch.records.clear();
    batch.steps.clear();
    batch.last = false;
    unsigned char head[JournalBlock::HeaderSize];
    while (batch.records.size() < BatchRecords && batch.steps.size() < BatchSteps) {
        // The same steps as a reading of one block after another on one thread.
        const qint64 at = m_at;
        qint64 next = -1;
        bool damaged = false;
        if (at + qint64(sizeof head) <= m_fileLength && readAt(m_fd, at, head, qint64(sizeof head))) {
            if (const std::optional<JournalBlock::Header> header = JournalBlock::decodeHeader(head); !header) {
                next = findBlock(m_fd, at + 1, m_fileLength); // none: a torn or damaged tail
                damaged = true;
            } else if (at + header->length() <= m_fileLength) { // else the last block, torn by the end
                m_payload.resize(header->payloadSize + JournalBlock::TrailerSize);
                if (readAt(m_fd, at + qint64(sizeof head), m_payload.data(), qint64(m_payload.size()))) {
                    next = at + header->length();
                    damaged = !trailerMatches(m_payload.data() + header->payloadSize, *header) ||
                              !m_decoder.decode(*header, m_payload.data(), m_records);
                }
            }
        }
        if (next < 0) {
            batch.last = m_done = true;
            return;
        }
        if (!damaged)
            batch.records.insert(batch.records.end(), m_records.begin(), m_records.end());
        batch.steps.push_back({at, next, damaged, batch.records.size()});
        m_at = next;
    }
}
