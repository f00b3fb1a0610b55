#include "Reconnection.h"

#include "DeviceLink.h"
#include "TrafficTrace.h"
#include "UserDialogs.h"

#include <QTimer>
#include <utility>

namespace {
constexpr int WatchMs = 250;
// An instrument that opens but does not answer in full within this long is given up on for
// now: the port is closed and the watch goes on.
constexpr int ResumeLimitMs = 10000;
constexpr int RetryPauseMs = 2000;
} // namespace

Reconnection::Reconnection(DeviceLink &link, UserDialogs &dialogs, PortEnumerator ports, QObject *parent)
    : QObject(parent), link_(link), dialogs_(dialogs), ports_(std::move(ports)), watch_(new QTimer(this))
{
    watch_->setInterval(WatchMs);
    connect(watch_, &QTimer::timeout, this, &Reconnection::lookForReturn);
    connect(&link_, &DeviceLink::sequenceTicked, this, [this](DeviceLink::Sequence owner, const SequenceTick &tick) {
        if (owner == DeviceLink::Sequence::Resuming)
            resumeStep(tick);
    });
    // Taken while the adapter is plugged in: once it is gone, so is what the system knew of it.
    connect(&link_, &DeviceLink::opened, this, &Reconnection::portOpened);
    connect(&link_, &DeviceLink::instrumentLost, this, &Reconnection::instrumentLost);
    connect(&link_, &DeviceLink::closed, this, &Reconnection::portClosed);
    connect(&link_, &DeviceLink::disconnectRequested, this, &Reconnection::end);
}

Reconnection::~Reconnection() = default;

QString Reconnection::bannerText() const
{
    if (state_ == State::Idle)
        return {};
    return QStringLiteral("Utracono połączenie z urządzeniem – czekam na ponowne podłączenie (od %1 s)")
        .arg(since_.elapsed() / 1000);
}

void Reconnection::portOpened(bool quiet)
{
    if (state_ == State::Idle)
        identity_ = identityOf(link_.connection().portName(), ports_());
    else if (!quiet)
        end(); // a port opened by hand: the user has taken over
}

void Reconnection::instrumentLost()
{
    if (!enabled_ || state_ != State::Idle)
        return;
    // What the instrument last confirmed: a change not yet written at the loss counts as the user's.
    wantedAtLoss_ = link_.device().Stan;
    instrumentAtLoss_ = link_.identifiedInstrument();
    // Before anyone learns of the close, so that it is not reported as the end of the connection.
    link_.awaitReturn();
    link_.suspendAcquisition();
    since_.start();
    nextTryAt_ = 0;
    setState(State::Waiting);
    trace(QStringLiteral("!! Utracono połączenie z urządzeniem na porcie %1 – czekam na ponowne podłączenie")
              .arg(identity_.name));
    emit lost(link_.acquisitionTime());
}

void Reconnection::portClosed(bool lost)
{
    if (std::exchange(closingOwnPort_, false) || state_ != State::Resuming)
        return;
    if (lost) {
        // Gone again before it answered: the loss was not reported, as the instrument was not
        // connected yet; the watch goes on. At once, so that resuming always means a port of
        // the program's own is open.
        link_.abortSequence(DeviceLink::Sequence::Resuming);
        setState(State::Waiting);
    } else {
        end(); // closed by hand while the instrument was being read again
    }
}

void Reconnection::lookForReturn()
{
    emit bannerChanged(bannerText());
    if (state_ != State::Waiting || link_.connection().portOpen() || since_.elapsed() < nextTryAt_)
        return;
    const std::optional<QString> name = returnedName(identity_, ports_());
    if (!name || !link_.resumeOn(*name, wantedAtLoss_))
        return; // not back yet; a name without identity is simply tried again
    resumingFor_.start();
    setState(State::Resuming);
}

void Reconnection::resumeStep(const SequenceTick &tick)
{
    if (state_ != State::Resuming)
        return;
    if (!sameInstrument(tick.completedStep))
        return;
    if (tick.finished) {
        const qint64 absentMs = since_.elapsed();
        setState(State::Idle);
        link_.resumeAcquisition();
        trace(QStringLiteral("!! Połączenie z urządzeniem przywrócone na porcie %1 po %2 s")
                  .arg(link_.connection().portName())
                  .arg(absentMs / 1000));
        identity_.name = link_.connection().portName();
        emit resumed();
        return;
    }
    if (resumingFor_.elapsed() > ResumeLimitMs)
        retryLater(RetryPauseMs);
}

bool Reconnection::sameInstrument(int completedStep)
{
    // The type is known first and ends the waiting at once; versions and sensors follow it.
    InstrumentIdentity answering = instrumentAtLoss_;
    if (completedStep == WizardFirstWait)
        answering.type = link_.device().deviceType;
    else if (completedStep == WizardSensors)
        answering = InstrumentIdentity::of(link_.device());
    else
        return true;
    const QString difference = identityDifference(instrumentAtLoss_, answering);
    if (difference.isEmpty())
        return true;
    giveUp(QStringLiteral("Po ponownym podłączeniu zgłosiło się inne urządzenie (%1).\n"
                          "Pomiary nie zostaną wznowione; połącz się z nim przez asystenta.")
               .arg(difference));
    return false;
}

void Reconnection::retryLater(int pauseMs)
{
    link_.abortSequence(DeviceLink::Sequence::Resuming);
    setState(State::Waiting);
    nextTryAt_ = since_.elapsed() + pauseMs;
    if (link_.connection().portOpen()) {
        closingOwnPort_ = true;
        link_.close();
    }
}

void Reconnection::giveUp(const QString &why)
{
    end();
    dialogs_.message(why);
}

void Reconnection::end()
{
    if (state_ == State::Idle)
        return;
    link_.abortSequence(DeviceLink::Sequence::Resuming);
    setState(State::Idle);
    // The run's time stops where the line was lost and the time since.
    link_.holdAcquisition();
    link_.endAwaitingReturn();
    trace(QStringLiteral("!! Oczekiwanie na urządzenie zakończone"));
    emit ended();
}

void Reconnection::setState(State state)
{
    const bool wasIdle = state_ == State::Idle;
    state_ = state;
    if (wasIdle != (state == State::Idle)) {
        state == State::Idle ? watch_->stop() : watch_->start();
        emit bannerChanged(bannerText());
    }
}

void Reconnection::trace(const QString &line)
{
    if (trace_)
        trace_->appendLine(line);
}
