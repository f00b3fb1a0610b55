#pragma once

#include <QDateTime>

/// The local clock's offset from UTC at a time, asked of the time zone once per quarter of an
/// hour: a day's points would otherwise ask it millions of times. Offsets are whole quarters of
/// an hour and change at a local whole hour, so never within a quarter of UTC.
class LocalOffset {
public:
    int secondsAt(qint64 utcMs)
    {
        const qint64 quarter = utcMs / 900'000;
        if (quarter != quarter_) {
            quarter_ = quarter;
            seconds_ = QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc();
        }
        return seconds_;
    }

private:
    qint64 quarter_ = -1;
    int seconds_ = 0;
};
