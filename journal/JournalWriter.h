#pragma once

#include "JournalBlock.h"
#include "JournalRecord.h"
#include "JournalSink.h"
#include "JournalSummary.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/// Where a writer's records go: a new journal of blocks begun at a run's start, or the end of a
/// recovered journal, in that journal's own format and going on from its summary.
struct JournalStart {
    JournalStart(qint64 newRunStart) : newRunStart(newRunStart) {}
    static JournalStart goingOn(quint16 version, const JournalSummary &summary)
    {
        JournalStart start(0);
        start.newRunStart.reset();
        start.version = version;
        start.summary = summary;
        return start;
    }

    std::optional<qint64> newRunStart; ///< written first as the new journal's header
    quint16 version = JournalFormat::BlocksVersion;
    JournalSummary summary;
};

/// Appends the run's records to the journal. append() only queues the record (the caller is
/// the user-interface thread); a thread of its own encodes, writes and syncs the queue at
/// least once every flush period. Destroying the writer without finish() keeps the file for
/// recovery, as a crash would.
///
/// A writer may follow one that was stopped while still writing its seed: the new one's
/// thread waits for it, so that the user-interface thread never does and a seed that reads
/// the earlier journal finds it whole.
class JournalWriter {
public:
    /// Called once, on the writer's thread, when a write or sync fails; journaling stops
    /// there and later appends are dropped. Queue it to the user-interface thread.
    using FailureHandler = std::function<void(const QString &error)>;
    /// Writes records into the journal, on the writer's thread.
    using RecordWriter = std::function<Outcome(const std::vector<JournalRecord> &records)>;
    /// Writes the records a new journal begins with, through the writer it is given, before any
    /// appended one; `carried` is the summary the journal goes on from, which a seed that
    /// refers to records rather than writing them sets.
    using Seed = std::function<Outcome(const RecordWriter &write, JournalSummary &carried)>;
    static constexpr std::chrono::milliseconds DefaultFlushPeriod{500};

    /// predecessor: a writer stopped before
    /// it was done, waited for on this writer's thread before anything is written; when it
    /// failed, this one does too, without a second report.
    JournalWriter(std::unique_ptr<JournalSink> sink, JournalStart start, FailureHandler onFailure,
                  std::chrono::milliseconds flushPeriod = DefaultFlushPeriod, Seed seed = {},
                  std::unique_ptr<JournalWriter> predecessor = {});
    /// Waits for the writer's thread.
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    void append(const JournalRecord &record);
    /// Records that belong together (the pieces of a text), queued at once so that one flush
    /// writes them all.
    void append(const std::vector<JournalRecord> &records);
    /// The run ended cleanly (exit, or both chart and register cleared): the file is removed
    /// at once.
    void finish();
    /// Writes what is queued and stops, leaving the file as an unclean end would. Returns once
    /// stopped, or at once while the seed is still being written: the writer then finishes it
    /// and stops by itself, and is done only once destroyed.
    void abandon();
    bool failed() const { return m_failed.load(); }
    /// Not stopped yet, or stopped by abandon() or finish() while still writing its seed.
    bool running() const { return m_thread.joinable(); }

private:
    void run();
    void writeBatch(const std::vector<JournalRecord> &batch);
    Outcome write(const std::vector<JournalRecord> &records);
    void fail(const QString &error);
    void askToStop();
    /// Asks to stop and waits for the thread.
    void stop();

    std::unique_ptr<JournalSink> m_sink;
    FailureHandler m_onFailure;
    const std::chrono::milliseconds m_period;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<JournalRecord> m_queue;
    bool m_stopping = false;
    std::atomic<bool> m_failed{false};
    std::vector<unsigned char> m_buffer;
    JournalStart m_start;
    JournalBlock::Encoder m_encoder;
    Seed m_seed;
    std::unique_ptr<JournalWriter> m_predecessor;
    /// Until the predecessor is done and the seed written: a stop does not wait for this.
    std::atomic<bool> m_starting;
    std::thread m_thread;
};
