/*
 * Checks where storeMqttSettings keeps the broker password when a desktop secret store is
 * reachable and when it is not. initTestCase builds a private environment before any test runs: a
 * temporary config directory, a dbus-daemon session bus whose policy allows everything, and
 * gnome-keyring-daemon unlocked on that bus, polled until secret-tool can store an item. Qt Test
 * runs the two tests in declaration order against that one keyring. The first expects the password
 * in the store and an older password file removed. The second kills the keyring and expects the
 * file fallback with owner-only permissions.
 */
#include "MqttSettings.h"
#include "UserSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

/// The broker's password in a desktop's secret store: a session bus of the test's own with GNOME
/// Keyring on it, unlocked, as at a desktop login; then the same bus with the keyring gone.
class SecretStoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void passwordKeptInTheSecretStore();
    void fileWhenTheStoreIsGone();

private:
    QString keptSecret();
    QByteArray settingsFileText() const;

    // Holds the config directory, the bus socket directory and the keyring's data; all of it is
    // deleted with the test object.
    QTemporaryDir home_;
    QProcess bus_;
    QProcess keyring_;
};

void SecretStoreTest::initTestCase()
{
    QVERIFY(home_.isValid());
    // Before anything reads settings: neither the user's nor another test's.
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
    QDir(home_.path()).mkpath("run");
    // This directory is both the bus's socket directory and the keyring's XDG_RUNTIME_DIR; it is
    // made accessible to the owner alone.
    QFile::setPermissions(home_.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // No service is started on demand: the keyring is there while the test runs it.
    QFile config(home_.filePath("bus.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                         "<policy context=\"default\"><allow send_destination=\"*\"/><allow "
                         "receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                         "</busconfig>\n")
                     .arg(home_.filePath("run"))
                     .toUtf8());
    config.close();
    bus_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --print-address writes the new bus's address as one line on stdout; it is read and exported
    // below so that this process and every secret-tool it starts talk to this bus.
    bus_.start("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--print-address"});
    QVERIFY2(bus_.waitForStarted(5000), "dbus-daemon did not start");
    QVERIFY(QTest::qWaitFor([this] { return bus_.canReadLine(); }, 5000));
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.readLine().trimmed());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home_.path());
    environment.insert("XDG_DATA_HOME", home_.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", home_.filePath("run"));
    keyring_.setProcessEnvironment(environment);
    keyring_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With --unlock the daemon reads the login password from stdin, which is written and then
    // closed just after.
    keyring_.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    QVERIFY2(keyring_.waitForStarted(5000), "gnome-keyring-daemon did not start");
    keyring_.write("login password");
    keyring_.closeWriteChannel();
    // Ready once it takes a secret.
    QVERIFY(QTest::qWaitFor(
        [] {
            // secret-tool store reads the secret from stdin; exit code 0 means the keyring accepts
            // items, and qWaitFor retries this for up to 10 s.
            QProcess probe;
            probe.start("secret-tool", {"store", "--label=probe", "probe", "probe"});
            probe.write("x");
            probe.closeWriteChannel();
            return probe.waitForFinished(3000) && probe.exitCode() == 0;
        },
        10000));
}

void SecretStoreTest::cleanupTestCase()
{
    // The keyring may already have been killed by fileWhenTheStoreIsGone; killing a finished
    // process has no effect.
    for (QProcess *process : {&keyring_, &bus_}) {
        process->kill();
        process->waitForFinished(3000);
    }
}

QString SecretStoreTest::keptSecret()
{
    QProcess lookup;
    // Looks the item up by the same attributes the program uses; the result is empty when no item
    // exists or the lookup fails.
    lookup.start("secret-tool", {"lookup", "program", "kx520s-pc", "item", "mqtt-haslo"});
    lookup.waitForFinished(5000);
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

QByteArray SecretStoreTest::settingsFileText() const
{
    QFile file(UserSettings().fileName());
    // Empty when the settings file cannot be opened, so a missing file also passes the "no
    // password inside" checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SecretStoreTest::passwordKeptInTheSecretStore()
{
    // A password file left from a run without a keyring; storing into the keyring must remove it.
    QFile stale(mqttPasswordPath()); // from a time without a keyring
    QVERIFY(QDir().mkpath(QFileInfo(mqttPasswordPath()).path()) && stale.open(QIODevice::WriteOnly));
    stale.write("stare");
    stale.close();

    MqttSettings settings;
    settings.host = "broker.zaklad";
    settings.user = "operator";
    settings.password = "zażółć tajne";
    const Outcome kept = storeMqttSettings(settings);
    QVERIFY2(kept.ok, qPrintable(kept.reason));
    QCOMPARE(keptSecret(), settings.password);
    QVERIFY(!QFileInfo::exists(mqttPasswordPath()));
    QVERIFY(!settingsFileText().contains("tajne"));
    QCOMPARE(loadMqttSettings(), settings);

    // An empty password must also remove the item from the store, so that lookup then returns
    // nothing.
    settings.password.clear();
    QVERIFY(storeMqttSettings(settings).ok);
    QCOMPARE(keptSecret(), QString());
    QCOMPARE(loadMqttSettings(), settings);
}

void SecretStoreTest::fileWhenTheStoreIsGone()
{
    MqttSettings settings;
    settings.user = "operator";
    settings.password = "pierwsze";
    QVERIFY(storeMqttSettings(settings).ok);
    QCOMPARE(keptSecret(), QString("pierwsze"));

    // The bus stays up without the keyring, so storing can no longer reach a secret store and has
    // to fall back to the file.
    keyring_.kill();
    keyring_.waitForFinished(3000);
    settings.password = "drugie";
    const Outcome kept = storeMqttSettings(settings);
    QVERIFY2(kept.ok, qPrintable(kept.reason));
    QFile file(mqttPasswordPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("drugie"));
    // Everything but owner read and write is masked out, so any group, other or execute bit makes
    // the result non-empty.
    QCOMPARE(file.permissions() &
                 ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::Permissions());
    QCOMPARE(loadMqttSettings().password, QString("drugie"));
}

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secretstore.moc"
