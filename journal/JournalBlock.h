#pragma once

#include "JournalRecord.h"
#include "JournalSummary.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

/// The blocks of a version 2 journal, after its header (docs/run-store.md describes them for
/// other programs). A block, little-endian:
///   header, 48 bytes: magic "KXB1", payload size u32, record count u32, flags u32 (bit 0: the
///     run has details as of the block's end; they are found from the last block backwards, at
///     the latest in a block that begins with copies of them, one in every CopiesEvery), then the
///     journal's summary as it stands after the block's records (chart points u64, register rows
///     u64, last acquisition time f64), the payload's CRC-32, the CRC-32 of the 44 bytes before;
///   payload: one zstd frame of the block's records, laid out in columns (JournalBlock.cpp);
///   trailer, 8 bytes: the block's whole length u32 and "KXBE", so that the last block, and with
///     it the run's summary, is found from the end of the file without reading the rest.
/// A block is written whole at each flush: a torn tail is an incomplete last block, and a
/// damaged block costs its own records only, as the next block's header is found by its magic.
namespace JournalBlock {
constexpr std::size_t HeaderSize = 48;
constexpr std::size_t TrailerSize = 8;
constexpr std::size_t MaxRecords = std::size_t(1) << 16;
/// Above the longest block MaxRecords can make (their 2.6 MB compressed at worst, framed).
constexpr std::size_t MaxLength = std::size_t(4) << 20;
constexpr unsigned char Magic[4] = {'K', 'X', 'B', '1'};
constexpr unsigned char EndMagic[4] = {'K', 'X', 'B', 'E'};
/// A writer's first block, and every so many after it, begins with copies of the run's details.
constexpr int CopiesEvery = 64;
constexpr quint32 HasDetails = 1;

struct Header {
    quint32 payloadSize = 0;
    quint32 records = 0;
    quint32 flags = 0;
    JournalSummary summary; ///< without its start, which is the journal header's
    quint32 payloadCrc = 0;

    qint64 length() const { return qint64(HeaderSize + payloadSize + TrailerSize); }
};

/// Empty unless the bytes are a sound block header of plausible sizes.
std::optional<Header> decodeHeader(const unsigned char *bytes);
/// The block length a trailer names; empty when the bytes are not a trailer.
std::optional<quint32> decodeTrailer(const unsigned char *bytes);

class Encoder {
public:
    Encoder();
    ~Encoder();
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    /// Appends to `out` the blocks of `count` records, at most MaxRecords each; `summary` counts
    /// them as they go, and each block carries it as it stands after the block. The first block,
    /// and one in every CopiesEvery, begins with copies of the run's details as the records
    /// before it left them.
    void encode(const JournalRecord *records, std::size_t count, JournalSummary &summary,
                std::vector<unsigned char> &out);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

class Decoder {
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    /// Replaces `out` with the block's records; false when the payload fails its checksum or
    /// does not decode to the records its header announces.
    bool decode(const Header &header, const unsigned char *payload, std::vector<JournalRecord> &out);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
} // namespace JournalBlock
