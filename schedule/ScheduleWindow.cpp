/*
 * Builds the schedule dialog: radio buttons for start and end, spin boxes for duration and sample
 * count, check boxes for what the schedule covers, and a state line. The controls are filled from
 * the given settings. "Uruchom" emits runAsked with settings read back from the controls, and
 * "Przerwij" goes straight to ScheduledRecording::cancel. The state line refreshes whenever the
 * recording reports a change; the dialog itself never arms the schedule.
 */
#include "ScheduleWindow.h"

#include "ScheduledRecording.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <limits>

namespace {

// Each control gets an object name that findChild can look it up by.
QRadioButton *choice(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QSpinBox *count(int maximum, const QString &suffix, const char *name, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range starts at 0; the sample box raises its minimum to 1 further on.
    box->setRange(0, maximum);
    box->setSuffix(suffix);
    box->setGroupSeparatorShown(true);
    return box;
}

} // namespace

ScheduleWindow::ScheduleWindow(ScheduledRecording &recording, const ScheduleSettings &settings, QWidget *parent)
    : QDialog(parent), recording_(recording), startNow_(choice(QStringLiteral("od razu"), "startNow", this)),
      startAt_(choice(QStringLiteral("o godzinie"), "startAt", this)), startTime_(new QTimeEdit(this)),
      endAfterTime_(choice(QStringLiteral("po czasie"), "endAfterTime", this)),
      hours_(count(99999, QStringLiteral(" h"), "hours", this)),
      minutes_(count(59, QStringLiteral(" min"), "minutes", this)),
      endAfterSamples_(choice(QStringLiteral("po liczbie próbek"), "endAfterSamples", this)),
      samples_(count(std::numeric_limits<int>::max(), {}, "samples", this)),
      endNever_(choice(QStringLiteral("bez końca"), "endNever", this)),
      chart_(new QCheckBox(QStringLiteral("zapis wykresu"), this)),
      autoRegister_(new QCheckBox(QStringLiteral("autoodczyt"), this)), state_(new QLabel(this))
{
    setObjectName(QStringLiteral("ScheduleWindow"));
    setWindowTitle(QStringLiteral("Harmonogram zapisu"));
    startTime_->setObjectName(QStringLiteral("startTime"));
    startTime_->setDisplayFormat(QStringLiteral("HH:mm"));
    chart_->setObjectName(QStringLiteral("chart"));
    autoRegister_->setObjectName(QStringLiteral("autoRegister"));
    state_->setObjectName(QStringLiteral("state"));
    // At least one sample, so a count-ended schedule always takes a sample before it stops.
    samples_->setMinimum(1);

    // Adding the radio buttons to a group box's layout makes that box their parent, so the two
    // start choices and the three end choices are each exclusive only among themselves.
    auto *start = new QGroupBox(QStringLiteral("Początek"), this);
    auto *startLayout = new QGridLayout(start);
    startLayout->addWidget(startNow_, 0, 0);
    startLayout->addWidget(startAt_, 1, 0);
    startLayout->addWidget(startTime_, 1, 1);
    auto *end = new QGroupBox(QStringLiteral("Koniec"), this);
    auto *endLayout = new QGridLayout(end);
    endLayout->addWidget(endAfterTime_, 0, 0);
    endLayout->addWidget(hours_, 0, 1);
    endLayout->addWidget(minutes_, 0, 2);
    endLayout->addWidget(endAfterSamples_, 1, 0);
    endLayout->addWidget(samples_, 1, 1, 1, 2);
    endLayout->addWidget(endNever_, 2, 0);
    auto *what = new QGroupBox(QStringLiteral("Obejmuje"), this);
    auto *whatLayout = new QVBoxLayout(what);
    whatLayout->addWidget(chart_);
    whatLayout->addWidget(autoRegister_);
    auto *hint = new QLabel(QStringLiteral("Czas trwania biegnie od początku zapisu według zegara, także gdy przyrząd "
                                           "jest odłączony; próbki liczą się, gdy napływają."),
                            this);
    hint->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *run = buttons->addButton(QStringLiteral("Uruchom"), QDialogButtonBox::ActionRole);
    run->setObjectName(QStringLiteral("run"));
    cancel_ = buttons->addButton(QStringLiteral("Przerwij"), QDialogButtonBox::ActionRole);
    cancel_->setObjectName(QStringLiteral("cancel"));
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zamknij"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    // The settings are read from the controls at the moment of the click, not as they were when
    // the dialog opened.
    connect(run, &QPushButton::clicked, this, [this] { emit runAsked(this->settings()); });
    // "Przerwij" acts on the recording directly, without closing the dialog or going through
    // runAsked.
    connect(cancel_, &QPushButton::clicked, &recording_, &ScheduledRecording::cancel);
    connect(&recording_, &ScheduledRecording::changed, this, &ScheduleWindow::showState);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(start);
    layout->addWidget(end);
    layout->addWidget(what);
    layout->addWidget(hint);
    layout->addWidget(state_);
    layout->addWidget(buttons);

    (settings.startAt ? startAt_ : startNow_)->setChecked(true);
    // With no stored start time, "od razu" is checked and the time box shows 08:00 as a proposal.
    startTime_->setTime(settings.startAt.value_or(QTime(8, 0)));
    // Seconds are split into hours and minutes and any leftover seconds are dropped: 5430 s shows
    // 1 h 30 min.
    hours_->setValue(settings.durationSeconds / 3600);
    minutes_->setValue(settings.durationSeconds / 60 % 60);
    // Clamped to the largest int, the most the spin box can hold.
    samples_->setValue(int(std::min<qint64>(settings.samples, std::numeric_limits<int>::max())));
    switch (settings.end) {
    case ScheduleSettings::End::Duration:
        endAfterTime_->setChecked(true);
        break;
    case ScheduleSettings::End::Samples:
        endAfterSamples_->setChecked(true);
        break;
    case ScheduleSettings::End::Never:
        endNever_->setChecked(true);
        break;
    }
    chart_->setChecked(settings.chart);
    autoRegister_->setChecked(settings.autoRegister);
    showState();
}

ScheduleSettings ScheduleWindow::settings() const
{
    ScheduleSettings s;
    if (startAt_->isChecked())
        s.startAt = startTime_->time();
    // Duration is the fallback when neither of the other two end choices is checked.
    s.end = endAfterSamples_->isChecked() ? ScheduleSettings::End::Samples
            : endNever_->isChecked()      ? ScheduleSettings::End::Never
                                          : ScheduleSettings::End::Duration;
    // A duration of nothing would stop the recording as it starts: a minute at least.
    s.durationSeconds = std::max(60, hours_->value() * 3600 + minutes_->value() * 60);
    s.samples = samples_->value();
    s.chart = chart_->isChecked();
    s.autoRegister = autoRegister_->isChecked();
    return s;
}

void ScheduleWindow::showState()
{
    // An empty status means off or done: the label then says the schedule is not running and
    // "Przerwij" is disabled.
    const QString text = recording_.statusText();
    state_->setText(text.isEmpty() ? QStringLiteral("harmonogram nie jest uruchomiony") : text);
    cancel_->setEnabled(!text.isEmpty());
}
