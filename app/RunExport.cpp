/*
 * Replays a kept run's journal into a chart and a register, then writes only the chart as plain
 * CSV. Damaged blocks and missing earlier parts are noted in text that is returned on success, or
 * placed before the reason on failure.
 */
#include "RunExport.h"

#include "ChartData.h"
#include "CsvExport.h"
#include "JournalRecovery.h"
#include "RegisterStore.h"

#include <QDir>
#include <QFileInfo>

OutcomeOf<QString> exportKeptRun(const QString &run, const QString &out, const QString &keptFolder)
{
    // A path that exists is taken as given; otherwise "run1" becomes keptFolder/run1.
    const QString path = QFileInfo::exists(run) ? run : QDir(keptFolder).filePath(run);
    ChartData chart;
    RegisterStore rows;
    const JournalScan scan = replayJournal(path, chart, rows);
    // An unreadable journal fails before any CSV is written.
    if (!scan.valid)
        return OutcomeOf<QString>::failed(QStringLiteral("„%1”: %2").arg(QDir::toNativeSeparators(path), scan.error));
    QString passedOver;
    if (scan.damagedBlocks > 0)
        passedOver = QStringLiteral("„%1”: pominięto uszkodzone bloki: %2 (%3 B)\n")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(scan.damagedBlocks)
                         .arg(scan.damagedBytes);
    if (!scan.missingParts.isEmpty())
        passedOver += QStringLiteral("„%1”: brak wcześniejszej części przebiegu: %2\n")
                          .arg(QDir::toNativeSeparators(path), scan.missingParts.join(QStringLiteral(", ")));
    // Written even when blocks were skipped or earlier parts are missing.
    const Outcome saved = savePlainCsv(chart, out);
    if (!saved.ok)
        return OutcomeOf<QString>::failed(passedOver +
                                          QStringLiteral("„%1”: %2").arg(QDir::toNativeSeparators(out), saved.reason));
    return OutcomeOf<QString>::done(passedOver);
}
