#pragma once

#include "PublishedSample.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

/// The samples waiting to be published, oldest first, at most `capacity` of them: when it is full
/// the oldest is dropped for the newest and counted. Each sample pushed is given its `order`, so
/// that samples taken out and given back find their places again. Not locked: its owner locks.
class SampleQueue {
public:
    explicit SampleQueue(std::size_t capacity) : capacity_(capacity) {}

    void push(PublishedSample sample)
    {
        if (samples_.size() >= capacity_) {
            samples_.pop_front();
            ++dropped_;
        }
        sample.order = pushed_++;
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
    /// Samples taken out that were not delivered (in whatever order their acknowledgements left
    /// them) go back first, in the order they were pushed: of several runs, the older run first.
    void putBack(std::vector<PublishedSample> samples)
    {
        std::sort(samples.begin(), samples.end(),
                  [](const PublishedSample &a, const PublishedSample &b) { return a.order > b.order; });
        for (const PublishedSample &sample : samples)
            putBack(sample);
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
    std::uint64_t pushed_ = 0;
};
