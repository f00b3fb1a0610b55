#pragma once

#include "JournalBlock.h"
#include "JournalRecord.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

/// A journal's blocks from a given place to its end, read and decoded on a thread of its own a
/// few batches ahead of the caller: reading a long run then takes the longer of decoding its
/// blocks and using their records rather than both. The thread only takes a core that nothing
/// else wants; when it has neither read ahead nor begun a batch, the caller reads the next batch
/// itself. The file is read by its descriptor at given places, which the caller keeps open and
/// does not read from meanwhile.
class BlockStream {
public:
    /// A part of the file: a sound block, whose records end at recordsEnd in the batch's
    /// records, or bytes passed over as damaged.
    struct Step {
        qint64 at = 0;
        qint64 end = 0;
        bool damaged = false;
        std::size_t recordsEnd = 0;
    };
    struct Batch {
        std::vector<JournalRecord> records;
        std::vector<Step> steps;
        /// Nothing follows: the file ends here, in a torn last block or at a failed read.
        bool last = false;
    };

    /// Ahead: on a thread of its own too; InTurn: only on the caller's, as it asks.
    enum Reading { Ahead, InTurn };
    BlockStream(int fd, qint64 from, qint64 fileLength, Reading reading);
    ~BlockStream();
    BlockStream(const BlockStream &) = delete;
    BlockStream &operator=(const BlockStream &) = delete;

    /// The next batch, which stays valid until the next call; none is asked for after the last.
    const Batch &next();

private:
    void run();
    /// Fills the batch with the blocks from the stream's place on; with m_reading held.
    void fill(Batch &batch);
    /// An empty batch to fill, or nullptr once stopping.
    Batch *emptyBatch();
    /// False once stopping.
    bool hand(Batch *batch);

    const int m_fd;
    const qint64 m_fileLength;
    std::vector<Batch> m_batches;
    std::mutex m_mutex; ///< the queues, the batch taken and stopping
    std::condition_variable m_changed;
    std::deque<Batch *> m_empty, m_full;
    Batch *m_taken = nullptr;
    bool m_stopping = false;
    /// Whoever fills a batch, the stream's thread or the caller's, holds it while reading.
    std::mutex m_reading;
    qint64 m_at;
    bool m_done = false;
    JournalBlock::Decoder m_decoder;
    std::vector<JournalRecord> m_records;
    std::vector<unsigned char> m_payload;
    std::thread m_thread;
};
