/*
 * Finds the files of the kept runs' folder and decides which of them may go. keptRunFiles lists
 * them newest first and checks each for a journal header, a sound end and the runs it shares.
 * runsToRemove takes the intact runs past the age cutoff, then drops any that runsOthersNeed finds
 * still reached through shares; tidyKeptRuns deletes what is left. keptRunsBytes and readKeptRuns
 * work from the same listing, the latter scanning each journal with one progress count over all of
 * them.
 */
#include "KeptRuns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// The file ends with a whole record or block that passes its checksum, or with the header
// alone. Damage further in is found only by reading it all, which a start cannot afford.
bool endsWhole(const QString &path, qint64 size)
{
    // A summary found at the end marks a whole journal of blocks, so no record arithmetic is
    // needed.
    if (readJournalEnd(path))
        return true;
    const qint64 header = qint64(JournalFormat::HeaderSize), record = qint64(JournalFormat::RecordSize);
    // A torn last record leaves a remainder: with a header of H bytes and records of R, a size of
    // H + 2.5R fails here, while H + 3R goes on to the checksum test.
    if ((size - header) % record != 0)
        return false;
    if (size == header)
        return true;
    QFile file(path);
    JournalFormat::RecordBytes last{};
    // Only the last record is decoded, and a failed open, seek or short read counts as not whole.
    return file.open(QIODevice::ReadOnly) && file.seek(size - record) &&
           file.read(reinterpret_cast<char *>(last.data()), record) == record &&
           JournalFormat::decode(last.data()).has_value();
}

} // namespace

std::vector<KeptRunFile> keptRunFiles(const QString &folder)
{
    std::vector<KeptRunFile> files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
    for (const QFileInfo &entry : entries) {
        KeptRunFile file;
        file.path = entry.filePath();
        file.size = entry.size();
        file.lastWritten = entry.lastModified();
        const OutcomeOf<qint64> start = readJournalStart(file.path);
        file.journal = start.ok;
        file.reason = start.reason;
        // A file that is not a journal is never intact, so housekeeping can never choose it.
        file.intact = file.journal && endsWhole(file.path, file.size);
        if (file.journal)
            file.shares = readSharedParts(file.path);
        files.push_back(file);
    }
    return files;
}

// Works as a stack. It starts with inUse and the shares of every file not leaving, and each
// leaving run it reaches adds its own shares, so whole chains are followed. Example: a and b are
// leaving, the staying c shares a, and a shares b; then both a and b are needed.
QStringList runsOthersNeed(const std::vector<KeptRunFile> &files, const QStringList &leaving, const QStringList &inUse)
{
    // Runs name the runs they begin with by file name, in the one folder.
    const auto name = [](const QString &path) { return QFileInfo(path).fileName(); };
    QSet<QString> leavingNames;
    for (const QString &path : leaving)
        leavingNames.insert(name(path));
    QHash<QString, const KeptRunFile *> byName;
    QStringList wanted = inUse;
    for (const KeptRunFile &file : files) {
        byName.insert(name(file.path), &file);
        if (!leavingNames.contains(name(file.path)))
            wanted << file.shares;
    }
    QStringList needed;
    QSet<QString> seen;
    while (!wanted.isEmpty()) {
        const QString next = wanted.takeLast();
        const KeptRunFile *run = byName.value(next);
        // Names with no file, runs that stay (their shares are already on the stack) and names
        // already taken are skipped; the seen set also ends any cycle of shares.
        if (!run || !leavingNames.contains(next) || seen.contains(next))
            continue;
        seen.insert(next);
        needed << run->path;
        wanted << run->shares;
    }
    return needed;
}

QStringList runsToRemove(const std::vector<KeptRunFile> &files, const KeptRunLimits &limits, const QDateTime &now,
                         const QStringList &inUse)
{
    // Zero or a negative limit turns age-based removal off.
    if (limits.maxAgeDays <= 0)
        return {};
    std::vector<const KeptRunFile *> runs;
    // The cutoff is never later than one day before now; a file written exactly at the cutoff
    // stays, since the test is strict.
    const QDateTime tooOld = std::min(now.addDays(-limits.maxAgeDays), now.addDays(-1));
    for (const KeptRunFile &file : files)
        if (file.intact && file.lastWritten < tooOld)
            runs.push_back(&file);
    // The listing comes newest first, so this reverses it to oldest first.
    std::sort(runs.begin(), runs.end(),
              [](const KeptRunFile *a, const KeptRunFile *b) { return a->lastWritten < b->lastWritten; });
    QStringList removed;
    for (const KeptRunFile *run : runs)
        removed << run->path;
    // Needed runs are taken out, and the rest keep their oldest-first order.
    for (const QString &needed : runsOthersNeed(files, removed, inUse))
        removed.removeAll(needed);
    return removed;
}

QStringList tidyKeptRuns(const QString &folder, const KeptRunLimits &limits, const QDateTime &now,
                         const QStringList &inUse)
{
    QStringList removed;
    // The folder is listed again on each call; a file that fails to delete is left out of the
    // result.
    for (const QString &run : runsToRemove(keptRunFiles(folder), limits, now, inUse))
        if (QFile::remove(run))
            removed << run;
    return removed;
}

qint64 keptRunsBytes(const QString &folder)
{
    qint64 total = 0;
    for (const KeptRunFile &file : keptRunFiles(folder))
        if (file.journal)
            total += file.size;
    return total;
}

OutcomeOf<std::vector<KeptRun>> readKeptRuns(const QString &folder, const Progress &progress)
{
    std::vector<KeptRun> runs;
    // The total is the progress denominator, so it counts journals only, as the loop below reads
    // them.
    qint64 total = 0;
    for (const KeptRunFile &file : keptRunFiles(folder)) {
        runs.push_back({file, {}});
        if (file.journal)
            total += file.size;
    }
    qint64 before = 0;
    for (KeptRun &run : runs) {
        if (!run.file.journal)
            continue;
        // Turns one file's read count into a count over all journals; with no progress callback
        // the reading always goes on.
        const auto overall = [&](qint64 read, qint64) { return !progress || progress(before + read, total); };
        // A whole journal of blocks says its summary at its end; others are read through.
        const std::optional<JournalScan> end = run.file.intact ? readJournalEnd(run.file.path) : std::nullopt;
        // A file that is not intact, or has no end summary, is read through in full, reporting as
        // it goes.
        run.scan = end ? *end : readJournal(run.file.path, {}, overall);
        // Stopping drops every run already read; no partial list is returned.
        if (run.scan.stopped)
            return OutcomeOf<std::vector<KeptRun>>::stopped();
        before += run.file.size;
    }
    return OutcomeOf<std::vector<KeptRun>>::done(std::move(runs));
}
