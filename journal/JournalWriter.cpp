#include "JournalWriter.h"

#include "BackgroundPriority.h"

JournalWriter::JournalWriter(std::unique_ptr<JournalSink> sink, JournalStart start, FailureHandler onFailure,
                             std::chrono::milliseconds flushPeriod, Seed seed, std::unique_ptr<JournalWriter> predecessor)
    : m_sink(std::move(sink)), m_onFailure(std::move(onFailure)), m_period(flushPeriod), m_start(std::move(start)),
      m_seed(std::move(seed)), m_predecessor(std::move(predecessor)), m_starting(m_predecessor || m_seed),
      m_thread(&JournalWriter::run, this)
{
}

JournalWriter::~JournalWriter()
{
    stop();
}

void JournalWriter::append(const JournalRecord &record)
{
    if (m_failed.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(m_mutex);
    if (!m_stopping)
        m_queue.push_back(record);
}

void JournalWriter::append(const std::vector<JournalRecord> &records)
{
    if (m_failed.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(m_mutex);
    if (!m_stopping)
        m_queue.insert(m_queue.end(), records.begin(), records.end());
}

void JournalWriter::finish()
{
    // The name goes now, so that a new journal may take it at once; a thread still writing
    // writes into what no one will read.
    m_sink->discard();
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
    }
    abandon();
}

void JournalWriter::abandon()
{
    askToStop();
    // A seed may copy a whole run: whoever needs it whole waits for it on a thread of its own.
    if (!m_starting.load())
        stop();
}

void JournalWriter::askToStop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
}

void JournalWriter::stop()
{
    askToStop();
    if (m_thread.joinable())
        m_thread.join();
}

void JournalWriter::run()
{
    if (m_predecessor) {
        m_predecessor->stop();
        // It said why once; a journal after it would only fail again.
        if (m_predecessor->failed())
            m_failed.store(true);
        m_predecessor.reset();
    }
    if (m_start.newRunStart && !m_failed.load()) {
        const auto header = JournalFormat::encodeHeader(*m_start.newRunStart, m_start.version);
        Outcome begun = m_sink->write(header.data(), header.size());
        if (begun.ok && m_seed) {
            // A copy may take minutes; the writer then goes on at a weight its flushes easily
            // keep within their period.
            giveWayToForeground();
            begun =
                m_seed([this](const std::vector<JournalRecord> &records) { return write(records); }, m_start.summary);
        }
        if (begun.ok)
            begun = m_sink->sync();
        if (!begun.ok)
            fail(begun.reason);
    }
    m_starting.store(false);

    std::vector<JournalRecord> batch;
    bool last = false;
    while (!last) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, m_period, [this] { return m_stopping; });
            last = m_stopping;
            batch.swap(m_queue);
        }
        if (!m_failed.load())
            writeBatch(batch);
        batch.clear();
    }
}

void JournalWriter::writeBatch(const std::vector<JournalRecord> &batch)
{
    if (batch.empty())
        return;
    Outcome written = write(batch);
    if (written.ok)
        written = m_sink->sync();
    if (!written.ok)
        fail(written.reason);
}

Outcome JournalWriter::write(const std::vector<JournalRecord> &records)
{
    m_buffer.clear();
    if (m_start.version == JournalFormat::RecordsVersion) {
        // A recovered journal of an earlier version goes on as it began.
        for (const JournalRecord &record : records) {
            const auto bytes = JournalFormat::encode(record);
            m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
        }
    } else {
        m_encoder.encode(records.data(), records.size(), m_start.summary, m_buffer);
    }
    return m_buffer.empty() ? Outcome::done() : m_sink->write(m_buffer.data(), m_buffer.size());
}

void JournalWriter::fail(const QString &error)
{
    m_failed.store(true);
    {
        // Nothing more will be written: release what the user-interface thread queued.
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_queue.shrink_to_fit();
    }
    if (m_onFailure)
        m_onFailure(error);
}
