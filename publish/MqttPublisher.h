#pragma once

#include "MqttSettings.h"
#include "PublishedSample.h"

#include <QObject>

#include <array>
#include <memory>

struct Sample;

/// Publishes every sample to an MQTT broker, one JSON message on "<prefix>/samples", with a
/// retained "online"/"offline" on "<prefix>/status" ("offline" also as the will). The client runs
/// on a thread of its own: a slow, absent or refusing broker never holds up the caller. Samples
/// wait in a bounded queue while the broker is away and leave in order when it is back; when
/// the queue is full the oldest are dropped and counted. Reconnects with a growing pause.
class MqttPublisher : public QObject {
    Q_OBJECT

public:
    /// Room for 17 minutes at the line's pace, about 10 MB at most.
    static constexpr std::size_t DefaultCapacity = 262144;

    enum class State { Off, Connecting, Connected, Failed };
    struct Status {
        State state = State::Off;
        QString reason;          ///< why it failed, in the user's words
        quint64 dropped = 0;     ///< samples dropped because the queue was full
        std::size_t waiting = 0; ///< samples not yet acknowledged
        QString broker;          ///< "host:port"
    };

    explicit MqttPublisher(std::size_t capacity = DefaultCapacity, QObject *parent = nullptr);
    /// A clean end: what waits goes out while the broker takes it within a second, then "offline"
    /// is published and the client disconnects.
    ~MqttPublisher() override;

    /// Publishes with `settings` from now on, or stops when they say not to (what waits is then
    /// forgotten); never waits for the network. `deviceTypeName` gives the default prefix.
    void configure(const MqttSettings &settings, const QString &deviceTypeName);
    const MqttSettings &settings() const { return settings_; }
    bool publishing() const;

    /// Each sample, with the sensors' "Aktywny" boxes; never waits.
    void publish(const Sample &sample, const std::array<bool, 3> &active);
    /// A new run: the next sample is number 0.
    void newRun() { nextSeq_ = 0; }

    Status status() const;
    /// The state line: "połączono z brokerem …", "łączenie z brokerem …", "błąd: …".
    static QString stateText(const Status &status);

signals:
    /// The state, the reason or the dropped count changed; emitted on the caller's thread.
    void statusChanged();

private:
    class Client;

    MqttSettings settings_;
    QString prefix_;
    bool on_ = false;
    std::unique_ptr<Client> client_; // from the first start on
    std::size_t capacity_;
    quint64 nextSeq_ = 0;
};
