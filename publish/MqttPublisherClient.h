#pragma once

// The publisher's client on its own thread; only MqttPublisher.cpp includes this.

#include "BrokerReasons.h"
#include "MqttPublisher.h"
#include "SampleQueue.h"

#include <QMetaObject>

#include <mosquitto.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

/// What "<prefix>/instrument" says of the instrument's state.
inline QByteArray instrumentText(MqttPublisher::InstrumentState state)
{
    switch (state) {
    case MqttPublisher::InstrumentState::Connected:
        return "connected";
    case MqttPublisher::InstrumentState::Lost:
        return "lost";
    case MqttPublisher::InstrumentState::Disconnected:
        break;
    }
    return "disconnected";
}

/// The client of the publisher's thread, one for the publisher's life: new settings end the
/// connection in force (what it had not delivered goes back to the queue first) and the next one
/// starts with them, so that nothing waits for the network on the caller's side. The thread alone
/// touches the library's handle; the queue, the settings, the status and the owner are shared
/// under the mutex. The thread keeps it alive: it may end after the publisher.
class MqttPublisher::Client {
    // Messages handed to the client library and not yet acknowledged: enough to keep a loopback or
    // LAN link busy, few enough that the queue, not the library, holds what waits for the broker.
    static constexpr int Window = 100;
    static constexpr int KeepAliveSeconds = 30;
    static constexpr int FirstPauseMs = 1000;
    static constexpr int LongestPauseMs = 30000;
    // At the end: what waits may leave for this long, "offline" and the disconnect a little longer.
    static constexpr auto GoodbyeTime = std::chrono::milliseconds(1000);
    static constexpr auto DisconnectTime = std::chrono::milliseconds(300);
    static inline std::once_flag libraryReady;

public:
    Client(std::size_t capacity, MqttPublisher *owner, HostLookup lookup)
        : queue_(capacity), owner_(owner), lookup_(std::move(lookup)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }

    ~Client() { ::close(wake_); }

    /// The thread's work, until stop().
    void run()
    {
        std::call_once(libraryReady, [] { mosquitto_lib_init(); });
        while (!stop_) {
            std::optional<MqttSettings> settings;
            QString prefix;
            {
                std::lock_guard lock(mutex_);
                generationInForce_ = generation_;
                settings = wanted_;
                prefix = wantedPrefix_;
            }
            if (settings)
                publishWith(*settings, prefix);
            while (!stop_ && !superseded())
                sleep(-1);
        }
    }

    /// The publisher ends: the thread says goodbye and ends, and tells it nothing from now on.
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            owner_ = nullptr;
        }
        stop_ = true;
        wake();
    }

    /// Publishes with `settings` under `prefix` from now on; none: stops and forgets what waits.
    void use(const std::optional<MqttSettings> &settings, const QString &prefix)
    {
        {
            std::lock_guard lock(mutex_);
            wanted_ = settings;
            wantedPrefix_ = prefix;
            ++generation_;
            status_.state = settings ? State::Connecting : State::Off;
            status_.reason.clear();
            status_.broker = settings ? QStringLiteral("%1:%2").arg(settings->host).arg(settings->port) : QString();
            if (!settings)
                queue_.clear();
        }
        wake();
    }

    void push(const PublishedSample &sample)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push(sample);
        }
        wake();
    }

    void setInstrument(const QByteArray &text) { setRetained(instrument_, text); }
    void setRun(const QByteArray &text) { setRetained(run_, text); }

    Status status() const
    {
        std::lock_guard lock(mutex_);
        Status status = status_;
        status.dropped = queue_.dropped();
        status.waiting = queue_.size() + std::size_t(inflightCount_.load());
        return status;
    }

private:
    void wake() { (void)!::eventfd_write(wake_, 1); }

    void takeWakeUps()
    {
        eventfd_t count;
        (void)!::eventfd_read(wake_, &count);
    }

    /// Waits for a wake-up or `ms`.
    void sleep(int ms)
    {
        pollfd fd{wake_, POLLIN, 0};
        if (::poll(&fd, 1, ms) > 0)
            takeWakeUps();
    }

    /// Whether the settings in force were replaced or the publisher ends.
    bool superseded() const { return stop_ || generation_ != generationInForce_; }

    void setStatus(State state, const QString &reason = {})
    {
        std::lock_guard lock(mutex_);
        if (!owner_ || generation_ != generationInForce_ || (status_.state == state && status_.reason == reason))
            return;
        status_.state = state;
        status_.reason = reason;
        // Under the lock: the owner cannot go meanwhile, and the event goes with it when it does.
        QMetaObject::invokeMethod(owner_, &MqttPublisher::statusChanged, Qt::QueuedConnection);
    }

    void publishWith(const MqttSettings &settings, const QString &prefix)
    {
        const QByteArray id = settings.clientIdInForce().toUtf8();
        samplesTopic_ = (prefix + QStringLiteral("/samples")).toUtf8();
        statusTopic_ = (prefix + QStringLiteral("/status")).toUtf8();
        instrumentTopic_ = (prefix + QStringLiteral("/instrument")).toUtf8();
        runTopic_ = (prefix + QStringLiteral("/run")).toUtf8();
        qos_ = settings.qos;
        // Not a clean session: with QoS 1 the broker keeps what it has not delivered across our absence.
        mosq_ = mosquitto_new(id.constData(), false, this);
        if (!mosq_) {
            setStatus(State::Failed, QStringLiteral("nie można utworzyć klienta MQTT"));
            return;
        }
        pauseMs_ = FirstPauseMs;
        if (const QString problem = prepare(settings); !problem.isEmpty())
            setStatus(State::Failed, problem);
        else
            serve(settings);
        if (connected_)
            sayGoodbye();
        connected_ = false;
        mosquitto_destroy(mosq_);
        mosq_ = nullptr;
        returnUndelivered();
    }

    QString prepare(const MqttSettings &settings)
    {
        mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_max_inflight_messages_set(mosq_, Window);
        mosquitto_connect_callback_set(
            mosq_, [](mosquitto *, void *self, int rc) { static_cast<Client *>(self)->connected(rc); });
        mosquitto_publish_callback_set(
            mosq_, [](mosquitto *, void *self, int mid) { static_cast<Client *>(self)->delivered(mid); });
        mosquitto_log_callback_set(mosq_, [](mosquitto *, void *self, int level, const char *text) {
            if (level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING))
                static_cast<Client *>(self)->lastLog_ = QString::fromUtf8(text);
        });
        if (!settings.user.isEmpty()) {
            const QByteArray user = settings.user.toUtf8(), password = settings.password.toUtf8();
            mosquitto_username_pw_set(mosq_, user.constData(), password.isEmpty() ? nullptr : password.constData());
        }
        mosquitto_will_set(mosq_, statusTopic_.constData(), 7, "offline", 1, true);
        if (settings.tls) {
            const QByteArray ca = settings.caFile.toLocal8Bit();
            const int rc = ca.isEmpty() ? mosquitto_tls_set(mosq_, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                                        : mosquitto_tls_set(mosq_, ca.constData(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS)
                return QStringLiteral("nie można użyć pliku urzędu certyfikacji: %1").arg(libraryReason(rc));
        }
        return {};
    }

    void connected(int rc)
    {
        if (rc != 0) {
            refused_ = connackReason(rc);
            return;
        }
        connected_ = true;
        pauseMs_ = FirstPauseMs;
        // What a QoS 0 connection had not written is gone with it: it goes out again, in order.
        if (qos_ == 0)
            returnUndelivered();
        mosquitto_publish(mosq_, nullptr, statusTopic_.constData(), 6, "online", 1, true);
        // A broker that lost its retained messages, or a new prefix, learns it again.
        announceRetained();
        setStatus(State::Connected);
    }

    void setRetained(QByteArray &message, const QByteArray &text)
    {
        {
            std::lock_guard lock(mutex_);
            message = text;
        }
        retainedPending_ = true;
        wake();
    }

    /// The instrument's state and the run's details, retained.
    void announceRetained()
    {
        retainedPending_ = false;
        QByteArray instrument, run;
        {
            std::lock_guard lock(mutex_);
            instrument = instrument_;
            run = run_;
        }
        mosquitto_publish(mosq_, nullptr, instrumentTopic_.constData(), int(instrument.size()), instrument.constData(),
                          1, true);
        mosquitto_publish(mosq_, nullptr, runTopic_.constData(), int(run.size()), run.constData(), 1, true);
    }

    /// Acknowledged (QoS 1) or written (QoS 0); the status messages are not counted.
    void delivered(int mid)
    {
        if (inflight_.erase(mid))
            inflightCount_ = int(inflight_.size());
    }

    void serve(const MqttSettings &settings)
    {
        const QByteArray host = settings.host.toUtf8();
        bool first = true;
        while (!superseded()) {
            setStatus(State::Connecting, status().reason);
            refused_.clear();
            lastLog_.clear();
            // The library would look the name up as well, but where it cannot be interrupted;
            // here a lookup that never ends holds up this thread alone, which may be left to it.
            int rc = lookup_(host.toStdString()) == 0 ? MOSQ_ERR_SUCCESS : MOSQ_ERR_EAI;
            if (superseded())
                return;
            int error = 0;
            if (rc == MOSQ_ERR_SUCCESS) {
                rc = first ? mosquitto_connect_async(mosq_, host.constData(), settings.port, KeepAliveSeconds)
                           : mosquitto_reconnect_async(mosq_);
                error = errno;
                first = false;
            }
            if (rc == MOSQ_ERR_SUCCESS)
                rc = exchange();
            if (superseded())
                return;
            connected_ = false;
            setStatus(State::Failed, reasonOf(rc, rc == MOSQ_ERR_ERRNO ? errno : error, settings.host));
            pause();
        }
    }

    /// One pass of the library's loop: waits for the socket or a wake-up, at most `ms`.
    int step(int ms)
    {
        const int socket = mosquitto_socket(mosq_);
        if (socket < 0)
            return MOSQ_ERR_NO_CONN;
        pollfd fds[2] = {{socket, short(POLLIN | (mosquitto_want_write(mosq_) ? POLLOUT : 0)), 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, ms) < 0 && errno != EINTR)
            return MOSQ_ERR_ERRNO;
        if (fds[1].revents & POLLIN)
            takeWakeUps();
        int rc = MOSQ_ERR_SUCCESS;
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP))
            rc = mosquitto_loop_read(mosq_, 1);
        if (rc == MOSQ_ERR_SUCCESS && (fds[0].revents & POLLOUT))
            rc = mosquitto_loop_write(mosq_, 1);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_loop_misc(mosq_);
        return rc;
    }

    /// Serves one connection until it ends or the settings change; returns why it ended.
    int exchange()
    {
        while (!superseded()) {
            if (connected_ && retainedPending_)
                announceRetained();
            if (connected_)
                feed();
            const int rc = step(1000);
            if (!refused_.isEmpty())
                return MOSQ_ERR_CONN_REFUSED;
            if (rc != MOSQ_ERR_SUCCESS)
                return rc;
        }
        return MOSQ_ERR_SUCCESS;
    }

    void feed()
    {
        while (inflight_.size() < std::size_t(Window)) {
            PublishedSample sample;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty())
                    return;
                sample = queue_.front();
                queue_.pop();
            }
            const QByteArray message = sampleJson(sample);
            int mid = 0;
            const int rc = mosquitto_publish(mosq_, &mid, samplesTopic_.constData(), int(message.size()),
                                             message.constData(), qos_, false);
            if (rc == MOSQ_ERR_SUCCESS) {
                inflight_.emplace(mid, sample);
                inflightCount_ = int(inflight_.size());
                continue;
            }
            std::lock_guard lock(mutex_);
            if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_NOMEM) {
                queue_.putBack(sample); // it leaves once the connection is back
                return;
            }
            queue_.countDropped(); // refused for good (too large for the broker): the next one goes on
        }
    }

    /// What was handed to the library and not delivered goes back before what waits, in order.
    void returnUndelivered()
    {
        std::vector<PublishedSample> undelivered;
        for (const auto &entry : inflight_)
            undelivered.push_back(entry.second);
        inflight_.clear();
        inflightCount_ = 0;
        std::lock_guard lock(mutex_);
        queue_.putBack(std::move(undelivered));
    }

    QString reasonOf(int rc, int error, const QString &host) const
    {
        switch (rc) {
        case MOSQ_ERR_CONN_REFUSED:
            return refused_.isEmpty() ? connackReason(-1) : refused_;
        case MOSQ_ERR_ERRNO:
            return errnoReason(error);
        case MOSQ_ERR_EAI:
            return QStringLiteral("nie znaleziono hosta „%1”").arg(host);
        case MOSQ_ERR_TLS:
            if (lastLog_.contains(QLatin1String("certificate verify failed")))
                return QStringLiteral("błąd TLS: certyfikat brokera nie został potwierdzony przez urząd certyfikacji");
            return QStringLiteral("błąd TLS: %1")
                .arg(lastLog_.isEmpty() ? QStringLiteral("nieudane uzgodnienie") : lastLog_);
        default:
            return libraryReason(rc);
        }
    }

    /// Waits before the next attempt, longer after each failure; new settings or a stop end the wait.
    void pause()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(pauseMs_);
        pauseMs_ = std::min(pauseMs_ * 2, LongestPauseMs);
        while (!superseded()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return;
            sleep(int(left.count()));
        }
    }

    /// A clean end: what waits goes out while the broker takes it within a second, then the
    /// instrument's last state and the run's details, "offline" and the disconnect.
    void sayGoodbye()
    {
        const auto until = std::chrono::steady_clock::now() + GoodbyeTime;
        const auto left = [&] {
            return int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                           .count());
        };
        for (;;) {
            feed();
            bool waiting;
            {
                std::lock_guard lock(mutex_);
                waiting = !queue_.empty() || !inflight_.empty();
            }
            if (!waiting || left() <= 0 || step(std::min(left(), 100)) != MOSQ_ERR_SUCCESS)
                break;
        }
        if (retainedPending_)
            announceRetained();
        mosquitto_publish(mosq_, nullptr, statusTopic_.constData(), 7, "offline", 1, true);
        mosquitto_disconnect(mosq_);
        while (mosquitto_want_write(mosq_) && left() > -int(DisconnectTime.count())) {
            pollfd fd{mosquitto_socket(mosq_), POLLOUT, 0};
            if (fd.fd < 0 || ::poll(&fd, 1, 100) < 0 || mosquitto_loop_write(mosq_, 1) != MOSQ_ERR_SUCCESS)
                break;
        }
    }

    mutable std::mutex mutex_;
    SampleQueue queue_;
    Status status_;
    std::optional<MqttSettings> wanted_;
    QString wantedPrefix_;
    std::atomic<quint64> generation_{0};
    MqttPublisher *owner_; // none once the publisher ends
    QByteArray instrument_ = instrumentText(InstrumentState::Disconnected);
    QByteArray run_;
    const HostLookup lookup_;
    const int wake_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> retainedPending_{false};
    std::atomic<int> inflightCount_{0};
    // The thread's own.
    quint64 generationInForce_ = 0;
    mosquitto *mosq_ = nullptr;
    QByteArray samplesTopic_;
    QByteArray statusTopic_;
    QByteArray instrumentTopic_;
    QByteArray runTopic_;
    int qos_ = 1;
    std::map<int, PublishedSample> inflight_; // by message id
    bool connected_ = false;
    QString refused_;
    QString lastLog_;
    int pauseMs_ = FirstPauseMs;
};
