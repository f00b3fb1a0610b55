#include "MeasurementSession.h"

#include <cmath>

MeasurementSession::MeasurementSession(AcquisitionClock clock, std::shared_ptr<RowArchive> rowArchive,
                                       std::shared_ptr<PointArchive> pointArchive, QObject *parent)
    : QObject(parent), clock_(std::move(clock)), chart_(std::move(pointArchive)), rows_(std::move(rowArchive))
{
}

void MeasurementSession::setActiveChannels(const std::array<bool, 3> &active)
{
    active_ = active;
}

void MeasurementSession::setOutputLines(int32_t H1, int32_t F1, int32_t H2, int32_t F2)
{
    lines_ = {H1, F1, H2, F2};
}

void MeasurementSession::takeSample(const Sample &sample)
{
    shownLive_ = true;
    lastTaken_ = Taken{sample.base.id, sample.time, sample.continuous};
    pk1_ = sample.pk1;
    pk2_ = sample.pk2;
    // The readout shows an inactive channel's last reading, not this one.
    for (size_t i = 0; i < 3; ++i)
        if (active_[i])
            shown_[i] = sample.value[i];
    if (autoRegister_ && sample.base.id >= registerFrom_) {
        RegisterSample reading{sample.time, shown_, active_, sample.pk1, sample.pk2, {}};
        reading.continuous = sample.continuous;
        // Made only for a row that shows it: the local time costs a look at the time zone.
        if (rowShowsTime())
            reading.now = QDateTime::fromMSecsSinceEpoch(sample.utcMs);
        appendRow(reading);
    }
    if (recording_) {
        if (const std::optional<ChartRun> run = chartRun(sample.base))
            chartPoint(sample, *run);
    }
    emit sampleTaken(sample);
}

std::optional<ChartRun> MeasurementSession::chartRun(const TimeBase &base)
{
    if (base.id < chartFrom_)
        return std::nullopt;
    for (auto known = runBases_.rbegin(); known != runBases_.rend(); ++known)
        if (known->first == base.id)
            return known->second;
    // Time bases only grow: one not seen yet begins the chart's next run.
    const std::size_t runs = chart_.runCount();
    ChartRun run = ChartRun(std::min<std::size_t>(runs, ChartData::LastRun));
    if (std::exchange(continueLastRun_, false) && runs > 0)
        run = ChartRun(std::min<std::size_t>(runs - 1, ChartData::LastRun));
    runBases_.emplace_back(base.id, run);
    return run;
}

void MeasurementSession::chartPoint(const Sample &sample, ChartRun run)
{
    ChartSample point;
    point.run = run;
    point.measTime = sample.time;
    for (size_t i = 0; i < 3; ++i) {
        point.channelValue[i] = sample.value[i];
        point.active[i] = active_[i];
    }
    point.pk1State = sample.pk1;
    point.pk2State = sample.pk2;
    point.H1 = lines_[0];
    point.F1 = lines_[1];
    point.H2 = lines_[2];
    point.F2 = lines_[3];
    appendSamplePoints(chart_, point);
    lastPoint_ = ChartPlace{run, point.measTime};
    anchorClock(run, point.measTime, sample.utcMs);
    chartSaved_.taken();
    emit pointAppended(point);
}

void MeasurementSession::anchorClock(ChartRun run, double x, qint64 utcMs)
{
    // Within a run the acquisition time runs with the clock but for pauses and a lost line; both
    // are read together when the frame arrives, so a smaller step is only the clocks' jitter.
    constexpr qint64 StepMs = 500;
    const std::optional<qint64> dated = chart_.utcAt(run, x);
    if (!dated || std::abs(*dated - utcMs) > StepMs) {
        const ClockAnchor anchor{run, x, utcMs};
        chart_.anchorClock(anchor);
        emit clockAnchored(anchor);
    }
}

void MeasurementSession::record()
{
    clearChart();
    recording_ = true;
    clock_.set(0);
    chartFrom_ = clock_.timeBase().id;
}

void MeasurementSession::pauseRecording()
{
    recording_ = !recording_;
}

void MeasurementSession::stopRecording()
{
    recording_ = false;
    clearChart();
    clock_.set(0);
    chartFrom_ = clock_.timeBase().id;
}

void MeasurementSession::clearChart()
{
    chart_.clear();
    lastPoint_.reset();
    runBases_.clear();
    continueLastRun_ = false;
    chartSaved_.cleared();
    emit chartCleared();
}

void MeasurementSession::lineClosed()
{
    if (std::exchange(shownLive_, false))
        emit liveEnded();
}

void MeasurementSession::markGap(double at)
{
    lineClosed();
    // Also while the recording is paused: it may go on after the absence.
    if (chart_.longestSeries() == 0)
        return;
    // The gap belongs to the run under way; while it has no point yet, to the run it goes on.
    const std::optional<ChartRun> run = chartRun(clock_.timeBase());
    if (!run)
        return;
    const ChartGap gap{*run, at};
    chart_.addGap(gap);
    emit gapMarked(gap);
}

bool MeasurementSession::readingIsLive() const
{
    if (!shownLive_ || !lastTaken_) // the last reading before the line was lost is not one of now
        return false;
    // A reading from before the time began again belongs to an earlier run; a time now earlier
    // than the reading's means the run was stopped (STOP sets the time back to 0).
    return lastTaken_->base == clock_.timeBase().id && clock_.now() >= lastTaken_->time;
}

void MeasurementSession::registerReading()
{
    if (!readingIsLive())
        return;
    RegisterSample reading{clock_.now(), shown_, active_, pk1_, pk2_, {}};
    reading.continuous = lastTaken_->continuous;
    if (rowShowsTime())
        reading.now = clock_.localTime();
    appendRow(reading);
}

void MeasurementSession::appendRow(const RegisterSample &reading)
{
    const RegisterRow row = registerRow(reading, choice_);
    rows_.append(row);
    registerSaved_.taken();
    emit rowRegistered(row);
}

void MeasurementSession::clearRegister()
{
    rows_.clear();
    registerSaved_.cleared();
    emit registerCleared();
}

void MeasurementSession::setDetails(const RunDetails &details)
{
    const RunDetails tidied = details.tidied();
    chart_.setDetails(tidied);
    if (tidied == details_)
        return;
    details_ = tidied;
    emit detailsChanged(details_);
}

bool MeasurementSession::addNote(double x, const QString &text)
{
    const QString line = QString(text).remove(QChar(0)).simplified().left(NoteMaxLength);
    if (!lastPoint_ || line.isEmpty() || !std::isfinite(x))
        return false;
    const ChartNote note{runAt(x), x, line};
    chart_.addNote(note);
    chartSaved_.taken();
    emit noteAdded(note);
    return true;
}

ChartRun MeasurementSession::runAt(double x) const
{
    // The run of the point nearest at or after x in the longest series: a note put on an earlier
    // run, before the line was lost, is dated by that run's clock.
    const PointSeries *longest = &chart_.series(0);
    for (int i = 1; i < ChartData::SeriesCount; ++i)
        if (chart_.series(i).size() > longest->size())
            longest = &chart_.series(i);
    if (longest->empty())
        return lastPoint_->run;
    return ChartRun(longest->run(std::min(longest->lowerBound(x), longest->size() - 1)));
}

std::optional<double> MeasurementSession::lastChartTime() const
{
    return lastPoint_ ? std::optional(lastPoint_->x) : std::nullopt;
}

namespace {

// The newest point of a chart taken from elsewhere: the greatest x of the series' last points.
template <typename Place> std::optional<Place> newestPoint(const ChartData &chart)
{
    std::optional<Place> newest;
    for (int i = 0; i < ChartData::SeriesCount; ++i) {
        const PointSeries &series = chart.series(i);
        if (!series.empty() && (!newest || series.x(series.size() - 1) > newest->x))
            newest = Place{ChartRun(series.run(series.size() - 1)), series.x(series.size() - 1)};
    }
    return newest;
}

} // namespace

void MeasurementSession::adopt(ChartData &&chart, RegisterStore &&rows, double lastTime, const RunDetails &details)
{
    chart_ = std::move(chart);
    lastPoint_ = newestPoint<ChartPlace>(chart_);
    rows_ = std::move(rows);
    setDetails(details);
    runBases_.clear();
    continueLastRun_ = true;
    chartSaved_.cleared();
    chartSaved_.taken(chart_.longestSeries());
    registerSaved_.cleared();
    registerSaved_.taken(quint64(rows_.size()));
    // New points follow the run's own, instead of starting at 0 on top of them. The run's last
    // sample is told, not found here: rows kept over a chart's restart carry an older time base.
    clock_.goOnFrom(lastTime);
    chartFrom_ = registerFrom_ = clock_.timeBase().id;
    emit runAdopted();
    if (!shownLive_) // the instrument is away: what comes when it is back does not join the run's end
        markGap(lastTime);
}

void MeasurementSession::chartExported(const SavedState::Mark &mark)
{
    chartSaved_.saved(mark);
    if (!chartSaved_.unsaved())
        emit chartWhollyExported();
}

void MeasurementSession::registerSaved(const SavedState::Mark &mark)
{
    registerSaved_.saved(mark);
    if (!registerSaved_.unsaved())
        emit registerWhollySaved();
}
