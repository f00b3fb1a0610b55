#include "DeviceLink.h"
#include "EventLoop.h"
#include "FrameBuilders.h"
#include "LinkStates.h"
#include "PtyInstrument.h"
#include "PtyPair.h"
#include "RecordingTrace.h"
#include "SimInstrument.h"

#include <QDateTime>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace kx;

namespace {

QByteArray request(uint8_t kind, uint8_t cmd, const FrameData &data = kZeroData)
{
    const ProtocolFrame frame = buildFrame(kind, cmd, data);
    return QByteArray(reinterpret_cast<const char *>(frame.data()), kFrameSize);
}

/// The device service on a pseudo-terminal whose far end the test plays.
struct Line {
    PtyPair pty;
    RecordingTrace trace;
    std::atomic<double> now{1000}; ///< the pacing's clock, moved by the test; read by its thread
    DeviceLink link{[this] { return now.load(); }};

    Line()
    {
        link.setTrace(&trace);
        if (!link.open(QString::fromLatin1(pty.portName()), 57600, true).ok)
            qFatal("the pseudo-terminal did not open");
        runUntil([this] { return link.port().running(); }, 1000);
    }

    /// The instrument answers its identification, as a simulated one would.
    bool identify()
    {
        SimInstrument instrument;
        const QByteArray ask = request(FRAME_READ, CMD_IDENT);
        const std::vector<uint8_t> reply = instrument.handleRequest(reinterpret_cast<const uint8_t *>(ask.constData()));
        pty.write(QByteArray(reinterpret_cast<const char *>(reply.data()), int(reply.size())));
        return runUntil([this] { return link.device().deviceType != 0; }, 1000);
    }

    /// The next request the port writes, within the time given; the event loop runs meanwhile.
    QByteArray nextRequest(int waitMs)
    {
        QByteArray got;
        runUntil([&] { return (got += pty.read(1, 8 - int(got.size()))).size() >= 8; }, waitMs);
        return got;
    }
};

/// The device service on the simulated instrument, answering at the pace of a 57600 bit/s
/// line, with a slot that holds the user-interface thread as drawing a big chart might.
struct HeldLine {
    PtyInstrument instrument;
    DeviceLink link;
    int samples = 0;
    std::vector<std::pair<Sample, qint64>> taken; ///< each sample and the clock when it was handled

    HeldLine()
    {
        instrument.setFaults({.lineTiming = true});
        // The pacing alone is measured here: no tick of the user-interface thread's own.
        link.findChild<QTimer *>("syncTimer")->stop();
        if (!link.open(QString::fromStdString(instrument.portName()), 57600, true).ok)
            qFatal("the simulated instrument's line did not open");
        runUntil([this] { return link.port().running(); }, 1000);
        link.sendRead(CMD_IDENT);
        runUntil([this] { return link.device().deviceType != 0; }, 2000);
    }

    /// Samples until `count` have come; at the `holdAt`th the slot sends a write and then holds
    /// the thread for `holdMs`. Returns the requests the instrument took meanwhile.
    std::vector<PtyInstrument::LoggedRequest> sample(bool continuous, int periodMs, int count, int holdAt, int holdMs)
    {
        QObject context;
        QObject::connect(&link, &DeviceLink::sampleDecoded, &context, [=, this](const Sample &sample) {
            taken.emplace_back(sample, QDateTime::currentMSecsSinceEpoch());
            if (++samples != holdAt)
                return;
            link.sendWrite(CMD_BEEP, {0, 0, 0, 1});
            QThread::msleep(holdMs);
        });
        instrument.startRequestLog();
        link.setSampling(continuous, periodMs);
        link.startAcquisition();
        runUntil([&] { return samples >= count; }, 20000);
        link.stopAcquisition();
        runFor(100); // the last answer in flight comes in
        return instrument.requestLog();
    }

    /// The longest time between two measurement requests.
    static double longestGapMs(const std::vector<PtyInstrument::LoggedRequest> &log)
    {
        double longest = 0;
        const PtyInstrument::LoggedRequest *previous = nullptr;
        for (const auto &request : log) {
            if (request.cmd != CMD_MEASURE)
                continue;
            if (previous)
                longest =
                    std::max(longest, std::chrono::duration<double, std::milli>(request.at - previous->at).count());
            previous = &request;
        }
        return longest;
    }
};

/// The line is timed on a shared machine, where a pause of the whole machine longer than the
/// reply time-out looks like a lost answer. Such a pause is rare; a fault of the program shows
/// in every attempt. Empty when one attempt holds, else why each failed.
QString failsEveryAttempt(const std::function<QString()> &attempt)
{
    QStringList reasons;
    for (int i = 0; i < 3; ++i) {
        const QString reason = attempt();
        if (reason.isEmpty())
            return {};
        reasons << reason;
    }
    return reasons.join(" / ");
}

} // namespace

class DeviceLinkTest : public QObject {
    Q_OBJECT

private slots:
    // What keeps the line busy while the pages work on a sample: in continuous sampling the
    // request for the next one is in the port before any slot of the sample runs.
    void nextContinuousRequestIsOnItsWayBeforeTheSampleIsTaken()
    {
        Line line;
        QVERIFY(line.identify());
        line.link.setSampling(true, 10);
        line.link.startAcquisition();
        const QByteArray measure = request(FRAME_READ, CMD_MEASURE);
        QCOMPARE(line.nextRequest(1000), measure); // sent by the pacing from the event loop
        QByteArray arrivedMeanwhile;
        int samples = 0;
        connect(&line.link, &DeviceLink::sampleDecoded, this, [&] {
            ++samples;
            // Nothing can arrive here that was handed to the port after this slot.
            arrivedMeanwhile = line.pty.read(500, 8);
        });
        line.pty.write(measurementFrame(0x07, {1.0f, 2.0f, 3.0f}));
        QVERIFY(runUntil([&] { return samples == 1; }, 2000));
        QCOMPARE(arrivedMeanwhile, measure);
    }

    // The pacing runs only when a request is due: a pause must still count the time run since
    // the last one, or the acquisition time loses it and the next request comes a period late.
    void pauseCountsTheTimeSinceTheLastRequest()
    {
        Line line;
        QVERIFY(line.identify());
        line.link.setSampling(false, 10000);
        line.link.startAcquisition();
        const QByteArray measure = request(FRAME_READ, CMD_MEASURE);
        QCOMPARE(line.nextRequest(1000), measure);
        line.now += 9.9;
        line.link.pauseAcquisition();
        QVERIFY(std::abs(line.link.acquisitionTime() - 9.9) < 1e-9);
        line.now += 60; // paused: none of this counts
        line.link.pauseAcquisition();
        QVERIFY(std::abs(line.link.acquisitionTime() - 9.9) < 1e-9);
        line.now += 0.1; // the period is complete
        QCOMPARE(line.nextRequest(1000), measure);
        QVERIFY(std::abs(line.link.acquisitionTime() - 10.0) < 1e-9);
    }

    // Identified again during a run (the wizard connects anew), the acquisition goes on.
    void identifiedAgainTheRunGoesOn()
    {
        Line line;
        QVERIFY(line.identify());
        line.link.setSampling(true, 10);
        line.link.startAcquisition();
        const QByteArray measure = request(FRAME_READ, CMD_MEASURE);
        QCOMPARE(line.nextRequest(1000), measure);
        line.link.identifyInstrument();
        line.link.findChild<QTimer *>("sequenceTimer")->stop(); // one tick, by hand
        line.link.tickSequence(); // the type is forgotten, identification asked
        QCOMPARE(line.link.device().deviceType, 0);
        line.pty.write(measurementFrame(0x07, {1.0f, 2.0f, 3.0f})); // the answer to the first
        QCOMPARE(line.nextRequest(1000), request(FRAME_READ, CMD_IDENT));
        QVERIFY(line.nextRequest(200).isEmpty()); // nothing measured while unknown
        QVERIFY(line.identify());
        QCOMPARE(line.nextRequest(1000), measure);
    }

    // Requests offered while another is on the line wait for it; none is lost, and the
    // monitor lists each once it has left, in order.
    void requestsOfferedTogetherAllLeaveInOrder()
    {
        Line line;
        line.link.sendRead(CMD_LED);
        line.link.sendWrite(CMD_BEEP, {0, 0, 0, 1});
        line.link.sendRead(CMD_PK1);
        const QByteArray expected =
            request(FRAME_READ, CMD_LED) + request(FRAME_WRITE, CMD_BEEP, {0, 0, 0, 1}) + request(FRAME_READ, CMD_PK1);
        // No answers come: each waits out the previous one's answer time.
        QCOMPARE(line.pty.read(2000, 24), expected);
        QVERIFY(runUntil([&] { return line.trace.lines.size() == 3; }, 1000));
        QCOMPARE(line.trace.lines,
                 (QStringList{">sending read cmd: 12: 0 0 0 0 ,CRC=12", ">sending write cmd: 3: 0 0 0 1 ,CRC=4",
                              ">sending read cmd: 8: 0 0 0 0 ,CRC=8"}));
    }

    // The next continuous request leaves as soon as a frame is whole, whatever the window is
    // doing: none lost while it is held, none doubled, and a write queued meanwhile keeps
    // its place between two measurements.
    void continuousRequestsLeaveWhileTheWindowIsHeld()
    {
        const QString failure = failsEveryAttempt([]() -> QString {
            HeldLine line;
            if (line.link.device().deviceType == 0)
                return "not identified";
            const auto log = line.sample(true, 10, 150, 20, 200);
            const auto measured = std::count_if(log.begin(), log.end(), [](auto &r) { return r.cmd == CMD_MEASURE; });
            if (const double gap = HeldLine::longestGapMs(log); gap >= 100)
                return QString("requests %1 ms apart").arg(gap);
            if (line.samples != measured || line.link.acquisition().bledna_transmisja != 0)
                return QString("%1 samples for %2 requests").arg(line.samples).arg(measured); // one asked twice
            const auto write = std::find_if(log.begin(), log.end(), [](auto &r) { return r.cmd == CMD_BEEP; });
            if (write == log.end() || write == log.begin() || write + 1 == log.end() ||
                (write - 1)->cmd != CMD_MEASURE || (write + 1)->cmd != CMD_MEASURE ||
                std::count_if(log.begin(), log.end(), [](auto &r) { return r.cmd == CMD_BEEP; }) != 1)
                return "the write did not leave once, between two measurements";
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Timed sampling keeps its period while the window is held.
    void timedRequestsKeepTheirPeriodWhileTheWindowIsHeld()
    {
        const QString failure = failsEveryAttempt([]() -> QString {
            HeldLine line;
            if (line.link.device().deviceType == 0)
                return "not identified";
            const auto log = line.sample(false, 10, 60, 10, 200);
            if (const double gap = HeldLine::longestGapMs(log); gap >= 100)
                return QString("requests %1 ms apart").arg(gap);
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The backlog of a held window keeps the times its frames arrived at, on both clocks, instead
    // of being dated when it is handled.
    void framesHandledLateKeepTheirArrivalTimes()
    {
        const QString failure = failsEveryAttempt([]() -> QString {
            HeldLine line;
            if (line.link.device().deviceType == 0)
                return "not identified";
            line.sample(true, 10, 200, 20, 500);
            const auto &taken = line.taken;
            if (taken.size() < 200)
                return QString("%1 samples").arg(taken.size());
            const auto late = taken.begin() + 20; // the first handled after the hold
            if (late->second - late->first.utcMs <= 400)
                return QString("the first after the hold dated %1 ms before it was handled")
                    .arg(late->second - late->first.utcMs);
            for (auto at = taken.begin() + 1; at != taken.end(); ++at) {
                const Sample &previous = (at - 1)->first, &sample = at->first;
                if (sample.base != taken.front().first.base || sample.utcMs < previous.utcMs)
                    return "the samples' times do not follow one clock";
                // One frame after the other, a few ms apart: none bunched behind the hold.
                const qint64 wallMs = sample.utcMs - previous.utcMs;
                const double stepMs = (sample.time - previous.time) * 1000;
                if (wallMs >= 100 || std::abs(stepMs - double(wallMs)) >= 5)
                    return QString("two samples %1 ms apart by the clock, %2 ms by the run").arg(wallMs).arg(stepMs);
            }
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The wizard and the resumption run the one sequence of the service: each tick is told as
    // its owner's, neither ends the other's, and a held sequence does nothing.
    void theSequenceIsEndedOnlyByItsOwner()
    {
        using Owner = DeviceLink::Sequence;
        WaitingLink waiting;
        PtyPair pty;
        DeviceLink &link = waiting.link;
        QList<Owner> owners;
        connect(&link, &DeviceLink::sequenceTicked, this, [&](Owner owner, const SequenceTick &) { owners << owner; });
        auto *ticks = link.findChild<QTimer *>("sequenceTimer");
        QVERIFY(link.resumeOn(QString::fromLatin1(pty.portName()), link.device().Set));
        QVERIFY(ticks->isActive());
        ticks->stop(); // ticked by hand from here
        QCOMPARE(link.connection().phase, ConnectionPhase::Resuming);
        QCOMPARE(link.sequenceStep(Owner::Connecting), int(WizardIdle));
        link.abortSequence(Owner::Connecting); // the wizard's abort is not the resumption's
        link.holdSequence(true);
        QCOMPARE(link.tickSequence().request, std::nullopt);
        link.holdSequence(false);
        QCOMPARE(link.tickSequence().request, std::optional<uint8_t>(CMD_IDENT));
        QCOMPARE(link.sequenceStep(Owner::Resuming), int(WizardFirstWait));

        link.identifyInstrument(); // the user connects through the wizard meanwhile
        ticks->stop();
        link.abortSequence(Owner::Resuming);
        QCOMPARE(link.sequenceStep(Owner::Connecting), int(WizardIdentify));
        QCOMPARE(link.tickSequence().request, std::optional<uint8_t>(CMD_IDENT));
        link.abortSequence(Owner::Connecting);
        QCOMPARE(link.sequenceStep(Owner::Connecting), int(WizardIdle));
        QVERIFY(!ticks->isActive());
        QCOMPARE(link.tickSequence().request, std::nullopt);
        QCOMPARE(owners, (QList<Owner>{Owner::Resuming, Owner::Connecting}));
        const QByteArray ident = request(FRAME_READ, CMD_IDENT);
        QCOMPARE(pty.read(2000, 2 * ident.size()), ident + ident);
    }

    // Each phase a connection, its loss and the instrument's return go through is told once, in
    // order, with what it means for the port and the instrument.
    void aLossAndAReturnAreToldPhaseByPhase()
    {
        PtyInstrument first;
        PtyInstrument second;
        DeviceLink link;
        QList<ConnectionState> told;
        connect(&link, &DeviceLink::connectionChanged, this, [&](const ConnectionState &now) { told << now; });
        connect(&link, &DeviceLink::instrumentLost, this, [&] { link.awaitReturn(); });
        QVERIFY(link.open(QString::fromStdString(first.portName()), 57600, true).ok);
        link.identifyInstrument();
        QVERIFY(readInFull(link));
        first.disconnect();
        QVERIFY(runUntil([&] { return link.connection().awaitingReturn(); }, 3000));
        QVERIFY(link.resumeOn(QString::fromStdString(second.portName()), link.device().Set));
        QVERIFY(readInFull(link));

        using P = ConnectionPhase;
        QList<P> phases;
        for (const ConnectionState &state : told)
            phases << state.phase;
        // The port's word that it is open comes after the wizard asked who answers.
        QCOMPARE(phases, (QList<P>{P::Opening, P::Identifying, P::ReadingParameters, P::Connected, P::Lost,
                                   P::WaitingForReturn, P::Resuming, P::Connected}));
        QVERIFY(told[3].deviceFound() && told[3].portOpen());
        QVERIFY(!told[4].portOpen() && !told[4].awaitingReturn());
        QVERIFY(!told[5].portOpen() && told[5].awaitingReturn());
        QVERIFY(told[6].portOpen() && told[6].awaitingReturn());
        QCOMPARE(told[6].portName(), QString::fromStdString(second.portName()));
    }

    // A line that fails under the port is a lost instrument only once the instrument was
    // identified: pulled out during the connection, it is an ordinary close.
    void lineLostBeforeIdentificationIsAnOrdinaryClose_data()
    {
        QTest::addColumn<bool>("identified");
        QTest::newRow("identified") << true;
        QTest::newRow("not yet identified") << false;
    }
    void lineLostBeforeIdentificationIsAnOrdinaryClose()
    {
        QFETCH(bool, identified);
        PtyInstrument instrument;
        DeviceLink link;
        QVERIFY(link.open(QString::fromStdString(instrument.portName()), 57600, true).ok);
        QVERIFY(runUntil([&] { return link.port().running(); }, 1000));
        if (identified) {
            link.beginConnecting();
            link.identifyInstrument();
            QVERIFY(readInFull(link));
        }
        QSignalSpy lost(&link, &DeviceLink::instrumentLost);
        QSignalSpy closed(&link, &DeviceLink::closed);
        instrument.disconnect();
        QVERIFY(closed.wait(3000));
        QCOMPARE(closed.first().first().toBool(), true);
        QCOMPARE(lost.size(), identified ? 1 : 0);
    }

    void hiddenMonitorGetsNothing()
    {
        Line line;
        line.trace.shown = false;
        line.link.sendWrite(CMD_PK1, packedData(1.5f));
        QCOMPARE(line.pty.read(1000, 8).size(), 8);
        runFor(100);
        QVERIFY(line.trace.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(DeviceLinkTest)
#include "tst_devicelink.moc"
