/*
 * Drives the live indicators of the three sensors and the two output lamps. The constructor fixes
 * fonts, colours and label sizes once. UpdateReadout runs per sample: it stores the sample in last
 * and rewrites the fields and gauges of checked sensors, plus both lamps. Timer1Timer runs per
 * tick: it writes the rate and time labels and draws the dials from last. showNotLive blanks
 * everything and stops the dials until the next sample sets live again.
 */
#include "LiveReadout.h"

#include "ChannelColours.h"
#include "DialBox.h"
#include "NumberFormat.h"
#include "SteadyLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <cmath>

namespace {

// Lamp colours: dark red when off, full green when on.
const QColor kLampOff(128, 0, 0);
const QColor kLampOn(0, 255, 0);

void styleField(QLineEdit *field, const QColor &colour, int pixelSize)
{
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    field->setFont(font);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, colour);
    field->setPalette(palette);
    // Filled black to its corners, so that a new reading repaints the field alone, not the
    // group box around it.
    field->setAutoFillBackground(true);
}

void setLamp(QLabel *lamp, bool on)
{
    const QColor &colour = on ? kLampOn : kLampOff;
    // An unchanged colour is skipped, so a lamp that stays in the same state does not repaint.
    if (lamp->palette().color(QPalette::Window) == colour)
        return;
    QPalette palette = lamp->palette();
    palette.setColor(QPalette::Window, colour);
    lamp->setPalette(palette);
}

void setText(QLineEdit *field, const QString &text)
{
    // Unchanged text repaints nothing.
    if (field->text() != text)
        field->setText(text);
}

} // namespace

LiveReadout::LiveReadout(const std::array<SensorControls, 3> &sensors, std::array<QLabel *, 2> lamps, Labels labels)
    : sensors(sensors), lamps(lamps), labels(labels)
{
    for (int i = 0; i < 3; ++i) {
        const SensorControls &sensor = sensors[size_t(i)];
        const QColor bright(ChannelColours::sensor[i]);
        // Values use 48-pixel bold text and cycle counts 19-pixel bold text, both in the sensor's
        // bright colour on black.
        styleField(sensor.value, bright, 48);
        styleField(sensor.cycles, bright, 19);
        sensor.gauge->setStyleSheet(QStringLiteral("QProgressBar { background: black; border: 1px solid gray; }"
                                                   "QProgressBar::chunk { background: %1; }")
                                        .arg(bright.name()));
        QPalette check = sensor.active->palette();
        check.setColor(QPalette::WindowText, QColor(ChannelColours::activeCaption[i]));
        sensor.active->setPalette(check);
    }
    QFont lampFont(QStringLiteral("Verdana"));
    lampFont.setBold(true);
    lampFont.setPixelSize(21);
    for (QLabel *lamp : lamps) {
        lamp->setFont(lampFont);
        setLamp(lamp, false);
    }
    // Rewritten at every tick: the rate is at most "1000,00000", the time a day's seconds.
    holdLabelSize(labels.rate, QStringLiteral("1000,00000"));
    holdLabelSize(labels.time, QStringLiteral("8888888,88"));
}

void LiveReadout::UpdateReadout(const Sample &sample, int32_t mode)
{
    // The sample is stored before unchecked sensors are skipped, so the dials always use the
    // latest values.
    last = sample;
    live = true;
    for (size_t i = 0; i < 3; ++i) {
        const SensorControls &sensor = sensors[i];
        // An unchecked sensor keeps whatever its fields last showed.
        if (!sensor.active->isChecked())
            continue;
        const float value = sample.value[i];
        // Out of range the bar is empty or full; a value that is not a number shows an empty bar.
        const double clamped = std::isnan(value) ? 0.0 : std::clamp(std::trunc(double(value)), 0.0, 360.0);
        sensor.gauge->setValue(int(clamped));
        const QString text = ReadingText(value);
        setText(sensor.value, text);
        // Cycle counts are shown only in mode 3; in every other mode the field shows dashes.
        setText(sensor.cycles, mode == 3 ? FormatGeneral(sample.cycles[i]) : QStringLiteral("-------"));
    }
    // The lamps follow the sample regardless of which sensors are checked.
    setLamp(lamps[0], sample.pk1);
    setLamp(lamps[1], sample.pk2);
}

void LiveReadout::showNotLive()
{
    live = false;
    for (const SensorControls &sensor : sensors) {
        setText(sensor.value, QStringLiteral("-------------"));
        setText(sensor.cycles, QStringLiteral("-------"));
        sensor.gauge->setValue(0);
        sensor.dial->clearReading();
    }
    for (QLabel *lamp : lamps)
        setLamp(lamp, false);
}

QString LiveReadout::Timer1Timer(double measTime, bool continuous, int periodMs)
{
    // Example: periodMs 20 formats 1000/20 as "50.00000" before DecimalComma. A continuous run or
    // a period of zero or less gives an empty text and never divides.
    const QString rate =
        DecimalComma(continuous || periodMs <= 0 ? QString() : QString::asprintf("%3.5f", 1000.0 / periodMs));
    labels.rate->setText(rate);
    // The measured time is rounded by RoundDecimal with -2 before formatting; its label was sized
    // for "8888888,88".
    labels.time->setText(DecimalComma(FormatGeneral(RoundDecimal(measTime, -2))));
    // The loop stops at once while not live, so dials cleared by showNotLive stay black until a
    // new sample arrives.
    for (size_t i = 0; i < 3 && live; ++i) {
        const SensorControls &sensor = sensors[i];
        if (sensor.active->isChecked())
            sensor.dial->showReading(last.value[i], QColor(ChannelColours::sensor[i]),
                                     QColor(ChannelColours::sensorDim[i]));
    }
    return rate;
}
