#include "ConnectionPhase.h"

#include <array>

namespace {

using P = ConnectionPhase;
using E = ConnectionEvent;

struct Transition {
    P from;
    E event;
    P to;
};

// Every transition of the connection. A pair not listed leaves the phase as it is.
constexpr Transition transitions[] = {
    // A port opened by hand replaces whatever was there, the waiting for a lost instrument too.
    {P::Closed, E::OpenStarted, P::Opening},
    {P::Opening, E::OpenStarted, P::Opening},
    {P::Open, E::OpenStarted, P::Opening},
    {P::Identifying, E::OpenStarted, P::Opening},
    {P::ReadingParameters, E::OpenStarted, P::Opening},
    {P::Connected, E::OpenStarted, P::Opening},
    {P::Lost, E::OpenStarted, P::Opening},
    {P::WaitingForReturn, E::OpenStarted, P::Opening},
    {P::Resuming, E::OpenStarted, P::Opening},
    {P::Opening, E::PortOpened, P::Open},
    {P::Closed, E::PortOpened, P::Open}, // as the port's worker knows it: a late word outlives a disconnect

    // The wizard's sequence; the wizard asks only once its port is open.
    {P::Opening, E::IdentifyAsked, P::Identifying},
    {P::Open, E::IdentifyAsked, P::Identifying},
    {P::Identifying, E::TypeKnown, P::ReadingParameters},
    {P::ReadingParameters, E::ParametersRead, P::Connected},
    {P::Identifying, E::SequenceAborted, P::Open},
    {P::ReadingParameters, E::SequenceAborted, P::Open},
    {P::Identifying, E::InstrumentForgotten, P::Open},
    {P::ReadingParameters, E::InstrumentForgotten, P::Open},
    {P::Connected, E::InstrumentForgotten, P::Open},

    // The port closes.
    {P::Opening, E::PortClosed, P::Closed},
    {P::Open, E::PortClosed, P::Closed},
    {P::Identifying, E::PortClosed, P::Closed},
    {P::ReadingParameters, E::PortClosed, P::Closed},
    {P::Connected, E::PortClosed, P::Closed},
    {P::Opening, E::LineLost, P::Closed},
    {P::Open, E::LineLost, P::Closed},
    {P::Identifying, E::LineLost, P::Closed},
    {P::ReadingParameters, E::LineLost, P::Closed},
    {P::Opening, E::Disconnected, P::Closed},
    {P::Open, E::Disconnected, P::Closed},
    {P::Identifying, E::Disconnected, P::Closed},
    {P::ReadingParameters, E::Disconnected, P::Closed},
    {P::Connected, E::Disconnected, P::Closed},
    {P::Lost, E::Disconnected, P::Closed},

    // A loss, the waiting and the return. A port opened for the return that closes, for
    // whatever reason, leaves the waiting standing until it is ended.
    {P::Connected, E::LineLost, P::Lost},
    {P::Lost, E::WaitAsked, P::WaitingForReturn},
    {P::Lost, E::LossTold, P::Closed},
    {P::WaitingForReturn, E::ReturnTried, P::Resuming},
    {P::Resuming, E::ParametersRead, P::Connected},
    {P::Resuming, E::PortClosed, P::WaitingForReturn},
    {P::Resuming, E::LineLost, P::WaitingForReturn},
    {P::Resuming, E::Disconnected, P::WaitingForReturn},
    {P::WaitingForReturn, E::WaitingEnded, P::Closed},
    {P::WaitingForReturn, E::Disconnected, P::Closed},
};

} // namespace

std::optional<ConnectionPhase> nextPhase(ConnectionPhase phase, ConnectionEvent event)
{
    for (const Transition &transition : transitions)
        if (transition.from == phase && transition.event == event)
            return transition.to;
    return std::nullopt;
}

Announcement announcement(ConnectionPhase phase, ConnectionEvent event)
{
    // The port's own word is told in every phase: a late one, after a disconnect or a port
    // replaced, is filtered out before it becomes an event at all.
    switch (event) {
    case E::PortOpened:
        return {.opened = true};
    case E::PortClosed:
        return {.closed = true};
    case E::LineLost:
        return {.instrumentLost = phase == P::Connected, .closed = true};
    default:
        return {};
    }
}

QString phaseName(ConnectionPhase phase)
{
    static const std::array names = {"Closed",      "Opening",           "Open",
                                     "Identifying", "ReadingParameters", "Connected",
                                     "Lost",        "WaitingForReturn",  "Resuming"};
    return QString::fromLatin1(names[size_t(phase)]);
}

QString eventName(ConnectionEvent event)
{
    static const std::array names = {
        "OpenStarted",     "PortOpened",          "IdentifyAsked", "TypeKnown",   "ParametersRead",
        "SequenceAborted", "InstrumentForgotten", "PortClosed",    "LineLost",    "WaitAsked",
        "LossTold",        "ReturnTried",         "WaitingEnded",  "Disconnected"};
    return QString::fromLatin1(names[size_t(event)]);
}
