/*
 * Keeps the blocks in a mutex-guarded queue and hands them to the worker one at a time. The busy
 * flag, set by offer and cleared by take when the queue runs dry, decides which offer wakes the
 * worker. The answer deadline set by left is cleared by whichever of answered or expired comes
 * first.
 */
#include "AnswerPacing.h"

#include <utility>

AnswerPacing::Offer AnswerPacing::offer(std::string block)
{
    std::lock_guard lock(mutex_);
    if (int(queue_.size()) >= kMaxBlocks)
        return Offer::Dropped;
    queue_.push_back(std::move(block));
    // Only the offer that finds the line idle reports LineIdle, so one wake-up is asked for per
    // idle spell.
    return std::exchange(lineBusy_, true) ? Offer::Queued : Offer::LineIdle;
}

std::optional<std::string> AnswerPacing::take()
{
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
        lineBusy_ = false;
        return std::nullopt;
    }
    std::string block = std::move(queue_.front());
    queue_.pop_front();
    return block;
}

bool AnswerPacing::left(Clock::time_point now, std::chrono::milliseconds answerWait)
{
    if (answerWait <= std::chrono::milliseconds::zero())
        return true;
    deadline_ = now + answerWait;
    return false;
}

bool AnswerPacing::answered()
{
    return std::exchange(deadline_, std::nullopt).has_value();
}

bool AnswerPacing::expired(Clock::time_point now)
{
    if (!deadline_ || now < *deadline_)
        return false;
    deadline_.reset();
    return true;
}

std::optional<AnswerPacing::Clock::time_point> AnswerPacing::deadline() const
{
    return deadline_;
}
