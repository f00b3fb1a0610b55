// Publishing's settings: what is refused and why, the command line's address, the station's
// defaults, and where the password is kept.
#include "MqttSettings.h"
#include "MqttSettingsKeeper.h"
#include "UserSettings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

#include <condition_variable>
#include <mutex>

class MqttSettingsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row, so each one runs under the
    // same Polish default locale whatever an earlier test changed.
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void settingsRefused_data();
    void settingsRefused();
    void addressFromTheCommandLine_data();
    void addressFromTheCommandLine();
    void clientIdsOfStationsDiffer();
    void defaultPrefixNamesTheStation_data();
    void defaultPrefixNamesTheStation();
    void passwordReadableByTheUserAlone();
    void settingsKeptOffTheWindowsThread();
};

// Each row overwrites one field of default settings with a bad value and names the exact reason
// expected; the field column picks the member that settingsRefused changes.
void MqttSettingsTest::settingsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no host") << "host"
                             << " "
                             << "Podaj adres brokera.";
    // A slash makes the host refused even though it is not blank.
    QTest::newRow("host with a path") << "host"
                                      << "broker/x"
                                      << "Adres brokera „broker/x” jest niepoprawny.";
    QTest::newRow("port 0") << "port"
                            << "0"
                            << "Port musi być liczbą od 1 do 65535.";
    QTest::newRow("wildcard in the prefix") << "prefix"
                                            << "zaklad/#"
                                            << "Prefiks tematów nie może zawierać znaków „#” ani „+”.";
    QTest::newRow("prefix ending in a slash") << "prefix"
                                              << "zaklad/"
                                              << "Prefiks tematów nie może zaczynać się ani kończyć znakiem „/”.";
    // Twenty-four characters is one more than the 23 the reason allows.
    QTest::newRow("client id too long") << "clientId" << QString(24, 'k')
                                        << "Identyfikator klienta może mieć najwyżej 23 znaki.";
    QTest::newRow("password without a user") << "password"
                                             << "tajne"
                                             << "Hasło wymaga nazwy użytkownika.";
    // settingsRefused turns TLS on for every row, so the authority file is in play; this path does
    // not exist.
    QTest::newRow("authority file missing") << "caFile"
                                            << "/nie/ma/ca.pem"
                                            << "Nie można odczytać pliku urzędu certyfikacji „/nie/ma/ca.pem”.";
    QTest::newRow("QoS 2") << "qos"
                           << "2"
                           << "Jakość usługi (QoS) może wynosić 0 albo 1.";
}

void MqttSettingsTest::settingsRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    MqttSettings settings;
    // Default settings must pass; otherwise every row would compare against a reason caused by the
    // defaults.
    QVERIFY(!settings.problem());
    settings.tls = true;
    if (field == "host")
        settings.host = value;
    else if (field == "port")
        settings.port = value.toInt();
    else if (field == "prefix")
        settings.prefix = value;
    else if (field == "clientId")
        settings.clientId = value;
    else if (field == "password")
        settings.password = value;
    else if (field == "caFile")
        settings.caFile = value;
    else if (field == "qos")
        settings.qos = value.toInt();
    // problem() is optional; value_or turns "no problem" into an empty string, so a row that
    // wrongly passes fails with a visible difference.
    QCOMPARE(settings.problem().value_or(QString()), reason);
}

void MqttSettingsTest::addressFromTheCommandLine_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("problem");
    // Each row gives either the expected host, port, prefix and TLS flag, or a refusal text; for a
    // refused address the other columns stay empty or zero and are not checked.
    QTest::newRow("plain") << "mqtt://broker.lan:1884/hala2/kx"
                           << "broker.lan" << 1884 << "hala2/kx" << false << "";
    // Without a port, mqtt takes 1883 (and mqtts 8883 in the TLS row); without a path the prefix
    // is empty.
    QTest::newRow("default port, default prefix") << "mqtt://10.0.0.5"
                                                  << "10.0.0.5" << 1883 << "" << false << "";
    QTest::newRow("TLS") << "mqtts://broker.lan/kx"
                         << "broker.lan" << 8883 << "kx" << true << "";
    QTest::newRow("other scheme") << "http://broker.lan/kx"
                                  << "" << 0 << "" << false
                                  << "Adres „http://broker.lan/kx” nie jest adresem brokera: oczekiwano "
                                     "mqtt://host:port/prefiks albo mqtts://host:port/prefiks.";
    // A prefix taken from the address is refused by the same rule and text as a prefix in the
    // settings.
    QTest::newRow("wildcard prefix") << "mqtt://broker.lan/kx/+"
                                     << "" << 0 << "" << false
                                     << "Prefiks tematów nie może zawierać znaków „#” ani „+”.";
}

void MqttSettingsTest::addressFromTheCommandLine()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, prefix);
    QFETCH(bool, tls);
    QFETCH(QString, problem);
    MqttSettings stored;
    stored.user = "operator";
    stored.qos = 0;
    // The stored settings are the base: only what the address names is replaced.
    const OutcomeOf<MqttSettings> parsed = parseMqttAddress(address, stored);
    QCOMPARE(parsed.reason, problem);
    // ok and an empty reason must agree in both directions.
    QCOMPARE(parsed.ok, problem.isEmpty());
    if (!parsed.ok)
        return;
    QVERIFY(parsed.value.publish);
    QCOMPARE(parsed.value.host, host);
    QCOMPARE(parsed.value.port, port);
    QCOMPARE(parsed.value.prefix, prefix);
    QCOMPARE(parsed.value.tls, tls);
    // user and qos were set away from their defaults in stored, so equality here proves they were
    // carried over, not reset.
    QCOMPARE(parsed.value.user, QString("operator")); // the rest as stored
    QCOMPARE(parsed.value.qos, 0);
}

// The id by default names the station; one too long for every broker is cut, yet two stations
// whose names begin alike still differ, and each keeps its id from one start to the next.
void MqttSettingsTest::clientIdsOfStationsDiffer()
{
    // A short station name is kept whole after the kx520s-pc- prefix.
    QCOMPARE(defaultMqttClientId("stanowisko3"), QString("kx520s-pc-stanowisko3"));
    // Both names run past 23 bytes once prefixed and share their start, so cutting alone would
    // make the two ids equal.
    const QString first = defaultMqttClientId("stanowisko-pomiarowe-hala-1");
    const QString second = defaultMqttClientId("stanowisko-pomiarowe-hala-2");
    QVERIFY(first != second);
    // This name has Polish letters; the limit is checked in UTF-8 bytes, where each of them takes
    // two.
    for (const QString &id : {first, second, defaultMqttClientId("łódź-hala-pomiarowa")}) {
        QVERIFY2(id.toUtf8().size() <= 23 && id.startsWith("kx520s-pc-"), qPrintable(id));
    }
    // A second call with the same name gives the same id, which is what lets a station keep it
    // across starts.
    QCOMPARE(defaultMqttClientId("stanowisko-pomiarowe-hala-1"), first);
}

// Two stations left on the defaults never share topics, nor each other's retained state.
void MqttSettingsTest::defaultPrefixNamesTheStation_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("inForce");
    QTest::newRow("the station's name") << ""
                                        << "stanowisko3"
                                        << "kx520s/stanowisko3";
    // Space, slash, #, + and tab each become an underscore: "hala 2/#+\tA" gives hala_2____A, one
    // topic level.
    QTest::newRow("wildcards, levels and spaces made one level") << ""
                                                                 << "hala 2/#+\tA"
                                                                 << "kx520s/hala_2____A";
    // With no station name the level falls back to stanowisko.
    QTest::newRow("no name") << ""
                             << ""
                             << "kx520s/stanowisko";
    QTest::newRow("a prefix given wins") << "zaklad/linia1"
                                         << "stanowisko3"
                                         << "zaklad/linia1";
}

void MqttSettingsTest::defaultPrefixNamesTheStation()
{
    QFETCH(QString, prefix);
    QFETCH(QString, station);
    QFETCH(QString, inForce);
    MqttSettings settings;
    settings.prefix = prefix;
    QCOMPARE(settings.prefixFor(station), inForce);
    // The prefix made from a station name must itself pass validation when stored as the prefix.
    settings.prefix = inForce;
    QVERIFY(!settings.problem());
}

void MqttSettingsTest::passwordReadableByTheUserAlone()
{
    MqttSettings settings;
    settings.user = "operator";
    settings.password = "zażółć tajne";
    const Outcome kept = storeMqttSettings(settings);
    QVERIFY2(kept.ok, qPrintable(kept.reason));
    // Group and other bits only; ANDed with the file's permissions the result must be empty,
    // whatever the owner's bits are.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(mqttPasswordPath()).permissions() & others, QFileDevice::Permissions());
    QCOMPARE(loadMqttSettings(), settings);
    QFile settingsFile(UserSettings().fileName());
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    // "tajne" is part of the password, so its absence shows the password text did not go into the
    // settings file.
    QVERIFY(!settingsFile.readAll().contains("tajne"));
    // No password: no file.
    QVERIFY(storeMqttSettings(MqttSettings{}).ok);
    QVERIFY(!QFileInfo::exists(mqttPasswordPath()));
    QCOMPARE(loadMqttSettings(), MqttSettings{});
}

// The settings are read and kept on a thread of their own: a keyring that makes the window wait
// (locked, asking for its password) holds up nothing; the requests are served in the order made,
// and a failure comes back with its reason.
void MqttSettingsTest::settingsKeptOffTheWindowsThread()
{
    // Stands for a keyring that blocks until unlocked; it is shared through a shared_ptr copied
    // into both functions handed to the keeper.
    struct Keyring {
        std::mutex mutex;
        std::condition_variable unlocked;
        bool open = false;
        QStringList kept;
        /// False when nobody unlocked it within 3 s.
        bool waitOpen()
        {
            std::unique_lock lock(mutex);
            // wait_for with a predicate returns the predicate's value, so false if open was still
            // unset after 3 s.
            return unlocked.wait_for(lock, std::chrono::seconds(3), [this] { return open; });
        }
    };
    auto keyring = std::make_shared<Keyring>();
    MqttSettingsKeeper keeper(
        [keyring] {
            MqttSettings settings;
            // The load function yields host "zapisany" only once the keyring opens, an empty host
            // otherwise.
            settings.host = keyring->waitOpen() ? "zapisany" : "";
            return settings;
        },
        [keyring](const MqttSettings &settings) {
            if (!keyring->waitOpen())
                return Outcome::failed("zamknięty");
            std::lock_guard lock(keyring->mutex);
            keyring->kept << settings.host;
            // The second store fails with a reason, so the test can see a failure come back
            // through the stored signal.
            return settings.host == "drugi" ? Outcome::failed("brak miejsca na dysku") : Outcome::done();
        });
    QList<QPair<bool, QString>> stored;
    QStringList loaded;
    connect(&keeper, &MqttSettingsKeeper::stored, this,
            [&](const Outcome &result) { stored << qMakePair(result.ok, result.reason); });
    connect(&keeper, &MqttSettingsKeeper::loaded, this, [&](const MqttSettings &settings) { loaded << settings.host; });
    MqttSettings first, second;
    first.host = "pierwszy";
    second.host = "drugi";
    QElapsedTimer asking;
    asking.start();
    keeper.store(first);
    keeper.store(second);
    keeper.load();
    // All three requests were made while the keyring was locked; had any run on this thread it
    // would have blocked for up to 3 s, so under 100 ms shows they did not.
    QVERIFY(asking.elapsed() < 100);
    {
        std::lock_guard lock(keyring->mutex);
        // open is set under the mutex before notify_all, so a waiter either sees it before waiting
        // or is woken after.
        keyring->open = true;
    }
    keyring->unlocked.notify_all();
    // QTRY_COMPARE keeps the event loop running until the queued loaded signal arrives.
    QTRY_COMPARE(loaded, QStringList{"zapisany"});
    // The results must come back in the order the two stores were asked for.
    QCOMPARE(stored, (QList<QPair<bool, QString>>{{true, ""}, {false, "brak miejsca na dysku"}}));
    // The store function itself must have run in request order.
    QCOMPARE(keyring->kept, (QStringList{"pierwszy", "drugi"}));
}

QTEST_MAIN(MqttSettingsTest)
#include "tst_mqttsettings.moc"
