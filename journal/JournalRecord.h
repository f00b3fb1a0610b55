#pragma once

#include "ChartData.h"
#include "RegisterRow.h"
#include "SamplePoints.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <optional>

/// A text is journaled in pieces of a fixed size, each in a record of its own (JournalText.h).
struct TextChunk {
    enum class Kind : quint8 {
        Note = 1,
        Operator = 2,
        Object = 3,
        Comment = 4,
        /// The name of a kept run whose records of one side (the run field: the type of that
        /// side's clear) this run begins with: referred to rather than copied.
        SharedPart = 5,
    };
    static constexpr std::size_t Capacity = 28; ///< UTF-8 bytes a piece holds, zero-padded

    Kind kind = Kind::Note;
    bool first = true; ///< the text begins with this piece
    bool last = true;  ///< the text ends with this piece
    bool copy = false; ///< a detail repeated at a block's start, so that the last block names them all
    ChartRun run = 0;  ///< of a note
    double x = 0;      ///< of a note: its acquisition time
    std::array<char, Capacity> bytes{};

    /// One of the run's details (operator, object, comment).
    bool detail() const { return kind >= Kind::Operator && kind <= Kind::Comment; }
};

/// One entry of the run's journal: what the chart and the register were given, so that replaying
/// the entries in order rebuilds them exactly. Every entry has the same size on disk, so a torn
/// tail is found by length and checksum alone.
struct JournalRecord {
    enum class Type : quint8 {
        ChartPoint = 1,    ///< a sample the recording chart took
        ChartClear = 2,    ///< the chart's points were cleared (also by its record and stop buttons)
        RegisterRow = 3,   ///< a registration
        RegisterClear = 4, ///< the register's rows were cleared
        ChartGap = 5,      ///< the line to the instrument was lost at the time the point holds
        ChartClock = 6,    ///< the clock's time at a chart time, dating the points from there on
        Text = 7,          ///< a piece of a note on the chart or of the run's details
    };

    Type type = Type::ChartPoint;
    ChartSample point; ///< of a ChartPoint
    RegisterRow row;   ///< of a RegisterRow
    ClockAnchor clock; ///< of a ChartClock
    ChartGap gap;      ///< of a ChartGap
    TextChunk text;    ///< of a Text

    static JournalRecord chartPoint(const ChartSample &point);
    static JournalRecord registerRow(const RegisterRow &row);
    static JournalRecord cleared(Type type);
    static JournalRecord chartGap(const ChartGap &gap);
    static JournalRecord chartClock(const ClockAnchor &anchor);
};

/// The fixed layout on disk, little-endian: type u8, bits u8 (a chart point's active channels
/// 0-2, PK1 3, PK2 4), a row's flags or the chart run of a point, gap or clock u16, value
/// f32[3], time f64, then 16 bytes: a chart point's H1, F1, H2, F2 as i32, or a row's local
/// time i64 and 8 zero bytes; last the CRC-32 of the preceding 40 bytes. A chart gap holds its
/// time alone, in the time field; a chart clock its chart time in the time field and the
/// clock's UTC ms as an i64 after it. A text piece holds its kind (1-5) in bits 0-3 of the bits,
/// 0x10 for the first piece, 0x40 for a copy and 0x80 for the last piece, its run in the u16, its x in the time field
/// and its 28 bytes in the value field and the 16 after the time. Journals written before runs were told apart hold run
/// 0.
///
/// Version 1 journals hold such records one after another. Version 2 journals hold the same
/// fields without the CRC, compressed in blocks (JournalBlock.h), each block with its checksum.
namespace JournalFormat {
constexpr std::size_t RecordSize = 44; ///< bytes per record in a version 1 journal
constexpr std::size_t FieldsSize = 40; ///< a record without its CRC
constexpr std::size_t HeaderSize = 24;
constexpr quint16 RecordsVersion = 1;
constexpr quint16 BlocksVersion = 4;         ///< blocks that may name shared parts
constexpr quint16 UnsharedBlocksVersion = 3; ///< blocks that may hold other text pieces, read as version 4
constexpr quint16 UntextedBlocksVersion = 2; ///< blocks without text pieces, read as version 4
constexpr unsigned char Magic[4] = {'K', 'X', 'J', '1'};

using RecordBytes = std::array<unsigned char, RecordSize>;
using HeaderBytes = std::array<unsigned char, HeaderSize>;

RecordBytes encode(const JournalRecord &record);
/// Empty for a record that is torn, damaged or of an unknown type.
std::optional<JournalRecord> decode(const unsigned char *bytes);
/// The first FieldsSize bytes of encode, and their reading; empty for an unknown type.
void encodeFields(const JournalRecord &record, unsigned char *out);
std::optional<JournalRecord> decodeFields(const unsigned char *bytes);

struct Header {
    qint64 startLocalMs = 0;
    quint16 version = BlocksVersion;
};
/// Header: magic "KXJ1", version u16, reserved u16, run start (local ms) i64, reserved u32,
/// CRC-32 of the preceding 20 bytes.
HeaderBytes encodeHeader(qint64 startLocalMs, quint16 version);
/// Empty when the bytes are not a journal's header of a version this program reads.
std::optional<Header> decodeHeader(const unsigned char *bytes);

quint32 crc32(const unsigned char *data, std::size_t size);
} // namespace JournalFormat
