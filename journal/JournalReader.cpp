#include "JournalReader.h"

#include "JournalBlock.h"
#include "JournalText.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace {

using RecordVisitor = std::function<void(const JournalRecord &)>;

// Counts the record and hands it on; the details' copies only tell the details.
void take(JournalScan &scan, DetailsReader &details, const RecordVisitor &visit, const JournalRecord &record)
{
    if (record.type == JournalRecord::Type::Text) {
        details.add(record.text);
        scan.details = details.details();
        if (record.text.copy)
            return;
    }
    scan.summary.add(record);
    if (visit)
        visit(record);
}

bool readExactly(QFile &file, qint64 at, unsigned char *into, qint64 size)
{
    if (file.pos() != at && !file.seek(at))
        return false;
    return file.read(reinterpret_cast<char *>(into), size) == size;
}

void readRecords(QFile &file, JournalScan &scan, const RecordVisitor &visit, const Progress &progress)
{
    constexpr std::size_t Size = JournalFormat::RecordSize;
    std::vector<unsigned char> chunk(Size * 16384);
    DetailsReader details;
    for (;;) {
        if (progress && !progress(scan.goodLength, scan.fileLength)) {
            scan.stopped = true;
            return;
        }
        const qint64 got = file.read(reinterpret_cast<char *>(chunk.data()), qint64(chunk.size()));
        if (got <= 0)
            return;
        for (std::size_t at = 0; at + Size <= std::size_t(got); at += Size) {
            const auto record = JournalFormat::decode(chunk.data() + at);
            if (!record)
                return;
            take(scan, details, visit, *record);
            scan.goodLength += qint64(Size);
        }
        if (std::size_t(got) % Size != 0)
            return; // a partial record: the file ends inside it, whatever follows a short read
    }
}

// The next sound block header at or after `from`; -1 when there is none before `end`.
qint64 findBlock(QFile &file, qint64 from, qint64 end)
{
    constexpr qint64 Header = qint64(JournalBlock::HeaderSize);
    std::vector<unsigned char> window(1 << 20);
    for (qint64 base = from; base + Header <= end;) {
        const qint64 want = std::min<qint64>(qint64(window.size()), end - base);
        if (!file.seek(base))
            return -1;
        const qint64 got = file.read(reinterpret_cast<char *>(window.data()), want);
        if (got < Header)
            return -1;
        for (qint64 i = 0; i + Header <= got; ++i)
            if (window[i] == JournalBlock::Magic[0] && JournalBlock::decodeHeader(window.data() + i))
                return base + i;
        base += got - Header + 1;
    }
    return -1;
}

bool trailerMatches(const unsigned char *trailer, const JournalBlock::Header &header)
{
    const std::optional<quint32> length = JournalBlock::decodeTrailer(trailer);
    return length && qint64(*length) == header.length();
}

void readBlocks(QFile &file, JournalScan &scan, const RecordVisitor &visit, const Progress &progress)
{
    constexpr qint64 ProgressStep = 1 << 16;
    JournalBlock::Decoder decoder;
    DetailsReader details;
    std::vector<JournalRecord> records;
    std::vector<unsigned char> payload;
    unsigned char head[JournalBlock::HeaderSize];
    qint64 reported = -ProgressStep;
    for (qint64 at = scan.goodLength; at + qint64(sizeof head) <= scan.fileLength;) {
        if (progress && at - reported >= ProgressStep) {
            reported = at;
            if (!progress(at, scan.fileLength)) {
                scan.stopped = true;
                return;
            }
        }
        if (!readExactly(file, at, head, sizeof head))
            return;
        const std::optional<JournalBlock::Header> header = JournalBlock::decodeHeader(head);
        if (!header) {
            const qint64 next = findBlock(file, at + 1, scan.fileLength);
            if (next < 0)
                return; // a torn or damaged tail
            ++scan.damagedBlocks;
            scan.damagedBytes += next - at;
            at = next;
            continue;
        }
        if (at + header->length() > scan.fileLength)
            return; // the last block, torn by the end
        payload.resize(header->payloadSize + JournalBlock::TrailerSize);
        if (!readExactly(file, at + qint64(sizeof head), payload.data(), qint64(payload.size())))
            return;
        if (!trailerMatches(payload.data() + header->payloadSize, *header) ||
            !decoder.decode(*header, payload.data(), records)) {
            ++scan.damagedBlocks;
            scan.damagedBytes += header->length();
            at += header->length();
            continue;
        }
        for (const JournalRecord &record : records)
            take(scan, details, visit, record);
        at += header->length();
        scan.goodLength = at;
    }
}

} // namespace

OutcomeOf<qint64> readJournalStart(const QString &path)
{
    const JournalScan scan = readJournal(path, {}, [](qint64, qint64) { return false; });
    return scan.valid ? OutcomeOf<qint64>::done(scan.summary.startLocalMs) : OutcomeOf<qint64>::failed(scan.error);
}

JournalScan readJournal(const QString &path, const RecordVisitor &visit, const Progress &progress)
{
    JournalScan scan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        scan.error = file.errorString();
        return scan;
    }
    scan.fileLength = file.size();
    JournalFormat::HeaderBytes header{};
    const auto start = readExactly(file, 0, header.data(), qint64(header.size()))
                           ? JournalFormat::decodeHeader(header.data())
                           : std::nullopt;
    if (!start) {
        scan.error = QStringLiteral("nie jest to zapis pomiarów");
        return scan;
    }
    scan.valid = true;
    scan.version = start->version;
    scan.summary.startLocalMs = start->startLocalMs;
    scan.goodLength = qint64(header.size());
    if (scan.version == JournalFormat::RecordsVersion)
        readRecords(file, scan, visit, progress);
    else
        readBlocks(file, scan, visit, progress);
    return scan;
}

std::optional<JournalScan> readJournalEnd(const QString &path)
{
    QFile file(path);
    JournalFormat::HeaderBytes header{};
    if (!file.open(QIODevice::ReadOnly) || !readExactly(file, 0, header.data(), qint64(header.size())))
        return std::nullopt;
    const auto start = JournalFormat::decodeHeader(header.data());
    if (!start || start->version == JournalFormat::RecordsVersion)
        return std::nullopt;
    JournalScan scan;
    scan.valid = true;
    scan.summary.startLocalMs = start->startLocalMs;
    scan.goodLength = scan.fileLength = file.size();
    if (scan.fileLength == qint64(header.size()))
        return scan;

    // The last block tells the summary; the details, when the run has any, are in the blocks from
    // the last one with copies of them (at most JournalBlock::CopiesEvery back) to the end.
    JournalBlock::Decoder decoder;
    std::vector<std::vector<JournalRecord>> walked; // newest first
    for (qint64 end = scan.fileLength; end > qint64(header.size());) {
        unsigned char trailer[JournalBlock::TrailerSize];
        if (!readExactly(file, end - qint64(sizeof trailer), trailer, qint64(sizeof trailer)))
            return std::nullopt;
        const std::optional<quint32> length = JournalBlock::decodeTrailer(trailer);
        if (!length || *length > JournalBlock::MaxLength || qint64(*length) > end - qint64(header.size()))
            return std::nullopt;
        std::vector<unsigned char> block(*length);
        if (!readExactly(file, end - *length, block.data(), qint64(block.size())))
            return std::nullopt;
        const std::optional<JournalBlock::Header> sound =
            block.size() >= JournalBlock::HeaderSize ? JournalBlock::decodeHeader(block.data()) : std::nullopt;
        std::vector<JournalRecord> records;
        if (!sound || sound->length() != qint64(*length) ||
            !decoder.decode(*sound, block.data() + JournalBlock::HeaderSize, records)) {
            if (walked.empty())
                return std::nullopt; // the last block must be whole: the list trusts its summary
            break;                   // damage further back: the details as far as they were found
        }
        if (walked.empty()) {
            scan.summary.chartPoints = sound->summary.chartPoints;
            scan.summary.registerRows = sound->summary.registerRows;
            scan.summary.lastTime = sound->summary.lastTime;
            if (!(sound->flags & JournalBlock::HasDetails))
                return scan;
        }
        const bool copies =
            !records.empty() && records.front().type == JournalRecord::Type::Text && records.front().text.copy;
        walked.push_back(std::move(records));
        if (copies)
            break;
        end -= *length;
    }
    DetailsReader details;
    for (auto block = walked.rbegin(); block != walked.rend(); ++block)
        for (const JournalRecord &record : *block)
            if (record.type == JournalRecord::Type::Text)
                details.add(record.text);
    scan.details = details.details();
    return scan;
}

Outcome cutJournalTail(const QString &path, const JournalScan &scan)
{
    if (!scan.valid)
        return Outcome::failed(scan.error);
    QFile file(path);
    return file.resize(scan.goodLength) ? Outcome::done() : Outcome::failed(file.errorString());
}
