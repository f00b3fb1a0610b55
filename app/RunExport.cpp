#include "RunExport.h"

#include "ChartData.h"
#include "CsvExport.h"
#include "JournalRecovery.h"
#include "RegisterStore.h"

#include <QDir>
#include <QFileInfo>

int exportKeptRun(const QString &run, const QString &out, const QString &keptFolder, QString *report)
{
    const QString path = QFileInfo::exists(run) ? run : QDir(keptFolder).filePath(run);
    ChartData chart;
    RegisterStore rows;
    const JournalScan scan = replayJournal(path, chart, rows);
    if (!scan.valid) {
        *report = QStringLiteral("„%1”: %2").arg(QDir::toNativeSeparators(path), scan.error);
        return 1;
    }
    if (scan.damagedBlocks > 0)
        *report = QStringLiteral("„%1”: pominięto uszkodzone bloki: %2 (%3 B)\n")
                      .arg(QDir::toNativeSeparators(path))
                      .arg(scan.damagedBlocks)
                      .arg(scan.damagedBytes);
    const Outcome saved = savePlainCsv(chart, out);
    if (!saved.ok) {
        *report += QStringLiteral("„%1”: %2").arg(QDir::toNativeSeparators(out), saved.reason);
        return 1;
    }
    return 0;
}
