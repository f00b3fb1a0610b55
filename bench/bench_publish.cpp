// Publishing to an MQTT broker (mosquitto on loopback) while the program samples continuously
// against the simulated instrument on a line paced at 57600 bit/s: the program's CPU without and
// with publishing, the publishing thread's own CPU, the cost of handing one sample over, the
// latency from the decoded frame to a subscriber, and the memory a waiting sample takes.
#include "ConfigText.h"
#include "DeviceLink.h"
#include "EventLoop.h"
#include "Main.h"
#include "MqttBroker.h"
#include "MqttPublisher.h"
#include "Program.h"
#include "ProgramCpu.h"
#include "PtyInstrument.h"
#include "RecordingDialogs.h"
#include "Sample.h"
#include "SampleQueue.h"
#include "ScopedWorkDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>

namespace {

// Wall-clock microseconds since the Unix epoch, so they can be set against the Unix arrival time
// that the subscriber prints in another process, which a steady clock would not allow.
double nowUs()
{
    return double(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

struct Run {
    int samples = 0;
    double perSecond = 0;
    double cpuPercent = 0;
};

/// Continuous sampling of three sensors for `seconds`; `decodedAtUs` gets each sample's decoding time.
Run sample(Program &program, const ProgramCpu &cpu, int seconds, std::vector<double> &decodedAtUs)
{
    // The pairing in main reads each message's seq as an index into this vector, so every run must
    // start it empty.
    decodedAtUs.clear();
    // No context object is given, so the connection is dropped by hand before the function
    // returns.
    const auto connection = QObject::connect(&program.link(), &DeviceLink::sampleDecoded,
                                             [&](const Sample &) { decodedAtUs.push_back(nowUs()); });
    const double before = cpu.seconds();
    // Sampling runs only between this click and the one after the wait.
    program.main().SpeedButton10Click();
    runFor(seconds * 1000);
    program.main().SpeedButton11Click();
    Run run;
    // Divided by the nominal seconds, not the measured wall time: 2 s of CPU over 20 s gives 10 %.
    run.cpuPercent = 100.0 * (cpu.seconds() - before) / seconds;
    QObject::disconnect(connection);
    run.samples = int(decodedAtUs.size());
    run.perSecond = double(run.samples) / seconds;
    return run;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

/// Heap bytes in use, from the allocator's own accounting.
double heapBytes()
{
    // Uses glibc's mallinfo2; uordblks counts the bytes allocated on the heap at the moment.
    return double(mallinfo2().uordblks);
}

void queueMemory()
{
    constexpr std::size_t n = MqttPublisher::DefaultCapacity;
    const double before = heapBytes();
    {
        SampleQueue queue(n);
        // Exactly the publisher's default capacity is pushed, so the heap growth divided by n is
        // the cost of one waiting sample; the queue is destroyed at the closing brace, before the
        // publisher below is built.
        for (std::size_t i = 0; i < n; ++i)
            queue.push(PublishedSample{.seq = i});
        std::printf("queue memory: %.1f bytes per waiting sample (%zu-byte record), %.1f MB for a full queue of %zu\n",
                    (heapBytes() - before) / double(n), sizeof(PublishedSample), (heapBytes() - before) / 1e6, n);
    }

    // Handing over while the broker is away: what the sampling thread pays per sample.
    MqttPublisher publisher(n);
    MqttSettings nowhere;
    nowhere.publish = true;
    nowhere.host = "127.0.0.1";
    // With nobody listening on port 1, handed-over samples cannot leave, so the timing measures
    // only the handing over and the queue fills.
    nowhere.port = 1; // nobody listens
    nowhere.prefix = "bench/kx";
    publisher.configure(nowhere, "bench");
    Sample s;
    s.present = {true, true, true};
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < n; ++i) {
        // Sample times 4 ms apart, 250 samples a second.
        s.time = double(i) * 0.004;
        publisher.publish(s, {true, true, true});
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const MqttPublisher::Status status = publisher.status();
    std::printf("handing one sample over, broker away: %.0f ns; %zu waiting, %llu dropped, then one more: ",
                ns / double(n), status.waiting, static_cast<unsigned long long>(status.dropped));
    // One sample more than the n already handed over, so the dropped count printed next shows what
    // a sample meets once the queue is full.
    publisher.publish(s, {true, true, true});
    std::printf("%llu dropped\n", static_cast<unsigned long long>(publisher.status().dropped));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    ScopedWorkDir workDir;
    MqttBroker broker;
    if (!broker.running()) {
        std::printf("mosquitto did not start\n");
        return 1;
    }
    const QSet<QString> before = threadIds();
    PtyInstrument sim;
    // Only the threads that appear while the simulated instrument starts are handed to ProgramCpu.
    const ProgramCpu cpu(threadIds() - before);
    // The line-timing fault makes the pseudo-terminal pace bytes like the 57600 bit/s line.
    sim.setFaults({.lineTiming = true});
    workDir.write("config.ini", configText(QString::fromStdString(sim.portName())));

    RecordingDialogs dialogs;
    Program program(dialogs);
    program.main().show();
    // Sampling cannot start until the instrument is found; 15 s is the limit.
    if (!runUntil([&] { return program.link().connection().deviceFound(); }, 15000)) {
        std::printf("the program did not connect\n");
        return 1;
    }
    for (const char *box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox18"})
        program.main().findChild<QCheckBox *>(box)->setChecked(true);
    runFor(500);

    std::vector<double> decodedAtUs;
    const Run quiet = sample(program, cpu, seconds, decodedAtUs);
    std::printf("not publishing: %6d samples, %6.1f/s, program CPU %5.2f %% of a core\n", quiet.samples,
                quiet.perSecond, quiet.cpuPercent);

    // The subscriber prints each message's arrival (Unix time, ns) before its payload.
    QProcess subscriber;
    subscriber.start("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-t",
                                       "bench/kx/samples", "-q", "1", "-F", "%U %p"});
    subscriber.waitForStarted(5000);
    runFor(500);

    // Threads that appear only after publishTo are taken as the publishing client's, and their CPU
    // is summed apart from the program's.
    const QSet<QString> withoutClient = threadIds();
    MqttSettings settings;
    settings.publish = true;
    settings.host = "127.0.0.1";
    settings.port = broker.port();
    settings.prefix = "bench/kx";
    program.publishTo(settings);
    // Gives up after 5 s if the publisher's state never reaches Connected.
    if (!runUntil([&] { return program.publisher().status().state == MqttPublisher::State::Connected; }, 5000)) {
        std::printf("the publisher did not connect: %s\n",
                    qPrintable(MqttPublisher::stateText(program.publisher().status())));
        return 1;
    }
    const QSet<QString> clientThreads = threadIds() - withoutClient;
    auto clientCpu = [&] {
        double sum = 0;
        for (const QString &tid : clientThreads)
            sum += threadCpuSeconds(tid);
        return sum;
    };
    runFor(500);
    const double clientBefore = clientCpu();
    const Run published = sample(program, cpu, seconds, decodedAtUs);
    const double clientPercent = 100.0 * (clientCpu() - clientBefore) / seconds;
    // The 2 s wait lets samples still queued reach the subscriber before it is stopped.
    runFor(2000);
    subscriber.terminate();
    subscriber.waitForFinished(3000);

    std::vector<double> latencyMs;
    for (const QByteArray &line : subscriber.readAllStandardOutput().split('\n')) {
        // Each line reads as arrival seconds, a space, then the payload; from "12.5
        // {\"seq\":42,...}" the code takes 12500000 µs and seq 42, the text between "seq": and the
        // next comma.
        const qsizetype space = line.indexOf(' ');
        const qsizetype seqAt = line.indexOf("\"seq\":");
        if (space < 0 || seqAt < 0)
            continue;
        const double arrivedUs = line.left(space).toDouble() * 1e6;
        const qsizetype seq = line.mid(seqAt + 6, line.indexOf(',', seqAt) - seqAt - 6).trimmed().toLongLong();
        // A seq outside the recorded decode times has no decode time to pair with and is skipped.
        if (seq >= 0 && seq < qsizetype(decodedAtUs.size()))
            latencyMs.push_back((arrivedUs - decodedAtUs[size_t(seq)]) / 1000.0);
    }
    std::printf(
        "publishing:     %6d samples, %6.1f/s, program CPU %5.2f %% of a core (%+.2f), publishing thread %.2f %%\n",
        published.samples, published.perSecond, published.cpuPercent, published.cpuPercent - quiet.cpuPercent,
        clientPercent);
    std::printf("frame decoded to subscriber: %zu messages, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", latencyMs.size(),
                percentile(latencyMs, 0.5), percentile(latencyMs, 0.99), percentile(latencyMs, 1.0));

    // Runs last, with its own queue and publisher, so its heap figures are not mixed with the
    // sampling runs.
    queueMemory();
    return 0;
}
