/*
 * Builds one register row from a readout sample and the tab's check boxes: each chosen cell sets
 * its flag bit, a channel's reading is stored only when that channel is chosen, active and showing
 * a value, and the timestamp is filled only when date or time is wanted.
 */
#include "Registration.h"

RegisterRow registerRow(const RegisterSample &sample, const RegisterChoice &choice)
{
    RegisterRow row;
    auto set = [&row](bool on, quint16 flag) {
        if (on)
            row.flags |= flag;
    };
    set(choice.sampleNumber, RegisterRow::SampleNumber);
    set(choice.date, RegisterRow::Date);
    set(choice.time, RegisterRow::Time);
    set(choice.measTime, RegisterRow::MeasTime);
    set(choice.pk1, RegisterRow::Pk1);
    set(choice.pk2, RegisterRow::Pk2);
    set(choice.pk1 && sample.pk1State, RegisterRow::Pk1On);
    set(choice.pk2 && sample.pk2State, RegisterRow::Pk2On);
    // An unknown sampling mode (an empty optional) sets neither Continuous nor Timed.
    if (sample.continuous)
        row.flags |= *sample.continuous ? RegisterRow::Continuous : RegisterRow::Timed;
    row.measTime = sample.measTime;
    for (int k = 0; k < 3; ++k) {
        if (!choice.channel[k])
            continue;
        // Channel k's bit is Channel0 shifted left by k, so channel 2 sets Channel0 << 2; Reading0
        // is shifted the same way.
        row.flags |= quint16(RegisterRow::Channel0 << k);
        if (sample.active[k] && sample.shown[k]) {
            row.flags |= quint16(RegisterRow::Reading0 << k);
            row.value[k] = *sample.shown[k];
        }
    }
    if (choice.date || choice.time)
        row.localMs = QDateTime(sample.now.date(), sample.now.time(), Qt::UTC).toMSecsSinceEpoch();
    return row;
}
