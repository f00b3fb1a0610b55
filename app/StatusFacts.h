#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// What the main window's status line tells, read from the program's parts.
struct StatusFacts {
    enum class Connection { NotConnected, Connected, Awaited };
    QString port;
    QString instrument; ///< the identified type, empty while none is
    Connection connection = Connection::NotConnected;

    bool sampling = false;
    bool continuous = false;
    int periodMs = 0;
    double samplesPerSecond = 0;

    bool recording = false;
    quint64 chartPoints = 0;
    bool chartUnsaved = false;
    qint64 registerRows = 0;
    bool registerUnsaved = false;
    QString schedule; ///< the recording schedule's course, empty while none is under way

    bool journalOn = true;
    QString journalProblem; ///< why journaling stopped

    bool publishing = false;
    bool brokerConnected = false;
    QString brokerProblem; ///< the broker's refusal or the client's error
    qint64 brokerWaiting = 0;

    qint64 keptRunsBytes = 0;  ///< what the runs kept aside take together
    qint64 keptRunsLimit = 0;  ///< past it the operator is told to remove some
    int keptRunsRemoved = 0;   ///< by housekeeping or the operator, since the start

    QString liveFile;        ///< the file growing with the register, empty while none is
    QString liveFileProblem; ///< why it could not be written at its last second

    QString lastSaved;                   ///< the last file written, empty before any
    std::optional<qint64> freeDiskBytes; ///< where the journal and the kept runs live
};

/// One part of the line; an alert is what the operator must not miss, shown for as long as it
/// holds.
struct StatusPart {
    QString text;
    bool alert = false;
    bool operator==(const StatusPart &) const = default;
};

/// Free disk space below this, or below a day at the present pace, is an alert.
constexpr qint64 LeastFreeDiskBytes = 1'000'000'000;
/// What a sample takes on disk at most while recording and registering (a chart point and a row,
/// compressed; about 6 bytes for readings that change smoothly).
constexpr qint64 DiskBytesPerSample = 12;

/// The line's parts, left to right: connection, sampling, chart, register, schedule, journal, broker, kept
/// runs, the growing file, disk, last file. Parts with nothing to say are left out.
QList<StatusPart> statusParts(const StatusFacts &facts);
