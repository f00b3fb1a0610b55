/*
 * Splits texts into fixed-size journal records and joins them back. textRecords cuts a text's
 * UTF-8 into pieces of at most TextChunk::Capacity bytes and marks the first and last.
 * TextAssembler gathers pieces by kind and copy flag until a last piece completes a text.
 * DetailsReader feeds detail pieces through one to keep the latest operator, object and comment.
 */
#include "JournalText.h"

#include <algorithm>
#include <cstring>

std::vector<JournalRecord> textRecords(TextChunk::Kind kind, const QString &text, ChartRun run, double x)
{
    const QByteArray utf8 = text.toUtf8();
    std::vector<JournalRecord> records;
    qsizetype at = 0;
    // The do-while makes an empty text still yield one piece, marked both first and last.
    do {
        qsizetype end = std::min<qsizetype>(utf8.size(), at + qsizetype(TextChunk::Capacity));
        // Back to a character's first byte, so that each piece is whole UTF-8.
        while (end < utf8.size() && end > at && (quint8(utf8[end]) & 0xC0) == 0x80)
            --end;
        JournalRecord record;
        record.type = JournalRecord::Type::Text;
        record.text.kind = kind;
        record.text.run = run;
        record.text.x = x;
        record.text.first = at == 0;
        record.text.last = end == utf8.size();
        // Bytes left over in the zero-initialised array stay zero, which TextAssembler reads as
        // the piece's end.
        std::memcpy(record.text.bytes.data(), utf8.constData() + at, std::size_t(end - at));
        records.push_back(record);
        at = end;
    } while (at < utf8.size());
    return records;
}

std::vector<JournalRecord> detailRecords(const RunDetails &details)
{
    std::vector<JournalRecord> records;
    // Every field is written, even an empty one, each as its own text at run 0 and x 0.
    for (const auto &[kind, text] : {std::pair{TextChunk::Kind::Operator, details.operatorName},
                                     std::pair{TextChunk::Kind::Object, details.object},
                                     std::pair{TextChunk::Kind::Comment, details.comment}}) {
        const std::vector<JournalRecord> field = textRecords(kind, text);
        records.insert(records.end(), field.begin(), field.end());
    }
    return records;
}

std::optional<QString> TextAssembler::add(const TextChunk &piece)
{
    // A text whose end was lost (a crash between its pieces, a damaged block) is dropped when the
    // next one begins, rather than joined to it.
    std::optional<QByteArray> &text = gathering_[std::size_t(quint8(piece.kind) - 1) * 2 + (piece.copy ? 1 : 0)];
    // A first piece always restarts its slot, dropping any text left unfinished there.
    if (piece.first)
        text = QByteArray();
    if (!text)
        return std::nullopt; // the rest of a text whose beginning was lost
    const char *bytes = piece.bytes.data();
    text->append(bytes, qsizetype(std::find(bytes, bytes + TextChunk::Capacity, '\0') - bytes));
    // Past MaxBytes the text is dropped and the slot emptied, so its remaining pieces are ignored
    // until a new first piece arrives.
    if (text->size() > MaxBytes) {
        text.reset();
        return std::nullopt;
    }
    if (!piece.last)
        return std::nullopt;
    const QString whole = QString::fromUtf8(*text);
    text.reset();
    return whole;
}

void DetailsReader::add(const TextChunk &piece)
{
    if (!piece.detail())
        return;
    const std::optional<QString> text = texts_.add(piece);
    if (!text)
        return;
    // A later text of the same kind replaces the earlier one, so the last complete one read is
    // kept.
    switch (piece.kind) {
    case TextChunk::Kind::Operator:
        details_.operatorName = *text;
        break;
    case TextChunk::Kind::Object:
        details_.object = *text;
        break;
    case TextChunk::Kind::Comment:
        details_.comment = *text;
        break;
    default:
        break;
    }
}
