#pragma once

#include "JournalReader.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

/// A file in the kept runs' folder, as housekeeping and the list of kept runs see it.
struct KeptRunFile {
    QString path;
    qint64 size = 0;
    QDateTime lastWritten; ///< the run's end
    bool journal = false;  ///< its header is a journal's: a run that can be rebuilt
    bool intact = false;   ///< a journal that ends with a whole, sound record
    QString reason;        ///< why it cannot be rebuilt, when it is not a journal
    QStringList shares;    ///< the names of the kept runs it begins with a side of
};

/// The files of the kept runs' folder, newest first.
std::vector<KeptRunFile> keptRunFiles(const QString &folder);

/// Every kept run holds readings that were not saved, or it would not have been kept: none is
/// removed without the operator's word, which is an age limit they set or "Usuń" in the list.
struct KeptRunLimits {
    int maxAgeDays = 0; ///< runs older than this go; 0: none goes by age
    qint64 maxTotalBytes = 5'000'000'000; ///< past this together the operator is told, nothing goes
};

/// Of the runs at `leaving`, those that a run which stays begins with a side of, however many
/// runs apart: the runs of `files` not leaving, and the journal, which shares those `inUse` names.
QStringList runsOthersNeed(const std::vector<KeptRunFile> &files, const QStringList &leaving, const QStringList &inUse);

/// The kept runs housekeeping removes: those older than the age limit the operator set, oldest
/// first. Never one written in the last 24 hours, never a file that is not an intact journal: a
/// foreign file is not ours, and a damaged journal may hold more than a reading shows. Never one
/// that a run which stays, or the journal (sharing `inUse`), begins with.
QStringList runsToRemove(const std::vector<KeptRunFile> &files, const KeptRunLimits &limits, const QDateTime &now,
                         const QStringList &inUse = {});

/// Removes what runsToRemove names. Returns the removed runs.
QStringList tidyKeptRuns(const QString &folder, const KeptRunLimits &limits, const QDateTime &now,
                         const QStringList &inUse = {});

/// What the kept runs of the folder take together, foreign files left out.
qint64 keptRunsBytes(const QString &folder);

/// A kept run as the list shows it: its file and what a rebuild from it would give.
struct KeptRun {
    KeptRunFile file;
    JournalScan scan; ///< valid when file.journal; summary.empty() for a run with nothing in it
};

/// Reads every kept run in full (a day's run takes about a second); progress hears of the
/// bytes read of all of them together and may stop the reading.
OutcomeOf<std::vector<KeptRun>> readKeptRuns(const QString &folder, const Progress &progress = {});
