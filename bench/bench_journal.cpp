// The run's journal: bytes per sample, CPU cost of journaling at the full continuous rate, and
// the time and memory to rebuild a day of it. Argument: samples of the day (default 17M).
// Every sample is both charted and registered, the journal's heaviest use.
#include "ChartData.h"
#include "DayOfSamples.h"
#include "JournalRecovery.h"
#include "KeptRuns.h"
#include "PointReduction.h"
#include "RegisterStore.h"
#include "ResidentMemory.h"
#include "RunJournal.h"
#include "SpillFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// 200 samples a second for ten seconds, each charted and registered, appended in the paced way
// the sampling delivers them.
void appendCost(const QString &path)
{
    constexpr int Rate = 200, Seconds = 10;
    RunJournal journal(path);
    const double threadBefore = cpuSeconds(RUSAGE_THREAD), processBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Rate * Seconds; ++i) {
        journal.chartPoint(dayPoint(i));
        journal.registerRow(dayRow(i));
        const qint64 due = qint64(i + 1) * 1000 / Rate;
        if (due > clock.elapsed())
            QThread::msleep(unsigned(due - clock.elapsed()));
    }
    const double thread = cpuSeconds(RUSAGE_THREAD) - threadBefore;
    const double process = cpuSeconds(RUSAGE_SELF) - processBefore;
    std::printf("journaling %d samples/s for %d s (%.1f s wall): appending thread %.3f s CPU, whole process "
                "(appends, pacing sleeps, writer thread with fdatasync) %.3f s CPU = %.2f %% of one core\n",
                Rate, Seconds, clock.elapsed() / 1000.0, thread, process, 100.0 * process / (clock.elapsed() / 1000.0));
    QThread::msleep(600);
    std::printf("journal after the run: %lld bytes for %d samples\n", QFile(path).size(), Rate * Seconds);
}

void recovery(const QString &path, qint64 samples)
{
    // Written straight through the file sink in blocks, as the writer's thread does, so that the
    // day's queue does not sit in this process while the recovery is measured.
    QElapsedTimer writing;
    writing.start();
    writeDayJournal(path, samples);
    const double bytes = double(QFile(path).size());
    std::printf("day of %lld samples, each charted and registered: written in %.1f s, %.1f MB on disk, %.2f bytes "
                "per sample (%.0f MB per 24 h at 250 samples/s)\n",
                samples, writing.elapsed() / 1000.0, bytes / 1e6, bytes / double(samples),
                bytes / double(samples) * 250 * 86400 / 1e6);
    const qint64 rssBefore = residentBytes();
    QElapsedTimer clock;
    clock.start();
    // The chart's points and the register's rows leave memory as the program's do.
    const auto spill = SpillFile::create(QFileInfo(path).absolutePath());
    ChartData chart(spill);
    RegisterStore rows(spill);
    const JournalScan scan = replayJournal(path, chart, rows);
    std::printf("recovery of %llu chart points and %llu register rows: %.2f s (%.0f samples/s), resident memory "
                "+%.1f MB for the rebuilt chart and register (resident in all %.1f MB)\n",
                scan.summary.chartPoints, scan.summary.registerRows, clock.elapsed() / 1000.0,
                double(scan.summary.chartPoints) / (clock.elapsed() / 1000.0), (residentBytes() - rssBefore) / 1e6,
                residentBytes() / 1e6);
    if (chart.series(0).size() != std::size_t(samples) || rows.size() != samples)
        qFatal("the recovery lost samples");
    std::printf("the working folder's file of points and rows put away: %.1f MB, %.2f bytes per sample\n",
                spill->bytesOnDisk() / 1e6, double(spill->bytesOnDisk()) / double(samples));
    // What the chart's first frame of the whole day reduces, 1000 pixel columns wide.
    QElapsedTimer drawing;
    drawing.start();
    std::vector<PlotPoint> points;
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const PointSeries &series = chart.series(i);
        if (!series.empty())
            reducePoints(series, 0, series.size(), series.x(0), series.x(series.size() - 1), 1000, points);
    }
    std::printf("the day's full view reduced in %.0f ms to %zu points\n", drawing.nsecsElapsed() / 1e6, points.size());
    QElapsedTimer clearing;
    clearing.start();
    chart.clear();
    const double clearMs = clearing.nsecsElapsed() / 1e6;
    QThreadPool::globalInstance()->waitForDone(); // the chunks freed, and their room given back
    const qint64 left = spill->bytesOnDisk();
    std::printf("the day's chart cleared in %.1f ms; its memory freed and its room given back to the disk %.0f ms "
                "later (%.1f MB left)\n",
                clearMs, clearing.nsecsElapsed() / 1e6 - clearMs, left / 1e6);
}

// The list of kept runs: 99 runs of a minute and the day's run, each read for its summary as
// "Otwórz zapisany przebieg..." reads them.
void listing(const QString &folder, const QString &dayRun)
{
    QDir().mkpath(folder);
    for (int i = 0; i < 99; ++i)
        writeDayJournal(QDir(folder).filePath(QStringLiteral("journal-%1.kxj").arg(i, 3, 10, QLatin1Char('0'))), 12'000);
    QFile::rename(dayRun, QDir(folder).filePath(QStringLiteral("journal-day.kxj")));
    QElapsedTimer clock;
    clock.start();
    const OutcomeOf<std::vector<KeptRun>> runs = readKeptRuns(folder);
    const double ms = clock.nsecsElapsed() / 1e6;
    quint64 rows = 0;
    for (const KeptRun &run : runs.value)
        rows += run.scan.summary.registerRows;
    std::printf("list of %zu kept runs (%llu register rows in all, the day's run among them): %.1f ms\n",
                runs.value.size(), rows, ms);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 samples = argc > 1 ? QByteArray(argv[1]).toLongLong() : 17'000'000;
    QTemporaryDir dir;
    appendCost(dir.filePath(QStringLiteral("rate.kxj")));
    recovery(dir.filePath(QStringLiteral("day.kxj")), samples);
    listing(dir.filePath(QStringLiteral("pomiary")), dir.filePath(QStringLiteral("day.kxj")));
    return 0;
}
