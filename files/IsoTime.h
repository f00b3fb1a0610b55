#pragma once

#include <QByteArray>
#include <QtGlobal>

/// Appends "2026-12-10T22:51:03.123Z": ms since 1970 as ISO 8601 in UTC with milliseconds, at a
/// cost that a day's export of points can afford for every point.
void appendIsoUtc(QByteArray &out, qint64 utcMs);

/// Appends "2026-12-10T23:51:03.123+01:00": the wall-clock time `offsetSeconds` east of UTC, with
/// that offset.
void appendIsoWithOffset(QByteArray &out, qint64 utcMs, int offsetSeconds);
