#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/// A thread its owner waits for only so long: one still held up when the owner ends (in a name
/// lookup or a keyring that does not answer) is left to end by itself, so that closing the
/// program never hangs on it. The work must therefore own whatever it uses, and must not tell
/// an owner that may be gone of anything.
class BoundedThread {
public:
    BoundedThread(std::chrono::milliseconds patience, std::function<void()> work)
        : patience_(patience), done_(std::make_shared<Done>())
    {
        thread_ = std::thread([work = std::move(work), done = done_] {
            work();
            std::lock_guard lock(done->mutex);
            done->yes = true;
            done->changed.notify_all();
        });
    }
    BoundedThread(const BoundedThread &) = delete;
    BoundedThread &operator=(const BoundedThread &) = delete;

    /// Waits for the work to end, at most the patience given; the owner has asked it to end.
    ~BoundedThread()
    {
        bool ended;
        {
            std::unique_lock lock(done_->mutex);
            ended = done_->changed.wait_for(lock, patience_, [this] { return done_->yes; });
        }
        if (ended)
            thread_.join();
        else
            thread_.detach();
    }

private:
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool yes = false;
    };

    std::chrono::milliseconds patience_;
    std::shared_ptr<Done> done_;
    std::thread thread_;
};
