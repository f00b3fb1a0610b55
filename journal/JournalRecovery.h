#pragma once

#include "ChartData.h"
#include "JournalReader.h"
#include "JournalSink.h"
#include "JournalWriter.h"
#include "RegisterStore.h"

#include <QDateTime>
#include <QString>

/// The journal's place in the working folder.
QString journalPath(const QString &workDir);

/// The start-up question about a journal left by an unclean end, last written at lastWritten.
QString journalQuestion(const JournalSummary &summary, const QDateTime &lastWritten);

/// What was passed over as damaged in a reading, for the user; empty when nothing was.
QString journalDamageText(const JournalScan &scan);

/// What a progress window says while a journal is read: the records read of those in the file.
QString journalReadingText(qint64 bytesRead, qint64 fileLength);

/// Rebuilds, from the sound records of the journal at path, the chart points and register rows
/// they describe, into an empty chart and store; the chart takes the run's notes and details.
JournalScan replayJournal(const QString &path, ChartData &chart, RegisterStore &store, const Progress &progress = {},
                          ReadingBeside beside = ReadingBeside::Nothing);

/// A run rebuilt from a journal, before it is taken up.
struct RebuiltRun {
    ChartData chart;
    RegisterStore rows;
    JournalScan scan;
};

/// Moves the journal into the kept runs' folder under a name dated by its run's start
/// ("journal-2026-12-10_14-05-00.kxj"); a number is added if that name is taken. Yields the
/// new path.
OutcomeOf<QString> keepAside(const QString &path, qint64 startLocalMs);

/// The whole journal copied aside, the journal staying in place.
OutcomeOf<QString> keepCopyAside(const QString &path, qint64 startLocalMs);

/// Writes the records of one side of the journal at path: the chart's points, gaps, clocks and
/// clears (side ChartClear) or the register's rows and clears (side RegisterClear).
Outcome copySide(const QString &path, JournalRecord::Type side, const JournalWriter::RecordWriter &write);

/// Begins a new journal with one side of the kept run at path by naming the run rather than
/// copying its records: the journal's summary goes on from that side's. A kept run of records,
/// or one whose end is not whole, is copied instead.
Outcome shareSide(const QString &path, JournalRecord::Type side, const JournalWriter::RecordWriter &write,
                  JournalSummary &carried);
