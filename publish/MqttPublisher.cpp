/*
 * The caller's side of the MQTT publisher. It decides whether publishing is on, and on the first
 * start creates the shared Client and a BoundedThread running it. It then forwards settings,
 * samples, the instrument state and the run details to the client. Once created, the client is
 * kept: turning publishing off passes it no settings, and it forgets its queue. Samples are
 * numbered here, per time base, before they are queued.
 */
#include "MqttPublisher.h"

#include "BoundedThread.h"
#include "MqttPublisherClient.h"
#include "Sample.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <netdb.h>

#include <chrono>

namespace {

// The client is waited for no longer than this at the end (its own goodbye takes less).
constexpr auto ClientPatience = std::chrono::milliseconds(1500);
// Late samples of this many runs back keep their numbering.
constexpr std::size_t RunsKept = 4;

// Resolves for stream sockets of any address family with no service. Only the return code is used,
// so any result list is freed at once.
int systemLookup(const std::string &host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found)
        ::freeaddrinfo(found);
    return rc;
}

// Compact JSON of the three run fields, published retained on the run topic.
QByteArray runText(const RunDetails &details)
{
    const QJsonObject run{{QStringLiteral("operator"), details.operatorName},
                          {QStringLiteral("object"), details.object},
                          {QStringLiteral("comment"), details.comment}};
    return QJsonDocument(run).toJson(QJsonDocument::Compact);
}

} // namespace

// An empty lookup falls back to the system resolver.
MqttPublisher::MqttPublisher(std::size_t capacity, HostLookup lookup, QObject *parent)
    : QObject(parent), capacity_(capacity), lookup_(lookup ? std::move(lookup) : HostLookup(systemLookup))
{
}

MqttPublisher::~MqttPublisher()
{
    // Without a client no thread was ever started, so there is nothing to end.
    if (!client_)
        return;
    // stop() clears the client's owner under its mutex first, so no statusChanged is queued to a
    // publisher that is gone. Resetting thread_ then waits at most ClientPatience; a thread still
    // running keeps the shared client alive by itself.
    client_->stop();
    thread_.reset();
}

void MqttPublisher::configure(const MqttSettings &settings, const QString &stationName)
{
    // Publishing is on only when it is asked for and the settings report no problem.
    const bool on = settings.publish && !settings.problem();
    const QString prefix = settings.prefixFor(stationName);
    // With settings, prefix and on state all unchanged, the client is not disturbed and no signal
    // goes out.
    if (settings == settings_ && prefix == prefix_ && on == publishing())
        return;
    settings_ = settings;
    prefix_ = prefix;
    // The instrument and run texts are set before the thread starts, so the first connection
    // announces them.
    if (on && !client_) {
        client_ = std::make_shared<Client>(capacity_, this, lookup_);
        client_->setInstrument(instrumentText(instrument_));
        client_->setRun(runText(run_));
        thread_ = std::make_unique<BoundedThread>(ClientPatience, [client = client_] { client->run(); });
    }
    if (client_)
        client_->use(on ? std::optional(settings) : std::nullopt, prefix);
    on_ = on;
    emit statusChanged();
}

bool MqttPublisher::publishing() const
{
    return on_;
}

void MqttPublisher::publish(const Sample &sample, const std::array<bool, 3> &active)
{
    // While off, samples are dropped here, and client_ may still be null.
    if (!on_)
        return;
    PublishedSample published;
    published.seq = nextSeq(sample.base);
    published.runStartMs = sample.base.startUtcMs;
    published.utcMs = sample.utcMs;
    published.elapsed = sample.time;
    published.value = sample.value;
    // Bit k is set when sensor k is both present and active: sensors 0 and 2 give 0b101, that is
    // 5.
    for (int k = 0; k < 3; ++k)
        if (sample.present[size_t(k)] && active[size_t(k)])
            published.shown |= quint8(1 << k);
    published.pk1 = sample.pk1;
    published.pk2 = sample.pk2;
    client_->push(published);
}

quint64 MqttPublisher::nextSeq(const TimeBase &base)
{
    // A new run is appended, and the oldest of the RunsKept runs is dropped to make room. A late
    // sample of a dropped run would therefore start again from 0.
    auto run = std::find_if(runs_.begin(), runs_.end(), [&](const RunCount &r) { return r.id == base.id; });
    if (run == runs_.end()) {
        if (runs_.size() == RunsKept)
            runs_.pop_front();
        runs_.push_back({base.id, 0});
        run = std::prev(runs_.end());
    }
    // Post-increment: the first sample of each run gets 0.
    return run->next++;
}

void MqttPublisher::setRunDetails(const RunDetails &details)
{
    if (details == run_)
        return;
    run_ = details;
    if (client_)
        client_->setRun(runText(details));
}

void MqttPublisher::setInstrumentState(InstrumentState state)
{
    if (state == instrument_)
        return;
    instrument_ = state;
    if (client_)
        client_->setInstrument(instrumentText(state));
}

MqttPublisher::Status MqttPublisher::status() const
{
    if (!on_) {
        Status off;
        // Off by choice gives an empty reason; asked for but refused by the settings, the reason
        // is their problem.
        if (settings_.publish)
            off.reason = settings_.problem().value_or(QString());
        return off;
    }
    // client_ exists whenever on_ is true, since configure creates it before setting on_.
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
    // The waiting count shows only while not connected; the dropped count shows whenever it is
    // above zero.
    if (status.state != State::Connected && status.waiting > 0)
        text += QStringLiteral("; oczekujące próbki: %1").arg(status.waiting);
    if (status.dropped > 0)
        text += QStringLiteral("; utracone próbki (kolejka pełna): %1").arg(status.dropped);
    return text;
}
