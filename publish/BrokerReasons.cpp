/*
 * Turns three kinds of failure codes into messages for the operator: the broker's reply code to a
 * connection, a system errno on the line, and a mosquitto library error. Each mapping falls back
 * to a generic message that carries the code, or, for errno, the system's own text.
 */
#include "BrokerReasons.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

QString connackReason(int rc)
{
    switch (rc) {
    // Codes 1 to 5 are the MQTT 3.1.1 connection refusals: protocol version, client identifier,
    // server unavailable, bad user name or password, and not authorized.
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
    // Any other code lands here, including the -1 the client passes when a refusal was signalled
    // but no reason was recorded.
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
    // Unreachable host and unreachable network are reported alike.
    case ENETUNREACH:
        return QStringLiteral("host brokera jest nieosiągalny");
    case ECONNRESET:
    case EPIPE:
        return QStringLiteral("połączenie z brokerem zostało zerwane");
    default:
        // strerror's text is decoded from the local 8-bit encoding.
        return QStringLiteral("błąd systemu: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString libraryReason(int rc)
{
    switch (rc) {
    // A lost connection and one that was never there read the same to the operator.
    case MOSQ_ERR_CONN_LOST:
    case MOSQ_ERR_NO_CONN:
        return QStringLiteral("połączenie z brokerem zostało zerwane");
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("broker przestał odpowiadać");
    case MOSQ_ERR_PROTOCOL:
    case MOSQ_ERR_MALFORMED_PACKET:
        return QStringLiteral("broker odpowiedział niezgodnie z protokołem MQTT");
    case MOSQ_ERR_NOMEM:
        return QStringLiteral("brak pamięci");
    case MOSQ_ERR_INVAL:
        return QStringLiteral("niepoprawne ustawienia");
    case MOSQ_ERR_NOT_SUPPORTED:
        return QStringLiteral("funkcja nieobsługiwana przez bibliotekę MQTT");
    default:
        return QStringLiteral("nieznany błąd MQTT (kod %1)").arg(rc);
    }
}
