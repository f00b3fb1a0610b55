#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

/// One sample as it waits to be published: 56 bytes, turned into its message only when it leaves.
struct PublishedSample {
    quint64 seq = 0;       ///< its number in its run, from 0
    qint64 runStartMs = 0; ///< when its run began, ms since 1970 UTC: the run's name
    quint64 order = 0;     ///< its place among all samples handed over, given by the queue
    qint64 utcMs = 0;      ///< when its frame arrived, ms since 1970 UTC
    double elapsed = 0;    ///< measTime, seconds
    std::array<float, 3> value{};
    quint8 shown = 0; ///< bit k: sensor k present and active, its value meant
    bool pk1 = false;
    bool pk2 = false;
};

/// {"seq": n, "run": "2026-12-10T22:50:51.000Z", "time": "2026-12-10T22:51:03.123Z",
///  "elapsed": 12.345, "values": [a, b, null], "active": [true, true, false], "pk1": 0, "pk2": 1};
/// each number in the shortest text that reads back as the same value.
QByteArray sampleJson(const PublishedSample &sample);
