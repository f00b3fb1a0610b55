#pragma once

#include "Sample.h"

#include <cstdint>
#include <functional>
#include <optional>

/// The acquisition state shared with the measurement handling and the listing.
struct AcquisitionState {
    bool GO = false;
    bool zapytanie = false; ///< a measurement request is outstanding
    int32_t bledna_transmisja = 0;
    double measTime = 0; ///< seconds of acquisition time
    double idleStep = 0; ///< seconds between the last two passes
    double nextRequestIn = 0;
    float replyTimeout = 0;
    double timeNow = 0;  ///< the monotonic clock at this pass, seconds
    double timePrev = 0; ///< the monotonic clock at the previous pass, seconds
};

/// Decides, at each pass, whether the measurement request leaves: one every
/// sampling period in timed mode, or one as soon as the previous was answered (with a
/// 0.05 s time-out) in continuous mode. While acquisition runs it asks its wake-up timer
/// for the pass at which its next decision is due, so that pacing never waits for some
/// other event; while stopped it asks for none.
class AcquisitionPacer {
public:
    /// Seconds on a monotonic clock.
    using Clock = std::function<double()>;
    /// Asks for an idle pass after the given seconds, replacing the previous request; a
    /// negative time cancels it.
    using WakeTimer = std::function<void(double seconds)>;
    /// The time of day, ms since 1970 UTC.
    using WallClock = std::function<std::int64_t()>;

    explicit AcquisitionPacer(Clock clock, WakeTimer wake = {}, WallClock wallClock = systemTimeMs);

    AcquisitionState &state() { return state_; }
    const AcquisitionState &state() const { return state_; }

    /// One idle pass; true when the measurement request must be sent now.
    bool idlePass(bool continuous, int periodMs, int32_t deviceType);
    /// A measurement frame has been handled: nothing is outstanding any more. In continuous
    /// mode the next pass runs at once; true when its request must be sent now.
    bool frameHandled(bool continuous, int periodMs, int32_t deviceType);

    void start();
    /// The run ends and the time shows 0; a frame still on its way belongs to the run that ended.
    void stop(bool deviceKnown = true);
    void pause();
    /// Requests stop leaving; the time stays as it is.
    void hold();
    /// The line is gone for a while: no request leaves, and a running acquisition's time goes
    /// on with the clock whatever is known of the instrument, so that it tells the truth when
    /// sampling resumes. Identifying the instrument meanwhile keeps that time.
    void suspend(bool deviceKnown);
    /// Sampling goes on at once, with nothing outstanding.
    void resume();
    bool suspended() const { return suspended_; }
    /// The instrument has just been identified: a running acquisition goes on from now.
    void deviceIdentified();
    /// The acquisition time from here on counts from `seconds`.
    void setTime(double seconds, bool deviceKnown);
    /// As setTime, and the next start goes on from here too instead of from 0: a run taken
    /// back from its journal continues. Any other setTime or a stop forgets it.
    void continueFrom(double seconds, bool deviceKnown);
    /// The acquisition time now: measTime and what has run since the last pass.
    double elapsed(bool deviceKnown) const;
    /// What the acquisition time counts from now; a new one at every start and setTime.
    const TimeBase &timeBase() const { return base_; }
    /// The time a frame arriving now is taken at: the acquisition time, or after a stop the time
    /// the run ended at, as the request it answers was the run's.
    double arrivalTime(bool deviceKnown) const { return endedAt_ ? *endedAt_ : elapsed(deviceKnown); }
    /// The clock's time of day now.
    std::int64_t wallTime() const { return wallClock_(); }

    /// The system's monotonic clock.
    static double monotonicTime();
    static std::int64_t systemTimeMs();

private:
    void requestWake(bool continuous, int32_t deviceType);
    /// Time while stopped or paused does not count: the next pass measures from now.
    void restartStep();
    void wake(double seconds) const;
    void newTimeBase();

    Clock clock_;
    WakeTimer wake_;
    WallClock wallClock_;
    TimeBase base_;
    AcquisitionState state_;
    double startAt_ = 0; ///< measTime at the next start
    std::optional<double> endedAt_; ///< the run's time at its stop, until the time starts again
    bool suspended_ = false;
};
