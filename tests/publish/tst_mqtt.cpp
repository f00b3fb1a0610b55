/*
 * Tests MQTT publishing against an MqttBroker that each test creates: the JSON encoding of a
 * PublishedSample, the bounded SampleQueue, delivery at the chosen QoS, completeness and order
 * across a broker outage, the retained status topic and the will, settings changes, TLS
 * verification, readable failure texts, and shutdown while a name lookup hangs. Tests that need
 * the whole program use PublishingRun, which drives the main form against a simulated instrument
 * and keeps each decoded sample for checkEverySampleArrived. A Subscriber collects the lines it
 * receives on a topic, and runUntil and stateIs spin the event loop until a condition holds or a
 * timeout passes.
 */
#include "MqttBroker.h"
#include "MqttSettingsKeeper.h"
#include "PublishedSample.h"
#include "PublishingFixture.h"
#include "SampleQueue.h"
#include "UserSettings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <netdb.h>

// Declared as a metatype so that a PublishedSample can be a QTest column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(PublishedSample)

class MqttTest : public QObject {
    Q_OBJECT

private slots:
    // No cleanup slot resets the locale, so the Polish default holds for every test here. The
    // Polish failure texts are compared with it in force.
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void sampleMessages_data();
    void sampleMessages();
    void fullQueueDropsTheOldest();
    void deliveredAsPublished_data();
    void deliveredAsPublished();
    void everySampleOnceInOrder();
    void willAfterAKill();
    void brokerAwayForFiveSecondsLosesNothing();
    void newSettingsKeepWhatWaits();
    void tlsWithTheBrokersAuthority();
    void brokerProblemsSayWhy_data();
    void brokerProblemsSayWhy();
    void endsWhileTheNameLookupHangs();
};

void MqttTest::sampleMessages_data()
{
    QTest::addColumn<PublishedSample>("sample");
    QTest::addColumn<QByteArray>("json");
    // All three sensors are shown with distinct values. Booleans come out as 0 or 1, and times as
    // UTC ISO strings with milliseconds.
    PublishedSample all;
    all.seq = 7;
    all.runStartMs = 1796943000000; // 2026-12-10T22:50:00.000Z
    all.utcMs = 1796943063123;      // 2026-12-10T22:51:03.123Z
    all.elapsed = 12.345;
    all.value = {0.1f, 359.99f, -1e-7f};
    all.shown = 0b111;
    all.pk2 = true;
    // The floats appear in their shortest form that reads back as the same float, such as 0.1 and
    // -1e-07, not as widened doubles.
    QTest::newRow("every sensor") << all
                                  << QByteArray(
                                         "{\"seq\": 7, \"run\": \"2026-12-10T22:50:00.000Z\", \"time\": "
                                         "\"2026-12-10T22:51:03.123Z\", \"elapsed\": 12.345, \"values\": [0.1, "
                                         "359.99, -1e-07], \"active\": [true, true, true], \"pk1\": 0, \"pk2\": 1}");
    PublishedSample some = all;
    some.seq = 0;
    some.runStartMs = 0;
    some.utcMs = 0;
    some.elapsed = 0;
    // Only the middle bit is set, so the outer sensors become null and inactive even though they
    // still hold values.
    some.shown = 0b010;
    some.pk1 = true;
    some.pk2 = false;
    QTest::newRow("absent or inactive sensors are null")
        << some
        << QByteArray("{\"seq\": 0, \"run\": \"1970-01-01T00:00:00.000Z\", \"time\": \"1970-01-01T00:00:00.000Z\", "
                      "\"elapsed\": 0, \"values\": [null, 359.99, null], \"active\": [false, true, false], \"pk1\": 1, "
                      "\"pk2\": 0}");
    PublishedSample odd = all;
    // NaN and infinity have no JSON number and become null. 16777217 cannot be held by a float,
    // which stores 16777216 and prints it as an integer.
    odd.value = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 16777217.0f};
    QTest::newRow("no number JSON cannot hold")
        << odd
        << QByteArray("{\"seq\": 7, \"run\": \"2026-12-10T22:50:00.000Z\", \"time\": \"2026-12-10T22:51:03.123Z\", "
                      "\"elapsed\": 12.345, \"values\": [null, null, 16777216], \"active\": [true, true, true], "
                      "\"pk1\": 0, \"pk2\": 1}");
}

void MqttTest::sampleMessages()
{
    QFETCH(PublishedSample, sample);
    QFETCH(QByteArray, json);
    QCOMPARE(sampleJson(sample), json);
    // Each value reads back as the very float the frame held.
    const QJsonArray values = QJsonDocument::fromJson(json).object()["values"].toArray();
    // Each value is read back as a double and narrowed to float, and must equal the original float
    // exactly.
    for (int k = 0; k < 3; ++k)
        if (!values[k].isNull())
            QCOMPARE(float(values[k].toDouble()), sample.value[size_t(k)]);
}

void MqttTest::fullQueueDropsTheOldest()
{
    // With a capacity of 3, pushing seq 0 to 4 drops 0 and 1, which leaves 2, 3 and 4 with a
    // dropped count of 2.
    SampleQueue queue(3);
    for (quint64 seq = 0; seq < 5; ++seq)
        queue.push(PublishedSample{.seq = seq});
    QCOMPARE(queue.size(), std::size_t(3));
    QCOMPARE(queue.dropped(), quint64(2));
    QCOMPARE(queue.front().seq, quint64(2));
    // One taken out that could not leave goes back first, unless newer ones took its place.
    const PublishedSample taken = queue.front();
    queue.pop();
    // With room free, the taken sample returns to the front ahead of 3.
    queue.putBack(taken);
    QCOMPARE(queue.front().seq, quint64(2));
    queue.pop();
    // After 2 is popped, pushing 5 fills the queue again, so the later putBack finds no room: 2 is
    // dropped, the count becomes 3 and 3 stays at the front.
    queue.push(PublishedSample{.seq = 5});
    queue.putBack(taken);
    QCOMPARE(queue.front().seq, quint64(3));
    QCOMPARE(queue.dropped(), quint64(3));
}

// What the subscriber gets is what was published: at the QoS chosen, with the frame's time and
// its run's start, and a sensor whose "Aktywny" box is unticked as null and not active, although
// the instrument reports it present.
void MqttTest::deliveredAsPublished_data()
{
    QTest::addColumn<int>("qos");
    QTest::addColumn<QString>("boxes");
    QTest::newRow("QoS 0, every sensor active") << 0 << "111";
    QTest::newRow("QoS 0, the first sensor not active") << 0 << "011";
    QTest::newRow("QoS 1, the second sensor not active") << 1 << "101";
}

void MqttTest::deliveredAsPublished()
{
    QFETCH(int, qos);
    QFETCH(QString, boxes);
    MqttBroker broker;
    // Each line is the QoS followed by the payload. MQTT delivers at the lower of the published
    // and the subscribed QoS, so a subscription at 1 reports the publisher's QoS unchanged.
    Subscriber subscriber(broker.port(), "tst/kx/samples", {"-F", "%q %p"}); // subscribed at QoS 1
    MqttSettings settings = brokerAt(broker.port());
    settings.qos = qos;
    MqttPublisher publisher;
    publisher.configure(settings, "stanowisko");
    QVERIFY(stateIs(publisher, MqttPublisher::State::Connected));
    Sample sample;
    sample.time = 63.123;
    sample.utcMs = 1796943063123;
    // The second member of base is the run's start, which becomes the message's run string.
    sample.base = {7, 1796943000000};
    sample.present = {true, true, true};
    sample.value = {1.5f, -2.25f, 3.0f};
    // Character k of the boxes string sets whether sensor k is active.
    const std::array<bool, 3> active{boxes[0] == '1', boxes[1] == '1', boxes[2] == '1'};
    publisher.publish(sample, active);
    QTRY_COMPARE(subscriber.lines().size(), qsizetype(1));
    const QString line = subscriber.lines().first();
    QCOMPARE(line.section(' ', 0, 0), QString::number(qos));
    const QJsonObject message = parsed(line.section(' ', 1));
    // This is the publisher's first message, so the test expects seq 0.
    QCOMPARE(message["seq"].toInteger(-1), qint64(0));
    QCOMPARE(message["run"].toString(), QString("2026-12-10T22:50:00.000Z"));
    QCOMPARE(message["time"].toString(), QString("2026-12-10T22:51:03.123Z"));
    const QJsonArray values = message["values"].toArray();
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(message["active"].toArray()[k].toBool(), active[size_t(k)]);
        if (active[size_t(k)])
            QCOMPARE(float(values[k].toDouble()), sample.value[size_t(k)]);
        else
            QVERIFY(values[k].isNull());
    }
}

// Continuous sampling at the line's pace: one message per sample, numbered from 0 without a gap,
// the values those of the instrument's frames; "online" retained meanwhile, "offline" after a
// normal close.
void MqttTest::everySampleOnceInOrder()
{
    MqttBroker broker;
    Subscriber subscriber(broker.port(), "tst/kx/samples");
    PublishingRun run(brokerAt(broker.port()));
    QVERIFY(run.start());
    QVERIFY(stateIs(run.program->publisher(), MqttPublisher::State::Connected));
    // The status topic must hold "online" as a retained message while the publisher is connected.
    QCOMPARE(retained(broker.port(), "tst/kx/status"), QString("online"));
    QVERIFY(runUntil([&] { return run.decoded.size() >= 300; }, 10000));
    run.stop();
    // The short wait after stopping lets the last samples go out before counting.
    QTest::qWait(200);
    QVERIFY(runUntil([&] { return subscriber.lines().size() >= qsizetype(run.decoded.size()); }, 5000));
    checkEverySampleArrived(subscriber.lines(), run.decoded);
    // checkEverySampleArrived tolerates repeats, so only equal counts prove that nothing arrived
    // twice.
    QCOMPARE(subscriber.lines().size(), qsizetype(run.decoded.size())); // and none twice
    QCOMPARE(run.program->publisher().status().dropped, quint64(0));

    // A normal close followed by destroying the program must leave "offline" retained in place of
    // "online".
    run.program->main().closeUnasked();
    run.program.reset();
    QCOMPARE(retained(broker.port(), "tst/kx/status"), QString("offline"));
}

void MqttTest::willAfterAKill()
{
    MqttBroker broker;
    QProcess victim;
    // The helper takes the broker port and the topic prefix and prints a line once connected,
    // which is what waitForReadyRead waits for.
    victim.start(KX_MQTT_VICTIM, {QString::number(broker.port()), "tst/victim"});
    QVERIFY(victim.waitForReadyRead(5000));
    QCOMPARE(retained(broker.port(), "tst/victim/status"), QString("online"));
    ::kill(pid_t(victim.processId()), SIGKILL);
    victim.waitForFinished(3000);
    QVERIFY(runUntil([&] { return retained(broker.port(), "tst/victim/status") == "offline"; }, 5000));
}

// The broker stopped for 5 s during continuous sampling and started again: with QoS 1 and
// persistent sessions every sample arrives; what was taken meanwhile waits, and says so.
void MqttTest::brokerAwayForFiveSecondsLosesNothing()
{
    MqttBroker broker;
    auto subscriber = std::make_unique<Subscriber>(broker.port(), "tst/kx/samples");
    PublishingRun run(brokerAt(broker.port()));
    QVERIFY(run.start());
    QVERIFY(stateIs(run.program->publisher(), MqttPublisher::State::Connected));
    QVERIFY(runUntil([&] { return run.decoded.size() >= 200; }, 10000));
    // Once the broker stops, the publisher must report Failed within 3 s while sampling goes on.
    broker.stop();
    QVERIFY(stateIs(run.program->publisher(), MqttPublisher::State::Failed, 3000));
    const std::size_t atLoss = run.decoded.size();
    runFor(5000);
    QVERIFY(run.decoded.size() > atLoss);
    const MqttPublisher::Status waiting = run.program->publisher().status();
    // Every sample decoded since the loss must be counted as waiting, and the status text must
    // show that count.
    QVERIFY(waiting.waiting >= run.decoded.size() - atLoss);
    QVERIFY(MqttPublisher::stateText(waiting).contains(QString("; oczekujące próbki: %1").arg(waiting.waiting)));
    QVERIFY(broker.start());
    // The generous timeout leaves time for the publisher to retry until the restarted broker
    // accepts it.
    QVERIFY(stateIs(run.program->publisher(), MqttPublisher::State::Connected, 35000));
    run.stop();
    // Sampling stops first, so the queue can drain to zero before the subscriber's lines are
    // checked.
    QVERIFY(runUntil([&] { return run.program->publisher().status().waiting == 0; }, 10000));
    QVERIFY(runUntil([&] { return subscriber->lines().size() >= qsizetype(run.decoded.size()); }, 10000));
    checkEverySampleArrived(subscriber->lines(), run.decoded);
}

// New settings take effect at once and keep what waits: samples held while the broker was given
// wrongly leave in order once it is given rightly, and changing them never waits for the network.
void MqttTest::newSettingsKeepWhatWaits()
{
    MqttBroker broker;
    Subscriber subscriber(broker.port(), "tst/kx/samples");
    MqttPublisher publisher;
    // Port + 1 is taken to be free, so the connection is refused and samples queue up.
    publisher.configure(brokerAt(broker.port() + 1), "stanowisko"); // nothing listens there
    QVERIFY(stateIs(publisher, MqttPublisher::State::Failed));
    Sample sample;
    sample.present = {true, false, true};
    // The second sensor is absent in all 50 samples, so it must arrive as null even though it is
    // marked active.
    for (int i = 0; i < 50; ++i) {
        sample.time = i * 0.01;
        sample.value = {float(i), 0, -float(i)};
        publisher.publish(sample, {true, true, true});
    }
    QCOMPARE(publisher.status().waiting, std::size_t(50));

    QElapsedTimer timer;
    timer.start();
    publisher.configure(brokerAt(broker.port()), "stanowisko");
    // configure must return within 100 ms without waiting for the new connection.
    QVERIFY(timer.elapsed() < 100);
    QVERIFY(stateIs(publisher, MqttPublisher::State::Connected));
    QVERIFY(runUntil([&] { return subscriber.lines().size() >= 50; }, 5000));
    for (int i = 0; i < 50; ++i) {
        const QJsonObject message = parsed(subscriber.lines()[i]);
        // The queued samples leave in order with their original seq numbers, counted from 0.
        QCOMPARE(message["seq"].toInteger(), qint64(i));
        QCOMPARE(message["values"].toArray()[0].toDouble(), double(i));
        QVERIFY(message["values"].toArray()[1].isNull());
    }
    QCOMPARE(publisher.status().dropped, quint64(0));

    // Switched off: nothing more goes out, and "offline" stays behind.
    MqttSettings off = brokerAt(broker.port());
    off.publish = false;
    // With publishing switched off, the publish below must send nothing, and the status stays
    // "offline".
    publisher.configure(off, "stanowisko");
    publisher.publish(sample, {true, true, true});
    QTest::qWait(300);
    QCOMPARE(subscriber.lines().size(), qsizetype(50));
    QCOMPARE(retained(broker.port(), "tst/kx/status"), QString("offline"));
}

void MqttTest::tlsWithTheBrokersAuthority()
{
    QTemporaryDir keys;
    // Runs openssl in the temporary directory; a run counts as successful only if it ends within
    // 30 s with exit code 0.
    const auto openssl = [&](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(keys.path());
        process.start("openssl", arguments);
        return process.waitForFinished(30000) && process.exitCode() == 0;
    };
    QFile extensions(keys.filePath("san.ext"));
    QVERIFY(extensions.open(QIODevice::WriteOnly));
    extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    extensions.close();
    // Two self-signed authorities are made; only "ca" signs the broker certificate, and "other-ca"
    // serves the refused case.
    for (const QString ca : {"ca", "other-ca"})
        QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + ca, "-keyout",
                         ca + ".key", "-out", ca + ".pem"}));
    QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", "broker.key", "-out",
                     "broker.csr"}));
    QVERIFY(openssl({"x509", "-req", "-in", "broker.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-days", "2", "-extfile", "san.ext", "-out", "broker.pem"}));
    MqttBroker broker(QString("cafile %1\ncertfile %2\nkeyfile %3\n")
                          .arg(keys.filePath("ca.pem"), keys.filePath("broker.pem"), keys.filePath("broker.key")));
    QVERIFY(broker.running());

    MqttSettings settings = brokerAt(broker.port(), "tst/tls");
    settings.tls = true;
    settings.caFile = keys.filePath("ca.pem");
    MqttPublisher publisher;
    publisher.configure(settings, "stanowisko");
    QVERIFY(stateIs(publisher, MqttPublisher::State::Connected));
    // The retained query also has to trust the same authority in order to reach the TLS broker.
    QCOMPARE(retained(broker.port(), "tst/tls/status", {"--cafile", keys.filePath("ca.pem")}), QString("online"));

    settings.caFile = keys.filePath("other-ca.pem");
    publisher.configure(settings, "stanowisko");
    // Verifying against the authority that did not sign the broker certificate must fail, with the
    // TLS reason in the state text.
    QVERIFY(stateIs(publisher, MqttPublisher::State::Failed));
    QCOMPARE(MqttPublisher::stateText(publisher.status()),
             QString("błąd: błąd TLS: certyfikat brokera nie został potwierdzony przez urząd certyfikacji"));
}

void MqttTest::brokerProblemsSayWhy_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("wrongPort");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing on the port") << "127.0.0.1" << true << ""
                                         << "błąd: broker odmówił połączenia – czy działa pod tym adresem i portem?";
    // The .invalid top-level domain is reserved and never resolves, which gives the host-not-found
    // text.
    QTest::newRow("unknown host") << "nie-ma-takiego-hosta.invalid" << false << ""
                                  << "błąd: nie znaleziono hosta „nie-ma-takiego-hosta.invalid”";
    QTest::newRow("wrong password") << "127.0.0.1" << false << "zle"
                                    << "błąd: broker odmówił dostępu – sprawdź nazwę użytkownika i hasło";
}

void MqttTest::brokerProblemsSayWhy()
{
    QFETCH(QString, host);
    QFETCH(bool, wrongPort);
    QFETCH(QString, password);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString passwords = dir.filePath("hasla");
    QProcess makePasswords;
    // Creates a password file for the one user, and the broker is then started with anonymous
    // access off.
    makePasswords.start("mosquitto_passwd", {"-b", "-c", passwords, "operator", "dobre"});
    QVERIFY(makePasswords.waitForFinished(5000) && makePasswords.exitCode() == 0);
    MqttBroker broker(QString("allow_anonymous false\npassword_file %1\n").arg(passwords));
    // The wrong-port row targets port + 1, where nothing listens, so the connection is refused
    // rather than the credentials.
    MqttSettings settings = brokerAt(wrongPort ? broker.port() + 1 : broker.port());
    settings.host = host;
    settings.user = "operator";
    // An empty password column means the right password.
    settings.password = password.isEmpty() ? "dobre" : password;
    MqttPublisher publisher;
    publisher.configure(settings, "stanowisko");
    QVERIFY(stateIs(publisher, MqttPublisher::State::Failed, 10000));
    QCOMPARE(MqttPublisher::stateText(publisher.status()), text);
}

// A broker's name whose lookup never ends (a resolver that does not answer) holds up neither the
// caller nor the end of the publisher; the client left to the lookup ends, and is freed, once the
// lookup returns.
void MqttTest::endsWhileTheNameLookupHangs()
{
    // The test and the lookup callback share this through a shared_ptr, so it outlives the
    // publisher and the client left waiting on the lookup.
    struct Resolver {
        std::mutex mutex;
        std::condition_variable answered;
        bool answering = false;
        std::atomic<bool> asked{false};
    };
    auto resolver = std::make_shared<Resolver>();
    QElapsedTimer ending;
    {
        // The publisher takes this function in place of the system name lookup. It blocks for up
        // to 5 s until answering is set and then returns the getaddrinfo code for a temporary
        // failure.
        MqttPublisher publisher(MqttPublisher::DefaultCapacity, [resolver](const std::string &) {
            resolver->asked = true;
            std::unique_lock lock(resolver->mutex);
            // Answers at last, so that a publisher that waits for it fails here rather than hangs.
            resolver->answered.wait_for(lock, std::chrono::seconds(5), [&] { return resolver->answering; });
            return EAI_AGAIN;
        });
        MqttSettings settings = brokerAt(MqttSettings::DefaultPort);
        settings.host = "broker.hala.example";
        QElapsedTimer configuring;
        configuring.start();
        publisher.configure(settings, "stanowisko");
        QVERIFY(configuring.elapsed() < 100);
        QTRY_VERIFY(resolver->asked);
        // While the lookup blocks, the state must stay at Connecting, and the publish below must
        // not block either.
        QCOMPARE(publisher.status().state, MqttPublisher::State::Connecting);
        publisher.publish(Sample{}, {true, true, true});
        // The timer measures how long destroying the publisher takes at the end of the scope.
        ending.start();
    }
    // The publisher must end in under 2 s even though the lookup can block for up to 5 s.
    QVERIFY2(ending.elapsed() < 2000, qPrintable(QString("ended after %1 ms").arg(ending.elapsed())));
    {
        std::lock_guard lock(resolver->mutex);
        // Setting the flag under the mutex before notifying means the waiting lookup cannot miss
        // the wake-up.
        resolver->answering = true;
    }
    resolver->answered.notify_all();
    // The count falls to 1 only once the callback copy held by the abandoned client is freed; QTRY
    // keeps polling until then.
    QTRY_COMPARE(resolver.use_count(), 1L);
}

// Creates an application object, which the event loop, QProcess, timers and network code here
// need.
QTEST_MAIN(MqttTest)
#include "tst_mqtt.moc"
