#pragma once

#include "PointArchive.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

/// Puts a chart line's chunks away in memory, as copies read back frame by frame, so that the
/// series' reading of chunks put away is tested without a file. It can refuse them, as a full
/// disk does, lose them, as a damaged file does, and it counts the frames read back.
class MemoryPointArchive final : public PointArchive, public std::enable_shared_from_this<MemoryPointArchive> {
public:
    bool refuse = false;
    bool damaged = false; ///< nothing put away reads back
    int framesRead = 0;
    std::atomic<int> chunksHeld = 0; ///< a clear lets its chunks go on a thread of the pool
    std::atomic<std::thread::id> lastLetGoOn; ///< read once chunksHeld has come down

    std::shared_ptr<const ArchivedPoints> put(std::span<const double> xs, std::span<const float> ySlots,
                                              std::span<const std::uint16_t> runs) override
    {
        if (refuse)
            return nullptr;
        auto chunk = std::make_shared<Chunk>(shared_from_this());
        for (std::size_t first = 0; first < xs.size(); first += ArchivedPoints::FrameSize) {
            const std::size_t end = std::min(xs.size(), first + ArchivedPoints::FrameSize);
            PointFrame &frame = chunk->frames.emplace_back();
            frame.xs.assign(xs.begin() + first, xs.begin() + end);
            frame.ySlots.assign(ySlots.begin() + first, ySlots.begin() + end);
            if (!runs.empty())
                frame.runs.assign(runs.begin() + first, runs.begin() + end);
        }
        return chunk;
    }

private:
    struct Chunk final : ArchivedPoints {
        explicit Chunk(std::shared_ptr<MemoryPointArchive> owner) : owner(std::move(owner))
        {
            ++this->owner->chunksHeld;
        }
        ~Chunk() override
        {
            owner->lastLetGoOn = std::this_thread::get_id();
            --owner->chunksHeld;
        }
        bool load(std::size_t frame, PointFrame &out) const override
        {
            ++owner->framesRead;
            if (owner->damaged)
                return false;
            out = frames[frame];
            return true;
        }
        std::shared_ptr<MemoryPointArchive> owner;
        std::vector<PointFrame> frames;
    };
};
