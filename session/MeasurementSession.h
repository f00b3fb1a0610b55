#pragma once

#include "AcquisitionClock.h"
#include "ChartData.h"
#include "RegisterStore.h"
#include "Registration.h"
#include "RunDetails.h"
#include "Sample.h"
#include "SamplePoints.h"
#include "SavedState.h"

#include <QObject>
#include <array>
#include <optional>
#include <utility>
#include <vector>

/// The run's measurements, apart from any window: each sample becomes a register row (while
/// "autoodczyt" is on) and chart points (while recording), computed from the inputs the user
/// set (the channels' "Aktywny" boxes, the output lines' heights and offsets, the register's
/// columns). It owns the chart's points and the register's rows; the pages show them and send
/// the user's commands here, and the journal follows its signals.
class MeasurementSession : public QObject {
    Q_OBJECT

public:
    /// The register's full chunks of rows go to `rowArchive`, and the chart's to `pointArchive`,
    /// when they are given.
    explicit MeasurementSession(AcquisitionClock clock, std::shared_ptr<RowArchive> rowArchive = {},
                                std::shared_ptr<PointArchive> pointArchive = {}, QObject *parent = nullptr);

    // Inputs.

    void setActiveChannels(const std::array<bool, 3> &active);
    const std::array<bool, 3> &activeChannels() const { return active_; }
    /// The heights and offsets of the PK1 and PK2 lines, as the chart plots them from now on.
    void setOutputLines(int32_t H1, int32_t F1, int32_t H2, int32_t F2);
    void setRegisterChoice(const RegisterChoice &choice) { choice_ = choice; }
    /// "autoodczyt": every sample is registered.
    void setAutoRegister(bool on) { autoRegister_ = on; }

    /// Each decoded sample, in order.
    void takeSample(const Sample &sample);

    // The chart.

    /// Record: the chart is cleared and records from acquisition time 0.
    void record();
    /// Pause: recording stops or goes on; nothing is cleared.
    void pauseRecording();
    /// Stop: recording ends, the chart is cleared and the acquisition time starts again at 0.
    void stopRecording();
    void clearChart();
    /// The line to the instrument was lost at acquisition time `at`: a chart with points shows the
    /// gap, and what is shown is not live any more.
    void markGap(double at);
    /// The port closed: what is shown is not live until the next sample.
    void lineClosed();
    bool recording() const { return recording_; }
    const ChartData &chart() const { return chart_; }

    // The register.

    /// "Odczytaj pozycje": registers what the readout shows now, when that is a reading of the
    /// run under way: nothing is registered before the first sample since the time began again
    /// (START), after a stop, or while the line is gone.
    void registerReading();
    void clearRegister();
    const RegisterStore &rows() const { return rows_; }

    // The run's details and notes.

    /// Who measured what, from now on; the fields are tidied to a line each.
    void setDetails(const RunDetails &details);
    const RunDetails &details() const { return details_; }
    /// Puts a note at acquisition time x, on the run of the chart's points there. Nothing is put,
    /// and false returned, while the chart has no points or when the text is blank.
    bool addNote(double x, const QString &text);
    /// Where a note put "now" goes: the acquisition time of the chart's newest point.
    std::optional<double> lastChartTime() const;
    /// Longest text a note keeps.
    static constexpr int NoteMaxLength = 200;

    /// Takes a run rebuilt from a journal in place of the session's own points, rows and details;
    /// the acquisition time goes on from `lastTime`, the time of the run's last sample, and so
    /// does the run's last chart run. Nothing of it counts as saved. Taken up while the line is
    /// lost, the chart shows the gap at its end.
    void adopt(ChartData &&chart, RegisterStore &&rows, double lastTime, const RunDetails &details = {});

    // Saving. A save or export takes its mark when it copies the points or rows it writes,
    // and hands it back once the file is written.

    SavedState::Mark chartMark() const { return chartSaved_.mark(); }
    void chartExported(const SavedState::Mark &mark);
    SavedState::Mark registerMark() const { return registerSaved_.mark(); }
    void registerSaved(const SavedState::Mark &mark);
    /// Points or rows taken since they were last saved or exported.
    bool unsavedWork() const { return chartUnsaved() || registerUnsaved(); }
    bool chartUnsaved() const { return chartSaved_.unsaved(); }
    bool registerUnsaved() const { return registerSaved_.unsaved(); }

signals:
    /// Each sample once it is registered and charted.
    void sampleTaken(const Sample &sample);
    /// The last reading is not one of now any more: the line is gone.
    void liveEnded();
    /// A point recorded into the chart.
    void pointAppended(const ChartSample &point);
    void chartCleared();
    /// A gap marked in the recording chart.
    void gapMarked(const ChartGap &gap);
    /// The recording chart's points are dated from this anchor on.
    void clockAnchored(const ClockAnchor &anchor);
    /// A row appended to the register.
    void rowRegistered(const RegisterRow &row);
    void registerCleared();
    /// The points and rows were replaced as a whole.
    void runAdopted();
    void detailsChanged(const RunDetails &details);
    void noteAdded(const ChartNote &note);
    /// Everything the chart or the register holds is now saved in a file.
    void chartWhollyExported();
    void registerWhollySaved();

private:
    void appendRow(const RegisterSample &reading);
    bool readingIsLive() const;
    bool rowShowsTime() const { return choice_.date || choice_.time; }
    void chartPoint(const Sample &sample, ChartRun run);
    /// The chart's run of a sample stamped under `base`; none for one stamped before the chart
    /// began again.
    std::optional<ChartRun> chartRun(const TimeBase &base);
    /// The chart's run at acquisition time x.
    ChartRun runAt(double x) const;
    /// Keeps the chart's points dated: a new anchor where the acquisition time left the clock.
    void anchorClock(ChartRun run, double x, qint64 utcMs);

    AcquisitionClock clock_;
    // Samples stamped under a time base older than these were taken before the chart, or the
    // register, began again with another time: they would land far from their neighbours.
    std::uint64_t chartFrom_ = 0;
    std::uint64_t registerFrom_ = 0;
    std::vector<std::pair<std::uint64_t, ChartRun>> runBases_; // the chart's runs by time base
    bool continueLastRun_ = false; // a run taken up goes on in its own last run
    ChartData chart_;
    struct ChartPlace {
        ChartRun run;
        double x;
    };
    std::optional<ChartPlace> lastPoint_; // the chart's newest point, where notes go
    RegisterStore rows_;
    RunDetails details_;
    bool recording_ = false;
    bool autoRegister_ = false;
    bool shownLive_ = true; // false from a lost line to the next sample
    struct Taken {
        std::uint64_t base = 0;
        double time = 0;
        bool continuous = false;
    };
    std::optional<Taken> lastTaken_; // of the sample the readout shows
    RegisterChoice choice_;
    std::array<bool, 3> active_{true, true, true};
    std::array<int32_t, 4> lines_{}; ///< H1 F1 H2 F2
    std::array<std::optional<float>, 3> shown_;
    bool pk1_ = false;
    bool pk2_ = false;
    SavedState chartSaved_;
    SavedState registerSaved_;
};
