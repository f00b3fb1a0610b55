#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <optional>

class QSettings;

/// What the operator set for recording that starts and stops by itself: kept in the per-user
/// settings between runs of the program.
struct ScheduleSettings {
    enum class End { Duration, Samples, Never };

    std::optional<QTime> startAt; ///< none: at once; otherwise the next time the clock shows it
    End end = End::Duration;
    int durationSeconds = 3600;
    qint64 samples = 10000;
    bool chart = true;        ///< the chart records
    bool autoRegister = true; ///< "autoodczyt" registers every sample

    bool operator==(const ScheduleSettings &) const = default;
    void save(QSettings &settings) const;
    static ScheduleSettings load(const QSettings &settings);
};

/// The schedule's course, apart from any window and any clock: it is told the time and the
/// samples, and answers when the recording is to start or stop. The duration runs on the wall
/// clock from the start, so that time without the instrument (an unplugged line, a reconnection)
/// counts as part of it; the sample count counts samples taken.
class RecordingSchedule {
public:
    enum class Phase { Off, Waiting, Recording, Done };
    enum class Step { None, Start, Stop };

    /// Begins the schedule at `now`: Start at once, or None while it waits for its time, the
    /// next the local clock shows (today or tomorrow, summer time heeded). A schedule under way
    /// is replaced.
    Step arm(const ScheduleSettings &settings, const QDateTime &now);
    /// The clock moved on: Start when the waiting is over, Stop when the duration is.
    Step tick(qint64 nowMs);
    /// A sample was taken while recording: Stop at the last one counted.
    Step sampleTaken();
    /// The operator ended it: Stop when it was recording.
    Step cancel();

    Phase phase() const { return phase_; }
    const ScheduleSettings &settings() const { return settings_; }
    /// What the status line says of it: "harmonogram: start za 0:12:00", "harmonogram: pozostało
    /// 1:59:58", "harmonogram: pozostało 1 234 próbek", "harmonogram: zapis bez końca"; empty
    /// when off or done.
    QString statusText(qint64 nowMs) const;

private:
    Step start(qint64 nowMs);

    ScheduleSettings settings_;
    Phase phase_ = Phase::Off;
    qint64 startMs_ = 0; ///< when it starts (waiting) or started (recording)
    qint64 taken_ = 0;
};

/// "h:mm:ss" of a span of milliseconds, rounded up to the second.
QString spanText(qint64 ms);
