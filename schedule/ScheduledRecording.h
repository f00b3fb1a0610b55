#pragma once

#include "RecordingSchedule.h"

#include <QObject>

#include <functional>

class QTimer;

/// Runs the schedule on the program's clock: checks it each second and on each sample, and
/// starts and stops the recording through the actions it is given.
class ScheduledRecording : public QObject {
    Q_OBJECT

public:
    /// What starting and stopping do; start may come again while recording (the schedule armed
    /// anew), and then goes on with the recording.
    struct Actions {
        std::function<void(const ScheduleSettings &)> start;
        std::function<void(const ScheduleSettings &)> stop;
    };
    /// The local date and time now.
    using Clock = std::function<QDateTime()>;

    explicit ScheduledRecording(Actions actions, Clock clock = &QDateTime::currentDateTime, QObject *parent = nullptr);

    void arm(const ScheduleSettings &settings);
    void cancel();
    /// Each sample the session takes.
    void sampleTaken();
    /// The timer's, each second while the schedule waits or records.
    void tick();

    const RecordingSchedule &schedule() const { return schedule_; }
    /// The status line's part; empty while no schedule is under way.
    QString statusText() const { return schedule_.statusText(clock_().toMSecsSinceEpoch()); }

signals:
    /// The schedule began, started, stopped or ended, or a second passed under it.
    void changed();

private:
    void carryOut(RecordingSchedule::Step step);

    Actions actions_;
    Clock clock_;
    RecordingSchedule schedule_;
    QTimer *timer_;
};
