/*
 * Builds records of each kind and turns them into and out of the fixed-size little-endian bytes of
 * the journal's records format, and writes and reads the journal header. encodeFields and
 * decodeFields share one layout: a type byte, a bits byte, a 16-bit run or flags field, then the
 * kind's values, with unused bytes left zero. encode and decode wrap that layout with a trailing
 * CRC-32. decodeFields refuses unknown types and malformed text chunks, so any record it returns
 * has a known type.
 */
#include "JournalRecord.h"

#include <QtEndian>

#include <zlib.h>

#include <cmath>
#include <cstring>

JournalRecord JournalRecord::chartPoint(const ChartSample &point)
{
    JournalRecord r;
    r.type = Type::ChartPoint;
    r.point = point;
    return r;
}

JournalRecord JournalRecord::registerRow(const RegisterRow &row)
{
    JournalRecord r;
    r.type = Type::RegisterRow;
    r.row = row;
    return r;
}

JournalRecord JournalRecord::cleared(Type type)
{
    JournalRecord r;
    r.type = type;
    return r;
}

JournalRecord JournalRecord::chartGap(const ChartGap &gap)
{
    JournalRecord r;
    r.type = Type::ChartGap;
    r.gap = gap;
    return r;
}

JournalRecord JournalRecord::chartClock(const ClockAnchor &anchor)
{
    JournalRecord r;
    r.type = Type::ChartClock;
    r.clock = anchor;
    return r;
}

namespace JournalFormat {
namespace {

// Writes the value little-endian and moves the cursor past it, so successive calls lay fields end
// to end.
template <typename T> void put(unsigned char *&at, T value)
{
    qToLittleEndian(value, at);
    at += sizeof(T);
}
template <typename T> T take(const unsigned char *&at)
{
    T value = qFromLittleEndian<T>(at);
    at += sizeof(T);
    return value;
}

} // namespace

quint32 crc32(const unsigned char *data, std::size_t size)
{
    // zlib's, which reads several bytes a step: every block and chart frame is checked on read.
    return quint32(::crc32_z(0, data, size));
}

RecordBytes encode(const JournalRecord &record)
{
    RecordBytes out{};
    encodeFields(record, out.data());
    // The checksum fills the record's last 4 bytes and covers every byte before them.
    qToLittleEndian(crc32(out.data(), RecordSize - 4), out.data() + RecordSize - 4);
    return out;
}

std::optional<JournalRecord> decode(const unsigned char *bytes)
{
    // A mismatch means a torn or damaged record, and readRecords stops there.
    if (qFromLittleEndian<quint32>(bytes + RecordSize - 4) != crc32(bytes, RecordSize - 4))
        return std::nullopt;
    return decodeFields(bytes);
}

void encodeFields(const JournalRecord &record, unsigned char *out)
{
    // Zeroing first leaves the bytes a kind does not use at zero, so equal records give equal
    // bytes and checksums.
    std::memset(out, 0, FieldsSize);
    unsigned char *at = out;
    put(at, quint8(record.type));
    switch (record.type) {
    case JournalRecord::Type::ChartPoint: {
        const ChartSample &p = record.point;
        // Example: channels 0 and 2 active with pk2 on give 1|4|16 = 21.
        put(at, quint8((p.active[0] ? 1 : 0) | (p.active[1] ? 2 : 0) | (p.active[2] ? 4 : 0) | (p.pk1State ? 8 : 0) |
                       (p.pk2State ? 16 : 0)));
        // The run is kept in 16 bits, in the same field decodeFields reads it from.
        put(at, quint16(p.run));
        for (float v : p.channelValue)
            put(at, v);
        put(at, p.measTime);
        for (qint32 level : {p.H1, p.F1, p.H2, p.F2})
            put(at, level);
        break;
    }
    case JournalRecord::Type::RegisterRow: {
        const RegisterRow &r = record.row;
        // Rows have no bits byte; their flags take the 16-bit field instead.
        put(at, quint8(0));
        put(at, r.flags);
        for (float v : r.value)
            put(at, v);
        put(at, r.measTime);
        put(at, r.localMs);
        break;
    }
    case JournalRecord::Type::ChartGap:
        put(at, quint8(0));
        put(at, quint16(record.gap.run));
        // Gaps and clocks skip the three channel-value slots, so their time sits at offset 16,
        // where a point's measTime does.
        at += 3 * sizeof(float);
        put(at, record.gap.at);
        break;
    case JournalRecord::Type::ChartClock:
        put(at, quint8(0));
        put(at, quint16(record.clock.run));
        at += 3 * sizeof(float);
        put(at, record.clock.x);
        put(at, record.clock.utcMs);
        break;
    case JournalRecord::Type::Text: {
        const TextChunk &t = record.text;
        // The low four bits hold the kind, and 0x10, 0x40 and 0x80 mark first, copy and last. 0x20
        // stays clear, which decodeFields checks.
        put(at, quint8(quint8(t.kind) | (t.first ? 0x10 : 0) | (t.copy ? 0x40 : 0) | (t.last ? 0x80 : 0)));
        put(at, quint16(t.run));
        // The first 12 text bytes fill the channel-value slot and the rest follows x, so x lands
        // where a point's measTime does.
        std::memcpy(at, t.bytes.data(), 12);
        at += 12;
        put(at, t.x);
        std::memcpy(at, t.bytes.data() + 12, TextChunk::Capacity - 12);
        break;
    }
    case JournalRecord::Type::ChartClear:
    case JournalRecord::Type::RegisterClear:
        break;
    }
}

std::optional<JournalRecord> decodeFields(const unsigned char *bytes)
{
    const unsigned char *at = bytes;
    JournalRecord r;
    // The three leading fields are read for every type, including those that leave them zero.
    const quint8 type = take<quint8>(at);
    const quint8 bits = take<quint8>(at);
    const quint16 flags = take<quint16>(at);
    switch (JournalRecord::Type(type)) {
    case JournalRecord::Type::ChartPoint: {
        ChartSample &p = r.point;
        p.run = flags;
        for (int k = 0; k < 3; ++k)
            p.active[k] = bits & (1 << k);
        p.pk1State = (bits & 8) ? 1 : 0;
        p.pk2State = (bits & 16) ? 1 : 0;
        for (float &v : p.channelValue)
            v = take<float>(at);
        p.measTime = take<double>(at);
        for (qint32 *level : {&p.H1, &p.F1, &p.H2, &p.F2})
            *level = take<qint32>(at);
        break;
    }
    case JournalRecord::Type::RegisterRow: {
        RegisterRow &row = r.row;
        row.flags = flags;
        for (float &v : row.value)
            v = take<float>(at);
        row.measTime = take<double>(at);
        row.localMs = take<qint64>(at);
        break;
    }
    case JournalRecord::Type::ChartGap:
        r.gap.run = flags;
        at += 3 * sizeof(float);
        r.gap.at = take<double>(at);
        break;
    case JournalRecord::Type::ChartClock:
        r.clock.run = flags;
        at += 3 * sizeof(float);
        r.clock.x = take<double>(at);
        r.clock.utcMs = take<qint64>(at);
        break;
    case JournalRecord::Type::Text: {
        TextChunk &t = r.text;
        const quint8 kind = bits & 0x0F;
        // Kinds outside Note to SharedPart, or a set 0x20 bit, are refused even when the checksum
        // held.
        if (kind < quint8(TextChunk::Kind::Note) || kind > quint8(TextChunk::Kind::SharedPart) || (bits & 0x20))
            return std::nullopt;
        t.kind = TextChunk::Kind(kind);
        t.first = bits & 0x10;
        t.copy = bits & 0x40;
        t.last = bits & 0x80;
        t.run = flags;
        std::memcpy(t.bytes.data(), at, 12);
        at += 12;
        t.x = take<double>(at);
        // A non-finite x is refused like an unknown type.
        if (!std::isfinite(t.x))
            return std::nullopt;
        std::memcpy(t.bytes.data() + 12, at, TextChunk::Capacity - 12);
        break;
    }
    case JournalRecord::Type::ChartClear:
    case JournalRecord::Type::RegisterClear:
        break;
    // Any other type byte fails, which ends a reading of records.
    default:
        return std::nullopt;
    }
    // The type is set only once the kind's fields have decoded.
    r.type = JournalRecord::Type(type);
    return r;
}

HeaderBytes encodeHeader(qint64 startLocalMs, quint16 version)
{
    HeaderBytes out{};
    // Layout: magic, version u16, zero u16, start time i64 at offset 8, zero u32, then the CRC-32
    // of all the bytes before it.
    std::memcpy(out.data(), Magic, sizeof Magic);
    unsigned char *at = out.data() + sizeof Magic;
    put(at, version);
    put(at, quint16(0));
    put(at, startLocalMs);
    put(at, quint32(0));
    put(at, crc32(out.data(), HeaderSize - 4));
    return out;
}

std::optional<Header> decodeHeader(const unsigned char *bytes)
{
    const quint16 version = qFromLittleEndian<quint16>(bytes + 4);
    // Any of the four known versions is accepted, and callers branch on the version themselves.
    if (std::memcmp(bytes, Magic, sizeof Magic) != 0 ||
        (version != RecordsVersion && version != UntextedBlocksVersion && version != UnsharedBlocksVersion &&
         version != BlocksVersion) ||
        qFromLittleEndian<quint32>(bytes + HeaderSize - 4) != crc32(bytes, HeaderSize - 4))
        return std::nullopt;
    return Header{qFromLittleEndian<qint64>(bytes + 8), version};
}

} // namespace JournalFormat
