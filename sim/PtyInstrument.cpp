/*
 * Serves a simulated instrument over a pseudo-terminal pair from one thread. The constructor opens
 * the line and an eventfd, then starts run(), which polls the eventfd and the master end. Other
 * threads set disconnectWanted_, reconnectWanted_ or stopWanted_, write the eventfd and, for
 * disconnect and reconnect, wait on a condition variable until the thread has acted. Bytes read
 * from the master go through the assembler; each complete request advances the model by the real
 * time elapsed, gets its reply, has the set faults applied, and is written back, optionally paced
 * at the line's byte time.
 */
#include "PtyInstrument.h"

#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

// One byte on a 57600 bit/s line: start bit, 8 data bits, stop bit.
constexpr nanoseconds kByteTime{10 * 1'000'000'000LL / 57600};

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

PtyInstrument::PtyInstrument(std::string linkPath) : linkPath_(std::move(linkPath))
{
    openLine();
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0)
        fail("eventfd");
    lastAdvance_ = steady_clock::now();
    // Set before the thread starts, so a disconnect() or reconnect() called right away waits for
    // the thread instead of acting alone.
    serving_ = true;
    thread_ = std::thread(&PtyInstrument::run, this);
}

void PtyInstrument::openLine()
{
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        fail("openpty");
    std::array<char, PATH_MAX> path{};
    termios tio{};
    // ttyname_r gives the slave's full path, such as "/dev/pts/5"; the slave's settings are read
    // here so they can be made raw at 57600 bit/s.
    if (::ttyname_r(slave, path.data(), path.size()) != 0 || ::tcgetattr(slave, &tio) != 0) {
        ::close(master);
        ::close(slave);
        fail("pseudo-terminal");
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B57600);
    ::cfsetospeed(&tio, B57600);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // A reply that does not fit because nobody reads the port is lost, as on a real line.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    if (!linkPath_.empty()) {
        // Replaced in one step, as a device node reappears.
        const std::string next = linkPath_ + ".new";
        ::unlink(next.c_str());
        if (::symlink(path.data(), next.c_str()) != 0 || ::rename(next.c_str(), linkPath_.c_str()) != 0) {
            ::close(master);
            ::close(slave);
            fail("symlink");
        }
    }
    const std::string_view name = path.data();
    constexpr std::string_view dev = "/dev/";
    // "/dev/pts/5" becomes "pts/5"; a path without the "/dev/" prefix is kept whole.
    portName_ = std::string(name.starts_with(dev) ? name.substr(dev.size()) : name);
    // Assigned only once every step has succeeded, so a throw leaves master_ and slave_ as they
    // were.
    master_ = master;
    slave_ = slave;
}

std::string PtyInstrument::portName() const
{
    std::lock_guard lock(mutex_);
    return portName_;
}

PtyInstrument::~PtyInstrument()
{
    stop();
    closeLine();
    closeFd(wake_);
    if (!linkPath_.empty())
        ::unlink(linkPath_.c_str());
}

void PtyInstrument::setFaults(const SimFaults &faults)
{
    std::lock_guard lock(mutex_);
    faults_ = faults;
    repliesSinceFaults_ = 0;
}

void PtyInstrument::setIdentity(std::string_view letters)
{
    withModel([&](SimInstrument &model) { model.setIdentity(letters); });
}

void PtyInstrument::setSensorPresent(int sensor, bool present)
{
    withModel([&](SimInstrument &model) { model.setSensorPresent(sensor, present); });
}

void PtyInstrument::disconnect()
{
    std::unique_lock lock(mutex_);
    // With no serving thread left, nothing else touches the fds, so the line is closed here
    // directly.
    if (!serving_) {
        closeLine();
        return;
    }
    disconnectWanted_ = true;
    wake();
    // Also returns if the thread ends first, since run() notifies both condition variables on
    // exit.
    lineClosed_.wait(lock, [this] { return master_ < 0 || !serving_; });
}

bool PtyInstrument::reconnect()
{
    std::unique_lock lock(mutex_);
    if (!serving_)
        return false;
    reconnectWanted_ = true;
    wake();
    lineChanged_.wait(lock, [this] { return !reconnectWanted_ || !serving_; });
    // A failed openLine() in the thread leaves master_ at -1, so this reports false.
    return master_ >= 0;
}

void PtyInstrument::stop()
{
    if (!thread_.joinable())
        return;
    stopWanted_ = true;
    wake();
    thread_.join();
}

void PtyInstrument::wake()
{
    // The eventfd adds 1 to its counter, so several wakes before the thread reads collapse into a
    // single wake-up.
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
}

void PtyInstrument::closeLine()
{
    closeFd(master_);
    closeFd(slave_);
}

void PtyInstrument::run()
{
    while (!stopWanted_) {
        // Only this thread changes master_, so it may read it without the lock.
        std::array<pollfd, 2> fds{{{wake_, POLLIN, 0}, {master_, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Wake-ups are handled first; continue returns to poll, so data already waiting on the
        // master is read on the next pass.
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            (void)!::read(wake_, &count, sizeof count);
            std::lock_guard lock(mutex_);
            if (disconnectWanted_) {
                disconnectWanted_ = false;
                closeLine();
                if (!linkPath_.empty())
                    ::unlink(linkPath_.c_str());
                lineClosed_.notify_all();
            }
            if (reconnectWanted_) {
                // A reconnect while the line is still open keeps the same terminal; only the
                // assembler is reset.
                if (master_ < 0) {
                    try {
                        openLine();
                    } catch (const std::system_error &) {
                        closeLine(); // reconnect() reports it
                    }
                }
                // Drops any partly assembled request from before, so the first frame on the new
                // line starts clean.
                assembler_ = RequestAssembler();
                reconnectWanted_ = false;
                lineChanged_.notify_all();
            }
            continue;
        }
        if (fds[1].revents == 0)
            continue;
        std::array<uint8_t, 256> buffer;
        const ssize_t n = ::read(master_, buffer.data(), buffer.size());
        if (n > 0) {
            for (const auto &request : assembler_.feed(buffer.data(), size_t(n)))
                serve(request);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            std::lock_guard lock(mutex_);
            closeLine();
        }
    }
    std::lock_guard lock(mutex_);
    serving_ = false;
    lineClosed_.notify_all();
    lineChanged_.notify_all();
}

void PtyInstrument::serve(const kx::ProtocolFrame &request)
{
    std::vector<uint8_t> reply;
    SimFaults faults;
    bool dropped = false;
    {
        std::lock_guard lock(mutex_);
        const auto now = steady_clock::now();
        // The model's time runs with the real clock: requests 0.25 s apart advance it by 0.25.
        model_.advance(duration<double>(now - lastAdvance_).count());
        lastAdvance_ = now;
        reply = model_.handleRequest(request.data());
        if (logging_)
            log_.push_back({request[2], now, request[0] == kx::FRAME_WRITE, request});
        faults = faults_;
        if (!reply.empty() && faults.dropEvery > 0)
            dropped = ++repliesSinceFaults_ % faults.dropEvery == 0;
    }
    // Counts every request frame, including those left unanswered by silence or a drop.
    ++served_;
    if (reply.empty() || faults.silent || dropped)
        return;
    // Only full-size frames get their last byte bit-inverted.
    if (faults.corruptChecksums && reply.size() == kx::kFrameSize)
        reply.back() = static_cast<uint8_t>(~reply.back());
    // Sent outside the lock, so a paced reply does not hold up withModel() or setFaults().
    send(reply, faults.lineTiming);
}

void PtyInstrument::startRequestLog()
{
    std::lock_guard lock(mutex_);
    logging_ = true;
    log_.clear();
}

std::vector<PtyInstrument::LoggedRequest> PtyInstrument::requestLog()
{
    std::lock_guard lock(mutex_);
    return log_;
}

void PtyInstrument::send(const std::vector<uint8_t> &reply, bool paced)
{
    if (!paced) {
        (void)!::write(master_, reply.data(), reply.size());
        return;
    }
    // The request reached us at once through the terminal; on the line its last byte would
    // arrive eight byte times later, and every reply byte takes one more.
    auto deadline = steady_clock::now() + kx::kFrameSize * kByteTime;
    // kByteTime is 10e9 / 57600 = 173611 ns, so the first reply byte goes out kFrameSize + 1 byte
    // times after now, and each later one a byte time after that.
    for (const uint8_t byte : reply) {
        deadline += kByteTime;
        // A wake-up or a failed write ends the reply; its remaining bytes are lost.
        if (!waitUntil(deadline) || ::write(master_, &byte, 1) != 1)
            return;
    }
}

bool PtyInstrument::waitUntil(steady_clock::time_point deadline)
{
    pollfd fd{wake_, POLLIN, 0};
    for (;;) {
        const auto left = deadline - steady_clock::now();
        if (left <= nanoseconds::zero())
            return true;
        const auto ns = duration_cast<nanoseconds>(left).count();
        // The time left is split for ppoll: 1500000000 ns becomes {1 s, 500000000 ns}.
        const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        const int ready = ::ppoll(&fd, 1, &timeout, nullptr);
        if (ready > 0)
            return false; // left unread: the loop in run() handles the wake-up
        // An interrupted wait loops and recomputes what is left until the deadline.
        if (ready < 0 && errno != EINTR)
            return false;
    }
}
