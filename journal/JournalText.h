#pragma once

#include "JournalRecord.h"
#include "RunDetails.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

/// The records of a text, in pieces of TextChunk::Capacity UTF-8 bytes, the last one marked. A
/// piece never ends inside a character; an empty text is one empty piece.
std::vector<JournalRecord> textRecords(TextChunk::Kind kind, const QString &text, ChartRun run = 0, double x = 0);

/// The records of the run's details: every field, also an empty one, so that a field the
/// operator emptied reads back empty.
std::vector<JournalRecord> detailRecords(const RunDetails &details);

/// Puts texts together from their pieces as the journal is read in order. The pieces of a text
/// may be parted by a block's copies, so originals and copies of each kind gather apart.
class TextAssembler {
public:
    /// The text the piece completes; empty while it is not the last one, and for the pieces of a
    /// text whose first or last piece is missing.
    std::optional<QString> add(const TextChunk &piece);

    /// Longer than any text the program writes: a longer one is not a text of ours.
    static constexpr qsizetype MaxBytes = 4096;

private:
    std::array<std::optional<QByteArray>, 10> gathering_; // (kind - 1) * 2 + copy
};

/// The run's details as the texts read so far set them.
class DetailsReader {
public:
    /// Takes a text piece; those of notes are not the details'.
    void add(const TextChunk &piece);
    const RunDetails &details() const { return details_; }

private:
    TextAssembler texts_;
    RunDetails details_;
};
