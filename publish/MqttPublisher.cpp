#include "MqttPublisher.h"

#include "Sample.h"
#include "SampleQueue.h"

#include <QDateTime>
#include <QMetaObject>

#include <mosquitto.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Messages handed to the client library and not yet acknowledged: enough to keep a loopback or
// LAN link busy, few enough that the queue, not the library, holds what waits for the broker.
constexpr int Window = 100;
constexpr int KeepAliveSeconds = 30;
constexpr int FirstPauseMs = 1000;
constexpr int LongestPauseMs = 30000;

QString connackReason(int rc)
{
    switch (rc) {
    case 1:
        return QStringLiteral("broker nie obsługuje MQTT 3.1.1");
    case 2:
        return QStringLiteral("broker odrzucił identyfikator klienta");
    case 3:
        return QStringLiteral("broker jest chwilowo niedostępny");
    case 4:
        return QStringLiteral("broker odrzucił nazwę użytkownika lub hasło");
    case 5:
        return QStringLiteral("broker odmówił dostępu – sprawdź nazwę użytkownika i hasło");
    default:
        return QStringLiteral("broker odmówił połączenia (kod %1)").arg(rc);
    }
}

QString errnoReason(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return QStringLiteral("broker odmówił połączenia – czy działa pod tym adresem i portem?");
    case ETIMEDOUT:
        return QStringLiteral("broker nie odpowiada");
    case EHOSTUNREACH:
    case ENETUNREACH:
        return QStringLiteral("host brokera jest nieosiągalny");
    case ECONNRESET:
    case EPIPE:
        return QStringLiteral("połączenie z brokerem zostało zerwane");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

std::once_flag libraryReady;

} // namespace

/// The client and its thread. The thread alone touches the library's handle; the queue and
/// the status are shared under the mutex.
class MqttPublisher::Client {
public:
    Client(const MqttSettings &settings, QString prefix, std::size_t capacity, MqttPublisher *owner)
        : settings_(settings), samplesTopic_((prefix + QStringLiteral("/samples")).toUtf8()),
          statusTopic_((prefix + QStringLiteral("/status")).toUtf8()), queue_(capacity), owner_(owner),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        status_.broker = QStringLiteral("%1:%2").arg(settings.host).arg(settings.port);
        status_.state = State::Connecting;
        thread_ = std::thread([this] { run(); });
    }

    ~Client()
    {
        stop_ = true;
        wake();
        thread_.join();
        ::close(wake_);
    }

    void push(const PublishedSample &sample)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push(sample);
        }
        wake();
    }

    Status status() const
    {
        std::lock_guard lock(mutex_);
        Status status = status_;
        status.dropped = queue_.dropped();
        status.waiting = queue_.size() + std::size_t(std::max(0, inflight_.load()));
        return status;
    }

private:
    void wake() { (void)!::eventfd_write(wake_, 1); }

    void setStatus(State state, const QString &reason = {})
    {
        {
            std::lock_guard lock(mutex_);
            if (status_.state == state && status_.reason == reason)
                return;
            status_.state = state;
            status_.reason = reason;
        }
        QMetaObject::invokeMethod(owner_, &MqttPublisher::statusChanged, Qt::QueuedConnection);
    }

    void run()
    {
        std::call_once(libraryReady, [] { mosquitto_lib_init(); });
        const QByteArray id = settings_.clientIdInForce().toUtf8();
        // Not a clean session: with QoS 1 the broker keeps what it has not delivered across our absence.
        mosq_ = mosquitto_new(id.constData(), false, this);
        if (!mosq_) {
            setStatus(State::Failed, QStringLiteral("nie można utworzyć klienta MQTT"));
            return;
        }
        if (const QString problem = prepare(); !problem.isEmpty()) {
            setStatus(State::Failed, problem);
        } else {
            serve();
            if (connected_)
                sayGoodbye();
        }
        mosquitto_destroy(mosq_);
    }

    QString prepare()
    {
        mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_max_inflight_messages_set(mosq_, Window);
        mosquitto_user_data_set(mosq_, this);
        mosquitto_connect_callback_set(
            mosq_, [](mosquitto *, void *self, int rc) { static_cast<Client *>(self)->connected(rc); });
        mosquitto_publish_callback_set(mosq_,
                                       [](mosquitto *, void *self, int) { --static_cast<Client *>(self)->inflight_; });
        mosquitto_log_callback_set(mosq_, [](mosquitto *, void *self, int level, const char *text) {
            if (level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING))
                static_cast<Client *>(self)->lastLog_ = QString::fromUtf8(text);
        });
        if (!settings_.user.isEmpty()) {
            const QByteArray user = settings_.user.toUtf8(), password = settings_.password.toUtf8();
            mosquitto_username_pw_set(mosq_, user.constData(), password.isEmpty() ? nullptr : password.constData());
        }
        mosquitto_will_set(mosq_, statusTopic_.constData(), 7, "offline", 1, true);
        if (settings_.tls) {
            const QByteArray ca = settings_.caFile.toLocal8Bit();
            const int rc = ca.isEmpty() ? mosquitto_tls_set(mosq_, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                                        : mosquitto_tls_set(mosq_, ca.constData(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS)
                return QStringLiteral("nie można użyć pliku urzędu certyfikacji: %1")
                    .arg(QString::fromUtf8(mosquitto_strerror(rc)));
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
        mosquitto_publish(mosq_, nullptr, statusTopic_.constData(), 6, "online", 1, true);
        setStatus(State::Connected);
    }

    void serve()
    {
        const QByteArray host = settings_.host.toUtf8();
        bool first = true;
        while (!stop_) {
            setStatus(State::Connecting, status().reason);
            refused_.clear();
            lastLog_.clear();
            int rc = first ? mosquitto_connect_async(mosq_, host.constData(), settings_.port, KeepAliveSeconds)
                           : mosquitto_reconnect_async(mosq_);
            const int error = errno;
            first = false;
            if (rc == MOSQ_ERR_SUCCESS)
                rc = exchange();
            if (stop_)
                return;
            connected_ = false;
            setStatus(State::Failed, reasonOf(rc, rc == MOSQ_ERR_ERRNO ? errno : error));
            pause();
        }
    }

    /// Serves one connection until it ends; returns why it ended.
    int exchange()
    {
        while (!stop_) {
            if (connected_)
                feed();
            const int socket = mosquitto_socket(mosq_);
            if (socket < 0)
                return MOSQ_ERR_NO_CONN;
            pollfd fds[2] = {{socket, short(POLLIN | (mosquitto_want_write(mosq_) ? POLLOUT : 0)), 0},
                             {wake_, POLLIN, 0}};
            if (::poll(fds, 2, 1000) < 0 && errno != EINTR)
                return MOSQ_ERR_ERRNO;
            if (fds[1].revents & POLLIN) {
                eventfd_t count;
                (void)!::eventfd_read(wake_, &count);
            }
            int rc = MOSQ_ERR_SUCCESS;
            if (fds[0].revents & (POLLIN | POLLERR | POLLHUP))
                rc = mosquitto_loop_read(mosq_, 1);
            if (rc == MOSQ_ERR_SUCCESS && (fds[0].revents & POLLOUT))
                rc = mosquitto_loop_write(mosq_, 1);
            if (rc == MOSQ_ERR_SUCCESS)
                rc = mosquitto_loop_misc(mosq_);
            if (!refused_.isEmpty())
                return MOSQ_ERR_CONN_REFUSED;
            if (rc != MOSQ_ERR_SUCCESS)
                return rc;
        }
        return MOSQ_ERR_SUCCESS;
    }

    void feed()
    {
        while (inflight_ < Window) {
            PublishedSample sample;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty())
                    return;
                sample = queue_.front();
                queue_.pop();
            }
            const QByteArray message = sampleJson(sample);
            ++inflight_;
            const int rc = mosquitto_publish(mosq_, nullptr, samplesTopic_.constData(), int(message.size()),
                                             message.constData(), settings_.qos, false);
            if (rc != MOSQ_ERR_SUCCESS) {
                --inflight_;
                std::lock_guard lock(mutex_);
                queue_.putBack(sample);
                return;
            }
        }
    }

    QString reasonOf(int rc, int error) const
    {
        switch (rc) {
        case MOSQ_ERR_CONN_REFUSED:
            return refused_.isEmpty() ? connackReason(-1) : refused_;
        case MOSQ_ERR_ERRNO:
            return errnoReason(error);
        case MOSQ_ERR_EAI:
            return QStringLiteral("nie znaleziono hosta „%1”").arg(settings_.host);
        case MOSQ_ERR_TLS:
            if (lastLog_.contains(QLatin1String("certificate verify failed")))
                return QStringLiteral("błąd TLS: certyfikat brokera nie został potwierdzony przez urząd certyfikacji");
            return QStringLiteral("błąd TLS: %1")
                .arg(lastLog_.isEmpty() ? QStringLiteral("nieudane uzgodnienie") : lastLog_);
        case MOSQ_ERR_CONN_LOST:
        case MOSQ_ERR_NO_CONN:
            return QStringLiteral("połączenie z brokerem zostało zerwane");
        default:
            return QString::fromUtf8(mosquitto_strerror(rc));
        }
    }

    /// Waits before the next attempt, longer after each failure; a stop ends the wait.
    void pause()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(pauseMs_);
        pauseMs_ = std::min(pauseMs_ * 2, LongestPauseMs);
        while (!stop_) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return;
            pollfd fd{wake_, POLLIN, 0};
            if (::poll(&fd, 1, int(left.count())) > 0) {
                eventfd_t count;
                (void)!::eventfd_read(wake_, &count);
            }
        }
    }

    /// A clean end: "offline", then the disconnect, both written before the thread ends.
    void sayGoodbye()
    {
        mosquitto_publish(mosq_, nullptr, statusTopic_.constData(), 7, "offline", 1, true);
        mosquitto_disconnect(mosq_);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (mosquitto_want_write(mosq_) && std::chrono::steady_clock::now() < until) {
            pollfd fd{mosquitto_socket(mosq_), POLLOUT, 0};
            if (fd.fd < 0 || ::poll(&fd, 1, 100) < 0 || mosquitto_loop_write(mosq_, 1) != MOSQ_ERR_SUCCESS)
                break;
        }
    }

    const MqttSettings settings_;
    const QByteArray samplesTopic_;
    const QByteArray statusTopic_;
    mutable std::mutex mutex_;
    SampleQueue queue_;
    Status status_;
    MqttPublisher *owner_;
    const int wake_;
    std::atomic<bool> stop_{false};
    // The thread's own.
    mosquitto *mosq_ = nullptr;
    std::atomic<int> inflight_{0};
    bool connected_ = false;
    QString refused_;
    QString lastLog_;
    int pauseMs_ = FirstPauseMs;
    std::thread thread_; // last: it uses everything above
};

MqttPublisher::MqttPublisher(std::size_t capacity, QObject *parent) : QObject(parent), capacity_(capacity) {}

MqttPublisher::~MqttPublisher() = default;

void MqttPublisher::configure(const MqttSettings &settings, const QString &deviceTypeName)
{
    settings_ = settings;
    client_.reset();
    if (settings.publish && !settings.problem())
        client_ = std::make_unique<Client>(settings, settings.prefixFor(deviceTypeName), capacity_, this);
    emit statusChanged();
}

bool MqttPublisher::publishing() const
{
    return client_ != nullptr;
}

void MqttPublisher::publish(const Sample &sample, const std::array<bool, 3> &active)
{
    if (!client_)
        return;
    PublishedSample published;
    published.seq = nextSeq_++;
    published.utcMs = QDateTime::currentMSecsSinceEpoch();
    published.elapsed = sample.time;
    published.value = sample.value;
    for (int k = 0; k < 3; ++k)
        if (sample.present[size_t(k)] && active[size_t(k)])
            published.shown |= quint8(1 << k);
    published.pk1 = sample.pk1;
    published.pk2 = sample.pk2;
    client_->push(published);
}

MqttPublisher::Status MqttPublisher::status() const
{
    if (!client_) {
        Status off;
        if (settings_.publish)
            off.reason = settings_.problem().value_or(QString());
        return off;
    }
    return client_->status();
}

QString MqttPublisher::stateText(const Status &status)
{
    QString text;
    switch (status.state) {
    case State::Off:
        text = status.reason.isEmpty() ? QStringLiteral("publikacja wyłączona")
                                       : QStringLiteral("publikacja wyłączona: %1").arg(status.reason);
        break;
    case State::Connecting:
        text = QStringLiteral("łączenie z brokerem %1...").arg(status.broker);
        if (!status.reason.isEmpty())
            text += QStringLiteral(" (ostatnio: %1)").arg(status.reason);
        break;
    case State::Connected:
        text = QStringLiteral("połączono z brokerem %1").arg(status.broker);
        break;
    case State::Failed:
        text = QStringLiteral("błąd: %1").arg(status.reason);
        break;
    }
    if (status.state != State::Connected && status.waiting > 0)
        text += QStringLiteral("; oczekujące próbki: %1").arg(status.waiting);
    if (status.dropped > 0)
        text += QStringLiteral("; utracone próbki (kolejka pełna): %1").arg(status.dropped);
    return text;
}
