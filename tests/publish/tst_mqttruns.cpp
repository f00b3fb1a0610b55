#include "ChartPage.h"
#include "MqttBroker.h"
#include "PublishingFixture.h"
#include "Reconnection.h"
#include "SampleQueue.h"

#include <QFile>

namespace {

Sample sampleOf(const TimeBase &base, int i)
{
    Sample sample;
    sample.base = base;
    sample.time = i * 0.004;
    sample.utcMs = base.startUtcMs + i * 4;
    sample.present = {true, true, true};
    sample.value = {float(i), -float(i), 0.5f};
    return sample;
}

} // namespace

/// Runs as a dashboard tells them apart: each named by its start and numbered from 0, one after
/// the other whatever the broker does meanwhile; and the instrument's state beside them.
class MqttRunsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void undeliveredGoBackInOrder();
    void restartBeginsANewRun();
    void runsLeaveInOrderAcrossAnAbsence_data();
    void runsLeaveInOrderAcrossAnAbsence();
    void lateSampleKeepsItsRun();
    void instrumentStateRetained();
    void instrumentStateFollowsTheLine();
};

// What the library had not delivered when a connection ended comes back in whatever order its
// message ids give (they wrap around) and with acknowledgements taken out here and there: it goes
// back before what waits, in the order handed over, the older run first.
void MqttRunsTest::undeliveredGoBackInOrder()
{
    SampleQueue queue(100);
    const auto push = [&](qint64 run, quint64 seq) { queue.push(PublishedSample{.seq = seq, .runStartMs = run}); };
    for (quint64 seq = 0; seq < 6; ++seq)
        push(1000, seq);
    for (quint64 seq = 0; seq < 4; ++seq)
        push(2000, seq);
    std::vector<PublishedSample> handed;
    for (int i = 0; i < 8; ++i) {
        handed.push_back(queue.front());
        queue.pop();
    }
    // Acknowledged: seq 1 and 3 of the first run, 0 of the second; the rest as their ids order them.
    std::vector<PublishedSample> undelivered;
    for (int i : {7, 5, 0, 4, 2})
        undelivered.push_back(handed[size_t(i)]);
    queue.putBack(undelivered);
    QList<QPair<qint64, quint64>> order;
    for (; !queue.empty(); queue.pop())
        order << qMakePair(queue.front().runStartMs, queue.front().seq);
    QCOMPARE(order, (QList<QPair<qint64, quint64>>{
                        {1000, 0}, {1000, 2}, {1000, 4}, {1000, 5}, {2000, 1}, {2000, 2}, {2000, 3}}));
}

// The chart's record button (the run's time from 0 again), then STOP and START: each begins a run
// numbered from 0 under its own start, so that no run's time ever goes back.
void MqttRunsTest::restartBeginsANewRun()
{
    MqttBroker broker;
    Subscriber subscriber(broker.port(), "tst/kx/samples");
    PublishingRun run(brokerAt(broker.port()));
    QVERIFY(run.start());
    QVERIFY(runUntil([&] { return run.decoded.size() >= 30; }, 10000));
    run.program->chart().SpeedButton15Click();
    QVERIFY(runUntil([&] { return run.decoded.size() >= 60; }, 10000));
    run.stop();
    const std::size_t firstRun = run.decoded.size();
    run.program->main().SpeedButton10Click();
    QVERIFY(runUntil([&] { return run.decoded.size() >= firstRun + 30; }, 10000));
    run.stop();
    QVERIFY(runUntil([&] { return subscriber.lines().size() >= qsizetype(run.decoded.size()); }, 5000));
    QStringList runs;
    checkEverySampleArrived(subscriber.lines(), run.decoded, &runs);
    QVERIFY2(runs.size() >= 3, qPrintable(runs.join(", ")));
    QVERIFY(runs.first() < runs.last());
}

// Two runs, the broker gone between them with samples of the first unacknowledged, samples of
// both waiting meanwhile: the first run arrives whole before the second begins, each numbered
// without a gap; so too when new settings end the connection while the broker is away.
void MqttRunsTest::runsLeaveInOrderAcrossAnAbsence_data()
{
    QTest::addColumn<bool>("newSettings");
    QTest::newRow("the same connection") << false;
    QTest::newRow("new settings while away") << true;
}

void MqttRunsTest::runsLeaveInOrderAcrossAnAbsence()
{
    QFETCH(bool, newSettings);
    MqttBroker broker;
    Subscriber subscriber(broker.port(), "tst/kx/samples");
    MqttSettings settings = brokerAt(broker.port());
    MqttPublisher publisher;
    publisher.configure(settings, "stanowisko");
    QVERIFY(stateIs(publisher, MqttPublisher::State::Connected));
    std::vector<Sample> published;
    const auto publish = [&](const TimeBase &base, int from, int to) {
        for (int i = from; i < to; ++i) {
            published.push_back(sampleOf(base, i));
            publisher.publish(published.back(), {true, true, true});
        }
    };
    const TimeBase first{1, 1796943000000}, second{2, 1796943060000};
    publish(first, 0, 150);
    broker.stop();
    QVERIFY(stateIs(publisher, MqttPublisher::State::Failed, 3000));
    publish(first, 150, 200);
    publish(second, 0, 100);
    if (newSettings) {
        settings.clientId += "-b";
        publisher.configure(settings, "stanowisko");
    }
    QVERIFY(broker.start());
    QVERIFY(stateIs(publisher, MqttPublisher::State::Connected, 10000));
    QVERIFY(runUntil([&] { return publisher.status().waiting == 0; }, 10000));
    QVERIFY(runUntil([&] { return subscriber.lines().size() >= qsizetype(published.size()); }, 10000));
    QStringList runs;
    checkEverySampleArrived(subscriber.lines(), published, &runs);
    QCOMPARE(runs.size(), qsizetype(2));
}

// A sample stamped before a new run began, handed over after it, keeps its run and its number
// there; the new run still begins at 0.
void MqttRunsTest::lateSampleKeepsItsRun()
{
    MqttBroker broker;
    Subscriber subscriber(broker.port(), "tst/kx/samples");
    MqttPublisher publisher;
    publisher.configure(brokerAt(broker.port()), "stanowisko");
    QVERIFY(stateIs(publisher, MqttPublisher::State::Connected));
    const TimeBase first{1, 1796943000000}, second{2, 1796943060000};
    for (const auto &[base, i] :
         std::vector<std::pair<TimeBase, int>>{{first, 0}, {first, 1}, {second, 0}, {first, 2}, {second, 1}})
        publisher.publish(sampleOf(base, i), {true, true, true});
    QTRY_COMPARE(subscriber.lines().size(), qsizetype(5));
    QList<QPair<QString, qint64>> seen;
    for (const QString &line : subscriber.lines())
        seen << qMakePair(parsed(line)["run"].toString(), parsed(line)["seq"].toInteger(-1));
    const QString one = isoUtc(first.startUtcMs), two = isoUtc(second.startUtcMs);
    QCOMPARE(seen, (QList<QPair<QString, qint64>>{{one, 0}, {one, 1}, {two, 0}, {one, 2}, {two, 1}}));
}

// The instrument's state and the run's details stay retained beside the program's: each change
// at once, again after every connection (a broker that lost its retained messages has them
// back), the last ones at the end.
void MqttRunsTest::instrumentStateRetained()
{
    MqttBroker broker;
    auto publisher = std::make_unique<MqttPublisher>();
    publisher->setInstrumentState(MqttPublisher::InstrumentState::Connected); // before publishing began
    publisher->setRunDetails({QStringLiteral("Jan Nowak"), QStringLiteral("filar 3"), {}});
    publisher->configure(brokerAt(broker.port(), ""), "stanowisko 7");
    const QString topic = "kx520s/stanowisko_7/instrument";
    const QString runTopic = "kx520s/stanowisko_7/run";
    const auto runIs = [&](const QString &operatorName, const QString &object, const QString &comment) {
        return runUntil(
            [&] {
                const QJsonObject run = parsed(retained(broker.port(), runTopic));
                return run["operator"] == operatorName && run["object"] == object && run["comment"] == comment;
            },
            5000);
    };
    QVERIFY(stateIs(*publisher, MqttPublisher::State::Connected));
    QVERIFY(runUntil([&] { return retained(broker.port(), topic) == "connected"; }, 5000));
    QVERIFY(runIs("Jan Nowak", "filar 3", ""));
    publisher->setInstrumentState(MqttPublisher::InstrumentState::Lost);
    QVERIFY(runUntil([&] { return retained(broker.port(), topic) == "lost"; }, 5000));
    publisher->setRunDetails({QStringLiteral("Anna Wiśniewska"), QStringLiteral("filar 3"), QStringLiteral("„po” zalaniu")});
    QVERIFY(runIs("Anna Wiśniewska", "filar 3", "„po” zalaniu"));

    broker.stop();
    QVERIFY(stateIs(*publisher, MqttPublisher::State::Failed, 3000));
    QVERIFY(QFile::remove(broker.folder() + "/mosquitto.db"));
    QVERIFY(broker.start());
    QVERIFY(stateIs(*publisher, MqttPublisher::State::Connected, 10000));
    QVERIFY(runUntil([&] { return retained(broker.port(), topic) == "lost"; }, 5000));
    QVERIFY(runIs("Anna Wiśniewska", "filar 3", "„po” zalaniu"));
    QCOMPARE(retained(broker.port(), "kx520s/stanowisko_7/status"), QString("online"));

    publisher->setInstrumentState(MqttPublisher::InstrumentState::Disconnected);
    publisher.reset();
    QCOMPARE(retained(broker.port(), topic), QString("disconnected"));
    QCOMPARE(retained(broker.port(), "kx520s/stanowisko_7/status"), QString("offline"));
}

// The program tells the instrument's state as the line goes: connected once identified and read,
// lost while it is awaited after the adapter was pulled out, disconnected when STOP ends the waiting.
void MqttRunsTest::instrumentStateFollowsTheLine()
{
    MqttBroker broker;
    PublishingRun run(brokerAt(broker.port()));
    run.program->reconnection().setEnabled(true);
    const auto instrument = [&] { return retained(broker.port(), "tst/kx/instrument"); };
    QVERIFY(run.start());
    QVERIFY(runUntil([&] { return instrument() == "connected"; }, 5000));
    run.sim.disconnect();
    QVERIFY(runUntil([&] { return instrument() == "lost"; }, 5000));
    run.stop();
    QVERIFY(runUntil([&] { return instrument() == "disconnected"; }, 5000));
}

QTEST_MAIN(MqttRunsTest)
#include "tst_mqttruns.moc"
