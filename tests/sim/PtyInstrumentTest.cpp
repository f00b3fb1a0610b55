/*
 * Tests PtyInstrument, a simulated instrument served on a pseudo-terminal, by opening the
 * terminal's slave device like a serial port and writing request frames given as hex text. init
 * builds a fresh simulator and opens its port before every test and data row, and cleanup closes
 * that port before the simulator is destroyed. receive gathers one burst the way the program reads
 * its port. The cases cover replies, requests split by junk bytes, model time, injected faults,
 * paced line timing, reopening, hang-up, and reconnecting behind a symlink.
 */
#include "PtyInstrument.h"
#include "HexBytes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A request and the reply the simulator gives it in its default state, reused by most tests.
const QString kLedRead = "F1 F1 0C 00 00 00 00 0C";
const QString kLedReply = "F3 F3 0C 05 00 00 00 11";

} // namespace

/// Talks to the simulated instrument as the program does: through the terminal's slave side.
class PtyInstrumentTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PtyInstrument> sim;
    int port = -1;

    int openPort() const
    {
        // O_NOCTTY keeps the terminal from becoming the process's controlling terminal; O_NONBLOCK
        // makes reads return at once, so waiting is left to poll.
        return ::open(("/dev/" + sim->portName()).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }

    void send(const QString &frame)
    {
        const std::vector<uint8_t> data = bytes(frame);
        // The whole frame must go out in one write; a short write fails the test.
        QCOMPARE(::write(port, data.data(), data.size()), ssize_t(data.size()));
    }

    /// One burst as the program's port reads it: whatever arrives until 50 ms pass without a
    /// byte; empty when nothing arrives within `firstByteMs`.
    QString receive(int firstByteMs = 300)
    {
        std::vector<uint8_t> burst;
        pollfd fd{port, POLLIN, 0};
        // Only the first wait uses firstByteMs; after that 50 ms of silence ends the burst, as
        // does a poll error.
        for (int timeout = firstByteMs; ::poll(&fd, 1, timeout) > 0; timeout = 50) {
            uint8_t buffer[64];
            const ssize_t n = ::read(port, buffer, sizeof buffer);
            // A read of 0 or an error, as after a hang-up, also ends the burst.
            if (n <= 0)
                break;
            burst.insert(burst.end(), buffer, buffer + n);
        }
        // No bytes give an empty string, which is what the silent and dropped rows expect.
        return hex(burst);
    }

private slots:
    void init()
    {
        sim = std::make_unique<PtyInstrument>();
        port = openPort();
        QVERIFY2(port >= 0, qPrintable(QString::fromStdString(sim->portName())));
    }

    void cleanup()
    {
        ::close(port);
        sim.reset();
    }

    void answersOverTheTerminal()
    {
        QVERIFY(QString::fromStdString(sim->portName()).startsWith("pts/"));
        send(kLedRead);
        QCOMPARE(receive(), kLedReply);

        sim->setIdentity("KQ5");
        send("F1 F1 20 00 00 00 00 20");
        QCOMPARE(receive(), QString("F3 F3 20 4B 51 35 00 F1"));

        // With sensor 1 absent, the reply is checked only by its first three bytes and its length
        // of 11, not the usual 8.
        sim->setSensorPresent(1, false);
        send("F1 F1 07 00 00 00 00 07");
        const QString frame = receive();
        QCOMPARE(frame.left(8), QString("F4 F4 05"));
        QCOMPARE(bytes(frame).size(), size_t(11));
        QCOMPARE(sim->requestsServed(), 3);
    }

    void findsRequestsInAGarbledStream()
    {
        // Junk bytes, then an incomplete request: nothing comes within 100 ms. The rest of the
        // frame, sent next, completes it, so the simulator keeps a partial frame across writes and
        // answers it once.
        send("00 55 F1 F1 0C");
        QCOMPARE(receive(100), QString());
        send("00 00 00 00 0C");
        QCOMPARE(receive(), kLedReply);
        QCOMPARE(sim->requestsServed(), 1);
    }

    void modelTimeFollowsTheClock()
    {
        send(kLedRead);
        QCOMPARE(receive(), kLedReply);
        // withModel runs the lambda on the model and returns its result; after a 200 ms sleep the
        // model's seconds must have advanced at least 0.2.
        const double first = sim->withModel([](SimInstrument &m) { return m.seconds(); });
        QTest::qSleep(200);
        send(kLedRead);
        QCOMPARE(receive(), kLedReply);
        const double second = sim->withModel([](SimInstrument &m) { return m.seconds(); });
        QVERIFY2(second - first >= 0.2, qPrintable(QString::number(second - first)));
    }

    void faults_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("corrupt");
        QTest::addColumn<int>("dropEvery");
        QTest::addColumn<QStringList>("replies");
        // The same as kLedReply except for the last byte.
        const QString bad = "F3 F3 0C 05 00 00 00 EE";
        QTest::newRow("none") << false << false << 0 << QStringList{kLedReply, kLedReply, kLedReply, kLedReply};
        QTest::newRow("silent") << true << false << 0 << QStringList{"", "", "", ""};
        QTest::newRow("corrupt checksums") << false << true << 0 << QStringList{bad, bad, bad, bad};
        // dropEvery counts from when the faults are set: with 2, the 2nd and 4th requests go
        // unanswered; with 3, only the 3rd.
        QTest::newRow("drop every 2nd") << false << false << 2 << QStringList{kLedReply, "", kLedReply, ""};
        QTest::newRow("drop every 3rd") << false << false << 3 << QStringList{kLedReply, kLedReply, "", kLedReply};
    }

    void faults()
    {
        QFETCH(bool, silent);
        QFETCH(bool, corrupt);
        QFETCH(int, dropEvery);
        QFETCH(QStringList, replies);
        // Replies before the faults are set do not count towards dropEvery.
        send(kLedRead);
        QCOMPARE(receive(), kLedReply);
        sim->setFaults({.silent = silent, .corruptChecksums = corrupt, .dropEvery = dropEvery});
        QStringList received;
        for (int i = 0; i < replies.size(); ++i) {
            send(kLedRead);
            received << receive(150);
        }
        QCOMPARE(received, replies);
        // Silent and dropped requests still count as served: one before the faults plus one per
        // loop.
        QCOMPARE(sim->requestsServed(), 1 + int(replies.size()));
    }

    void lineTimingPacesRequestAndReply()
    {
        sim->setFaults({.lineTiming = true});
        QElapsedTimer clock;
        clock.start();
        send(kLedRead);
        std::vector<uint8_t> reply;
        pollfd fd{port, POLLIN, 0};
        // Reading continues until a whole frame has arrived or 500 ms pass without a byte, so
        // slowly paced bytes do not cut the reply short.
        while (reply.size() < kx::kFrameSize && ::poll(&fd, 1, 500) > 0) {
            uint8_t buffer[64];
            const ssize_t n = ::read(port, buffer, sizeof buffer);
            QVERIFY(n > 0);
            reply.insert(reply.end(), buffer, buffer + n);
        }
        const qint64 elapsed = clock.nsecsElapsed();
        QCOMPARE(hex(reply), kLedReply);
        // 8 bytes in and 8 bytes out, 10 bits each at 57600 bit/s: 2.78 ms.
        QVERIFY2(elapsed >= 2'700'000, qPrintable(QString::number(elapsed)));
    }

    void portReopens()
    {
        ::close(port);
        QTest::qSleep(20);
        port = openPort();
        QVERIFY(port >= 0);
        send(kLedRead);
        QCOMPARE(receive(), kLedReply);
    }

    void disconnectHangsUp()
    {
        // The hang-up must show on the still open slave within 1 s, and a read then yields no
        // byte.
        sim->disconnect();
        pollfd fd{port, POLLIN, 0};
        QCOMPARE(::poll(&fd, 1, 1000), 1);
        QVERIFY(fd.revents & (POLLHUP | POLLERR));
        uint8_t byte;
        QVERIFY(::read(port, &byte, 1) <= 0);
    }

    // Unplugged and plugged back in behind the same link: the link goes with the line and comes
    // back pointing at a new terminal, and the instrument answers there with the state it had.
    void reconnectsBehindTheSameLink()
    {
        QTemporaryDir dir;
        const std::string link = dir.filePath("kxlink").toStdString();
        ::close(port);
        sim = std::make_unique<PtyInstrument>(link);
        QCOMPARE(QFile::symLinkTarget(QString::fromStdString(link)), QString::fromStdString("/dev/" + sim->portName()));
        sim->setIdentity("KQ5");

        sim->disconnect();
        QVERIFY(!QFileInfo::exists(QString::fromStdString(link)));
        // The link comes back pointing at a new terminal, so the port is reopened through the
        // link, and the identity set before the disconnect is still answered.
        QVERIFY(sim->reconnect());
        port = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(port >= 0);
        QCOMPARE(QFile::symLinkTarget(QString::fromStdString(link)), QString::fromStdString("/dev/" + sim->portName()));
        send("F1 F1 20 00 00 00 00 20");
        QCOMPARE(receive(), QString("F3 F3 20 4B 51 35 00 F1"));
    }
};

QTEST_APPLESS_MAIN(PtyInstrumentTest)
#include "PtyInstrumentTest.moc"
