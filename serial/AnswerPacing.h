#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

/// The blocks waiting for a line that answers each one: one block is on the line at a time
/// and, with an answer wait, the next leaves only once the answer has come or the wait is
/// over, so that two answers never run into one read. Blocks are offered from any thread;
/// the rest is the port's worker's.
class AnswerPacing {
public:
    using Clock = std::chrono::steady_clock;

    /// Blocks that may wait behind the one on the line; only a line that has stopped taking
    /// bytes altogether fills them.
    static constexpr int kMaxBlocks = 256;

    enum class Offer {
        Queued,     ///< waits behind the block on the line
        LineIdle,   ///< nothing is on the line: the worker must be woken to take it
        Dropped,    ///< the queue is full
    };
    Offer offer(std::string block);

    /// The next block for the line, in the order offered; none when nothing waits, and the
    /// line counts as idle until the next offer.
    std::optional<std::string> take();

    /// The block on the line has left at `now`. True when the next may be taken at once; with
    /// an answer wait it waits for answered() or expired().
    bool left(Clock::time_point now, std::chrono::milliseconds answerWait);
    /// Data arrived: true when an answer was awaited, and the next block may go.
    bool answered();
    /// True once, when the answer awaited has not come by its time: the next block may go.
    bool expired(Clock::time_point now);
    /// Until when an answer is awaited; none when none is.
    std::optional<Clock::time_point> deadline() const;

private:
    std::mutex mutex_; // the queue and the line's state, for the offers from other threads
    std::deque<std::string> queue_;
    bool lineBusy_ = false;
    std::optional<Clock::time_point> deadline_; // the worker's own
};
