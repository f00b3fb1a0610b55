#pragma once

#include "RecordingSchedule.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class ScheduledRecording;

/// "Harmonogram zapisu": when the chart recording and "autoodczyt" start (at once or at a time)
/// and when they stop (after a duration, a number of samples, or never), with what remains.
class ScheduleWindow : public QDialog {
    Q_OBJECT

public:
    ScheduleWindow(ScheduledRecording &recording, const ScheduleSettings &settings, QWidget *parent = nullptr);

    ScheduleSettings settings() const;

signals:
    /// "Uruchom": the settings are to be kept and the schedule begun.
    void runAsked(const ScheduleSettings &settings);

private:
    void showState();

    ScheduledRecording &recording_;
    QRadioButton *startNow_;
    QRadioButton *startAt_;
    QTimeEdit *startTime_;
    QRadioButton *endAfterTime_;
    QSpinBox *hours_;
    QSpinBox *minutes_;
    QRadioButton *endAfterSamples_;
    QSpinBox *samples_;
    QRadioButton *endNever_;
    QCheckBox *chart_;
    QCheckBox *autoRegister_;
    QLabel *state_;
    QPushButton *cancel_;
};
