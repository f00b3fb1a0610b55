#pragma once

#include "JournalRecord.h"
#include "JournalSummary.h"
#include "Outcome.h"
#include "Progress.h"
#include "RunDetails.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct JournalScan {
    bool valid = false; ///< false: missing, unreadable or not a journal (error says which)
    QString error;
    JournalSummary summary;
    quint16 version = JournalFormat::BlocksVersion;
    qint64 goodLength = 0; ///< bytes up to the end of the last sound record or block
    qint64 fileLength = 0; ///< more than goodLength when the tail is torn or damaged
    bool stopped = false;  ///< the reading was abandoned through its progress
    /// Blocks inside the journal that failed their checksum and were passed over, and the bytes
    /// they took: their records are lost, those around them are read.
    int damagedBlocks = 0;
    qint64 damagedBytes = 0;
    /// Kept runs whose records this run begins with but which could not be read: their names.
    QStringList missingParts;
    RunDetails details; ///< as the run's last details record set them
};

/// Where runs are kept aside: the "pomiary" folder beside the journal.
QString keptRunsFolder(const QString &journalPath);

/// Whether the record is one of a side's: the chart's points, gaps, clocks, clears and notes
/// (side ChartClear), or the register's rows and clears (side RegisterClear).
bool onSide(const JournalRecord &record, JournalRecord::Type side);

/// What else runs while a journal is read. Read alone, its blocks are decoded ahead on a second
/// core when one is to spare; read beside sampling, that core is left to the sampling.
enum class ReadingBeside { Nothing, Sampling };

/// Reads the journal at path, streaming: visit (if given) sees each sound record in order, but
/// not the copies of the details a block begins with, which only fill scan.details.
/// A side the run shares with a kept run it went on from is read from that run's file (in the
/// journal's folder or its kept runs' folder) where the journal names it, as if copied there;
/// the summary and damage count it, and a part that cannot be read is named in missingParts.
/// In a journal of records, reading stops at the first record that is partial, fails its
/// checksum or has an unknown type; nothing after it is trusted. In a journal of blocks, a
/// damaged block is passed over and counted, and reading stops at an incomplete last block.
/// `progress` hears of the bytes read of the file's length.
JournalScan readJournal(const QString &path, const std::function<void(const JournalRecord &)> &visit = {},
                        const Progress &progress = {}, ReadingBeside beside = ReadingBeside::Nothing);

/// The summary and details of a journal of blocks that ends with a whole block, from its header
/// and its last block alone; empty for any other file, which only a whole reading can summarise.
std::optional<JournalScan> readJournalEnd(const QString &path);

/// The names of the kept runs the journal at path shares a side with, from its first block alone.
QStringList readSharedParts(const QString &path);

/// The run's start from the journal's header alone; fails when the file is not a journal.
OutcomeOf<qint64> readJournalStart(const QString &path);

/// Cuts a torn tail off: the file keeps its first scan.goodLength bytes.
Outcome cutJournalTail(const QString &path, const JournalScan &scan);
