#pragma once

#include "PointArchive.h"

#include <cstdint>
#include <span>
#include <vector>

/// A frame of a chart line's points in a few bytes each: the differences of the x's, of the
/// values' slots and of the runs as unsigned integers of their IEEE bits, in byte planes, in one
/// zstd frame. Every bit comes back as it went.
namespace PointFrameCodec {

/// Appends the frame's bytes to `out`; `runs` is empty or one per point. False when no room
/// for the compressor could be had.
bool encode(std::span<const double> xs, std::span<const float> ySlots, std::span<const std::uint16_t> runs,
            std::vector<unsigned char> &out);

/// The `count` points of a frame encoded with or without their runs; false when the bytes are
/// not such a frame.
bool decode(std::span<const unsigned char> bytes, std::size_t count, bool runs, PointFrame &out);

} // namespace PointFrameCodec
