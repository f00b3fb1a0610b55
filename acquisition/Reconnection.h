#pragma once

#include "DeviceParams.h"
#include "InstrumentIdentity.h"
#include "PortIdentity.h"
#include "PortList.h"

#include <QElapsedTimer>
#include <QObject>

class DeviceLink;
class QTimer;
class TrafficTrace;
class UserDialogs;
struct SequenceTick;

/// Takes a lost instrument up again: when the line fails under a connected instrument, the run
/// is kept, the same adapter is watched for, and once it is back the port is reopened, the
/// instrument identified and read as the wizard would, without its window, and the acquisition
/// goes on as it was. Another adapter is never taken, and another instrument (another type,
/// versions or sensors than it had when it connected) ends the waiting. Switched off, a loss ends the connection as a requested close does.
class Reconnection : public QObject {
    Q_OBJECT

public:
    Reconnection(DeviceLink &link, UserDialogs &dialogs, PortEnumerator ports = PortList::systemPorts,
                 QObject *parent = nullptr);
    ~Reconnection() override;

    /// Where the ports present are learnt; the system's by default.
    void setPorts(PortEnumerator ports) { ports_ = std::move(ports); }
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    /// The monitor shows the loss and the return.
    void setTrace(TrafficTrace *trace) { trace_ = trace; }

    bool waiting() const { return state_ != State::Idle; }
    /// "Utracono połączenie z urządzeniem – czekam na ponowne podłączenie (od 12 s)"; empty when not waiting.
    QString bannerText() const;
    /// Ends the waiting: STOP, a connection begun or ended by hand, the program closing.
    void end();

signals:
    /// The line was lost at acquisition time `at`, and the program waits for it.
    void lost(double at);
    /// Every second while waiting, and empty once it ends.
    void bannerChanged(const QString &text);
    /// The instrument is back and sampling goes on.
    void resumed();
    /// The waiting ended without the instrument: the run is over.
    void ended();

private:
    enum class State { Idle, Waiting, Resuming };

    void rememberIdentity();
    void instrumentLost();
    void portOpened(bool quiet);
    void portClosed(bool lost);
    void lookForReturn();
    /// A tick of the sequence that identifies and reads the instrument again.
    void resumeStep(const SequenceTick &tick);
    /// Whether the instrument answering is still taken for the lost one after `completedStep`;
    /// when not, the waiting ends with what differed.
    bool sameInstrument(int completedStep);
    /// Closes a port opened for resuming, without the close's message, and waits again after `pause` ms.
    void retryLater(int pauseMs);
    void giveUp(const QString &why);
    void setState(State state);
    void trace(const QString &line);

    DeviceLink &link_;
    UserDialogs &dialogs_;
    PortEnumerator ports_;
    TrafficTrace *trace_ = nullptr;
    bool enabled_ = true;
    State state_ = State::Idle;
    PortIdentity identity_;
    DeviceParams wantedAtLoss_;
    InstrumentIdentity instrumentAtLoss_;
    QElapsedTimer since_;
    QElapsedTimer resumingFor_;
    qint64 nextTryAt_ = 0; ///< ms of `since_`
    bool closingOwnPort_ = false;
    QTimer *watch_;
};
