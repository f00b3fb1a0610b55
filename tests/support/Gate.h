#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

/// Holds a worker thread at one point until the test lets it go, so that the test acts while
/// the work is under way. A thread is held for at most `limit`, so that a fault shows as a
/// failed check rather than a test that never ends.
class Gate {
public:
    explicit Gate(std::chrono::milliseconds limit = std::chrono::seconds(5)) : m_limit(limit) {}

    /// Waits here until released, or until the limit has passed.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_held = true;
        m_changed.wait_for(lock, m_limit, [this] { return m_open; });
        m_held = false;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    /// A thread waits at the gate now.
    bool held() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

private:
    const std::chrono::milliseconds m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
};
