#pragma once

#include "Outcome.h"

#include <QString>
#include <optional>

/// Where and how samples are published: a broker, the topics' prefix, the client's identity and
/// credentials, TLS, and the quality of service.
struct MqttSettings {
    static constexpr int DefaultPort = 1883;
    static constexpr int DefaultTlsPort = 8883;

    bool publish = false; ///< "publikuj"
    QString host = QStringLiteral("localhost");
    int port = DefaultPort;
    QString prefix;   ///< empty: "kx520s/<the station's host name>"
    QString clientId; ///< empty: one made from the machine's name
    QString user;
    QString password;
    bool tls = false;
    QString caFile; ///< with TLS: the authority the broker's certificate must come from; empty: the system's
    int qos = 1;

    bool operator==(const MqttSettings &) const = default;

    /// Why these settings cannot be used, in the user's words; none when they can.
    std::optional<QString> problem() const;
    /// The prefix in force: the one set, or "kx520s/<station>" for the station's host name, made
    /// fit for a topic, so that stations left on the defaults never share topics.
    QString prefixFor(const QString &stationName) const;
    /// The client id in force: the one set, or "kx520s-pc-<host name>".
    QString clientIdInForce() const;
};

/// "kx520s-pc-<host>", at most 23 bytes: a longer host name is cut and followed by a hash of it.
QString defaultMqttClientId(const QString &hostName);
/// "mqtt://host:port/prefix" or "mqtts://host:port/prefix" from the command line, over `base`
/// (credentials and the rest as stored), publishing on; the reason when the address is not one.
OutcomeOf<MqttSettings> parseMqttAddress(const QString &address, const MqttSettings &base);

/// The settings kept in the per-user settings file, the password apart from them: in the desktop's
/// secret store where there is one, otherwise in a file only the user may read.
MqttSettings loadMqttSettings();
/// Fails, with the reason, when the password could not be kept.
Outcome storeMqttSettings(const MqttSettings &settings);
/// Where the password is kept when there is no secret store: beside the per-user settings file.
QString mqttPasswordPath();
