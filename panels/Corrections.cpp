/*
 * Wires each of the three sensors' buttons and "Aktywny" box to the two dialogs and the device
 * link, passing the sensor index captured in each connection. One value dialog serves both zero
 * position and offset, and its caption text is what tells the two apart. Typed values are checked
 * against limits, then written into a copy of the link's wanted parameters, which is handed back
 * through want. Replies and presence changes are fed back in through showReply and showPresence,
 * which touch only the matching sensor and quantity.
 */
#include "Corrections.h"

#include "DeviceLink.h"
#include "EnterEdit.h"
#include "Mnoznikunit.h"
#include "NumberEntry.h"
#include "Wartoscunit.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// These captions are the value dialog's mode as well as its label: editsZeroPosition compares
// Label1's text with kZeroCaption, so any other caption reads as offset.
const QString kZeroCaption = QStringLiteral("Poz. zero =");
const QString kOffsetCaption = QStringLiteral("Offset =");

} // namespace

Corrections::Corrections(const std::array<SensorControls, 3> &sensors, DeviceLink &link, UserDialogs &dialogs,
                         TWartoscForm &wartosc, TMnoznikForm &mnoznik, QObject *parent)
    : QObject(parent), sensors(sensors), link(link), dialogs(dialogs), wartosc(wartosc), mnoznik(mnoznik),
      valueEdit(new EnterEdit(wartosc.Edit1(), {}, [this](const QString &text) { return enterValue(text); })),
      multiplierEdit(new EnterEdit(mnoznik.Edit6(), {}, [this](const QString &text) { return enterMultiplier(text); }))
{
    // OK takes what was typed as Enter would: a value typed is a value applied, or refused aloud.
    wartosc.setOkCheck([this] { return valueEdit->enterTyped(); });
    mnoznik.setOkCheck([this] { return multiplierEdit->enterTyped(); });
    showLimits(mnoznik.Edit6(), limits::multiplier);
    showLimits(wartosc.Edit1(), valueLimits());
    for (int i = 0; i < 3; ++i) {
        const SensorControls &s = sensors[size_t(i)];
        connect(s.setZero, &QAbstractButton::clicked, this, [this, i] { openZeroDialog(i); });
        connect(s.enterOffset, &QAbstractButton::clicked, this, [this, i] { openOffsetDialog(i); });
        connect(s.multiply, &QAbstractButton::clicked, this, [this, i] { openMultiplierDialog(i); });
        connect(s.zeroNow, &QAbstractButton::clicked, this, [this, i] { zeroNow(i); });
        connect(s.reset, &QAbstractButton::clicked, this, [this, i] { reset(i); });
        connect(s.clearCycles, &QAbstractButton::clicked, this, [this, i] { clearCycles(i); });
        // Setting the box from code acts like a click: toggled runs the handler either way.
        connect(s.active, &QCheckBox::toggled, this, [this, i] { activeClick(i); });
        // Only the operator's own click: a box ticked while the sensor is absent is refused, and
        // comes back ticked with the sensor.
        connect(s.active, &QCheckBox::clicked, this, [this, i] {
            // Toggled has already run activeClick by the time clicked arrives, so a tick refused
            // while absent is seen here as unticked. Any click that leaves the box unticked while
            // the sensor is absent sets the flag; any click while present clears it.
            offWhileAbsent_[size_t(i)] =
                !this->sensors[size_t(i)].active->isChecked() && !this->link.device().sensorPresent[i];
        });
    }
}

bool Corrections::editsZeroPosition() const
{
    return wartosc.Label1()->text() == kZeroCaption;
}

void Corrections::openZeroDialog(int sensor)
{
    openValueDialog(sensor, kZeroCaption);
}

void Corrections::openOffsetDialog(int sensor)
{
    openValueDialog(sensor, kOffsetCaption);
}

void Corrections::openValueDialog(int sensor, const QString &caption)
{
    // An open dialog keeps its sensor and caption: a second button click is ignored rather than
    // retargeting text being typed.
    if (wartosc.isVisible())
        return;
    // Compared before channel and caption are overwritten below, so it reflects whether the dialog
    // was last used for this very sensor and quantity.
    const bool sameValue = wartosc.channel == sensor && wartosc.Label1()->text() == caption;
    wartosc.channel = sensor;
    wartosc.Label1()->setText(caption);
    // The limits hint must follow the caption just set, since valueLimits reads it: zero position
    // and offset have different limits.
    showLimits(wartosc.Edit1(), valueLimits());
    // The text left from another sensor or quantity must not pass for this one's.
    if (!sameValue) {
        const DeviceParams &stan = link.device().Stan;
        // The instrument's reported state (Stan) is shown, not the wanted Set values, so the text
        // starts from what is confirmed.
        valueEdit->showConfirmed(FormatParameter(editsZeroPosition() ? stan.UZP[sensor] : stan.Offset[sensor]));
    }
    bringUp(wartosc, wartosc.Edit1());
}

void Corrections::openMultiplierDialog(int sensor)
{
    if (mnoznik.isVisible())
        return;
    // Only a different sensor replaces the text; reopening for the same sensor keeps what was last
    // shown or typed there.
    if (mnoznik.channel != sensor)
        multiplierEdit->showConfirmed(FormatParameter(link.device().Stan.COEF[sensor]));
    mnoznik.channel = sensor;
    bringUp(mnoznik, mnoznik.Edit6());
}

const NumberLimits &Corrections::valueLimits() const
{
    return editsZeroPosition() ? limits::zeroPosition : limits::offset;
}

bool Corrections::enterValue(const QString &text)
{
    // On a refusal takeNumber has already told the operator; false means nothing is wanted.
    const auto value = takeNumber(text, valueLimits(), dialogs);
    if (!value)
        return false;
    const int sensor = wartosc.channel;
    const bool zeroPosition = editsZeroPosition();
    // A copy of the whole wanted set with one field changed, so the other sensors' and quantities'
    // wanted values go back unchanged.
    DeviceParams wanted = link.device().Set;
    (zeroPosition ? wanted.UZP : wanted.Offset)[sensor] = float(*value);
    link.want(wanted);
    return true;
}

bool Corrections::enterMultiplier(const QString &text)
{
    const auto value = takeNumber(text, limits::multiplier, dialogs);
    if (!value)
        return false;
    const int sensor = mnoznik.channel;
    DeviceParams wanted = link.device().Set;
    wanted.COEF[sensor] = float(*value);
    link.want(wanted);
    return true;
}

void Corrections::zeroNow(int sensor)
{
    link.zeroSensor(sensor);
}

void Corrections::reset(int sensor)
{
    DeviceParams wanted = link.device().Set;
    wanted.COEF[sensor] = 1.0f;
    wanted.UZP[sensor] = 0.0f;
    wanted.Offset[sensor] = 0.0f;
    link.want(wanted);
    // Command codes for the three sensors are consecutive, so sensor 2 writes to CMD_UZP0 + 2, and
    // likewise for COEF and OFFSET.
    link.sendWrite(uint8_t(kx::CMD_UZP0 + sensor), kx::packedData(0.0f));
    link.sendWrite(uint8_t(kx::CMD_COEF0 + sensor), kx::packedData(1.0f));
    link.sendWrite(uint8_t(kx::CMD_OFFSET0 + sensor), kx::packedData(0.0f));
}

void Corrections::clearCycles(int sensor)
{
    link.requestCycleReset(sensor);
}

void Corrections::activeClick(int sensor)
{
    // Setting the box from code emits toggled again, which re-enters here; the box is already
    // unticked then, so no further signal follows.
    if (!link.device().sensorPresent[sensor])
        sensors[size_t(sensor)].active->setChecked(false);
}

void Corrections::showPresence(int sensor, bool present)
{
    // Otherwise the frozen last value would be shown, plotted and registered as measured.
    QCheckBox *active = sensors[size_t(sensor)].active;
    bool &offWhileAbsent = offWhileAbsent_[size_t(sensor)];
    // Only an absence that unticks a ticked box sets the flag, so a box the operator unticked on
    // purpose stays unticked when the sensor returns.
    if (!present && active->isChecked()) {
        offWhileAbsent = true;
        active->setChecked(false);
    } else if (present && offWhileAbsent) {
        offWhileAbsent = false;
        active->setChecked(true);
    }
}

void Corrections::showReply(const ReplyEffect &effect)
{
    const DeviceParams &stan = link.device().Stan;
    switch (effect.kind) {
    case ReplyEffect::ZeroPosition:
        // A reply changes the shown text only when the dialog's sensor and mode match it, so an
        // unrelated reply never overwrites what is being edited.
        if (wartosc.channel == effect.sensor && editsZeroPosition())
            valueEdit->showConfirmed(FormatParameter(stan.UZP[effect.sensor]));
        break;
    case ReplyEffect::Offset:
        if (wartosc.channel == effect.sensor && !editsZeroPosition())
            valueEdit->showConfirmed(FormatParameter(stan.Offset[effect.sensor]));
        break;
    case ReplyEffect::Multiplier:
        if (mnoznik.channel == effect.sensor)
            multiplierEdit->showConfirmed(FormatParameter(stan.COEF[effect.sensor]));
        break;
    default:
        break;
    }
}
