/*
 * Routes the effects of device replies to the widgets that show them. showReply picks by the
 * effect's kind which part of the view to refresh from the reported parameters (Stan): one
 * sensor's field, the mode panel, the sensor boxes or a resolution row. It then always passes the
 * effect on to the corrections. Presence captions are built by sensorCaption, for one sensor or
 * for all three from sensorPresent, and showNotConnected overwrites all of them. The class only
 * holds references to controls and panels that are owned elsewhere.
 */
#include "DeviceView.h"

#include "Corrections.h"
#include "NumberFormat.h"
#include "ResolutionControls.h"
#include "SettingsPanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

namespace {

QString sensorCaption(int sensor, bool present)
{
    return QStringLiteral("Czujnik nr %1 - %2").arg(sensor).arg(present ? "gotowy" : "nie wykryto");
}

} // namespace

DeviceView::DeviceView(const std::array<SensorControls, 3> &sensors, SettingsPanel &panel,
                       ResolutionControls &resolution, Corrections &corrections)
    : sensors(sensors), panel(panel), resolution(resolution), corrections(corrections)
{
}

void DeviceView::showReply(const ReplyEffect &effect, const DeviceState &device)
{
    const DeviceParams &stan = device.Stan;
    switch (effect.kind) {
    case ReplyEffect::Mode:
        panel.showMode(device);
        break;
    case ReplyEffect::ZeroPosition:
    // Both a zero-position reply and a zeroing reply show the same reported UZP value.
    case ReplyEffect::Zeroing:
        sensors[size_t(effect.sensor)].zeroPosition->setText(FormatParameter(stan.UZP[effect.sensor]));
        break;
    case ReplyEffect::Offset:
        sensors[size_t(effect.sensor)].offset->setText(FormatParameter(stan.Offset[effect.sensor]));
        break;
    case ReplyEffect::Multiplier:
        sensors[size_t(effect.sensor)].multiplier->setText(FormatParameter(stan.COEF[effect.sensor]));
        break;
    case ReplyEffect::Sensors:
        showSensors(device, effect.setActiveBoxes);
        break;
    case ReplyEffect::Resolution:
        // The reported Res value goes through resolutionSteps before the row shows it as a whole
        // number of steps.
        resolution.showReported(effect.sensor, resolutionSteps(effect.sensor, stan.Res[effect.sensor]));
        break;
    default:
        break;
    }
    // The corrections see every effect, including the kinds the switch above ignores.
    corrections.showReply(effect);
}

void DeviceView::showSensors(const DeviceState &device, bool setActiveBoxes)
{
    // The active boxes are overwritten only when the effect asks for it; otherwise the user's
    // ticks stay as they are.
    if (setActiveBoxes) {
        for (size_t i = 0; i < 3; ++i)
            sensors[i].active->setChecked(device.sensorPresent[i]);
    }
    // The captions and the sensor count are refreshed whether or not the boxes were changed.
    showPresence(device);
    panel.showSensorCount(device);
}

void DeviceView::showPresence(int sensor, bool present)
{
    sensors[size_t(sensor)].group->setTitle(sensorCaption(sensor, present));
}

void DeviceView::showPresence(const DeviceState &device)
{
    for (int i = 0; i < 3; ++i)
        showPresence(i, device.sensorPresent[i]);
}

void DeviceView::showNotConnected()
{
    // Uses the same caption pattern as sensorCaption, with a "no connection" status instead of
    // present or absent.
    for (int i = 0; i < 3; ++i)
        sensors[size_t(i)].group->setTitle(QStringLiteral("Czujnik nr %1 - brak połączenia").arg(i));
}
