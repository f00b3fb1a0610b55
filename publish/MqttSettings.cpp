/*
 * Checks, derives, parses and persists the MQTT publishing settings. problem() is the single
 * validity test: parseMqttAddress applies it to command-line addresses, and the defaults that
 * prefixFor and clientIdInForce fill in are built to pass it. loadMqttSettings and
 * storeMqttSettings keep the plain fields in the per-user settings under the group "Mqtt". The
 * password goes to the secret store, or to a file beside the settings when the store refuses it,
 * and is kept in only one of the two places at a time.
 */
#include "MqttSettings.h"

#include "SecretStore.h"
#include "UserSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrl>

// Checks run in a fixed order and only the first failure is reported, as a sentence to show the
// user.
std::optional<QString> MqttSettings::problem() const
{
    if (host.trimmed().isEmpty())
        return QStringLiteral("Podaj adres brokera.");
    if (host.contains(QLatin1Char(' ')) || host.contains(QLatin1Char('/')))
        return QStringLiteral("Adres brokera „%1” jest niepoprawny.").arg(host);
    if (port < 1 || port > 65535)
        return QStringLiteral("Port musi być liczbą od 1 do 65535.");
    // The prefix is judged trimmed, as prefixFor uses it; an empty prefix passes, since prefixFor
    // then supplies one.
    const QString topic = prefix.trimmed();
    if (topic.contains(QLatin1Char('#')) || topic.contains(QLatin1Char('+')))
        return QStringLiteral("Prefiks tematów nie może zawierać znaków „#” ani „+”.");
    if (topic.startsWith(QLatin1Char('/')) || topic.endsWith(QLatin1Char('/')))
        return QStringLiteral("Prefiks tematów nie może zaczynać się ani kończyć znakiem „/”.");
    if (topic.toUtf8().size() > 200)
        return QStringLiteral("Prefiks tematów jest za długi.");
    // Counted in UTF-8 bytes, so "ą" counts as two. An empty id passes, because clientIdInForce
    // then supplies one.
    if (clientId.toUtf8().size() > 23 && !clientId.isEmpty())
        return QStringLiteral("Identyfikator klienta może mieć najwyżej 23 znaki.");
    if (!password.isEmpty() && user.isEmpty())
        return QStringLiteral("Hasło wymaga nazwy użytkownika.");
    // The CA file is checked only when TLS is on and a file is named; empty means the system's
    // authorities.
    if (tls && !caFile.isEmpty() && !QFileInfo(caFile).isReadable())
        return QStringLiteral("Nie można odczytać pliku urzędu certyfikacji „%1”.").arg(caFile);
    if (qos != 0 && qos != 1)
        return QStringLiteral("Jakość usługi (QoS) może wynosić 0 albo 1.");
    return std::nullopt;
}

QString MqttSettings::prefixFor(const QString &stationName) const
{
    if (!prefix.trimmed().isEmpty())
        return prefix.trimmed();
    // One topic level: no wildcards, no level separator, nothing a subscriber cannot type.
    QString station = stationName.trimmed();
    // Each unfit character becomes one underscore: " Lab 2/A " trims to "Lab 2/A" and gives
    // "kx520s/Lab_2_A". A name that is empty after trimming gives "kx520s/stanowisko".
    for (QChar &c : station)
        if (c == QLatin1Char('+') || c == QLatin1Char('#') || c == QLatin1Char('/') || c.isSpace() || !c.isPrint())
            c = QLatin1Char('_');
    return QStringLiteral("kx520s/") + (station.isEmpty() ? QStringLiteral("stanowisko") : station);
}

QString MqttSettings::clientIdInForce() const
{
    if (!clientId.isEmpty())
        return clientId;
    return defaultMqttClientId(QSysInfo::machineHostName());
}

QString defaultMqttClientId(const QString &hostName)
{
    // A persistent session needs the same id at every start; 23 bytes is what every broker takes.
    // A longer host name is cut and told apart by a hash, so that two stations never share one.
    const QString id = QStringLiteral("kx520s-pc-") + hostName;
    // For example, host "pc1" gives "kx520s-pc-pc1", 13 bytes, returned as is.
    if (id.toUtf8().size() <= 23)
        return id;
    // The hash covers the whole id, so long names that share their first 16 characters still
    // differ in the last six hex digits.
    const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex();
    // The 10-byte "kx520s-pc-" plus the host's first six characters gives 16. With "-" and six hex
    // digits the result is 16 + 1 + 6 = 23 bytes, or fewer when chopping removed multibyte
    // letters.
    QString head = id.left(16);
    while (head.toUtf8().size() > 16) // counted in bytes: Polish letters take two
        head.chop(1);
    return head + QLatin1Char('-') + QString::fromLatin1(hash.left(6));
}

OutcomeOf<MqttSettings> parseMqttAddress(const QString &address, const MqttSettings &base)
{
    // StrictMode rejects malformed percent-encoding and stray characters instead of quietly fixing
    // them.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")) || url.host().isEmpty())
        return OutcomeOf<MqttSettings>::failed(QStringLiteral("Adres „%1” nie jest adresem brokera: oczekiwano "
                                                              "mqtt://host:port/prefiks albo mqtts://host:port/prefiks.")
                                                   .arg(address));
    MqttSettings settings = base;
    settings.publish = true;
    settings.tls = scheme == QLatin1String("mqtts");
    settings.host = url.host();
    settings.port = url.port(settings.tls ? MqttSettings::DefaultTlsPort : MqttSettings::DefaultPort);
    // The leading "/" of the path is dropped, so "/lab/a" becomes the prefix "lab/a". A trailing
    // "/" then fails problem().
    settings.prefix = url.path().mid(1);
    // Credentials from base stay unless the address names a user; a user given without a password
    // clears the stored password.
    if (!url.userName().isEmpty()) {
        settings.user = url.userName();
        settings.password = url.password();
    }
    if (const auto problem = settings.problem())
        return OutcomeOf<MqttSettings>::failed(*problem);
    return OutcomeOf<MqttSettings>::done(settings);
}

namespace {

// The settings group, and the key under which the secret store holds the password.
const QString Group = QStringLiteral("Mqtt");
const QString PasswordItem = QStringLiteral("mqtt-haslo");

Outcome removePasswordFile()
{
    QFile file(mqttPasswordPath());
    // Succeeds when there was no file to remove.
    return !file.exists() || file.remove() ? Outcome::done() : Outcome::failed(file.errorString());
}

/// Readable by the user alone from its first byte on: created with those rights, then filled.
Outcome writePasswordFile(const QString &password)
{
    QSaveFile file(mqttPasswordPath());
    // Without the fallback, a directory where no temporary file can be made fails the write
    // instead of overwriting the target in place.
    file.setDirectWriteFallback(false);
    bool ok = file.open(QIODevice::WriteOnly);
    ok = ok && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Any failed step skips the rest, so commit() is never reached and the target file is left as
    // it was.
    ok = ok && file.write(password.toUtf8()) >= 0 && file.commit();
    return ok ? Outcome::done() : Outcome::failed(file.errorString());
}

} // namespace

QString mqttPasswordPath()
{
    return QFileInfo(UserSettings().fileName()).dir().filePath(QStringLiteral("mqtt-haslo"));
}

MqttSettings loadMqttSettings()
{
    // Fields with no stored value keep the struct's defaults, for example port 1883 and QoS 1.
    MqttSettings s;
    UserSettings settings;
    settings.beginGroup(Group);
    s.publish = settings.value(QStringLiteral("publikuj"), s.publish).toBool();
    s.host = settings.value(QStringLiteral("host"), s.host).toString();
    s.port = settings.value(QStringLiteral("port"), s.port).toInt();
    s.prefix = settings.value(QStringLiteral("prefiks"), s.prefix).toString();
    s.clientId = settings.value(QStringLiteral("idKlienta"), s.clientId).toString();
    s.user = settings.value(QStringLiteral("uzytkownik"), s.user).toString();
    s.tls = settings.value(QStringLiteral("tls"), s.tls).toBool();
    s.caFile = settings.value(QStringLiteral("plikCA"), s.caFile).toString();
    s.qos = settings.value(QStringLiteral("qos"), s.qos).toInt();
    // The secret store wins; the file is read only when the store has no entry. An unreadable file
    // leaves the password empty.
    if (const std::optional<QString> kept = SecretStore::lookup(PasswordItem)) {
        s.password = *kept;
    } else {
        QFile password(mqttPasswordPath());
        if (password.open(QIODevice::ReadOnly))
            s.password = QString::fromUtf8(password.readAll());
    }
    return s;
}

Outcome storeMqttSettings(const MqttSettings &s)
{
    UserSettings settings;
    settings.beginGroup(Group);
    settings.setValue(QStringLiteral("publikuj"), s.publish);
    settings.setValue(QStringLiteral("host"), s.host);
    settings.setValue(QStringLiteral("port"), s.port);
    settings.setValue(QStringLiteral("prefiks"), s.prefix);
    settings.setValue(QStringLiteral("idKlienta"), s.clientId);
    settings.setValue(QStringLiteral("uzytkownik"), s.user);
    settings.setValue(QStringLiteral("tls"), s.tls);
    settings.setValue(QStringLiteral("plikCA"), s.caFile);
    settings.setValue(QStringLiteral("qos"), s.qos);
    settings.endGroup();
    // The plain settings are written out before the possibly slow password steps; the outcome
    // returned concerns only the password.
    settings.sync();
    // One place holds the password at a time, so that an old one never comes back.
    if (s.password.isEmpty()) {
        SecretStore::remove(PasswordItem);
        return removePasswordFile();
    }
    // Once the secret store has the password, the file copy is deleted. On failure, any store
    // entry is dropped before the file is written.
    if (SecretStore::store(PasswordItem, QStringLiteral("KX520S-PC: hasło brokera MQTT"), s.password))
        return removePasswordFile();
    SecretStore::remove(PasswordItem);
    return writePasswordFile(s.password);
}
