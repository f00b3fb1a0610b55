/*
 * Keeps the schedule settings in the "harmonogram" settings group and runs the schedule as a small
 * state machine. arm() moves to Waiting, or straight to Recording, tick() starts a waiting
 * schedule and stops a timed one, sampleTaken() stops a counted one, and cancel() returns to Off.
 * Each call returns the Step its caller must carry out; the class reads no clock and acts only on
 * the times it is given.
 */
#include "RecordingSchedule.h"

#include <QLocale>
#include <QSettings>

void ScheduleSettings::save(QSettings &settings) const
{
    settings.beginGroup(QStringLiteral("harmonogram"));
    // No start time is stored as an empty string, which load() finds invalid, so the schedule
    // starts at once.
    settings.setValue(QStringLiteral("startAt"), startAt ? startAt->toString(QStringLiteral("HH:mm")) : QString());
    // Stored as the enum's integer; load() accepts only values from Duration to Never and
    // otherwise keeps the default.
    settings.setValue(QStringLiteral("end"), int(end));
    settings.setValue(QStringLiteral("durationSeconds"), durationSeconds);
    settings.setValue(QStringLiteral("samples"), samples);
    settings.setValue(QStringLiteral("chart"), chart);
    settings.setValue(QStringLiteral("autoRegister"), autoRegister);
    settings.endGroup();
}

ScheduleSettings ScheduleSettings::load(const QSettings &settings)
{
    const auto value = [&settings](const char *key) {
        return settings.value(QStringLiteral("harmonogram/") + QLatin1String(key));
    };
    ScheduleSettings s;
    if (const QTime at = QTime::fromString(value("startAt").toString(), QStringLiteral("HH:mm")); at.isValid())
        s.startAt = at;
    const int end = value("end").toInt();
    if (end >= int(End::Duration) && end <= int(End::Never))
        s.end = End(end);
    // A missing, zero or negative duration keeps the default 3600 s, and std::max keeps it at
    // least 1 second.
    s.durationSeconds = std::max(1, value("durationSeconds").toInt() > 0 ? value("durationSeconds").toInt()
                                                                           : s.durationSeconds);
    if (const qint64 samples = value("samples").toLongLong(); samples > 0)
        s.samples = samples;
    // A missing key counts as true, so the defaults hold on first start, while a stored false
    // stays false.
    s.chart = value("chart").toBool() || !value("chart").isValid();
    s.autoRegister = value("autoRegister").toBool() || !value("autoRegister").isValid();
    return s;
}

RecordingSchedule::Step RecordingSchedule::arm(const ScheduleSettings &settings, const QDateTime &now)
{
    settings_ = settings;
    taken_ = 0;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    if (!settings.startAt)
        return start(nowMs);
    // The day's date and the time set, in now's time zone; a time the clocks skip when summer time
    // begins is the hour after it.
    const auto on = [&](const QDate &day) {
        QDateTime at = now;
        at.setDate(day);
        at.setTime(*settings.startAt);
        if (!at.isValid()) {
            at = now;
            at.setDate(day);
            at.setTime(settings.startAt->addSecs(3600));
        }
        return at;
    };
    QDateTime at = on(now.date());
    // A time already past today moves to tomorrow; a time equal to now stays today and starts at
    // once below.
    if (at < now)
        at = on(now.date().addDays(1));
    phase_ = Phase::Waiting;
    startMs_ = at.toMSecsSinceEpoch();
    // Also starts at once when the computed time is not later than now.
    return startMs_ <= nowMs ? start(nowMs) : Step::None;
}

RecordingSchedule::Step RecordingSchedule::start(qint64 nowMs)
{
    phase_ = Phase::Recording;
    startMs_ = nowMs;
    return Step::Start;
}

RecordingSchedule::Step RecordingSchedule::tick(qint64 nowMs)
{
    if (phase_ == Phase::Waiting && nowMs >= startMs_)
        return start(nowMs);
    if (phase_ == Phase::Recording && settings_.end == ScheduleSettings::End::Duration &&
        nowMs - startMs_ >= qint64(settings_.durationSeconds) * 1000) {
        phase_ = Phase::Done;
        return Step::Stop;
    }
    return Step::None;
}

RecordingSchedule::Step RecordingSchedule::sampleTaken()
{
    if (phase_ != Phase::Recording || settings_.end != ScheduleSettings::End::Samples)
        return Step::None;
    // taken_ is counted before the comparison, so with samples 3 the third call returns Stop.
    if (++taken_ < settings_.samples)
        return Step::None;
    phase_ = Phase::Done;
    return Step::Stop;
}

RecordingSchedule::Step RecordingSchedule::cancel()
{
    // Only a recording schedule needs a Stop; a waiting one just ends.
    const bool recording = phase_ == Phase::Recording;
    phase_ = Phase::Off;
    return recording ? Step::Stop : Step::None;
}

QString spanText(qint64 ms)
{
    // Rounds up to whole seconds: 1 ms shows 0:00:01, while 0 or a negative span shows 0:00:00;
    // hours are not padded and can pass 99.
    const qint64 seconds = (std::max<qint64>(0, ms) + 999) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString RecordingSchedule::statusText(qint64 nowMs) const
{
    switch (phase_) {
    case Phase::Waiting:
        return QStringLiteral("harmonogram: start za ") + spanText(startMs_ - nowMs);
    case Phase::Recording:
        switch (settings_.end) {
        case ScheduleSettings::End::Duration:
            return QStringLiteral("harmonogram: pozostało ") +
                   spanText(startMs_ + qint64(settings_.durationSeconds) * 1000 - nowMs);
        case ScheduleSettings::End::Samples:
            // The samples still to take, samples minus taken_, are formatted with Polish digit
            // grouping.
            return QStringLiteral("harmonogram: pozostało %1 próbek")
                .arg(QLocale(QLocale::Polish, QLocale::Poland).toString(settings_.samples - taken_));
        case ScheduleSettings::End::Never:
            return QStringLiteral("harmonogram: zapis bez końca");
        }
        break;
    case Phase::Off:
    case Phase::Done:
        break;
    }
    return {};
}
