#pragma once

#include "JournalReader.h"
#include "JournalRecord.h"
#include "JournalSink.h"
#include "JournalWriter.h"
#include "RunDetails.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ChartData;
struct ChartNote;
class RegisterStore;
struct ChartSample;
struct RegisterRow;

/// The journal of the run: every chart point and register row is journaled as it is taken, so
/// that an unclean end loses at most the last flush period. A journal begins with the first
/// record and ends at a clean exit or when the chart and the register are both empty again.
/// Nothing unsaved is lost by an end or a clear: the journal as it stood is kept aside in the
/// kept runs' folder, from where it can be taken up again. When the other side still holds
/// something, a new journal goes on with that side's records.
class RunJournal : public QObject {
    Q_OBJECT

public:
    /// Called on the user-interface thread, and by readyToTakeUp on its own.
    using SinkOpener = std::function<OpenedSink(const QString &path, JournalOpen mode)>;

    explicit RunJournal(QString path, SinkOpener open = openJournalFile, QObject *parent = nullptr);
    /// Leaves the file as it is, as an unclean end would; a seed still being written is waited for.
    ~RunJournal() override;

    const QString &path() const { return path_; }

    /// What the journal left by an unclean end would rebuild. Empty when there is none or it
    /// holds nothing to rebuild (then it is removed); a file that is not a journal is kept aside.
    std::optional<JournalSummary> leftOver();
    /// The same, from a reading of the left-over journal already done (by rebuild).
    std::optional<JournalSummary> leftOver(const JournalScan &scan);
    /// Rebuilds the chart and register of the left-over journal, into an empty chart and store;
    /// later records go on in the same journal.
    void recover(ChartData &chart, RegisterStore &store);
    /// The two steps of recover for a rebuild on another thread, before anything is journaled:
    /// rebuild reads the file (on any thread); goOnAfter, back on the journal's thread, makes
    /// the journal ready to go on in the same file.
    JournalScan rebuild(ChartData &chart, RegisterStore &store, const Progress &progress = {}) const;
    /// False when the journal could not be made ready: journaling then stays off.
    bool goOnAfter(const JournalScan &scan);
    /// Keeps the left-over journal under a dated name. When it cannot be moved, journaling stays
    /// off for this run so that it is not overwritten.
    Outcome keepAside();
    /// The same after a reading that was stopped part way: its header names the run's start.
    Outcome keepAside(const JournalScan &partial);

    /// Whether runs are being journaled, so that an unsaved one can be kept aside.
    bool journaling() const;
    /// The names of the kept runs the journal begins with a side of, and those that seeds still
    /// to be written will name.
    QStringList sharedParts() const;

    struct Naming;
    /// Readies a kept run, rebuilt as `scan`, to be taken up: on any thread, between the rebuild
    /// and takeUp, as it may copy the whole run. A run with damage inside stays kept as it is,
    /// since sound records may follow the damage, and so does a run that other runs begin with;
    /// its sound part is copied into a file of its own that takeUp makes the journal. When the
    /// copy fails or is abandoned through `progress`, nothing of it is left.
    Outcome readyToTakeUp(const QString &keptPath, const JournalScan &scan, const Progress &progress) const;
    /// Takes up a kept run in place of the current one, after a rebuild from it (`scan`) and
    /// readyToTakeUp: the current run is kept aside first if anything of it is unsaved, and the
    /// kept run's file, or the copy of its sound part, becomes the journal, going on as after a
    /// recovery.
    Outcome takeUp(const QString &keptPath, const JournalScan &scan);

    void chartPoint(const ChartSample &point);
    void chartCleared();
    /// The line to the instrument was lost at acquisition time `at`, while points were being recorded.
    void chartGap(const ChartGap &gap);
    /// The clock's time at a chart time, so that a run taken back keeps its points dated.
    void chartClock(const ClockAnchor &anchor);
    void registerRow(const RegisterRow &row);
    void registerCleared();
    /// A note put on the chart.
    void chartNote(const ChartNote &note);
    /// The run's details from now on, journaled at once when a journal exists; every journal
    /// begun later begins with them.
    void setDetails(const RunDetails &details);
    /// Everything the chart, or the register, holds was saved in a file.
    void chartExported() { chartUnsaved_ = false; }
    void registerSaved() { registerUnsaved_ = false; }
    /// A clean exit: the journal is no longer needed, unless something in it is unsaved.
    void finish();

signals:
    /// Journaling stopped for the rest of the run (a full disk, a folder that cannot be
    /// written). Emitted once, possibly from the writer's thread.
    void stopped(const QString &reason);

private:
    /// The writer, begun when none is yet; none while journaling is off.
    JournalWriter *writerToAppend();
    void append(const JournalRecord &record);
    void append(const std::vector<JournalRecord> &records);
    void clearSide(JournalRecord::Type type);
    bool journalExists() const { return writer_ || nextOpen_ == JournalOpen::Continue; }
    /// Stops writing, leaving what was appended in the file.
    void closeWriter();
    /// Lets the stopped writer go.
    void retire();
    /// Moves the whole journal aside; false (journaling stopped) when it cannot be moved.
    bool moveRunAside();
    /// Moves the journal aside and begins a new one with the records of the side that stays.
    void moveAsideKeeping(JournalRecord::Type stayingSide);
    void openWriter(JournalWriter::Seed seed = {});
    /// Removes the journal; the next record begins a new one.
    void end();
    void stop(const QString &reason);
    qint64 runStart();
    /// Whether the journal or a kept run other than the one at keptPath begins with a side of it.
    bool sharedWithOthers(const QString &keptPath) const;
    /// Where readyToTakeUp copies the sound part of a kept run that must stay.
    QString copyPath() const { return path_ + QStringLiteral(".part"); }

    QString path_;
    SinkOpener open_;
    std::shared_ptr<Naming> naming_; // shared with the seeds; readyToTakeUp asks on another thread
    std::unique_ptr<JournalWriter> writer_;
    /// The last writer stopped while still writing its seed; the next writer waits for it.
    std::unique_ptr<JournalWriter> retired_;
    JournalOpen nextOpen_ = JournalOpen::New;
    quint64 chartPoints_ = 0;
    quint64 registerRows_ = 0;
    bool chartUnsaved_ = false;
    bool registerUnsaved_ = false;
    bool off_ = false;
    std::optional<qint64> runStart_; ///< of the journal's run, RegisterRow::localMs convention
    RunDetails details_;
    /// How records go on in a recovered journal: in its format, from its summary.
    quint16 goingOnVersion_ = JournalFormat::BlocksVersion;
    JournalSummary goingOnSummary_;
};
