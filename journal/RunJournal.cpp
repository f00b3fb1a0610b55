#include "RunJournal.h"

#include "JournalRecord.h"
#include "JournalRecovery.h"
#include "JournalText.h"
#include "JournalWriter.h"
#include "KeptRuns.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

// The RegisterRow::localMs convention: the local wall clock read as UTC.
qint64 localMs(const QDateTime &at)
{
    return QDateTime(at.date(), at.time(), Qt::UTC).toMSecsSinceEpoch();
}

// More than a half-written last record was unreadable: sound records may follow the damage.
// A journal of blocks is read past a damaged block, so what it leaves unread is its tail.
bool damagedInside(const JournalScan &scan)
{
    return scan.version == JournalFormat::RecordsVersion &&
           scan.fileLength - scan.goodLength >= qint64(JournalFormat::RecordSize);
}

// Empty, or the start of a journal's header torn by the end.
bool tornHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() >= qint64(JournalFormat::HeaderSize))
        return false;
    const QByteArray start = file.read(sizeof JournalFormat::Magic);
    return std::equal(start.begin(), start.end(), JournalFormat::Magic);
}

} // namespace

RunJournal::RunJournal(QString path, SinkOpener open, QObject *parent)
    : QObject(parent), path_(std::move(path)), open_(std::move(open)), naming_(std::make_shared<Naming>())
{
}

RunJournal::~RunJournal()
{
    if (writer_)
        writer_->abandon();
}

std::optional<JournalSummary> RunJournal::leftOver()
{
    if (!QFileInfo::exists(path_))
        return std::nullopt;
    return leftOver(readJournal(path_));
}

std::optional<JournalSummary> RunJournal::leftOver(const JournalScan &scan)
{
    if (scan.valid && !scan.summary.empty()) {
        runStart_ = scan.summary.startLocalMs;
        return scan.summary;
    }
    // A header torn by the end, or a run whose every record was cleared: nothing to rebuild.
    // Anything else under the journal's name is not ours to delete.
    if ((scan.valid && !damagedInside(scan)) || tornHeader(path_)) {
        QFile::remove(path_);
        return std::nullopt;
    }
    const qint64 start = scan.valid ? scan.summary.startLocalMs : localMs(QFileInfo(path_).lastModified());
    if (const Outcome kept = ::keepAside(path_, start); !kept.ok)
        stop(kept.reason); // a new journal would overwrite it
    return std::nullopt;
}

void RunJournal::recover(ChartData &chart, RegisterStore &store)
{
    goOnAfter(rebuild(chart, store));
}

JournalScan RunJournal::rebuild(ChartData &chart, RegisterStore &store, const Progress &progress) const
{
    return replayJournal(path_, chart, store, progress);
}

bool RunJournal::goOnAfter(const JournalScan &scan)
{
    // Appending after a torn record would hide everything written later. Damage inside the
    // journal may hide sound records after it: those are kept in a copy before the cut.
    if (scan.goodLength < scan.fileLength) {
        if (damagedInside(scan)) {
            if (const Outcome copied = keepCopyAside(path_, scan.summary.startLocalMs); !copied.ok) {
                stop(copied.reason);
                return false;
            }
        }
        if (const Outcome cut = cutJournalTail(path_, scan); !cut.ok) {
            stop(cut.reason);
            return false;
        }
    }
    chartPoints_ = scan.summary.chartPoints;
    registerRows_ = scan.summary.registerRows;
    // Taken back from a journal, nothing of it is in a file of the user's.
    chartUnsaved_ = chartPoints_ > 0;
    registerUnsaved_ = registerRows_ > 0;
    runStart_ = scan.summary.startLocalMs;
    nextOpen_ = JournalOpen::Continue;
    goingOnVersion_ = scan.version;
    goingOnSummary_ = scan.summary;
    return true;
}

// The names of kept runs that seeds will write: until a seed is written, no file tells its name.
struct RunJournal::Naming {
    std::mutex lock;
    QStringList pending;
};

namespace {

// A kept run's name, pending while the seed that writes it is held.
class PendingName {
public:
    PendingName(std::shared_ptr<RunJournal::Naming> naming, QString name)
        : naming_(std::move(naming)), name_(std::move(name))
    {
        const std::lock_guard lock(naming_->lock);
        naming_->pending << name_;
    }
    ~PendingName()
    {
        const std::lock_guard lock(naming_->lock);
        naming_->pending.removeOne(name_);
    }
    PendingName(const PendingName &) = delete;
    PendingName &operator=(const PendingName &) = delete;

private:
    std::shared_ptr<RunJournal::Naming> naming_;
    QString name_;
};

} // namespace

QStringList RunJournal::sharedParts() const
{
    QStringList parts = readSharedParts(path_);
    const std::lock_guard lock(naming_->lock);
    for (const QString &name : naming_->pending)
        if (!parts.contains(name))
            parts << name;
    return parts;
}

bool RunJournal::sharedWithOthers(const QString &keptPath) const
{
    return !runsOthersNeed(keptRunFiles(keptRunsFolder(path_)), {keptPath}, sharedParts()).isEmpty();
}

Outcome RunJournal::readyToTakeUp(const QString &keptPath, const JournalScan &scan, const Progress &progress) const
{
    // A copy left by an opening that went no further is not this run's.
    if (QFile leftOver(copyPath()); leftOver.exists() && !leftOver.remove())
        return Outcome::failed(leftOver.errorString());
    if (!damagedInside(scan) && !sharedWithOthers(keptPath))
        return Outcome::done();
    QFile kept(keptPath);
    if (!kept.open(QIODevice::ReadOnly))
        return Outcome::failed(kept.errorString());
    // The copy becomes the journal: it is written as one, through the journal's own sink.
    OpenedSink opened = open_(copyPath(), JournalOpen::New);
    if (!opened.ok)
        return opened;
    const std::unique_ptr<JournalSink> sink = std::move(opened.value);
    constexpr qint64 Block = 1 << 20;
    Outcome copied = Outcome::done();
    for (qint64 done = 0; done < scan.goodLength && copied.ok;) {
        const QByteArray block = kept.read(std::min(Block, scan.goodLength - done));
        if (block.isEmpty()) {
            copied = Outcome::failed(kept.errorString());
            break;
        }
        copied = sink->write(reinterpret_cast<const unsigned char *>(block.constData()), std::size_t(block.size()));
        done += block.size();
        if (copied.ok && progress && !progress(done, scan.goodLength)) {
            sink->discard();
            return Outcome::stopped();
        }
    }
    if (copied.ok)
        copied = sink->sync();
    if (!copied.ok)
        sink->discard();
    return copied;
}

Outcome RunJournal::takeUp(const QString &keptPath, const JournalScan &scan)
{
    // A run damaged inside stays kept, and so does one that other runs begin with: what goes on
    // is the copy readyToTakeUp made.
    const bool copy = QFileInfo::exists(copyPath());
    const QString source = copy ? copyPath() : keptPath;
    const auto fail = [&](const QString &reason) {
        if (copy)
            QFile::remove(source);
        return Outcome::failed(reason);
    };
    if (!copy && sharedWithOthers(keptPath))
        return fail(QStringLiteral("od tego przebiegu zaczyna się już inny zachowany przebieg; spróbuj ponownie"));
    if (!(chartUnsaved_ || registerUnsaved_))
        end();
    else if (!moveRunAside())
        return fail(QStringLiteral("bieżący zapis pomiarów nie dał się odłożyć"));
    QFile taken(source);
    if (!taken.rename(path_))
        return fail(taken.errorString());
    JournalScan goingOn = scan;
    if (copy)
        goingOn.fileLength = goingOn.goodLength;
    if (goOnAfter(goingOn))
        return Outcome::done();
    // Left where recovery looks for it, rather than lost to the list.
    return Outcome::failed(QStringLiteral("zapisu pomiarów nie można kontynuować; pozostaje w pliku „%1”").arg(path_));
}

Outcome RunJournal::keepAside(const JournalScan &partial)
{
    if (partial.valid)
        runStart_ = partial.summary.startLocalMs;
    return keepAside();
}

Outcome RunJournal::keepAside()
{
    const Outcome kept = ::keepAside(path_, runStart());
    if (!kept.ok)
        off_ = true;
    return kept;
}

bool RunJournal::journaling() const
{
    return !off_ && !(writer_ && writer_->failed()) && !(retired_ && retired_->failed());
}

qint64 RunJournal::runStart()
{
    if (!runStart_) {
        const OutcomeOf<qint64> start = readJournalStart(path_);
        runStart_ = start.ok ? start.value : localMs(QFileInfo(path_).lastModified());
    }
    return *runStart_;
}

void RunJournal::chartPoint(const ChartSample &point)
{
    ++chartPoints_;
    chartUnsaved_ = true;
    append(JournalRecord::chartPoint(point));
}

void RunJournal::chartGap(const ChartGap &gap)
{
    if (chartPoints_ > 0) // a gap before any point shows nothing
        append(JournalRecord::chartGap(gap));
}

void RunJournal::chartClock(const ClockAnchor &anchor)
{
    append(JournalRecord::chartClock(anchor));
}

void RunJournal::registerRow(const RegisterRow &row)
{
    ++registerRows_;
    registerUnsaved_ = true;
    append(JournalRecord::registerRow(row));
}

void RunJournal::chartNote(const ChartNote &note)
{
    chartUnsaved_ = true;
    append(textRecords(TextChunk::Kind::Note, note.text, note.run, note.x));
}

void RunJournal::setDetails(const RunDetails &details)
{
    details_ = details;
    // Without a journal the details wait for the first record to begin one; a new writer
    // begins with them.
    if (!journalExists() || off_)
        return;
    if (!writer_)
        openWriter();
    else
        writer_->append(detailRecords(details_));
}

void RunJournal::chartCleared()
{
    clearSide(JournalRecord::Type::ChartClear);
}

void RunJournal::registerCleared()
{
    clearSide(JournalRecord::Type::RegisterClear);
}

void RunJournal::clearSide(JournalRecord::Type type)
{
    const bool chart = type == JournalRecord::Type::ChartClear;
    (chart ? chartPoints_ : registerRows_) = 0;
    bool &unsaved = chart ? chartUnsaved_ : registerUnsaved_;
    const bool keep = unsaved && journalExists() && QFileInfo::exists(path_);
    unsaved = false;
    if (keep && chartPoints_ == 0 && registerRows_ == 0) {
        moveRunAside();
        return;
    }
    if (keep) {
        moveAsideKeeping(chart ? JournalRecord::Type::RegisterClear : JournalRecord::Type::ChartClear);
        return;
    }
    // With no journal there is nothing to clear, except in a recovered one not yet appended to.
    if (journalExists())
        append(JournalRecord::cleared(type));
    if (chartPoints_ == 0 && registerRows_ == 0)
        end();
}

void RunJournal::finish()
{
    if (chartUnsaved_ || registerUnsaved_)
        moveRunAside();
    else
        end();
    // The run is over: whatever still arrives while the program closes has no journal.
    off_ = true;
}

void RunJournal::closeWriter()
{
    if (!writer_)
        return;
    writer_->abandon();
    retire();
}

void RunJournal::retire()
{
    // A writer that failed, up to its last batch, has said so once; a new journal would only
    // fail again.
    if (writer_->failed())
        off_ = true;
    // One still writing its seed goes on with it; the next writer waits for it.
    if (writer_->running())
        retired_ = std::move(writer_);
    else
        writer_.reset();
}

bool RunJournal::moveRunAside()
{
    if (!journalExists())
        return true;
    closeWriter();
    // A journal that could not even be created has nothing to keep.
    if (QFileInfo::exists(path_)) {
        if (const Outcome kept = ::keepAside(path_, runStart()); !kept.ok) {
            stop(kept.reason); // a new journal would overwrite it
            return false;
        }
    }
    nextOpen_ = JournalOpen::New;
    chartPoints_ = registerRows_ = 0;
    chartUnsaved_ = registerUnsaved_ = false;
    runStart_.reset();
    return true;
}

void RunJournal::moveAsideKeeping(JournalRecord::Type stayingSide)
{
    closeWriter();
    const OutcomeOf<QString> keptAside = ::keepAside(path_, runStart());
    if (!keptAside.ok) {
        stop(keptAside.reason);
        return;
    }
    const QString kept = keptAside.value;
    nextOpen_ = JournalOpen::New;
    // The run goes on: the new journal keeps its start, and begins with the staying side of the
    // journal kept aside, named on the writer's thread once that journal is whole.
    const auto pending = std::make_shared<PendingName>(naming_, QFileInfo(kept).fileName());
    openWriter([kept, stayingSide, pending](const JournalWriter::RecordWriter &write, JournalSummary &carried) {
        return shareSide(kept, stayingSide, write, carried);
    });
}

void RunJournal::end()
{
    if (writer_) {
        writer_->finish();
        retire();
    } else if (nextOpen_ == JournalOpen::Continue) {
        QFile::remove(path_); // recovered, and nothing added since
    }
    nextOpen_ = JournalOpen::New;
    runStart_.reset();
}

JournalWriter *RunJournal::writerToAppend()
{
    // While the file is being rebuilt from, a record would start a new journal over it; what
    // the run takes meanwhile is replaced by the rebuilt run anyway.
    if (off_)
        return nullptr;
    if (!writer_)
        openWriter();
    return writer_.get();
}

void RunJournal::append(const JournalRecord &record)
{
    if (JournalWriter *writer = writerToAppend())
        writer->append(record);
}

void RunJournal::append(const std::vector<JournalRecord> &records)
{
    if (JournalWriter *writer = writerToAppend())
        writer->append(records);
}

void RunJournal::openWriter(JournalWriter::Seed seed)
{
    if (off_)
        return;
    OpenedSink opened = open_(path_, nextOpen_);
    if (!opened.ok) {
        stop(opened.reason);
        return;
    }
    std::unique_ptr<JournalSink> sink = std::move(opened.value);
    if (nextOpen_ == JournalOpen::New)
        runStart_ = runStart_.value_or(localMs(QDateTime::currentDateTime()));
    const JournalStart start = nextOpen_ == JournalOpen::New ? JournalStart(*runStart_)
                                                             : JournalStart::goingOn(goingOnVersion_, goingOnSummary_);
    writer_ = std::make_unique<JournalWriter>(
        std::move(sink), start, [this](const QString &reason) { emit stopped(reason); },
        JournalWriter::DefaultFlushPeriod, std::move(seed), std::move(retired_));
    if (!details_.empty())
        writer_->append(detailRecords(details_));
}

void RunJournal::stop(const QString &reason)
{
    off_ = true;
    emit stopped(reason);
}
