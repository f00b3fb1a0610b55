#include "AcquisitionPacer.h"

#include <algorithm>
#include <chrono>
#include <utility>

AcquisitionPacer::AcquisitionPacer(Clock clock, WakeTimer wake, WallClock wallClock)
    : clock_(std::move(clock)), wake_(std::move(wake)), wallClock_(std::move(wallClock))
{
    // The first pass measures from here, not from the clock's origin.
    state_.timePrev = clock_();
    newTimeBase();
}

void AcquisitionPacer::newTimeBase()
{
    base_ = {base_.id + 1, wallClock_()};
    endedAt_.reset();
}

bool AcquisitionPacer::idlePass(bool continuous, int periodMs, int32_t deviceType)
{
    AcquisitionState &s = state_;
    s.timeNow = clock_();
    s.idleStep = std::max(0.0, s.timeNow - s.timePrev);
    s.timePrev = s.timeNow;

    bool send = false;
    if (s.GO && suspended_) {
        s.measTime += s.idleStep;
    } else if (s.GO && deviceType != 0) {
        s.measTime += s.idleStep;
        if (!continuous) {
            s.nextRequestIn -= s.idleStep;
            if (s.nextRequestIn <= 0.005) {
                // The overshoot is not carried over: the period starts afresh here. A pass
                // that falls within the tolerance before the time keeps what was left, so
                // that early requests do not shorten the period the operator typed.
                s.nextRequestIn = periodMs * 0.001 + std::max(0.0, s.nextRequestIn);
                s.bledna_transmisja = 0;
                send = true;
            }
        } else if (!s.zapytanie) {
            s.zapytanie = true;
            s.replyTimeout = 0.05f;
            send = true;
        } else {
            s.replyTimeout -= float(s.idleStep);
            if (s.replyTimeout <= 0) {
                s.zapytanie = false;
                s.bledna_transmisja = 1;
            }
        }
    }
    requestWake(continuous, deviceType);
    return send;
}

bool AcquisitionPacer::frameHandled(bool continuous, int periodMs, int32_t deviceType)
{
    state_.zapytanie = false;
    return continuous && idlePass(continuous, periodMs, deviceType);
}

void AcquisitionPacer::requestWake(bool continuous, int32_t deviceType)
{
    const AcquisitionState &s = state_;
    if (!s.GO || deviceType == 0 || suspended_)
        wake(-1);
    else if (!continuous)
        wake(std::max(0.0, s.nextRequestIn));
    else
        // A time-out just seen lets the repeated request leave at the next pass.
        wake(s.zapytanie ? std::max(0.0, double(s.replyTimeout)) : 0.0);
}

void AcquisitionPacer::wake(double seconds) const
{
    if (wake_)
        wake_(seconds);
}

void AcquisitionPacer::restartStep()
{
    state_.timePrev = clock_();
}

void AcquisitionPacer::start()
{
    state_.measTime = std::exchange(startAt_, 0.0);
    state_.nextRequestIn = 0;
    state_.GO = true;
    newTimeBase();
    restartStep();
    wake(0);
}

void AcquisitionPacer::stop(bool deviceKnown)
{
    if (!endedAt_) // a second stop ends nothing more
        endedAt_ = elapsed(deviceKnown);
    state_.GO = false;
    state_.measTime = 0;
    state_.nextRequestIn = 0;
    startAt_ = 0;
    suspended_ = false;
    wake(-1);
}

void AcquisitionPacer::pause()
{
    state_.GO = !state_.GO;
    if (state_.GO)
        restartStep();
    wake(state_.GO ? 0 : -1);
}

void AcquisitionPacer::hold()
{
    if (suspended_) { // the absence counts up to now, and then nothing more
        state_.measTime = elapsed(true);
        suspended_ = false;
    }
    state_.GO = false;
    wake(-1);
}

void AcquisitionPacer::suspend(bool deviceKnown)
{
    state_.measTime = elapsed(deviceKnown);
    restartStep();
    state_.zapytanie = false;
    suspended_ = true;
    wake(-1);
}

void AcquisitionPacer::resume()
{
    if (!suspended_)
        return;
    state_.measTime = elapsed(true);
    restartStep();
    suspended_ = false;
    state_.zapytanie = false;
    state_.nextRequestIn = 0;
    if (state_.GO)
        wake(0);
}

void AcquisitionPacer::deviceIdentified()
{
    if (suspended_) // the time of the absence is counted already
        return;
    restartStep();
    if (state_.GO)
        wake(0);
}

void AcquisitionPacer::setTime(double seconds, bool deviceKnown)
{
    // The next pass adds the time since the previous one, which is already part of now.
    state_.measTime = seconds - (elapsed(deviceKnown) - state_.measTime);
    startAt_ = 0;
    newTimeBase();
}

void AcquisitionPacer::continueFrom(double seconds, bool deviceKnown)
{
    setTime(seconds, deviceKnown);
    startAt_ = seconds;
}

double AcquisitionPacer::elapsed(bool deviceKnown) const
{
    if (!state_.GO || !(deviceKnown || suspended_))
        return state_.measTime;
    return state_.measTime + std::max(0.0, clock_() - state_.timePrev);
}

std::int64_t AcquisitionPacer::systemTimeMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

double AcquisitionPacer::monotonicTime()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
