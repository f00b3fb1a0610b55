#pragma once

#include "AcquisitionPacer.h"
#include "ConnectionSequence.h"
#include "ConnectionState.h"
#include "DeviceState.h"
#include "InstrumentIdentity.h"
#include "ParameterSync.h"
#include "PortFailureText.h"
#include "ReplyHandler.h"
#include "RequestSender.h"
#include "Sample.h"
#include "SamplePeriodMeter.h"
#include "Tserial_event.h"

#include <QByteArray>
#include <QObject>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;
class WakeThread;

class TrafficTrace;

/// The program's device service: the port and its worker, the one queue of requests, the
/// connection and device state, the pacing of measurements and the routing of what arrives
/// into reply and measurement handling. Its state is its own: windows change it only by the
/// commands below and learn of changes by its signals. Everything here runs on the
/// user-interface thread except the pacing of measurement requests, which runs on a thread of
/// its own and on the port's worker (so that the line's pace never waits for drawing), and
/// OnPortEvent, which otherwise only hands over.
class DeviceLink : public QObject {
    Q_OBJECT

public:
    explicit DeviceLink(AcquisitionPacer::Clock clock = AcquisitionPacer::monotonicTime, QObject *parent = nullptr);
    ~DeviceLink() override;

    // The port.

    /// Opens the named port (64-byte read block, 8N1); the name becomes the link's port. The
    /// opened() that follows a quiet open says so, and one that fails leaves nothing pending. A
    /// port still open is replaced: it closes without a closed() of its own.
    PortOpening open(const QString &portName, int32_t baudRate, bool quiet);
    void close();
    /// Closes the port if open and forgets the instrument, as the wizard's disconnect does.
    void disconnectInstrument();
    /// Stops the worker without any further notification, as at exit.
    void shutdown();
    /// A port chosen in a menu: the next open takes it.
    void choosePort(const QString &portName);
    /// The port remembered from the settings; not yet chosen for an open.
    void setPortName(const QString &portName);
    /// For tests and benchmarks that read the port's own state.
    const Tserial_event &port() const { return serialPort; }
    /// Where port names lead, from the next open on; the system's devices by default.
    void setDevicePaths(Tserial_event::DevicePaths paths) { serialPort.setDevicePaths(std::move(paths)); }

    // Requests, all through the port's one queue: none is dropped while the port is open.

    void sendRead(uint8_t cmd, const kx::FrameData &data = kx::kZeroData);
    void sendWrite(uint8_t cmd, const kx::FrameData &data = kx::kZeroData);
    /// The monitor shows each request once it has really left the port.
    void setTrace(TrafficTrace *trace);

    // The connection.

    /// Who runs the connection sequence: the wizard connecting, the silent resumption after a
    /// loss, or the service reading the parameters again after the factory settings. All run
    /// the one sequence of the service, one request a tick every 50 ms; each ends only its own.
    enum class Sequence { Connecting, Resuming, Reloading };
    /// A new connection begins: the instrument counts as not found and its parameters as not read.
    void beginConnecting();
    /// The wizard's port is open: the instrument is identified and read, one request a tick.
    void identifyInstrument();
    /// While the lost instrument is waited for: opens the port where it may be back (quietly, as
    /// open() does) and identifies and reads it in full, as nothing known of it counts any more,
    /// not even its sensors and versions. At the end, what the user changed since `wantedAtLoss`
    /// stays wanted. False when nothing is waited for or the port did not open: nobody is told,
    /// the resumption simply looks again.
    bool resumeOn(const QString &portName, const DeviceParams &wantedAtLoss);
    /// One tick of the sequence under way, as the service's own timer makes one every 50 ms:
    /// its request is sent and sequenceTicked() tells what it did. Nothing while the sequence
    /// is held or none runs.
    SequenceTick tickSequence();
    /// A question of the wizard's on screen holds the sequence where it is, ticks and all.
    void holdSequence(bool held) { sequenceHeld_ = held; }
    /// The sequence stops where it is, if `owner` runs it.
    void abortSequence(Sequence owner);
    /// The step of the sequence `owner` runs; WizardIdle when it runs none.
    int sequenceStep(Sequence owner) const;
    /// The instrument as the last connection sequence to finish read it.
    const InstrumentIdentity &identifiedInstrument() const { return identified_; }
    /// Said while the loss is being told (instrumentLost()): the lost instrument is waited for,
    /// so the port's closing is not the end of the connection.
    void awaitReturn() { apply(ConnectionEvent::WaitAsked); }
    /// No more waiting for the lost instrument. A port opened to resume it closes; one the user
    /// opened meanwhile stays. A closing, that one or one being reported as this is called, is
    /// reported to everyone while the waiting still stands, so that nobody takes it for the end
    /// of a connection, whatever the order in which they were connected.
    void endAwaitingReturn();

    // The instrument's parameters.

    /// The user's wanted values change only through here, as a whole: the synchronisation then
    /// writes what differs from the reported ones.
    void want(const DeviceParams &wanted) { device_.Set = wanted; }
    /// "zeruj": the instrument sets its zero position itself, which is then read again.
    void zeroSensor(int sensor);
    /// "wyzeruj cykle": served by the synchronisation until the instrument acknowledges it.
    void requestCycleReset(int sensor);
    /// One tick of the parameter synchronisation, as the service's own timer makes one every
    /// 250 ms: sends what it decides and, where replies changed the reported values, says so by
    /// reportedValuesChanged() before the change counts as shown. Nothing is written while the
    /// parameters are being read again.
    void synchronise();
    bool reloading() const { return sequenceOwner_ == Sequence::Reloading && sequence_.running(); }

    // Acquisition.

    /// The sampling the pacing follows: a period in milliseconds, or continuous.
    void setSampling(bool continuous, int periodMs);
    bool continuousSampling() const;
    int samplingPeriodMs() const;
    void startAcquisition();
    void stopAcquisition();
    void pauseAcquisition();
    /// Requests stop leaving; the acquisition time stays as it is.
    void holdAcquisition();
    /// The line is gone: no request leaves and a running acquisition's time follows the clock.
    void suspendAcquisition();
    /// Sampling goes on at once, as it was, after the line came back.
    void resumeAcquisition();
    /// The acquisition time is set, as when the chart starts recording (0) or a run goes on.
    void setAcquisitionTime(double seconds);
    /// A run taken back from its journal goes on from `seconds`, the next START included.
    void continueRunFrom(double seconds);
    /// The acquisition time now, in seconds.
    double acquisitionTime() const;
    /// What the acquisition time counts from now.
    TimeBase timeBase() const;
    /// One pass of the pacing: sends the measurement request when it is due. Runs on the
    /// pacing's own thread when its time comes; any thread may call it.
    void ApplicationIdle();

    // The state, read-only.

    const ConnectionState &connection() const { return connection_; }
    const DeviceState &device() const { return device_; }
    const ChannelState &channels() const { return channels_; }
    /// A copy: the pacing changes it on other threads.
    AcquisitionState acquisition() const;
    const ParameterSync &synchronisation() const { return sync_; }
    /// The model name of the instrument last identified.
    QString deviceTypeName() const;

    /// The port's notifier; runs on the port's worker thread. It hands over, and in
    /// continuous sampling it sends the next request as soon as a measurement has arrived.
    void OnPortEvent(Tserial_event *port, int event);
    /// When a burst arrived, read on the port's worker: its sample is dated by it, however
    /// late the user-interface thread handles it.
    struct Arrival {
        double time = 0;        ///< the acquisition time
        std::int64_t utcMs = 0; ///< the clock's time of day
        TimeBase base;          ///< what `time` counts from
        bool continuous = false;
    };
    /// The user-interface half of a DataArrived: routes the burst to the reply or the
    /// measurement handling while the port is open.
    void HandleBurst(const QByteArray &burst, const Arrival &arrival);

signals:
    /// The connection moved to another phase: what it is now, as a copy. Told as it happens, in
    /// the middle of the service's work: a listener that calls the service back connects queued.
    void connectionChanged(ConnectionState now);
    void opened(bool quiet);
    /// A tick of the connection sequence run for `owner`, after its request left.
    void sequenceTicked(DeviceLink::Sequence owner, const SequenceTick &tick);
    /// The line failed while the instrument was connected; comes just before closed().
    void instrumentLost();
    /// The port closed: `lost` when the line failed under it (the adapter pulled out, the
    /// device gone), not when the program closed it.
    void closed(bool lost);
    /// The user asked to disconnect, whether the port is open or not.
    void disconnectRequested();
    void replyHandled(const ReplyEffect &effect);
    /// A measurement frame reported a sensor appearing or disappearing.
    void presenceChanged(int sensor, bool present);
    /// Each sample, after presence changes. No listener relies on another having taken it first.
    void sampleDecoded(const Sample &sample);
    /// Continuous sampling: the mean period of the last ten frames, in milliseconds.
    void samplePeriodMeasured(double periodMs);
    /// The parameters were read again after the factory settings and adopted as wanted.
    void parametersReloaded();
    /// Replies changed the instrument's reported values: whoever shows them shows them now.
    void reportedValuesChanged();

private:
    /// The one place the connection's phase changes.
    void apply(ConnectionEvent event);
    /// Empty when the port opened. What the system tells of a failure is looked up only where a
    /// user is to read it: the resumption retries a busy port every few hundred milliseconds.
    std::optional<OpenFailure> openPort(const QString &portName, int32_t baudRate, bool quiet);
    void portNotification(int event, bool lost, unsigned opening);
    /// Nothing may take the port for open, nor the instrument for reachable, any more.
    void forgetPort(ConnectionEvent why);
    void HandleReply(const uint8_t *p);
    void HandleMeasurement(const uint8_t *p, size_t n, const Arrival &arrival);
    /// Worker thread: when a burst has just arrived; a measurement lets the next continuous
    /// request leave at once.
    Arrival paceArrival(const char *data, int size);
    /// The pacing threads read what they decide by only through here.
    void pacingInputsChanged();
    void traceSent(const QByteArray &block);
    bool deviceTypeKnown() const { return device_.deviceType != 0; }

    Tserial_event serialPort;
    RequestSender sender_;
    TrafficTrace *trace_ = nullptr;
    ConnectionState connection_;
    DeviceState device_;
    InstrumentIdentity identified_;
    ChannelState channels_;
    // The pacer and what it decides by, shared with the pacing threads.
    struct PacingInputs {
        bool continuous = false;
        int periodMs = 10;
        int32_t deviceType = 0;
    };
    mutable std::mutex pacingMutex_;
    AcquisitionPacer pacer_;
    PacingInputs pacing_;
    ParameterSync sync_;
    SamplePeriodMeter samplePeriod_;
    ConnectionSequence sequence_;
    Sequence sequenceOwner_ = Sequence::Connecting;
    QTimer *sequenceTimer_;
    bool sequenceHeld_ = false;
    QTimer *syncTimer_;
    bool quietPending_ = false;
    bool awaitingEndsAtClose_ = false;
    bool reportingClose_ = false; ///< while closed() is being emitted
    // Counts the opens: what the worker of an earlier one reports on its way out is late news
    // of a connection already replaced. Read by the worker thread.
    std::atomic<unsigned> opening_{0};
    std::unique_ptr<WakeThread> wake_; // last: its passes use everything above
};
