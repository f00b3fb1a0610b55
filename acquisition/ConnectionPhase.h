#pragma once

#include <QString>
#include <optional>

/// Where the connection to the instrument stands. The device service alone moves it, by the
/// transitions of `nextPhase`.
enum class ConnectionPhase {
    Closed,            ///< no port
    Opening,           ///< a port was handed to its worker, which has not said it is open yet
    Open,              ///< a port is open, no instrument identified on it
    Identifying,       ///< the wizard asks who answers
    ReadingParameters, ///< the wizard reads the versions, the sensors and every parameter
    Connected,         ///< the instrument is identified and its values adopted
    Lost,              ///< the line failed under the connected instrument; its closing is being told
    WaitingForReturn,  ///< no port: the lost instrument is waited for
    Resuming,          ///< a port opened for the lost instrument, which is identified and read again
};

/// What moves the connection from one phase to the next.
enum class ConnectionEvent {
    OpenStarted,         ///< a port was opened by hand or by the wizard
    PortOpened,          ///< its worker says it is open
    IdentifyAsked,       ///< the wizard starts its sequence
    TypeKnown,           ///< the instrument said what it is
    ParametersRead,      ///< the sequence read everything and adopted the instrument's values
    SequenceAborted,     ///< the wizard's sequence stopped where it was
    InstrumentForgotten, ///< a new connection begins: nothing read counts any more
    PortClosed,          ///< the port closed at the program's wish
    LineLost,            ///< the port closed because the line failed under it
    WaitAsked,           ///< the lost instrument is to be waited for
    LossTold,            ///< everyone heard of the loss, and nobody waits for the instrument
    ReturnTried,         ///< a port opened where the lost instrument may be back
    WaitingEnded,        ///< no more waiting for the lost instrument
    Disconnected,        ///< the user disconnected: the port goes, whether open or not
};

/// The phase `event` leads to from `phase`; none where the event changes nothing there.
std::optional<ConnectionPhase> nextPhase(ConnectionPhase phase, ConnectionEvent event);

/// What the device service tells its observers of `event` in `phase`, besides connectionChanged
/// for a phase that moves. No transition sends anything to the instrument: what is sent follows
/// from the connection sequence's ticks and the synchronisation's.
struct Announcement {
    bool opened = false;         ///< opened(quiet)
    bool instrumentLost = false; ///< instrumentLost(), just before closed
    bool closed = false;         ///< closed(lost), lost for a LineLost
    friend bool operator==(const Announcement &, const Announcement &) = default;
};
Announcement announcement(ConnectionPhase phase, ConnectionEvent event);

/// For messages of tests and traces.
QString phaseName(ConnectionPhase phase);
QString eventName(ConnectionEvent event);
