/*
 * Implements the serial port on a terminal descriptor: open configures the device and starts one
 * worker thread, which waits with ppoll on a signal bank's wake descriptor and the device, then
 * serves each set signal through the Worker's read, write, status and line states. The owner
 * reaches the worker only through atomics, the signal bank and the pacing queue. The worker
 * reports through the notifier in the shared NotifierSlot, whose mutex also lets close mark a late
 * worker abandoned. The thread's lambda holds shared_ptrs to Worker and slot, so a detached worker
 * keeps its state.
 */
#include "Tserial_event.h"

#include "AnswerPacing.h"
#include "SerialDevice.h"
#include "SignalBank.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Bits of statusChanges, recording which modem-line changes the sampling saw; evaluateModemLines
// reads them back.
constexpr uint32_t EV_RLSD = 0x0020;
constexpr uint32_t EV_RING = 0x0100;
// How often modem lines are sampled while a status wait is in flight; the lines
// have no descriptor to wait on.
constexpr auto kModemSamplePeriod = std::chrono::milliseconds(10);
// A read holding at least one byte completes once this long passes with no new byte.
constexpr auto kReadGap = std::chrono::milliseconds(Tserial_event::kReadGapMs);

} // namespace

// Lives as long as the port, across reopenings; its mutex orders notifier replacement, abandonment
// and every delivery.
struct Tserial_event::NotifierSlot {
    std::mutex mutex;
    Notifier notifier;
    Tserial_event *port = nullptr;
};

/// Everything one open port's worker owns. Shared with the worker thread so that a
/// worker outliving its wait can never reach freed memory.
///
/// The worker serves the signals of its bank as events, each handled by one member below.
/// Every operation on the line is in one named state at a time:
///   read:   Idle --startRead--> Filling --(size, rule or gap)--> Complete --readDone--> Idle
///                                       --(hang-up or error)---> Failed  --readDone--> end
///   write:  Idle --(a block taken)--> Sending --> Sent --writeDone--> Idle
///                                             --> Failed --writeDone--> end
///   status: Off --startStatus--> Sampling --(a line changed)--> Changed --statusDone--> Off,
///           and startStatus again
///   line:   Up --(hang-up, end of file, EIO)--> HungUp: nothing more is started on it.
/// The read is released again only by the owner's rxDone, the next write only by the pacing.
struct Tserial_event::Worker {
    enum class Read { Idle, Filling, Complete, Failed };
    enum class Write { Idle, Sending, Sent, Failed };
    enum class Status { Off, Sampling, Changed };
    enum class Line { Up, HungUp };
    // Life is written by both threads: close moves Starting or Serving to Stopping, and run ends
    // it in EndedByStop or EndedByLoss.
    enum class Life { Starting, Serving, Stopping, EndedByStop, EndedByLoss };

    SignalBank signals;
    std::atomic<int> fd{-1};
    // Copied in at open and updated by the owner's setters from its own thread; the read size and
    // rule are sampled only when a read starts.
    std::atomic<int> requestSize{1};
    std::atomic<int> answerWaitMs{0};
    std::atomic<CompletionRule> completionRule{nullptr};
    std::atomic<Life> life{Life::Starting};
    std::atomic<bool> abandoned{false}; ///< the owner has stopped listening
    bool watchModemLines = false;
    // False when the modem lines could not be read at open; sampling is then never started.
    bool modemLinesReadable = false;

    // readTarget is clamped to kMaxReadSize by setReadSize, so reads never reach the last byte.
    char rxBuffer[kMaxReadSize + 1] = {};
    int rxCount = 0;
    // send refuses blocks of kTxBufferSize bytes or more, so the copy in startNextWrite always
    // fits.
    char txBuffer[kTxBufferSize] = {};
    int txCount = 0;
    AnswerPacing pacing;

    Read read = Read::Idle;
    int readFilled = 0;
    int readTarget = 0;
    CompletionRule readRule = nullptr;
    // The time of the last byte received, from which the read gap is measured.
    Clock::time_point lastByte;
    Write write = Write::Idle;
    int writeOffset = 0;
    Status status = Status::Off;
    uint32_t statusChanges = 0; ///< EV_RING and EV_RLSD seen by the sampling
    // The last modem lines seen, against which each sample is compared; first filled at open.
    SerialDevice::ModemLines lines;
    Line line = Line::Up;

    std::mutex endMutex;
    std::condition_variable endCondition;
    // Set once at the very end of run; close waits on it, with a limit, before joining.
    bool ended = false;

    void run(NotifierSlot &slot);
    bool waitEnded(std::chrono::milliseconds limit);

private:
    /// The events; each returns false when the worker must end.
    bool onReadDone(NotifierSlot &slot);
    bool onStartRead();
    bool onWriteDone(NotifierSlot &slot);
    bool onStartWrite();
    void onStatusDone(NotifierSlot &slot);
    void onStartStatus();
    bool serve(int signal, NotifierSlot &slot);

    void deliver(NotifierSlot &slot, int code);
    int waitForSignal();
    bool pollIo(bool signalled);
    std::optional<Clock::duration> nextDeadline() const;
    void hangUp();
    void readAvailable();
    void writeAvailable();
    void completeRead(bool ok);
    void completeWrite(bool ok);
    /// Takes the next waiting block onto the line, if one waits.
    void startNextWrite();
    void sampleModemLines();
    void evaluateModemLines(NotifierSlot &slot);
};

// The slot mutex is held across the call, so once finishWorker has set abandoned under it, no
// delivery can begin.
void Tserial_event::Worker::deliver(NotifierSlot &slot, int code)
{
    std::lock_guard lock(slot.mutex);
    if (!abandoned && slot.notifier)
        slot.notifier(slot.port, code);
}

void Tserial_event::Worker::run(NotifierSlot &slot)
{
    deliver(slot, PortOpened);
    auto starting = Life::Starting; // a close asked before this stays asked
    life.compare_exchange_strong(starting, Life::Serving);
    // The first read is armed without waiting for rxDone; modem sampling starts only when it was
    // asked for at open.
    signals.set(SignalBank::startReadEvent);
    if (watchModemLines)
        signals.set(SignalBank::startStatusEvent);

    int signal = -1;
    // Loops until a handler returns false: a stop, a failed wait, a hang-up or a failed transfer.
    do
        signal = waitForSignal();
    while (serve(signal, slot));

    // Only the stop signal counts as a requested end; a failed read, for example, ends as a loss.
    life = signal == SignalBank::stopEvent ? Life::EndedByStop : Life::EndedByLoss;
    // exchange leaves -1 behind, so send refuses new blocks and the descriptor is closed once.
    if (const int handle = fd.exchange(-1); handle >= 0)
        SerialDevice::closePort(handle);
    deliver(slot, PortClosed);
    std::lock_guard lock(endMutex);
    ended = true;
    endCondition.notify_all();
}

bool Tserial_event::Worker::serve(int signal, NotifierSlot &slot)
{
    // Returning false ends run's loop; the default covers stopEvent and the -1 of a failed wait.
    switch (signal) {
    case SignalBank::readDoneEvent:
        return onReadDone(slot);
    case SignalBank::startReadEvent:
        return onStartRead();
    case SignalBank::writeDoneEvent:
        return onWriteDone(slot);
    case SignalBank::startWriteEvent:
        return onStartWrite();
    case SignalBank::statusDoneEvent:
        onStatusDone(slot);
        return true;
    case SignalBank::startStatusEvent:
        onStartStatus();
        return true;
    default: // stopEvent or a failed wait
        return false;
    }
}

// A failed read ends the worker without DataArrived. A complete one publishes readFilled as
// rxCount and returns to Idle, but filling resumes only when the owner's rxDone sets
// startReadEvent. Data counts as the awaited answer, so a paced write may go next.
bool Tserial_event::Worker::onReadDone(NotifierSlot &slot)
{
    if (read == Read::Failed)
        return false;
    signals.reset(SignalBank::readDoneEvent);
    rxCount = readFilled;
    read = Read::Idle;
    deliver(slot, DataArrived);
    if (pacing.answered())
        startNextWrite();
    return true;
}

bool Tserial_event::Worker::onStartRead()
{
    // A start while a read is still filling or unreported is ignored; after a hang-up the start
    // ends the worker.
    if (read != Read::Idle)
        return true;
    if (line == Line::HungUp)
        return false;
    readFilled = 0;
    readTarget = requestSize.load();
    readRule = completionRule.load();
    read = Read::Filling;
    return true;
}

// A failed write ends the worker. Otherwise WriteDone is delivered while txBuffer still holds the
// block, then the pacing decides: with an answer wait of 0 the next block is taken at once, else
// it waits for answered or expired.
bool Tserial_event::Worker::onWriteDone(NotifierSlot &slot)
{
    if (write == Write::Failed)
        return false;
    signals.reset(SignalBank::writeDoneEvent);
    write = Write::Idle;
    deliver(slot, WriteDone);
    if (pacing.left(Clock::now(), std::chrono::milliseconds(answerWaitMs.load())))
        startNextWrite();
    return true;
}

bool Tserial_event::Worker::onStartWrite()
{
    // After a hang-up a wake-up for a write serves only to end the worker.
    if (line == Line::HungUp)
        return false;
    startNextWrite();
    return true;
}

// Reports the change, then sets startStatusEvent, which onStartStatus turns back into Sampling.
void Tserial_event::Worker::onStatusDone(NotifierSlot &slot)
{
    signals.reset(SignalBank::statusDoneEvent);
    status = Status::Off;
    evaluateModemLines(slot);
    signals.set(SignalBank::startStatusEvent);
}

void Tserial_event::Worker::onStartStatus()
{
    // Sampling starts only from Off and only when the lines were asked for and readable at open.
    if (status == Status::Off && watchModemLines && modemLinesReadable)
        status = Status::Sampling;
}

bool Tserial_event::Worker::waitEnded(std::chrono::milliseconds limit)
{
    std::unique_lock lock(endMutex);
    return endCondition.wait_for(lock, limit, [this] { return ended; });
}

// Returns -1 only when ppoll fails with something other than EINTR; otherwise loops until a signal
// is set, possibly by pollIo itself on a finished read or write.
int Tserial_event::Worker::waitForSignal()
{
    for (;;) {
        // Completions are collected even when a signal is already waiting, so that
        // a stop and a finished read seen together are served by priority.
        if (!pollIo(signals.anySet()))
            return -1;
        const int index = signals.takeFirst();
        if (index >= 0)
            return index;
    }
}

// The wait is the nearest of: the read gap after the last byte (once a byte has arrived), the
// sampling period, and the answer deadline; none of them means waiting without limit. Example:
// last byte 30 ms ago gives 20 ms, sampling gives 10 ms, so 10 ms.
std::optional<Clock::duration> Tserial_event::Worker::nextDeadline() const
{
    std::optional<Clock::duration> wait;
    const auto earliest = [&wait](Clock::duration d) { wait = wait ? std::min(*wait, d) : d; };
    if (read == Read::Filling && readFilled > 0)
        earliest(std::max(Clock::duration::zero(), lastByte + kReadGap - Clock::now()));
    if (status == Status::Sampling)
        earliest(kModemSamplePeriod);
    if (const auto deadline = pacing.deadline())
        earliest(std::max(Clock::duration::zero(), *deadline - Clock::now()));
    return wait;
}

bool Tserial_event::Worker::pollIo(bool signalled)
{
    const int handle = fd.load();
    // The wake descriptor lets the owner's signals.set interrupt ppoll; the device is polled only
    // for what a transfer in progress needs.
    pollfd fds[2] = {{signals.wakeFd(), POLLIN, 0}, {handle, 0, 0}};
    if (read == Read::Filling)
        fds[1].events |= POLLIN;
    if (write == Write::Sending)
        fds[1].events |= POLLOUT;
    // After a hang-up the device is left out, since it would keep reporting the hang-up and spin
    // the loop.
    const nfds_t count = line == Line::HungUp ? 1 : 2;

    timespec limit{};
    timespec *timeout = &limit;
    // A signal already set means a zero timeout: the poll only collects completions.
    if (!signalled) {
        if (const auto wait = nextDeadline()) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*wait).count();
            // Example: 20 ms becomes {0, 20000000}.
            limit = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        } else {
            timeout = nullptr;
        }
    }
    // EINTR counts as a wake with nothing to do; any other error fails the wait and ends the
    // worker.
    if (ppoll(fds, count, timeout, nullptr) < 0)
        return errno == EINTR;
    if (fds[0].revents & POLLIN)
        signals.drainWake();

    if (count == 2) {
        // The descriptor is not open: the worker ends.
        if (fds[1].revents & POLLNVAL)
            return false;
        const bool hungUp = fds[1].revents & (POLLHUP | POLLERR);
        // On a hang-up the read is still drained first, so bytes already buffered are kept before
        // the end of file.
        if (read == Read::Filling && (fds[1].revents & POLLIN || hungUp))
            readAvailable();
        if (write == Write::Sending && fds[1].revents & POLLOUT)
            writeAvailable();
        if (hungUp)
            hangUp();
    }
    // With at least one byte and kReadGap of silence, the read completes with what it has; an
    // empty read never completes by the gap.
    if (read == Read::Filling && readFilled > 0 && Clock::now() - lastByte >= kReadGap)
        completeRead(true);
    if (status == Status::Sampling)
        sampleModemLines();
    // An answer not received by its deadline releases the next block.
    if (pacing.expired(Clock::now()))
        startNextWrite();
    return true;
}

void Tserial_event::Worker::hangUp()
{
    // A vanished device keeps reporting the hang-up: stop watching it and fail whatever is in
    // flight or starts next.
    line = Line::HungUp;
    if (read == Read::Filling)
        completeRead(false);
    if (write == Write::Sending)
        completeWrite(false);
}

void Tserial_event::Worker::readAvailable()
{
    while (read == Read::Filling) {
        // Asks only for the bytes still wanted, so a read never goes past readTarget; the loop
        // ends at completion or EAGAIN.
        const ssize_t n = ::read(fd.load(), rxBuffer + readFilled, readTarget - readFilled);
        if (n > 0) {
            readFilled += static_cast<int>(n);
            lastByte = Clock::now();
            // Example: target 10 and no rule: 4 bytes, then 6, completes at 10; a rule accepting
            // those first 4 completes at 4.
            if (readFilled >= readTarget || (readRule && readRule(rxBuffer, readFilled)))
                completeRead(true);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            // End of file is how a hung-up terminal reads; EIO is how a pseudo-terminal
            // whose far end closed reads.
            hangUp();
        }
    }
}

void Tserial_event::Worker::writeAvailable()
{
    while (write == Write::Sending) {
        // A partial write advances writeOffset, and the rest goes when the device takes more; a
        // zero-length block completes on the first pass.
        const ssize_t n = ::write(fd.load(), txBuffer + writeOffset, txCount - writeOffset);
        if (n >= 0) {
            writeOffset += static_cast<int>(n);
            if (writeOffset >= txCount)
                completeWrite(true);
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN) {
            return;
        } else {
            completeWrite(false);
        }
    }
}

void Tserial_event::Worker::completeRead(bool ok)
{
    // The done signal leaves reporting to a later pass; until then the state is no longer Filling,
    // so pollIo stops reading.
    read = ok ? Read::Complete : Read::Failed;
    signals.set(SignalBank::readDoneEvent);
}

void Tserial_event::Worker::completeWrite(bool ok)
{
    write = ok ? Write::Sent : Write::Failed;
    signals.set(SignalBank::writeDoneEvent);
}

void Tserial_event::Worker::startNextWrite()
{
    // When nothing waits, take marks the line idle, so the next send wakes the worker.
    const std::optional<std::string> block = pacing.take();
    if (!block)
        return;
    std::memcpy(txBuffer, block->data(), block->size());
    txCount = int(block->size());
    writeOffset = 0;
    write = Write::Sending;
}

void Tserial_event::Worker::sampleModemLines()
{
    SerialDevice::ModemLines now;
    if (!SerialDevice::readModemLines(fd.load(), now))
        return;
    uint32_t mask = 0;
    // Ring is reported on its rising edge only, carrier on any change: carrier 0 to 1 with ring
    // steady sets only EV_RLSD.
    if (now.ring && !lines.ring)
        mask |= EV_RING;
    if (now.carrier != lines.carrier)
        mask |= EV_RLSD;
    lines = now;
    if (mask) {
        // Replaced, not accumulated; sampling stays in Changed until onStatusDone restarts it.
        statusChanges = mask;
        status = Status::Changed;
        signals.set(SignalBank::statusDoneEvent);
    }
}

// The lines are read again at report time: a ring already gone is not reported, and carrier is
// reported as it stands now.
void Tserial_event::Worker::evaluateModemLines(NotifierSlot &slot)
{
    SerialDevice::ModemLines now;
    SerialDevice::readModemLines(fd.load(), now);
    if (statusChanges & EV_RING && now.ring)
        deliver(slot, RingDetected);
    if (statusChanges & EV_RLSD)
        deliver(slot, now.carrier ? CarrierOn : CarrierOff);
}

Tserial_event::Tserial_event() : devicePaths_(SerialDevice::devicePath), slot_(std::make_shared<NotifierSlot>())
{
    // The notifier receives this pointer to tell which port speaks.
    slot_->port = this;
}

Tserial_event::~Tserial_event()
{
    shutdownQuietly();
}

// Any earlier worker is closed first. Each failure is recorded in lastFailure_ through fail. Both
// settings steps are tried; when both fail, the line settings code is returned. No worker is
// published or started until the device is fully configured.
int Tserial_event::open(const char *portName, int baudRate, int parityCode, uint8_t dataBits, bool watchModemLines)
{
    if (thread_.joinable()) // callers close first; a worker still starting up must not be left behind
        close();
    lastFailure_ = OpenFailure{};
    lastFailure_.portName = portName ? portName : "";
    if (!portName || !*portName)
        return fail(NoPortName, OpenFailureReason::NameRefused, 0);

    // Measured before the copy, which truncates: with kPortNameSize 10, a 10-character name does
    // not fit.
    const bool fits = std::strlen(portName) < kPortNameSize;
    std::strncpy(portName_, portName, kPortNameSize - 1);
    portName_[kPortNameSize - 1] = '\0';
    baudRate_ = baudRate;
    parityCode_ = parityCode;

    auto worker = std::make_shared<Worker>();
    if (!worker->signals.valid())
        return fail(SignalsInvalid, OpenFailureReason::Other, errno);
    // A name cut to fit would denote another device: refuse it.
    if (!fits) {
        // The device path is taken from the full name, so the failure names the device actually
        // asked for.
        lastFailure_.devicePath = devicePaths_(portName);
        return fail(OpenFailed, OpenFailureReason::NameRefused, ENAMETOOLONG);
    }
    const int handle = SerialDevice::openExclusive(devicePaths_(portName_), lastFailure_);
    if (handle < 0)
        return OpenFailed;

    int result = Opened;
    int error = 0;
    worker->watchModemLines = watchModemLines;
    worker->modemLinesReadable = watchModemLines && SerialDevice::readModemLines(handle, worker->lines);
    if (!SerialDevice::applyTimeouts(handle)) {
        result = TimeoutsFailed;
        error = errno;
    }
    if (!SerialDevice::applyLineSettings(handle, baudRate, parityCode, dataBits)) {
        result = LineSettingsFailed;
        error = errno;
    }
    if (result != Opened) {
        SerialDevice::closePort(handle);
        return fail(result, SerialDevice::reasonForSettingsError(error), error);
    }
    SerialDevice::raiseControlLines(handle);

    // The current settings are copied in before the thread starts; later setters reach the worker
    // directly.
    worker->fd = handle;
    worker->requestSize = rxRequestSize_.load();
    worker->answerWaitMs = answerWaitMs_.load();
    worker->completionRule = completionRule_.load();
    {
        // Under workerMutex_ because send may read worker_ from another thread.
        std::lock_guard lock(workerMutex_);
        worker_ = worker;
    }
    thread_ = std::thread([worker, slot = slot_] { worker->run(*slot); });
    return Opened;
}

int Tserial_event::fail(int result, OpenFailureReason reason, int error)
{
    lastFailure_.reason = reason;
    lastFailure_.error = error;
    return result;
}

void Tserial_event::close()
{
    if (worker_) {
        // Only Starting or Serving is moved to Stopping; an ended worker keeps its Ended state,
        // which endedByLoss relies on. stopEvent is set regardless.
        auto now = worker_->life.load();
        while (now == Worker::Life::Starting || now == Worker::Life::Serving)
            if (worker_->life.compare_exchange_weak(now, Worker::Life::Stopping))
                break;
        worker_->signals.set(SignalBank::stopEvent);
    }
    finishWorker();
}

void Tserial_event::shutdownQuietly()
{
    {
        // Cleared first, so not even PortClosed reaches an owner that is going away.
        std::lock_guard lock(slot_->mutex);
        slot_->notifier = nullptr;
    }
    close();
}

void Tserial_event::finishWorker()
{
    if (!thread_.joinable())
        return;
    // Joins if the worker ends within kWorkerWaitMs; otherwise it is marked abandoned and
    // detached. worker_ stays set either way, so running and endedByLoss keep reading that
    // worker's Life.
    if (worker_->waitEnded(std::chrono::milliseconds(kWorkerWaitMs))) {
        thread_.join();
        return;
    }
    {
        // From here on the stray worker delivers nothing; it frees its own state when it ends.
        std::lock_guard lock(slot_->mutex);
        worker_->abandoned = true;
    }
    thread_.detach();
}

void Tserial_event::send(const char *data, int length)
{
    std::shared_ptr<Worker> current;
    {
        std::lock_guard lock(workerMutex_);
        current = worker_;
    }
    // No worker, no block: a stale command must never reach the next connection.
    if (!data || length < 0 || length >= kTxBufferSize || !current || current->fd.load() < 0)
        return;
    // Only the offer that finds the line idle wakes the worker; the others are taken by the
    // pacing.
    if (current->pacing.offer(std::string(data, size_t(length))) == AnswerPacing::Offer::LineIdle)
        current->signals.set(SignalBank::startWriteEvent);
}

void Tserial_event::setReadSize(int size)
{
    // Example: 0 becomes 1 and 5000 becomes 1024. Kept for the next open and pushed to a live
    // worker, where it applies from its next read.
    const int clamped = std::clamp(size, 1, kMaxReadSize);
    rxRequestSize_ = clamped;
    if (worker_)
        worker_->requestSize = clamped;
}

void Tserial_event::setAnswerWait(int ms)
{
    // A negative wait becomes 0, which sends each block as soon as the previous has left.
    answerWaitMs_ = std::max(0, ms);
    if (worker_)
        worker_->answerWaitMs = answerWaitMs_.load();
}

void Tserial_event::setCompletionRule(CompletionRule rule)
{
    completionRule_ = rule;
    if (worker_)
        worker_->completionRule = rule;
}

void Tserial_event::setNotifier(Notifier notifier)
{
    std::lock_guard lock(slot_->mutex);
    slot_->notifier = std::move(notifier);
}

const char *Tserial_event::txData() const
{
    // Read without a lock; the notifier runs on the worker thread, so while it handles WriteDone
    // or DataArrived nothing refills these buffers.
    return worker_ ? worker_->txBuffer : nullptr;
}

int Tserial_event::txSize() const
{
    return worker_ ? worker_->txCount : 0;
}

const char *Tserial_event::rxData() const
{
    return worker_ ? worker_->rxBuffer : nullptr;
}

int Tserial_event::rxSize() const
{
    return worker_ ? worker_->rxCount : 0;
}

void Tserial_event::rxDone()
{
    // onStartRead ignores this unless the last read has been reported, so an extra rxDone does
    // nothing.
    if (worker_)
        worker_->signals.set(SignalBank::startReadEvent);
}

void Tserial_event::setDevicePaths(DevicePaths paths)
{
    // An empty function falls back to the system's device mapping.
    devicePaths_ = paths ? std::move(paths) : DevicePaths(SerialDevice::devicePath);
}

bool Tserial_event::endedByLoss() const
{
    return worker_ && worker_->life.load() == Worker::Life::EndedByLoss;
}

bool Tserial_event::running() const
{
    return worker_ && worker_->life.load() == Worker::Life::Serving;
}
