#pragma once

#include "MqttSettings.h"
#include "PublishedSample.h"
#include "RunDetails.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

struct Sample;
struct TimeBase;
class BoundedThread;

/// Publishes every sample to an MQTT broker, one JSON message on "<prefix>/samples", with a
/// retained "online"/"offline" on "<prefix>/status" ("offline" also as the will), the
/// instrument's state retained on "<prefix>/instrument" and the run's details retained on
/// "<prefix>/run" ({"operator":…,"object":…,"comment":…}). The client runs on a thread of its own:
/// a slow, absent or refusing broker never holds up the caller. Samples wait in a bounded queue
/// while the broker is away and leave in order when it is back; when the queue is full the oldest
/// are dropped and counted. Reconnects with a growing pause.
class MqttPublisher : public QObject {
    Q_OBJECT

public:
    /// Room for 17 minutes at the line's pace, about 15 MB at most.
    static constexpr std::size_t DefaultCapacity = 262144;

    /// Looks the broker's host name up before each connection: 0 when it is known, otherwise the
    /// resolver's error (EAI_…). It may take long; by default it asks the system's resolver.
    using HostLookup = std::function<int(const std::string &host)>;

    /// What a dashboard learns of the instrument.
    enum class InstrumentState {
        Disconnected, ///< "disconnected": none connected
        Connected,    ///< "connected": identified and read, sampling as asked
        Lost,         ///< "lost": the line was lost, the instrument is awaited
    };

    enum class State { Off, Connecting, Connected, Failed };
    struct Status {
        State state = State::Off;
        QString reason;          ///< why it failed, in the user's words
        quint64 dropped = 0;     ///< samples dropped because the queue was full
        std::size_t waiting = 0; ///< samples not yet acknowledged
        QString broker;          ///< "host:port"
    };

    explicit MqttPublisher(std::size_t capacity = DefaultCapacity, HostLookup lookup = {}, QObject *parent = nullptr);
    /// A clean end: what waits goes out while the broker takes it within a second, then "offline"
    /// is published and the client disconnects. Returns within 1.5 s whatever the network does:
    /// a client still held up (in the name lookup above all) is left to end by itself.
    ~MqttPublisher() override;

    /// Publishes with `settings` from now on, or stops when they say not to (what waits is then
    /// forgotten); never waits for the network. `stationName` gives the default prefix.
    void configure(const MqttSettings &settings, const QString &stationName);
    const MqttSettings &settings() const { return settings_; }
    bool publishing() const;

    /// Each sample, with the sensors' "Aktywny" boxes; never waits. Its run is its time base:
    /// each run's samples are numbered from 0, and one that comes late, after a newer run began,
    /// keeps its run and its numbering.
    void publish(const Sample &sample, const std::array<bool, 3> &active);
    /// Published at once when it changes, and after every connection to the broker.
    void setInstrumentState(InstrumentState state);
    /// The same for the run's details.
    void setRunDetails(const RunDetails &details);

    Status status() const;
    /// The state line: "połączono z brokerem …", "łączenie z brokerem …", "błąd: …".
    static QString stateText(const Status &status);

signals:
    /// The state, the reason or the dropped count changed; emitted on the caller's thread.
    void statusChanged();

private:
    class Client;

    /// The number of the next sample of the run that began at `base`.
    quint64 nextSeq(const TimeBase &base);

    MqttSettings settings_;
    QString prefix_;
    bool on_ = false;
    std::size_t capacity_;
    HostLookup lookup_;
    InstrumentState instrument_ = InstrumentState::Disconnected;
    RunDetails run_;
    // Shared with its thread, which may outlive the publisher; both from the first start on.
    std::shared_ptr<Client> client_;
    std::unique_ptr<BoundedThread> thread_;
    struct RunCount {
        std::uint64_t id;
        quint64 next;
    };
    std::deque<RunCount> runs_; // the last few runs, the newest last
};
