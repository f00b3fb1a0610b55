/*
 * Exercises the serial port class against a pseudo-terminal pair: how port names become device
 * paths, what open reports, how incoming bytes are cut into bursts by a quiet gap, a full read or
 * a whole frame, how sent blocks are checked, queued and paced, and how the worker ends on loss,
 * close or destruction. A PortRecorder attached to the port collects the notification codes,
 * bursts and written blocks. Each test waits on their counts with a timeout, because they arrive
 * from the worker thread. Every test waits for PortOpened after open returns 0, before it writes
 * or reads anything.
 */
#include "FrameBuilders.h"
#include "FrameCompletion.h"
#include "PortRecorder.h"
#include "PtyPair.h"
#include "SerialDevice.h"
#include "Tserial_event.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <semaphore>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

// Sets the read size before opening, then opens at 57600 baud with the other settings fixed. It
// returns open's own result, which the tests compare with 0 for success.
int openPort(Tserial_event &port, const PtyPair &pty, int readSize = 64)
{
    port.setReadSize(readSize);
    return port.open(pty.portName().constData(), 57600, 0, 8, false);
}

// Counts CPU time for every thread in the process, so a worker that spins shows up here even while
// the test thread sleeps.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

} // namespace

class SerialPortTest : public QObject {
    Q_OBJECT

private slots:
    void portNamesMapToDevices_data();
    void portNamesMapToDevices();
    void openReportsItsResult();
    void overlongNameIsRefusedAndStoredCut();
    void namesLeadWhereTheDevicePathsSay();
    void readSizeIsLimited();
    void readGap_data();
    void readGap();
    void fullReadCompletesBeforeTheGap();
    void wholeFrameCompletesTheRead_data();
    void wholeFrameCompletesTheRead();
    void nextBurstWaitsForRxDone();
    void sendWritesBlocksUpTo255Bytes();
    void blocksWhileWritingLeaveInTurn();
    void answerWaitHoldsTheNextBlock();
    void sendWhileClosedLeavesNothingBehind();
    void vanishedFarEndEndsWorkerAndPortReopens();
    void hangUpWhileNoReadIsPendingEndsQuietly();
    void terminalHangUpEndsWorker();
    void stopWinsOverFinishedRead();
    void destroyWithPortOpenDeliversNothing();
};

// COMn maps to ttyS(n-1): COM1 gives /dev/ttyS0 and COM16 gives /dev/ttyS15. COM0 gets no such
// mapping and is kept as a plain name under /dev. Other names go under /dev unchanged. A name that
// climbs out of /dev, an absolute path or an empty name maps to an empty path.
void SerialPortTest::portNamesMapToDevices_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("COM1") << QByteArray("COM1") << "/dev/ttyS0";
    QTest::newRow("COM16") << QByteArray("COM16") << "/dev/ttyS15";
    QTest::newRow("usb") << QByteArray("ttyUSB0") << "/dev/ttyUSB0";
    QTest::newRow("pty") << QByteArray("pts/7") << "/dev/pts/7";
    QTest::newRow("COM0 is just a name") << QByteArray("COM0") << "/dev/COM0";
    QTest::newRow("climbing out of /dev") << QByteArray("../etc") << "";
    QTest::newRow("absolute") << QByteArray("/etc/x") << "";
    QTest::newRow("empty") << QByteArray("") << "";
}

void SerialPortTest::portNamesMapToDevices()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, path);
    QCOMPARE(QString::fromStdString(SerialDevice::devicePath(name.constData())), path);
}

void SerialPortTest::openReportsItsResult()
{
    Tserial_event port;
    // A null or empty name is refused with NoPortName. A name with no device behind it gives
    // OpenFailed, and a failed open leaves no worker running.
    QCOMPARE(port.open(nullptr, 57600, 0, 8, false), int(Tserial_event::NoPortName));
    QCOMPARE(port.open("", 57600, 0, 8, false), int(Tserial_event::NoPortName));
    QCOMPARE(port.open("ttyNONE9", 57600, 0, 8, false), int(Tserial_event::OpenFailed));
    QVERIFY(!port.running());

    PtyPair pty;
    QVERIFY(pty.ok());
    PortRecorder recorder(port);
    // Open returns 0 at once, but PortOpened comes later from the worker, so the test waits for it
    // before checking the stored name and baud rate.
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));
    QCOMPARE(QByteArray(port.portName()), pty.portName());
    QCOMPARE(port.baudRate(), 57600);

    // Exclusive: a second object cannot take the same port.
    Tserial_event other;
    // Once the first object holds the pty, a second object's open on the same name fails.
    QCOMPARE(other.open(pty.portName().constData(), 57600, 0, 8, false), int(Tserial_event::OpenFailed));

    port.close();
    QVERIFY(recorder.waitFor(Tserial_event::PortClosed, 1, 1000));
    // Exactly these two codes arrive, in this order. A close asked for by the owner is not counted
    // as a loss.
    QCOMPARE(recorder.codes(), (QList<int>{Tserial_event::PortOpened, Tserial_event::PortClosed}));
    QVERIFY(!port.endedByLoss());
}

// A name the system would not know opens the device its paths give: a link to a terminal.
void SerialPortTest::namesLeadWhereTheDevicePathsSay()
{
    PtyPair pty;
    QTemporaryDir dir;
    const QString link = dir.filePath("kxlink");
    // The link in the temporary folder points at the pty's slave device.
    QVERIFY(QFile::link("/dev/" + QString::fromLatin1(pty.portName()), link));
    Tserial_event port;
    PortRecorder recorder(port);
    port.setReadSize(64);
    // The device-path lookup is replaced. Only "kxlink" resolves, to the link, and any other name
    // gets an empty path. So "ttyS0" fails to open, while "kxlink" reaches the pty through the
    // link.
    port.setDevicePaths([&](const char *name) { return name == std::string("kxlink") ? link.toStdString() : ""; });
    QCOMPARE(port.open("ttyS0", 57600, 0, 8, false), int(Tserial_event::OpenFailed));
    QCOMPARE(port.open("kxlink", 57600, 0, 8, false), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));
    pty.write("hello");
    QVERIFY(recorder.waitFor(Tserial_event::DataArrived, 1, 1000));
    QCOMPARE(recorder.bursts(), QList<QByteArray>{"hello"});
}

void SerialPortTest::overlongNameIsRefusedAndStoredCut()
{
    Tserial_event port;
    // The 22-character name is refused. Only its first nine characters are kept as the port name.
    QCOMPARE(port.open("ttyUSB0123456789abcdef", 57600, 0, 8, false), int(Tserial_event::OpenFailed));
    QCOMPARE(QByteArray(port.portName()), QByteArray("ttyUSB012"));
}

void SerialPortTest::readSizeIsLimited()
{
    Tserial_event port;
    // The read size is clamped to the range 1 to 1024: 5000 becomes 1024, 0 becomes 1, and 64 is
    // kept.
    port.setReadSize(5000);
    QCOMPARE(port.readSize(), 1024);
    port.setReadSize(0);
    QCOMPARE(port.readSize(), 1);
    port.setReadSize(64);
    QCOMPARE(port.readSize(), 64);
}

void SerialPortTest::readGap_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QByteArrayList>("bursts");
    // Each byte of this frame is written on its own, so eight single-byte pieces come 5 ms apart
    // and are expected back as one burst.
    const QByteArray frame = QByteArray::fromHex("F3F30C0500000011");
    QByteArrayList bytes;
    for (char byte : frame)
        bytes << QByteArray(1, byte);
    QTest::newRow("byte by byte, 5 ms apart") << bytes << 5 << QByteArrayList{frame};
    // Per the row names, a 30 ms pause stays inside the read gap and glues both pieces into one
    // burst. A 90 ms pause is past it, so they arrive as two.
    QTest::newRow("30 ms apart: inside the gap")
        << QByteArrayList{"first", "second"} << 30 << QByteArrayList{"firstsecond"};
    QTest::newRow("90 ms apart: past the gap")
        << QByteArrayList{"first", "second"} << 90 << QByteArrayList{"first", "second"};
}

void SerialPortTest::readGap()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(int, pauseMs);
    QFETCH(QByteArrayList, bursts);
    PtyPair pty;
    Tserial_event port;
    PortRecorder recorder(port);
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));

    for (const QByteArray &piece : pieces) {
        pty.write(piece);
        QThread::msleep(pauseMs);
    }
    QVERIFY(recorder.waitFor(Tserial_event::DataArrived, int(bursts.size()), 1000));
    // The extra wait would catch a trailing burst that the count alone would not show.
    QThread::msleep(100); // a wrongly split last piece would arrive by now
    QCOMPARE(recorder.bursts(), QList<QByteArray>(bursts));
}

// 100 bytes against a read size of 64. The first read fills up and must be handed over before the
// gap has passed. The remaining 36 bytes follow as a second burst.
void SerialPortTest::fullReadCompletesBeforeTheGap()
{
    PtyPair pty;
    Tserial_event port;
    PortRecorder recorder(port);
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));

    QElapsedTimer timer;
    timer.start();
    pty.write(QByteArray(100, 'x'));
    QVERIFY(recorder.waitFor(Tserial_event::DataArrived, 1, 1000));
    QVERIFY2(timer.elapsed() < Tserial_event::kReadGapMs, "a full read must not wait for the gap");
    QVERIFY(recorder.waitFor(Tserial_event::DataArrived, 2, 1000));
    const auto bursts = recorder.bursts();
    QCOMPARE(bursts.value(0).size(), 64);
    QCOMPARE(bursts.value(1).size(), 36);
}

void SerialPortTest::wholeFrameCompletesTheRead_data()
{
    QTest::addColumn<QByteArrayList>("pieces"); ///< written one after the other, `pauseMs` apart
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QByteArrayList>("bursts");
    QTest::addColumn<bool>("beforeTheGap"); ///< the last burst is handed over without waiting out the gap

    // With isWholeFrame as the completion rule, a read that holds exactly one recognised frame is
    // handed over without waiting out the gap. The rows set beforeTheGap to say which bursts must
    // come early.
    const QByteArray reply = replyFrame(kx::CMD_PK1, kx::packedData(12.5f));
    QTest::newRow("reply frame") << QByteArrayList{reply} << 0 << QByteArrayList{reply} << true;
    const struct {
        const char *name;
        uint8_t status;
        int values;
    } measurements[] = {
        {"no sensor, 3 bytes", 0x30, 0},      {"one sensor, 7 bytes", 0x01, 1},
        {"two sensors, 11 bytes", 0x05, 2},   {"one sensor with cycles, 11 bytes", 0x0A, 2},
        {"three sensors, 15 bytes", 0x17, 3}, {"three sensors with cycles, 27 bytes", 0x0F, 6},
    };
    // Each value appends four bytes to the measurement frame, so the rows cover frames from zero
    // to six values.
    for (const auto &m : measurements) {
        QByteArray frame = measurementFrame(m.status, {});
        for (int i = 0; i < m.values; ++i)
            frame += QByteArray::fromHex("0000C842");
        QTest::newRow(m.name) << QByteArrayList{frame} << 0 << QByteArrayList{frame} << true;
    }
    // Pieces 10 ms apart fall in one read, and the rule completes it as soon as the second piece
    // gives the whole frame.
    QTest::newRow("frame in two pieces 10 ms apart")
        << QByteArrayList{reply.left(3), reply.mid(3)} << 10 << QByteArrayList{reply} << true;
    // With a 90 ms pause, the first five bytes end their read at the gap. The rest is not a frame
    // alone, so it also waits out the gap and the two are never joined.
    QTest::newRow("frame split over two reads is not glued")
        << QByteArrayList{reply.left(5), reply.mid(5)} << 90 << QByteArrayList{reply.left(5), reply.mid(5)} << false;
    // Trailing bytes after a frame, plain garbage, and a frame cut to seven bytes all fail the
    // rule, so each burst ends only at the gap.
    QTest::newRow("frame followed by garbage")
        << QByteArrayList{reply + "xyz"} << 0 << QByteArrayList{reply + "xyz"} << false;
    QTest::newRow("garbage alone") << QByteArrayList{"garbage"} << 0 << QByteArrayList{"garbage"} << false;
    QTest::newRow("equal start bytes, 7 bytes")
        << QByteArrayList{reply.left(7)} << 0 << QByteArrayList{reply.left(7)} << false;
    // 64 bytes fill the read size, so the read completes early without any frame.
    QTest::newRow("64 bytes with no frame")
        << QByteArrayList{QByteArray(64, 'x')} << 0 << QByteArrayList{QByteArray(64, 'x')} << true;
}

void SerialPortTest::wholeFrameCompletesTheRead()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(int, pauseMs);
    QFETCH(QByteArrayList, bursts);
    QFETCH(bool, beforeTheGap);
    PtyPair pty;
    Tserial_event port;
    port.setCompletionRule(&isWholeFrame);
    PortRecorder recorder(port);
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));

    // The timer restarts at each write, so the elapsed time runs from the last piece to the last
    // burst.
    QElapsedTimer sinceLastPiece;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            QThread::msleep(pauseMs);
        sinceLastPiece.start();
        pty.write(pieces[i]);
    }
    QVERIFY(recorder.waitFor(Tserial_event::DataArrived, int(bursts.size()), 1000));
    const qint64 elapsed = sinceLastPiece.elapsed();
    // Early bursts must come at least 20 ms under the gap. Late ones may come up to 5 ms under it,
    // to allow for timing slack.
    if (beforeTheGap)
        QVERIFY2(elapsed < Tserial_event::kReadGapMs - 20, qPrintable(QString::number(elapsed)));
    else
        QVERIFY2(elapsed >= Tserial_event::kReadGapMs - 5, qPrintable(QString::number(elapsed)));
    QThread::msleep(100); // a wrongly split burst would arrive by now
    QCOMPARE(recorder.bursts(), QList<QByteArray>(bursts));
}

void SerialPortTest::nextBurstWaitsForRxDone()
{
    PtyPair pty;
    Tserial_event port;
    // With releaseReads false, the recorder never calls rxDone. The next read is only started by
    // the explicit rxDone below.
    PortRecorder recorder(port, /*releaseReads=*/false);
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));

    pty.write("one");
    QVERIFY(recorder.waitFor(Tserial_event::DataArrived, 1, 1000));
    pty.write("two");
    // For 200 ms, longer than the read gap, "two" is held back because the first burst was not yet
    // released.
    QVERIFY(!recorder.waitFor(Tserial_event::DataArrived, 2, 200));
    port.rxDone();
    QVERIFY(recorder.waitFor(Tserial_event::DataArrived, 2, 1000));
    QCOMPARE(recorder.bursts(), (QList<QByteArray>{"one", "two"}));
}

void SerialPortTest::sendWritesBlocksUpTo255Bytes()
{
    PtyPair pty;
    Tserial_event port;
    PortRecorder recorder(port);
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));

    const QByteArray tooLong(256, 'L');
    // A 256-byte block and a null pointer are both dropped. Nothing reaches the pty and no
    // WriteDone follows. A 255-byte block is written whole.
    port.send(tooLong.constData(), tooLong.size());
    port.send(nullptr, 8);
    QCOMPARE(pty.read(100), QByteArray());
    QCOMPARE(recorder.count(Tserial_event::WriteDone), 0);

    const QByteArray block(255, 'b');
    port.send(block.constData(), block.size());
    QCOMPARE(pty.read(1000, 255), block);
    QVERIFY(recorder.waitFor(Tserial_event::WriteDone, 1, 1000));
}

void SerialPortTest::blocksWhileWritingLeaveInTurn()
{
    PtyPair pty;
    Tserial_event port;
    PortRecorder recorder(port);
    // The semaphore starts at zero, so the hook blocks the worker inside its PortOpened
    // notification until the three sends below have all been handed over.
    std::binary_semaphore release(0);
    // Hold the worker in its first notification so that every block is handed over while
    // the first is still waiting to go.
    recorder.hook = [&](int code) {
        if (code == Tserial_event::PortOpened)
            release.acquire();
    };
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));
    port.send("AAAAAAAA", 8);
    port.send("BBBBBBBB", 8);
    port.send("CCCCCCCC", 8);
    release.release();
    // The blocks reach the line in their order, each with its own WriteDone and its own entry in
    // written().
    QCOMPARE(pty.read(1000, 24), QByteArray("AAAAAAAABBBBBBBBCCCCCCCC"));
    QVERIFY(recorder.waitFor(Tserial_event::WriteDone, 3, 1000));
    QCOMPARE(recorder.written(), (QList<QByteArray>{"AAAAAAAA", "BBBBBBBB", "CCCCCCCC"}));

    // Once the queue has drained, a new send goes out at once.
    port.send("DDDDDDDD", 8); // the line is free again
    QCOMPARE(pty.read(1000, 8), QByteArray("DDDDDDDD"));
}

void SerialPortTest::answerWaitHoldsTheNextBlock()
{
    PtyPair pty;
    Tserial_event port;
    PortRecorder recorder(port);
    // Each sent block holds the next one back for 300 ms or until data comes in, whichever is
    // first.
    port.setAnswerWait(300);
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));
    port.send("ASK-ONE!", 8);
    port.send("ASK-TWO!", 8);
    port.send("ASK-3!!!", 8);
    QCOMPARE(pty.read(1000, 8), QByteArray("ASK-ONE!"));
    QCOMPARE(pty.read(150), QByteArray()); // no answer yet: the second waits
    pty.write("answer");
    QCOMPARE(pty.read(1000, 8), QByteArray("ASK-TWO!")); // released by the answer
    QElapsedTimer unanswered;
    unanswered.start();
    QCOMPARE(pty.read(1000, 8), QByteArray("ASK-3!!!")); // released by the deadline
    // The lower bound of 200 ms rather than 300 ms allows for the part of the wait that passed
    // during the previous read.
    QVERIFY2(unanswered.elapsed() >= 200, qPrintable(QString::number(unanswered.elapsed())));
}

void SerialPortTest::sendWhileClosedLeavesNothingBehind()
{
    PtyPair pty;
    Tserial_event port;
    PortRecorder recorder(port);
    // A send before open is dropped, not queued, so only the later block reaches the pty.
    port.send("STALE!!!", 8);
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));
    QCOMPARE(pty.read(200), QByteArray());
    port.send("FRESH!!!", 8);
    QCOMPARE(pty.read(1000, 8), QByteArray("FRESH!!!"));
}

void SerialPortTest::vanishedFarEndEndsWorkerAndPortReopens()
{
    // The port outlives the first pty. Closing its master end makes the worker report PortClosed
    // and mark the end as a loss.
    Tserial_event port;
    PortRecorder recorder(port);
    {
        PtyPair pty;
        QCOMPARE(openPort(port, pty), 0);
        QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));
        pty.closeMaster();
        QVERIFY(recorder.waitFor(Tserial_event::PortClosed, 1, 1000));
        QVERIFY(port.endedByLoss());
    }
    // Once the worker has ended, a send is dropped. The reopen on a new pty therefore sees no
    // stale block, and the recorder's counts carry on across both opens.
    QTRY_VERIFY_WITH_TIMEOUT(!port.running(), 1000);
    port.send("AFTER!!!", 8); // no worker: dropped, not left pending

    PtyPair next;
    QCOMPARE(openPort(port, next), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 2, 1000));
    QCOMPARE(next.read(200), QByteArray());
    next.write("hello");
    QVERIFY(recorder.waitFor(Tserial_event::DataArrived, 1, 1000));
    QCOMPARE(recorder.bursts(), QList<QByteArray>{"hello"});
}

void SerialPortTest::hangUpWhileNoReadIsPendingEndsQuietly()
{
    PtyPair pty;
    Tserial_event port;
    // Reads are held, so the hang-up comes while no read is pending. Over 300 ms the worker may
    // use under 0.05 s of CPU and must not report PortClosed.
    PortRecorder recorder(port, /*releaseReads=*/false);
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));
    pty.write("held");
    QVERIFY(recorder.waitFor(Tserial_event::DataArrived, 1, 1000));

    pty.closeMaster();
    const double cpuBefore = processCpuSeconds();
    QThread::msleep(300);
    QVERIFY2(processCpuSeconds() - cpuBefore < 0.05, "the worker must not spin on a hang-up");
    QCOMPARE(recorder.count(Tserial_event::PortClosed), 0);

    // Releasing the read starts the next one, which fails on the hung-up pty and ends the worker
    // as a loss.
    port.rxDone(); // the next read fails at once
    QVERIFY(recorder.waitFor(Tserial_event::PortClosed, 1, 1000));
    QVERIFY(port.endedByLoss());
}

void SerialPortTest::terminalHangUpEndsWorker()
{
    // A USB adapter that is pulled out hangs its terminal up: POLLHUP and reads of 0 bytes.
    PtyPair pty;
    Tserial_event port;
    PortRecorder recorder(port);
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));
    // The slave is opened non-blocking and without becoming the controlling terminal. TIOCVHANGUP
    // then hangs it up. Each step is skipped where this user lacks the rights.
    const int slave = ::open(("/dev/" + pty.portName()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0)
        QSKIP("the port is held exclusively and this user may not override that");
    const int hungUp = ioctl(slave, TIOCVHANGUP);
    ::close(slave);
    if (hungUp != 0)
        QSKIP("hanging a terminal up needs administrator rights");
    QVERIFY(recorder.waitFor(Tserial_event::PortClosed, 1, 1000));
    QVERIFY(port.endedByLoss());
    QTRY_VERIFY_WITH_TIMEOUT(!port.running(), 1000);
}

void SerialPortTest::stopWinsOverFinishedRead()
{
    PtyPair pty;
    Tserial_event port;
    PortRecorder recorder(port);
    std::atomic<bool> inWriteDone{false};
    // Inside WriteDone, the hook fills a whole 64-byte read and then sleeps 150 ms. The close
    // below therefore lands while a read has finished but has not yet been delivered.
    recorder.hook = [&](int code) {
        if (code != Tserial_event::WriteDone)
            return;
        // A full read lands in the driver while the owner asks the worker to stop.
        pty.write(QByteArray(64, 'd'));
        inWriteDone = true;
        QThread::msleep(150);
    };
    QCOMPARE(openPort(port, pty), 0);
    QVERIFY(recorder.waitFor(Tserial_event::PortOpened, 1, 1000));
    port.send("request!", 8);
    QTRY_VERIFY_WITH_TIMEOUT(inWriteDone.load(), 1000);
    port.close();
    QVERIFY(recorder.waitFor(Tserial_event::PortClosed, 1, 1000));
    // The close wins: no DataArrived is delivered, and the end is not counted as a loss.
    QCOMPARE(recorder.count(Tserial_event::DataArrived), 0);
    QVERIFY(!port.endedByLoss());
}

void SerialPortTest::destroyWithPortOpenDeliversNothing()
{
    PtyPair pty;
    QList<int> codes;
    std::mutex mutex;
    QElapsedTimer timer;
    {
        Tserial_event port;
        // The notifier is called from the worker thread, so the shared list is guarded by the
        // mutex.
        port.setNotifier([&](Tserial_event *, int code) {
            std::lock_guard lock(mutex);
            codes.append(code);
        });
        QCOMPARE(openPort(port, pty), 0);
        // The timer starts only once the worker runs, so it measures the destructor alone.
        QTRY_VERIFY_WITH_TIMEOUT(port.running(), 1000);
        timer.start();
    }
    QVERIFY2(timer.elapsed() < 500, "destruction must not sit out the worker wait");
    std::lock_guard lock(mutex);
    // Destroying an open port returns within 500 ms and delivers nothing after PortOpened, not
    // even PortClosed.
    QCOMPARE(codes, QList<int>{Tserial_event::PortOpened});
}

QTEST_GUILESS_MAIN(SerialPortTest)
#include "tst_serialport.moc"
