/*
 * Recovers a journal left by an unclean end: it builds the user's question and damage report,
 * replays the records into a chart and register store, and sets a journal aside in the kept runs'
 * folder by moving or copying it. replayJournal and copySide both drive readJournal with a
 * visitor. The first applies each record to the chart or store in file order; the second batches
 * one side's records into a writer. shareSide begins a new journal with one side of a kept run by
 * naming that run when readJournalEnd can read its summary from the end, and falls back to
 * copySide otherwise.
 */
#include "JournalRecovery.h"

#include "ChartData.h"
#include "JournalText.h"
#include "RegisterStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

// Local ms are read as if they were UTC, so the date-time's fields show the wall-clock time they
// were taken at, with no zone shift on top; both the question and the kept name rely on this.
QDateTime localDateTime(qint64 localMs)
{
    return QDateTime::fromMSecsSinceEpoch(localMs, Qt::UTC);
}

} // namespace

QString journalPath(const QString &workDir)
{
    return QDir(workDir).filePath(QStringLiteral("journal.kxj"));
}

QString journalQuestion(const JournalSummary &summary, const QDateTime &lastWritten)
{
    const QString format = QStringLiteral("dd.MM.yyyy hh:mm:ss");
    return QStringLiteral("Poprzednia praca programu nie została zakończona poprawnie.\n"
                          "Zachował się zapis pomiarów rozpoczęty %1, ostatnio uzupełniony %2\n"
                          "(punkty wykresu: %3, wiersze tabeli rejestracji: %4).\n\n"
                          "Czy odtworzyć wykres i tabelę rejestracji?\n"
                          "Jeśli nie, zapis zostanie zachowany w osobnym pliku.")
        .arg(localDateTime(summary.startLocalMs).toString(format), lastWritten.toString(format),
             QString::number(summary.chartPoints), QString::number(summary.registerRows));
}

QString journalDamageText(const JournalScan &scan)
{
    QStringList said;
    // Data sizes are formatted in the Polish locale, matching the message's language.
    if (scan.damagedBlocks > 0) {
        const QLocale polish(QLocale::Polish, QLocale::Poland);
        said << QStringLiteral("Uszkodzone fragmenty zapisu pominięto (bloki: %1, %2); reszta przebiegu jest cała.")
                    .arg(scan.damagedBlocks)
                    .arg(polish.formattedDataSize(scan.damagedBytes, 1, QLocale::DataSizeTraditionalFormat));
    }
    // The missing names are joined so that each sits in its own „…” quotes; for example, a and b
    // read „a”, „b”.
    if (!scan.missingParts.isEmpty())
        said << QStringLiteral(
                    "Nie udało się odczytać wcześniejszej części przebiegu z pliku „%1”: tych pomiarów brak.")
                    .arg(scan.missingParts.join(QStringLiteral("”, „")));
    return said.join(QLatin1Char('\n'));
}

QString journalReadingText(qint64 bytesRead, qint64 fileLength)
{
    // Records are compressed: what the reading can count as it goes is bytes.
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    const auto size = [&](qint64 bytes) {
        return polish.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    };
    return QStringLiteral("odczytano %1 z %2").arg(size(bytesRead), size(fileLength));
}

JournalScan replayJournal(const QString &path, ChartData &chart, RegisterStore &store, const Progress &progress,
                          ReadingBeside beside)
{
    TextAssembler notes;
    // Each record is applied as it is read, in file order, so a clear drops only what came before
    // it, as it did during the run.
    const auto visit = [&](const JournalRecord &record) {
        switch (record.type) {
        case JournalRecord::Type::ChartPoint:
            appendSamplePoints(chart, record.point);
            break;
        case JournalRecord::Type::ChartClear:
            chart.clear();
            break;
        case JournalRecord::Type::RegisterRow:
            store.append(record.row);
            break;
        case JournalRecord::Type::RegisterClear:
            store.clear();
            break;
        case JournalRecord::Type::ChartGap:
            chart.addGap(record.gap);
            break;
        case JournalRecord::Type::ChartClock:
            chart.anchorClock(record.clock);
            break;
        case JournalRecord::Type::Text:
            // Only note pieces are assembled here; other text pieces are skipped, and the details
            // come from scan.details below.
            if (record.text.kind == TextChunk::Kind::Note)
                if (const std::optional<QString> text = notes.add(record.text))
                    chart.addNote({record.text.run, record.text.x, *text});
            break;
        }
    };
    JournalScan scan = readJournal(path, visit, progress, beside);
    chart.setDetails(scan.details); // for the files the rebuilt chart is exported to
    return scan;
}

namespace {

// A free name in the kept runs' folder for a run that began at startLocalMs.
OutcomeOf<QString> keptName(const QString &journalPath, qint64 startLocalMs)
{
    const QDir folder(keptRunsFolder(journalPath));
    if (!folder.mkpath(QStringLiteral(".")))
        return OutcomeOf<QString>::failed(
            QStringLiteral("nie można utworzyć folderu „%1”").arg(QDir::toNativeSeparators(folder.path())));
    const QString stem =
        QStringLiteral("journal-") + localDateTime(startLocalMs).toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    QString target = folder.filePath(stem + QStringLiteral(".kxj"));
    // For example, if stem.kxj exists, stem-2.kxj is tried, then stem-3.kxj, until a name is free.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder.filePath(stem + QStringLiteral("-%1.kxj").arg(n));
    return OutcomeOf<QString>::done(target);
}

// Places the journal under its kept name, by moving or copying it.
OutcomeOf<QString> placeAside(const QString &path, qint64 startLocalMs, bool (QFile::*place)(const QString &))
{
    const OutcomeOf<QString> target = keptName(path, startLocalMs);
    if (!target.ok)
        return target;
    QFile file(path);
    // place is QFile::rename or QFile::copy, so moving and copying share the same naming and error
    // path; on failure the QFile's error text is the reason.
    if (!(file.*place)(target.value))
        return OutcomeOf<QString>::failed(file.errorString());
    return target;
}

} // namespace

OutcomeOf<QString> keepAside(const QString &path, qint64 startLocalMs)
{
    return placeAside(path, startLocalMs, &QFile::rename);
}

OutcomeOf<QString> keepCopyAside(const QString &path, qint64 startLocalMs)
{
    const OutcomeOf<QString> copy = placeAside(path, startLocalMs, &QFile::copy);
    // The copy is the same run: it ended when the journal was last written, not now.
    if (copy.ok) {
        QFile file(copy.value);
        // setFileTime needs an open file; if opening fails, the copy is still returned, keeping
        // the time at which it was made.
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QFileInfo(path).lastModified(), QFileDevice::FileModificationTime);
    }
    return copy;
}

Outcome copySide(const QString &path, JournalRecord::Type side, const JournalWriter::RecordWriter &write)
{
    std::vector<JournalRecord> batch;
    Outcome written = Outcome::done();
    // A full or final batch is written unless an earlier write failed; after the first failure,
    // batches are still gathered and dropped, so the scan runs to its end and written keeps the
    // first error.
    const auto flush = [&] {
        if (written.ok && !batch.empty())
            written = write(batch);
        batch.clear();
    };
    const JournalScan scan = readJournal(path, [&](const JournalRecord &record) {
        // The details go on with the run as the journal begins again, not with a side.
        if (!onSide(record, side))
            return;
        batch.push_back(record);
        // No write call gets more than JournalBlock::MaxRecords records; with a limit of N, 2N+1
        // records go out as N, N and 1.
        if (batch.size() >= JournalBlock::MaxRecords)
            flush();
    });
    // This writes the last partial batch, which never reached the limit inside the callback.
    flush();
    // A reading error is reported ahead of any write error.
    if (!scan.valid)
        return Outcome::failed(scan.error);
    // A copy without them would hide for good that part of the run is missing.
    if (!scan.missingParts.isEmpty())
        return Outcome::failed(journalDamageText(scan));
    return written;
}

Outcome shareSide(const QString &path, JournalRecord::Type side, const JournalWriter::RecordWriter &write,
                  JournalSummary &carried)
{
    // Only a journal of blocks whose end tells its summary can be referred to as it is.
    const std::optional<JournalScan> kept = readJournalEnd(path);
    if (!kept)
        return copySide(path, side, write);
    // Only the shared side's count is taken; the other count in carried stays as the caller set
    // it, while lastTime comes from the kept run's end whichever side is shared.
    if (side == JournalRecord::Type::ChartClear)
        carried.chartPoints = kept->summary.chartPoints;
    else
        carried.registerRows = kept->summary.registerRows;
    carried.lastTime = kept->summary.lastTime;
    // The reference is a SharedPart text holding the kept file's name alone, with the side's clear
    // type as its run, as TextChunk::Kind::SharedPart describes.
    return write(textRecords(TextChunk::Kind::SharedPart, QFileInfo(path).fileName(), ChartRun(side)));
}
