// Arbitrary journal files through the reader and the rebuild that recovery runs, and through
// the list and the housekeeping of kept runs: a damaged or foreign file must end the reading
// with a reason, never crash or hang, and never be removed unless it is a journal that ends
// with a sound record (damage further in is not looked for at start).
#include "ChartData.h"
#include "JournalRecovery.h"
#include "KeptRuns.h"
#include "RegisterStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
QTemporaryDir *folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString kept = keptRunsFolder(journalPath(folder->path()));
    const QString path = QDir(kept).filePath(QStringLiteral("journal-2026-12-11_08-00-00.kxj"));
    {
        QDir().mkpath(kept);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    ChartData chart;
    RegisterStore rows;
    const JournalScan scan = replayJournal(path, chart, rows);
    // What the question announces is what the rebuild holds.
    if (scan.valid && (scan.goodLength > scan.fileLength || quint64(rows.size()) != scan.summary.registerRows))
        __builtin_trap();
    // The list says what the rebuild would find; a journal of blocks says it in its last block,
    // which is trusted for the list as its checksum holds.
    const OutcomeOf<std::vector<KeptRun>> listed = readKeptRuns(kept);
    const bool endSays = scan.version != JournalFormat::RecordsVersion && readJournalEnd(path).has_value();
    if (!listed.ok || listed.value.size() != 1 || listed.value.front().file.journal != scan.valid ||
        (!endSays && listed.value.front().scan.summary.registerRows != scan.summary.registerRows))
        __builtin_trap();
    // However old, a file that is not a journal, or whose end is torn or damaged, stays; a
    // sound one goes.
    const bool sound = scan.valid && scan.goodLength == scan.fileLength;
    const bool endsWhole =
        scan.version != JournalFormat::RecordsVersion
            ? endSays
            : (scan.fileLength - qint64(JournalFormat::HeaderSize)) % qint64(JournalFormat::RecordSize) == 0;
    KeptRunLimits limits;
    limits.maxAgeDays = 30;
    const QStringList removed = tidyKeptRuns(kept, limits, QDateTime::currentDateTime().addYears(1));
    if (removed.isEmpty() != QFile::exists(path) || (!removed.isEmpty() && !(scan.valid && endsWhole)) ||
        (sound && removed.isEmpty()))
        __builtin_trap();
    return 0;
}
