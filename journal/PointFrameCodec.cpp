/*
 * Packs a frame of points losslessly. Each value's bit pattern is read as an unsigned integer and
 * replaced by its difference from the one before (the first from zero). The differences are split
 * into byte planes laid out as all x planes, then the y-slot planes, then the optional run planes,
 * and the whole is compressed as one zstd frame. Decoding reverses each step. Scratch buffers and
 * compressor contexts are thread_local, so repeated calls on one thread reuse them without
 * locking.
 */
#include "PointFrameCodec.h"

#include <zstd.h>

#include <QtGlobal>

#include <bit>
#include <memory>

namespace {

// The zstd compression level passed to every encode.
constexpr int Level = 3;

// Plane b holds byte b of every difference. Example: two uint16 differences 0x0102 and 0x0003
// become the bytes 02 03 01 00.
template <typename Unsigned> void putPlanes(std::span<const Unsigned> differences, unsigned char *out)
{
    const std::size_t n = differences.size();
    for (std::size_t b = 0; b < sizeof(Unsigned); ++b)
        for (std::size_t i = 0; i < n; ++i)
            out[b * n + i] = static_cast<unsigned char>(differences[i] >> (8 * b));
}

// The values back from their planes of differences, each added to the one before it.
template <typename Unsigned, typename Value> void takePlanes(const unsigned char *in, std::size_t n, Value *out)
{
    static_assert(sizeof(Unsigned) == sizeof(Value));
    Unsigned previous = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Unsigned difference = 0;
        for (std::size_t b = 0; b < sizeof(Unsigned); ++b)
            difference |= Unsigned(in[b * n + i]) << (8 * b);
        // Unsigned addition wraps, which undoes the wrapped subtraction exactly, so every bit
        // pattern comes back, NaNs included.
        previous = Unsigned(previous + difference);
        out[i] = std::bit_cast<Value>(previous);
    }
}

template <typename Unsigned, typename Value> void differences(std::span<const Value> values, std::vector<Unsigned> &out)
{
    out.resize(values.size());
    Unsigned previous = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto bits = std::bit_cast<Unsigned>(values[i]);
        // Wraps when a value's bits are below the previous one's: bits 10, 12, 11 give 10, 2 and
        // the all-ones pattern.
        out[i] = Unsigned(bits - previous);
        previous = bits;
    }
}

std::size_t rawSize(std::size_t count, bool runs)
{
    // Twelve bytes a point, or fourteen with runs.
    return count * (sizeof(double) + sizeof(float) + (runs ? sizeof(std::uint16_t) : 0));
}

} // namespace

namespace PointFrameCodec {

bool encode(std::span<const double> xs, std::span<const float> ySlots, std::span<const std::uint16_t> runs,
            std::vector<unsigned char> &out)
{
    thread_local std::vector<unsigned char> raw;
    thread_local std::vector<std::uint64_t> dx;
    thread_local std::vector<std::uint32_t> dy;
    thread_local std::vector<std::uint16_t> dr;
    thread_local const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> zstd(ZSTD_createCCtx(), ZSTD_freeCCtx);
    if (!zstd)
        return false;
    // ySlots, and runs when not empty, must each hold xs.size() entries, because their planes are
    // placed by this count.
    const std::size_t n = xs.size();
    raw.resize(rawSize(n, !runs.empty()));
    differences(xs, dx);
    differences(ySlots, dy);
    putPlanes<std::uint64_t>(dx, raw.data());
    putPlanes<std::uint32_t>(dy, raw.data() + n * sizeof(double));
    if (!runs.empty()) {
        differences(runs, dr);
        putPlanes<std::uint16_t>(dr, raw.data() + n * (sizeof(double) + sizeof(float)));
    }
    // Earlier contents of out are kept and the frame is appended after them.
    const std::size_t at = out.size();
    out.resize(at + ZSTD_compressBound(raw.size()));
    const std::size_t written =
        ZSTD_compressCCtx(zstd.get(), out.data() + at, out.size() - at, raw.data(), raw.size(), Level);
    if (ZSTD_isError(written))
        qFatal("zstd: %s", ZSTD_getErrorName(written)); // the bound makes room for any input
    // Shrinks the worst-case bound down to the bytes actually written.
    out.resize(at + written);
    return true;
}

bool decode(std::span<const unsigned char> bytes, std::size_t count, bool runs, PointFrame &out)
{
    thread_local std::vector<unsigned char> raw;
    thread_local const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> zstd(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!zstd)
        return false;
    // The expected size follows from count and the runs flag; a frame that inflates to any other
    // size is rejected just below.
    raw.resize(rawSize(count, runs));
    const std::size_t got = ZSTD_decompressDCtx(zstd.get(), raw.data(), raw.size(), bytes.data(), bytes.size());
    if (ZSTD_isError(got) || got != raw.size())
        return false;
    out.xs.resize(count);
    out.ySlots.resize(count);
    // Without runs in the frame, any runs left in out are cleared.
    out.runs.resize(runs ? count : 0);
    takePlanes<std::uint64_t>(raw.data(), count, out.xs.data());
    takePlanes<std::uint32_t>(raw.data() + count * sizeof(double), count, out.ySlots.data());
    if (runs)
        takePlanes<std::uint16_t>(raw.data() + count * (sizeof(double) + sizeof(float)), count, out.runs.data());
    return true;
}

} // namespace PointFrameCodec
