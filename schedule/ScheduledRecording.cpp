/*
 * Drives a RecordingSchedule from a one-second QTimer and from each sample, turning every Step the
 * schedule returns into the start or stop action. cancel, sampleTaken and tick all pass their step
 * through carryOut, while arm handles its own step because it may also have to end a recording
 * already under way. The timer runs from arm until a stop, a cancel, or a tick that leaves the
 * schedule Off or Done.
 */
#include "ScheduledRecording.h"

#include <QDateTime>
#include <QTimer>

ScheduledRecording::ScheduledRecording(Actions actions, Clock clock, QObject *parent)
    : QObject(parent), actions_(std::move(actions)), clock_(std::move(clock)), timer_(new QTimer(this))
{
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &ScheduledRecording::tick);
}

void ScheduledRecording::arm(const ScheduleSettings &settings)
{
    const bool wasRecording = schedule_.phase() == RecordingSchedule::Phase::Recording;
    // Taken before arm replaces them, so the old recording is stopped with the settings it was
    // started under.
    const ScheduleSettings before = schedule_.settings();
    const RecordingSchedule::Step step = schedule_.arm(settings, clock_());
    timer_->start();
    // Armed again while recording: starting at once, the recording goes on under the new
    // schedule; waiting, it ends first.
    if (wasRecording && step != RecordingSchedule::Step::Start)
        actions_.stop(before);
    if (step == RecordingSchedule::Step::Start)
        actions_.start(settings);
    emit changed();
}

void ScheduledRecording::cancel()
{
    carryOut(schedule_.cancel());
    timer_->stop();
    emit changed();
}

void ScheduledRecording::sampleTaken()
{
    carryOut(schedule_.sampleTaken());
}

void ScheduledRecording::tick()
{
    // The schedule works in milliseconds since the epoch, so the clock's local date and time is
    // converted here.
    carryOut(schedule_.tick(clock_().toMSecsSinceEpoch()));
    if (schedule_.phase() == RecordingSchedule::Phase::Off || schedule_.phase() == RecordingSchedule::Phase::Done)
        timer_->stop();
    emit changed();
}

void ScheduledRecording::carryOut(RecordingSchedule::Step step)
{
    switch (step) {
    case RecordingSchedule::Step::Start:
        actions_.start(schedule_.settings());
        break;
    case RecordingSchedule::Step::Stop:
        actions_.stop(schedule_.settings());
        timer_->stop();
        emit changed();
        break;
    case RecordingSchedule::Step::None:
        break;
    }
}
