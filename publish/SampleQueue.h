#pragma once

#include "PublishedSample.h"

#include <cstddef>
#include <cstdint>
#include <deque>

/// The samples waiting to be published, oldest first, at most `capacity` of them: when it is full
/// the oldest is dropped for the newest and counted. Not locked: its owner locks.
class SampleQueue {
public:
    explicit SampleQueue(std::size_t capacity) : capacity_(capacity) {}

    void push(const PublishedSample &sample)
    {
        if (samples_.size() >= capacity_) {
            samples_.pop_front();
            ++dropped_;
        }
        samples_.push_back(sample);
    }
    bool empty() const { return samples_.empty(); }
    std::size_t size() const { return samples_.size(); }
    std::size_t capacity() const { return capacity_; }
    const PublishedSample &front() const { return samples_.front(); }
    void pop() { samples_.pop_front(); }
    /// A sample taken out that could not leave goes back first; when newer ones filled its
    /// place meanwhile, it is the oldest and the one dropped.
    void putBack(const PublishedSample &sample)
    {
        if (samples_.size() >= capacity_) {
            ++dropped_;
            return;
        }
        samples_.push_front(sample);
    }
    /// One that can never leave (the broker's limits refuse it) counts as dropped.
    void countDropped() { ++dropped_; }
    /// Publishing switched off: what waits is not wanted any more.
    void clear() { samples_.clear(); }
    /// Samples dropped because the queue was full, or refused for good, since the start.
    std::uint64_t dropped() const { return dropped_; }

private:
    std::size_t capacity_;
    std::deque<PublishedSample> samples_;
    std::uint64_t dropped_ = 0;
};
