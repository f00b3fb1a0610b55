/*
 * Packs journal records into self-checking blocks and unpacks them. A block is a header (magic,
 * sizes, flags, summary, payload CRC and header CRC), then a zstd payload of the records
 * rearranged into columns, then a trailer of the block's whole length and an end magic.
 * Encoder::encode cuts records into blocks of at most MaxRecords, putting detail copies first at
 * intervals. Decoder::decode checks, decompresses and rebuilds each record by summing its field
 * differences.
 */
#include "JournalBlock.h"

#include <QtEndian>

#include <zstd.h>

#include <array>
#include <cstring>
#include <type_traits>

namespace JournalBlock {
namespace {

// A block's records become columns before compression: first every record's type byte, then,
// type by type, each field of the records of that type as the difference from the same field of
// the type's previous record, split into byte planes. Successive samples differ little, so the
// planes are mostly runs of equal bytes, and the register's values repeat the chart's.
struct Field {
    std::size_t offset, width;
};
// The type byte at offset 0 and these eight fields cover bytes 0 to 39 of a record's encoded
// fields; this order is the order of the planes in the payload.
constexpr std::array<Field, 8> Fields{{{1, 1}, {2, 2}, {4, 4}, {8, 4}, {12, 4}, {16, 8}, {24, 8}, {32, 8}}};
constexpr quint8 FirstType = 1, LastType = 7;
// A block of MaxRecords records that zstd cannot shrink at all still fits within MaxLength.
static_assert(HeaderSize + ZSTD_COMPRESSBOUND(MaxRecords * JournalFormat::FieldsSize) + TrailerSize <= MaxLength);
constexpr int Level = 3;

quint64 load(const unsigned char *at, std::size_t width)
{
    quint64 v = 0;
    for (std::size_t b = 0; b < width; ++b)
        v |= quint64(at[b]) << (8 * b);
    return v;
}

void store(unsigned char *at, std::size_t width, quint64 v)
{
    for (std::size_t b = 0; b < width; ++b)
        at[b] = static_cast<unsigned char>(v >> (8 * b));
}

// One field of a type's records as the differences of each from the one before, into byte planes.
template <std::size_t Width>
void difference(const unsigned char *fields, const std::vector<quint32> &group, std::size_t offset,
                unsigned char *planes)
{
    const std::size_t count = group.size();
    // The type's first record is differenced from 0, so its value goes in as it is.
    quint64 previous = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const quint64 value = load(fields + std::size_t(group[k]) * JournalFormat::FieldsSize + offset, Width);
        // Unsigned subtraction wraps and only the low Width bytes are kept, which addUp undoes
        // modulo the same width. For width 2, 0x0100 then 0x00FF gives 0xFFFF, and 0x0100 + 0xFFFF
        // = 0x100FF stores back as 0x00FF.
        const quint64 difference = value - previous;
        previous = value;
        // Plane b holds byte b of every record's difference in turn: with 3 records of width 2,
        // bytes 0 to 2 are the low bytes and 3 to 5 the high ones.
        for (std::size_t b = 0; b < Width; ++b)
            planes[b * count + k] = static_cast<unsigned char>(difference >> (8 * b));
    }
}

// One field of a type's records from its byte planes: each difference gathered and added to the
// one before, the field's width known to the compiler (storing that many bytes drops the carry).
template <std::size_t Width>
void addUp(const unsigned char *planes, const std::vector<quint32> &group, std::size_t offset, unsigned char *fields)
{
    const std::size_t count = group.size();
    quint64 value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        quint64 difference = 0;
        for (std::size_t b = 0; b < Width; ++b)
            difference |= quint64(planes[b * count + k]) << (8 * b);
        value += difference;
        store(fields + std::size_t(group[k]) * JournalFormat::FieldsSize + offset, Width, value);
    }
}

// Calls `step` with a field's width as a constant of its type.
template <typename Step> void withWidth(std::size_t width, Step step)
{
    switch (width) {
    case 1:
        return step(std::integral_constant<std::size_t, 1>{});
    case 2:
        return step(std::integral_constant<std::size_t, 2>{});
    case 4:
        return step(std::integral_constant<std::size_t, 4>{});
    default:
        return step(std::integral_constant<std::size_t, 8>{});
    }
}

// The records of each type, in order.
void groupByType(const unsigned char *types, std::size_t count, std::array<std::vector<quint32>, LastType + 1> &groups)
{
    for (auto &group : groups)
        group.clear();
    for (std::size_t i = 0; i < count; ++i)
        groups[types[i]].push_back(quint32(i));
}

} // namespace

// The run's details as the records so far left them, as the pieces of each field: repeated at
// every block's start, they make the last block name them all.
class DetailCopies {
public:
    void follow(const JournalRecord &record)
    {
        if (record.type != JournalRecord::Type::Text || !record.text.detail())
            return;
        // The field is the kind's distance from Operator and must land in 0 to 2, the slots of the
        // arrays.
        const std::size_t field = std::size_t(record.text.kind) - std::size_t(TextChunk::Kind::Operator);
        // A piece after an unfinished one continues that text, and a piece after a finished one
        // starts anew: pieces A, B (last), C leave pending A, B, then C alone.
        if (pending_[field].empty() || !pending_[field].back().text.last)
            pending_[field].push_back(record);
        else
            pending_[field] = {record};
        // whole_ changes only when a text is complete, so a text cut off midway leaves the
        // previous complete one in place.
        if (record.text.last)
            whole_[field] = pending_[field];
    }
    bool any() const
    {
        // A field whose complete text is a single piece starting with a zero byte is left out.
        for (const std::vector<JournalRecord> &field : whole_)
            if (field.size() > 1 || (field.size() == 1 && field.front().text.bytes[0] != 0))
                return true;
        return false;
    }
    /// The copies a block begins with: the fields that are not empty.
    void copies(std::vector<JournalRecord> &out) const
    {
        out.clear();
        for (const std::vector<JournalRecord> &field : whole_)
            if (field.size() > 1 || (field.size() == 1 && field.front().text.bytes[0] != 0))
                for (JournalRecord piece : field) {
                    piece.text.copy = true;
                    out.push_back(piece);
                }
    }

private:
    // pending_ gathers each field's current text piece by piece, and whole_ holds its latest
    // complete text.
    std::array<std::vector<JournalRecord>, 3> pending_, whole_;
};

struct Encoder::Context {
    ZSTD_CCtx *zstd = ZSTD_createCCtx();
    std::vector<unsigned char> fields, raw;
    std::array<std::vector<quint32>, LastType + 1> groups;
    DetailCopies details;
    std::vector<JournalRecord> copies;
    int blocksSinceCopies = 0;
    ~Context() { ZSTD_freeCCtx(zstd); }
};

struct Decoder::Context {
    ZSTD_DCtx *zstd = ZSTD_createDCtx();
    std::vector<unsigned char> fields, raw;
    std::array<std::vector<quint32>, LastType + 1> groups;
    ~Context() { ZSTD_freeDCtx(zstd); }
};

Encoder::Encoder() : m_context(std::make_unique<Context>()) {}
Encoder::~Encoder() = default;
Decoder::Decoder() : m_context(std::make_unique<Context>()) {}
Decoder::~Decoder() = default;

std::optional<Header> decodeHeader(const unsigned char *bytes)
{
    // A header is believed only when both its magic and its CRC over all but its last four bytes
    // agree, so the magic turning up by chance in damaged data is refused.
    if (std::memcmp(bytes, Magic, sizeof Magic) != 0 ||
        qFromLittleEndian<quint32>(bytes + HeaderSize - 4) != JournalFormat::crc32(bytes, HeaderSize - 4))
        return std::nullopt;
    Header h;
    h.payloadSize = qFromLittleEndian<quint32>(bytes + 4);
    h.records = qFromLittleEndian<quint32>(bytes + 8);
    h.flags = qFromLittleEndian<quint32>(bytes + 12);
    h.summary.chartPoints = qFromLittleEndian<quint64>(bytes + 16);
    h.summary.registerRows = qFromLittleEndian<quint64>(bytes + 24);
    h.summary.lastTime = qFromLittleEndian<double>(bytes + 32);
    h.payloadCrc = qFromLittleEndian<quint32>(bytes + 40);
    // Zero records, too many, or a payload above zstd's bound for MaxRecords records are refused,
    // so a reader never sizes buffers beyond one full block.
    if (h.records == 0 || h.records > MaxRecords ||
        h.payloadSize > ZSTD_compressBound(MaxRecords * JournalFormat::FieldsSize))
        return std::nullopt;
    return h;
}

std::optional<quint32> decodeTrailer(const unsigned char *bytes)
{
    if (std::memcmp(bytes + 4, EndMagic, sizeof EndMagic) != 0)
        return std::nullopt;
    return qFromLittleEndian<quint32>(bytes);
}

void Encoder::encode(const JournalRecord *records, std::size_t count, JournalSummary &summary,
                     std::vector<unsigned char> &out)
{
    constexpr std::size_t Size = JournalFormat::FieldsSize;
    Context &c = *m_context;
    for (std::size_t first = 0; first < count;) {
        c.copies.clear();
        // The first block an Encoder writes, and every CopiesEvery-th after it, begins with the
        // details as earlier records left them, taken before this block's records are followed.
        if (c.blocksSinceCopies++ % CopiesEvery == 0)
            c.details.copies(c.copies);
        // Copies take room from the block's own records, so a block never holds more than
        // MaxRecords in all.
        const std::size_t own = std::min(MaxRecords - c.copies.size(), count - first);
        const std::size_t n = c.copies.size() + own;
        c.fields.resize(n * Size);
        c.raw.resize(n * Size);
        unsigned char *at = c.raw.data();
        for (std::size_t i = 0; i < n; ++i) {
            const bool copy = i < c.copies.size();
            const JournalRecord &record = copy ? c.copies[i] : records[first + i - c.copies.size()];
            JournalFormat::encodeFields(record, c.fields.data() + i * Size);
            if (!copy) {
                // Only the run's own records enter the summary and the details, so copies are
                // never counted twice.
                summary.add(record);
                c.details.follow(record);
            }
            *at++ = c.fields[i * Size];
        }
        first += own;
        groupByType(c.raw.data(), n, c.groups);
        for (quint8 type = FirstType; type <= LastType; ++type) {
            const std::vector<quint32> &group = c.groups[type];
            for (const Field &field : Fields) {
                withWidth(field.width, [&](auto width) {
                    difference<decltype(width)::value>(c.fields.data(), group, field.offset, at);
                });
                // at walks over raw: n type bytes, then for each type from 1 to 7 each field's
                // planes, width times the group's size bytes apiece.
                at += field.width * group.size();
            }
        }

        const std::size_t headerAt = out.size();
        // Room for the worst case first; shrunk to the real size once the payload's length is
        // known.
        out.resize(headerAt + HeaderSize + ZSTD_compressBound(c.raw.size()) + TrailerSize);
        unsigned char *header = out.data() + headerAt;
        const std::size_t payload = ZSTD_compressCCtx(c.zstd, header + HeaderSize,
                                                      out.size() - headerAt - HeaderSize - TrailerSize,
                                                      c.raw.data(), c.raw.size(), Level);
        if (ZSTD_isError(payload))
            qFatal("zstd: %s", ZSTD_getErrorName(payload)); // the bound makes room for any input
        std::memcpy(header, Magic, sizeof Magic);
        qToLittleEndian(quint32(payload), header + 4);
        qToLittleEndian(quint32(n), header + 8);
        // Set once any field has a complete non-empty text, including texts completed within this
        // block.
        qToLittleEndian(c.details.any() ? HasDetails : quint32(0), header + 12);
        // The caller's summary after this block's records, so each header carries the totals up to
        // its own end.
        qToLittleEndian(quint64(summary.chartPoints), header + 16);
        qToLittleEndian(quint64(summary.registerRows), header + 24);
        qToLittleEndian(summary.lastTime, header + 32);
        qToLittleEndian(JournalFormat::crc32(header + HeaderSize, payload), header + 40);
        // The header CRC covers everything before it, the payload CRC included.
        qToLittleEndian(JournalFormat::crc32(header, HeaderSize - 4), header + 44);
        unsigned char *trailer = header + HeaderSize + payload;
        // The whole block's length, header and trailer included, which a reader compares with the
        // length the header implies.
        qToLittleEndian(quint32(HeaderSize + payload + TrailerSize), trailer);
        std::memcpy(trailer + 4, EndMagic, sizeof EndMagic);
        out.resize(headerAt + HeaderSize + payload + TrailerSize);
    }
}

bool Decoder::decode(const Header &header, const unsigned char *payload, std::vector<JournalRecord> &out)
{
    constexpr std::size_t Size = JournalFormat::FieldsSize;
    Context &c = *m_context;
    out.clear();
    if (JournalFormat::crc32(payload, header.payloadSize) != header.payloadCrc)
        return false;
    const std::size_t n = header.records;
    c.raw.resize(n * Size);
    const std::size_t got = ZSTD_decompressDCtx(c.zstd, c.raw.data(), c.raw.size(), payload, header.payloadSize);
    // Anything but exactly n records' worth of bytes is refused, so every plane below lies within
    // raw.
    if (ZSTD_isError(got) || got != c.raw.size())
        return false;
    // Every type byte must be 1 to 7 before grouping, which indexes the groups by it.
    for (std::size_t i = 0; i < n; ++i)
        if (c.raw[i] < FirstType || c.raw[i] > LastType)
            return false;
    groupByType(c.raw.data(), n, c.groups);
    c.fields.assign(n * Size, 0);
    const unsigned char *at = c.raw.data() + n;
    for (quint8 type = FirstType; type <= LastType; ++type) {
        const std::vector<quint32> &group = c.groups[type];
        for (quint32 i : group)
            c.fields[i * Size] = type;
        for (const Field &field : Fields) {
            withWidth(field.width,
                      [&](auto width) { addUp<decltype(width)::value>(at, group, field.offset, c.fields.data()); });
            at += field.width * group.size();
        }
    }
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // One record that decodeFields refuses fails the whole block, with out holding the records
        // before it.
        std::optional<JournalRecord> record = JournalFormat::decodeFields(c.fields.data() + i * Size);
        if (!record)
            return false;
        out.push_back(*record);
    }
    return true;
}

} // namespace JournalBlock
