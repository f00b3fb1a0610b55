/*
 * Reads a measurement journal, or just its tail, into a JournalScan. readRun checks the journal
 * header, then hands the file to readRecords for the records format or to readBlocks for the
 * blocks format. Both pass every decoded record through take, which counts it in the summary,
 * feeds the details and forwards it to the visitor. A shared-part text record makes take read
 * another journal file recursively through readSharedPart; the Reading's `within` list holds the
 * chain of files being read. readJournalEnd instead walks blocks backwards from the trailer, so it
 * finds the summary and details without reading the whole file.
 */
#include "JournalReader.h"

#include "BlockStream.h"
#include "JournalBlock.h"
#include "JournalText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace {

using RecordVisitor = std::function<void(const JournalRecord &)>;

// One journal's reading, and what it carries into the kept runs it shares a side with.
struct Reading {
    QString path;
    // These references point into readRun's locals and arguments, and the Reading lives only
    // inside that call.
    JournalScan &scan;
    const RecordVisitor &visit;
    const Progress &progress;
    std::optional<JournalRecord::Type> side; ///< of a shared part: that side's records alone
    QStringList &within;                     ///< the files being read, against a loop of parts
    ReadingBeside beside;
    // details gathers the run's details from text chunks as they arrive; sharedNames joins
    // shared-part chunks into whole file names.
    DetailsReader details{};
    TextAssembler sharedNames{};
};

// Declared ahead because readSharedPart calls back into it for each part a journal names.
JournalScan readRun(const QString &path, const RecordVisitor &visit, const Progress &progress,
                    std::optional<JournalRecord::Type> side, QStringList &within, ReadingBeside beside);

// The kept run a journal names as a part of it: a bare file name, beside the journal or in its
// kept runs' folder. Empty when there is none.
QString sharedPartPath(const QString &from, const QString &name)
{
    // Only a bare name is accepted. A separator or a dot entry would make the name reach outside
    // the two folders searched below.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return {};
    // The journal's own folder is tried first, so a file there wins over one of the same name in
    // the kept runs' folder. The canonical path lets `within` recognise a file however it was
    // reached.
    for (const QDir &folder : {QFileInfo(from).dir(), QDir(keptRunsFolder(from))})
        if (const QFileInfo part(folder.filePath(name)); part.isFile())
            return part.canonicalFilePath();
    return {};
}

bool readSharedPart(Reading &r, const QString &name, JournalRecord::Type side)
{
    const QString path = sharedPartPath(r.path, name);
    // A part that is not found, or that is already being read further up the chain, is reported
    // missing. Returning true lets the outer reading go on past the name.
    if (path.isEmpty() || r.within.contains(path)) {
        r.scan.missingParts << name;
        return true;
    }
    // Part records are counted in this run's summary as well as the part's own, and they reach
    // this run's visitor. The part's own take has already applied the side filter.
    const RecordVisitor forward = [&r](const JournalRecord &record) {
        r.scan.summary.add(record);
        if (r.visit)
            r.visit(record);
    };
    // The reading's progress stays where the name stands while the part is read.
    const Progress progress = [&r](qint64, qint64) {
        // The part's offsets are ignored and the outer file's position and length are reported
        // instead, so progress does not jump about. A refusal still stops the part's reading.
        return !r.progress || r.progress(r.scan.goodLength, r.scan.fileLength);
    };
    // Pushed before the call and popped after it, so `within` always holds the chain of files from
    // the journal down to the part being read.
    r.within << path;
    const JournalScan part = readRun(path, forward, progress, side, r.within, r.beside);
    r.within.removeLast();
    // A part that could not be opened or is not a journal is named here, and the parts it was
    // missing are carried up as well.
    if (!part.valid)
        r.scan.missingParts << name;
    r.scan.missingParts << part.missingParts;
    // A part's tail that does not read is lost to this run as damage inside it would be.
    const qint64 unread = part.valid ? part.fileLength - part.goodLength : 0;
    r.scan.damagedBlocks += part.damagedBlocks + (unread > 0 ? 1 : 0);
    r.scan.damagedBytes += part.damagedBytes + unread;
    // A stop inside the part becomes this reading's stop, through the false return handed back to
    // the caller's loop.
    r.scan.stopped = part.stopped;
    return !part.stopped;
}

// Counts the record and hands it on; the details' copies only tell the details. False once the
// reading was stopped.
bool take(Reading &r, const JournalRecord &record)
{
    // A shared-part chunk is not itself a record of the run. Once its name is whole, the part is
    // read at this point, so the part's records arrive where the name stands.
    if (record.type == JournalRecord::Type::Text && record.text.kind == TextChunk::Kind::SharedPart) {
        const std::optional<QString> name = r.sharedNames.add(record.text);
        const ChartRun side = record.text.run;
        const auto chart = ChartRun(JournalRecord::Type::ChartClear),
                   rows = ChartRun(JournalRecord::Type::RegisterClear);
        // Passed over: names still incomplete, copies, sides other than the chart's or the
        // register's, and, inside a part read for one side, names for the other side.
        if (!name || record.text.copy || (side != chart && side != rows) || (r.side && side != ChartRun(*r.side)))
            return true;
        // The side is passed as its clear type, which is how onSide names sides.
        return readSharedPart(r, *name, JournalRecord::Type(side));
    }
    // Inside a part, only records of the side it was read for are taken.
    if (r.side && !onSide(record, *r.side))
        return true;
    if (record.type == JournalRecord::Type::Text) {
        // Every text chunk, copy or not, feeds the details. scan.details is refreshed each time,
        // so it is current wherever the reading stops.
        r.details.add(record.text);
        r.scan.details = r.details.details();
        // Copies only restate the details and must not count in the summary or reach the visitor a
        // second time.
        if (record.text.copy)
            return true;
    }
    r.scan.summary.add(record);
    if (r.visit)
        r.visit(record);
    return true;
}

bool readExactly(QFile &file, qint64 at, unsigned char *into, qint64 size)
{
    // Seeks only when the position differs, since reading is mostly sequential.
    if (file.pos() != at && !file.seek(at))
        return false;
    return file.read(reinterpret_cast<char *>(into), size) == size;
}

void readRecords(QFile &file, Reading &r)
{
    constexpr std::size_t Size = JournalFormat::RecordSize;
    // 16384 whole records are read per call, so a remainder can only come from the file's end.
    std::vector<unsigned char> chunk(Size * 16384);
    JournalScan &scan = r.scan;
    const Progress &progress = r.progress;
    for (;;) {
        // Progress is checked once per chunk, before each read.
        if (progress && !progress(scan.goodLength, scan.fileLength)) {
            scan.stopped = true;
            return;
        }
        const qint64 got = file.read(reinterpret_cast<char *>(chunk.data()), qint64(chunk.size()));
        if (got <= 0)
            return;
        for (std::size_t at = 0; at + Size <= std::size_t(got); at += Size) {
            const auto record = JournalFormat::decode(chunk.data() + at);
            // The first record that fails its checksum or has an unknown type ends the reading.
            // goodLength stays at the end of the record before it, which is where cutJournalTail
            // cuts.
            if (!record || !take(r, *record))
                return;
            scan.goodLength += qint64(Size);
        }
        if (std::size_t(got) % Size != 0)
            return; // a partial record: the file ends inside it, whatever follows a short read
    }
}

void readBlocks(QFile &file, Reading &r)
{
    constexpr qint64 ProgressStep = 1 << 16;
    JournalScan &scan = r.scan;
    // Starting one step behind makes the first goOn report whatever the offset. Example: at 24, 24
    // − (−65536) ≥ 65536.
    qint64 reported = -ProgressStep;
    const auto goOn = [&](qint64 at) {
        // Progress is reported at most once per 64 KiB of file, however small the blocks are.
        if (r.progress && at - reported >= ProgressStep) {
            reported = at;
            if (!r.progress(at, scan.fileLength)) {
                scan.stopped = true;
                return false;
            }
        }
        return true;
    };
    if (!goOn(scan.goodLength))
        return;
    // The blocks are read and decoded ahead on the stream's thread while this one takes them.
    BlockStream stream(file.handle(), scan.goodLength, scan.fileLength,
                       r.beside == ReadingBeside::Nothing ? BlockStream::Ahead : BlockStream::InTurn);
    for (;;) {
        const BlockStream::Batch &batch = stream.next();
        std::size_t taken = 0;
        // batch.records holds the records of every sound step in order, and each step's recordsEnd
        // says how far its records reach. `taken` carries over damaged steps, which add no
        // records.
        for (const BlockStream::Step &step : batch.steps) {
            if (!goOn(step.at))
                return;
            // goodLength is left alone here; only a later sound block moves it past this damage.
            if (step.damaged) {
                ++scan.damagedBlocks;
                scan.damagedBytes += step.end - step.at;
                continue;
            }
            for (; taken < step.recordsEnd; ++taken)
                if (!take(r, batch.records[taken]))
                    return;
            // goodLength advances only after all of a block's records are taken, so a stop
            // mid-block leaves it at the previous block's end.
            scan.goodLength = step.end;
        }
        if (batch.last)
            return;
    }
}

JournalScan readRun(const QString &path, const RecordVisitor &visit, const Progress &progress,
                    std::optional<JournalRecord::Type> side, QStringList &within, ReadingBeside beside)
{
    JournalScan scan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        scan.error = file.errorString();
        return scan;
    }
    scan.fileLength = file.size();
    JournalFormat::HeaderBytes header{};
    // A short file, or a header that fails its magic, version or checksum, is not a journal, and
    // valid stays false.
    const auto start = readExactly(file, 0, header.data(), qint64(header.size()))
                           ? JournalFormat::decodeHeader(header.data())
                           : std::nullopt;
    if (!start) {
        scan.error = QStringLiteral("nie jest to zapis pomiarów");
        return scan;
    }
    // From here on the file counts as a journal, even if nothing after the header reads.
    scan.valid = true;
    scan.version = start->version;
    scan.summary.startLocalMs = start->startLocalMs;
    // goodLength starts at the header's end, so a journal whose first record or block is torn is
    // cut back to its header alone.
    scan.goodLength = qint64(header.size());
    Reading reading{path, scan, visit, progress, side, within, beside};
    if (scan.version == JournalFormat::RecordsVersion)
        readRecords(file, reading);
    else
        readBlocks(file, reading);
    return scan;
}

} // namespace

QString keptRunsFolder(const QString &journalPath)
{
    return QFileInfo(journalPath).dir().filePath(QStringLiteral("pomiary"));
}

bool onSide(const JournalRecord &record, JournalRecord::Type side)
{
    using T = JournalRecord::Type;
    switch (record.type) {
    case T::ChartPoint:
    case T::ChartClear:
    case T::ChartGap:
    case T::ChartClock:
        return side == T::ChartClear;
    case T::RegisterRow:
    case T::RegisterClear:
        return side == T::RegisterClear;
    case T::Text:
        // Among texts, only notes belong to a side, and only to the chart's; other texts belong to
        // neither side.
        return side == T::ChartClear && record.text.kind == TextChunk::Kind::Note;
    }
    // Reached only for a type value outside the enumerators.
    return false;
}

OutcomeOf<qint64> readJournalStart(const QString &path)
{
    // A progress that refuses at once stops either reading before its first record, but after the
    // header has been checked, so the start is known.
    const JournalScan scan = readJournal(path, {}, [](qint64, qint64) { return false; });
    return scan.valid ? OutcomeOf<qint64>::done(scan.summary.startLocalMs) : OutcomeOf<qint64>::failed(scan.error);
}

JournalScan readJournal(const QString &path, const RecordVisitor &visit, const Progress &progress, ReadingBeside beside)
{
    // The journal itself opens the chain, so a part that names it back is counted missing instead
    // of being read again.
    QStringList within{QFileInfo(path).canonicalFilePath()};
    return readRun(path, visit, progress, std::nullopt, within, beside);
}

QStringList readSharedParts(const QString &path)
{
    // The seed that names them is the first block's.
    QFile file(path);
    JournalFormat::HeaderBytes header{};
    unsigned char head[JournalBlock::HeaderSize];
    if (!file.open(QIODevice::ReadOnly) || !readExactly(file, 0, header.data(), qint64(header.size())))
        return {};
    const auto start = JournalFormat::decodeHeader(header.data());
    // A journal of records has no blocks and so names no parts.
    if (!start || start->version == JournalFormat::RecordsVersion ||
        !readExactly(file, qint64(header.size()), head, qint64(sizeof head)))
        return {};
    const std::optional<JournalBlock::Header> block = JournalBlock::decodeHeader(head);
    if (!block)
        return {};
    std::vector<unsigned char> payload(block->payloadSize);
    std::vector<JournalRecord> records;
    JournalBlock::Decoder decoder;
    // The first block's payload directly follows its header.
    if (!readExactly(file, qint64(header.size() + sizeof head), payload.data(), qint64(payload.size())) ||
        !decoder.decode(*block, payload.data(), records))
        return {};
    TextAssembler texts;
    QStringList names;
    for (const JournalRecord &record : records)
        if (record.type == JournalRecord::Type::Text && record.text.kind == TextChunk::Kind::SharedPart)
            if (const std::optional<QString> name = texts.add(record.text); name && !record.text.copy)
                names << *name;
    return names;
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
    // A journal that holds only its header has no block to read and keeps the empty summary.
    if (scan.fileLength == qint64(header.size()))
        return scan;

    // The last block tells the summary; the details, when the run has any, are in the blocks from
    // the last one with copies of them (at most JournalBlock::CopiesEvery back) to the end.
    JournalBlock::Decoder decoder;
    std::vector<std::vector<JournalRecord>> walked; // newest first
    // Each pass reads a trailer at end − 8 and then the whole block before it. Example: a trailer
    // naming 1 000 bytes means the block is read from end − 1000, and the next pass ends there.
    for (qint64 end = scan.fileLength; end > qint64(header.size());) {
        unsigned char trailer[JournalBlock::TrailerSize];
        if (!readExactly(file, end - qint64(sizeof trailer), trailer, qint64(sizeof trailer)))
            return std::nullopt;
        const std::optional<quint32> length = JournalBlock::decodeTrailer(trailer);
        // The named length must fit within MaxLength and between the header and this end before it
        // is allocated and read.
        if (!length || *length > JournalBlock::MaxLength || qint64(*length) > end - qint64(header.size()))
            return std::nullopt;
        std::vector<unsigned char> block(*length);
        if (!readExactly(file, end - *length, block.data(), qint64(block.size())))
            return std::nullopt;
        const std::optional<JournalBlock::Header> sound =
            block.size() >= JournalBlock::HeaderSize ? JournalBlock::decodeHeader(block.data()) : std::nullopt;
        std::vector<JournalRecord> records;
        // The header must name the same length as the trailer, which ties the block's two ends
        // together.
        if (!sound || sound->length() != qint64(*length) ||
            !decoder.decode(*sound, block.data() + JournalBlock::HeaderSize, records)) {
            if (walked.empty())
                return std::nullopt; // the last block must be whole: the list trusts its summary
            break;                   // damage further back: the details as far as they were found
        }
        if (walked.empty()) {
            // Only the newest block's summary is taken, since it stands for the whole journal.
            scan.summary.chartPoints = sound->summary.chartPoints;
            scan.summary.registerRows = sound->summary.registerRows;
            scan.summary.lastTime = sound->summary.lastTime;
            // Without the flag the run has no details, so the last block alone is enough.
            if (!(sound->flags & JournalBlock::HasDetails))
                return scan;
        }
        // A block that begins with a copy restates the details in full, so the walk goes no
        // further back.
        const bool copies =
            !records.empty() && records.front().type == JournalRecord::Type::Text && records.front().text.copy;
        walked.push_back(std::move(records));
        if (copies)
            break;
        end -= *length;
    }
    DetailsReader details;
    // Replayed oldest first, so later details records override earlier ones, as in a forward
    // reading.
    for (auto block = walked.rbegin(); block != walked.rend(); ++block)
        for (const JournalRecord &record : *block)
            if (record.type == JournalRecord::Type::Text)
                details.add(record.text);
    scan.details = details.details();
    return scan;
}

Outcome cutJournalTail(const QString &path, const JournalScan &scan)
{
    // An invalid scan has no goodLength to go by, so nothing is cut.
    if (!scan.valid)
        return Outcome::failed(scan.error);
    QFile file(path);
    // Everything past goodLength goes: the tail after the last sound record or block.
    return file.resize(scan.goodLength) ? Outcome::done() : Outcome::failed(file.errorString());
}
