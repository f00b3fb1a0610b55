/*
 * Drives the instrument's connection sequence as a step number advanced by one call to tick at a
 * time. wizardWait maps each waiting step to the read it repeats and the test that ends it. tick
 * sends that read until the test passes, then moves on and restarts the tick count. Step 1 clears
 * the type and asks for identification; step 25 builds the wanted values with mergeWanted and
 * returns to idle. forgetParameters clears received flags before a connection, and versionText and
 * modelName format what was read.
 */
#include "ConnectionSequence.h"

#include "ProtocolFrame.h"

using namespace kx;

std::optional<WizardWait> wizardWait(int32_t step)
{
    // The give-up count for steps 3 to 24; identification (step 2) shows its failure sooner, after
    // 5 ticks.
    constexpr int kLimit = 10;
    switch (step) {
    case 2:
        // Any nonzero type ends the step, a model modelName knows or not.
        return WizardWait{CMD_IDENT, 5, [](const DeviceState &d) { return d.deviceType != 0; }};
    case 3:
        return WizardWait{CMD_HWVER, kLimit, [](const DeviceState &d) { return d.hwVersion != 0; }};
    case 4:
        return WizardWait{CMD_SWVER, kLimit, [](const DeviceState &d) { return d.swVersion != 0; }};
    case 5:
        return WizardWait{CMD_SENSORS, kLimit, [](const DeviceState &d) { return d.Recv.presenceKnown; }};
    case 6:
        return WizardWait{CMD_ONTIME, kLimit, [](const DeviceState &d) { return d.Recv.OnTime; }};
    case 7:
        return WizardWait{CMD_MODE, kLimit, [](const DeviceState &d) { return d.Recv.mode; }};
    case 8:
        return WizardWait{CMD_PK1, kLimit, [](const DeviceState &d) { return d.Recv.PK1; }};
    case 9:
        return WizardWait{CMD_PK2, kLimit, [](const DeviceState &d) { return d.Recv.PK2; }};
    case 10:
        return WizardWait{CMD_LED, kLimit, [](const DeviceState &d) { return d.Recv.LED; }};
    case 11:
        return WizardWait{CMD_BEEP, kLimit, [](const DeviceState &d) { return d.Recv.Beep; }};
    case 12:
        return WizardWait{CMD_DECP, kLimit, [](const DeviceState &d) { return d.Recv.decp; }};
    case 13:
        return WizardWait{CMD_UZP0, kLimit, [](const DeviceState &d) { return d.Recv.UZP[0]; }};
    case 14:
        return WizardWait{CMD_UZP1, kLimit, [](const DeviceState &d) { return d.Recv.UZP[1]; }};
    case 15:
        return WizardWait{CMD_UZP2, kLimit, [](const DeviceState &d) { return d.Recv.UZP[2]; }};
    case 16:
        return WizardWait{CMD_OFFSET0, kLimit, [](const DeviceState &d) { return d.Recv.Offset[0]; }};
    case 17:
        return WizardWait{CMD_OFFSET1, kLimit, [](const DeviceState &d) { return d.Recv.Offset[1]; }};
    case 18:
        return WizardWait{CMD_OFFSET2, kLimit, [](const DeviceState &d) { return d.Recv.Offset[2]; }};
    case 19:
        return WizardWait{CMD_COEF0, kLimit, [](const DeviceState &d) { return d.Recv.COEF[0]; }};
    case 20:
        return WizardWait{CMD_COEF1, kLimit, [](const DeviceState &d) { return d.Recv.COEF[1]; }};
    case 21:
        return WizardWait{CMD_COEF2, kLimit, [](const DeviceState &d) { return d.Recv.COEF[2]; }};
    case 22:
        return WizardWait{CMD_RES0, kLimit, [](const DeviceState &d) { return d.Recv.Res[0]; }};
    case 23:
        return WizardWait{CMD_RES1, kLimit, [](const DeviceState &d) { return d.Recv.Res[1]; }};
    case 24:
        return WizardWait{CMD_RES2, kLimit, [](const DeviceState &d) { return d.Recv.Res[2]; }};
    default:
        return std::nullopt;
    }
}

void ConnectionSequence::forgetParameters(DeviceState &device)
{
    // Copied before the reset so that the presence and the three resolutions survive it.
    const ParamFlags kept = device.Recv;
    device.Recv = ParamFlags{};
    device.Recv.presenceKnown = kept.presenceKnown;
    std::copy(std::begin(kept.Res), std::end(kept.Res), std::begin(device.Recv.Res));
}

SequenceTick ConnectionSequence::tick(DeviceState &device)
{
    SequenceTick result;
    const int running = step_;
    result.step = running;
    const std::optional<WizardWait> wait = wizardWait(running);
    if (running == WizardIdentify) {
        device.deviceType = DeviceUnknown;
        result.request = CMD_IDENT;
        result.completedStep = WizardIdentify;
        // setStep also zeroes ticks_, so step 2 gets its full five ticks.
        setStep(WizardFirstWait);
    } else if (running == WizardFinish) {
        setStep(WizardIdle);
        // The instrument's values become the wanted ones, except the resolutions the panel holds
        // and, when resuming, what the user changed while the line was gone.
        device.Set = mergeWanted(device.Set, wantedAtLoss_.value_or(device.Set), device.Stan);
        wantedAtLoss_.reset();
        result.completedStep = WizardFinish;
        result.finished = true;
    } else if (wait) {
        if (wait->arrived(device)) {
            // An unknown type still passes step 2 but leaves namedType as it was, so the displayed
            // name stays the previous one.
            if (running == WizardFirstWait && modelName(device.deviceType))
                device.namedType = device.deviceType;
            result.completedStep = running;
            // From step 24 this reaches WizardFinish, which the next tick handles without sending
            // anything.
            setStep(running + 1);
        } else {
            result.request = wait->request;
        }
    }
    // Counted after setStep, so the tick that completes a step already counts as the next step's
    // first. Example with limit 10: entered that way, failure shows on its tenth own tick without
    // the value, and stays set on each later tick; the step is never left on failure.
    if (wait && ++ticks_ > wait->tickLimit)
        result.showFailure = true;
    return result;
}

DeviceParams mergeWanted(const DeviceParams &wanted, const DeviceParams &atLoss, const DeviceParams &reported)
{
    DeviceParams merged = reported;
    // Example: wanted PK1 5, atLoss 3, reported 4 gives 5; wanted 3 equal to atLoss 3 gives the
    // reported 4.
    const auto keepChanged = [](auto &into, const auto &now, const auto &before) {
        if (now != before)
            into = now;
    };
    keepChanged(merged.PK1, wanted.PK1, atLoss.PK1);
    keepChanged(merged.PK2, wanted.PK2, atLoss.PK2);
    keepChanged(merged.Q_NR, wanted.Q_NR, atLoss.Q_NR);
    keepChanged(merged.LED, wanted.LED, atLoss.LED);
    keepChanged(merged.decp, wanted.decp, atLoss.decp);
    keepChanged(merged.Beep, wanted.Beep, atLoss.Beep);
    keepChanged(merged.mode, wanted.mode, atLoss.mode);
    keepChanged(merged.OnTime, wanted.OnTime, atLoss.OnTime);
    for (int i = 0; i < 3; ++i) {
        keepChanged(merged.UZP[i], wanted.UZP[i], atLoss.UZP[i]);
        keepChanged(merged.Offset[i], wanted.Offset[i], atLoss.Offset[i]);
        keepChanged(merged.COEF[i], wanted.COEF[i], atLoss.COEF[i]);
        // Taken from wanted whatever the instrument reported.
        merged.Res[i] = wanted.Res[i];
    }
    return merged;
}

QString versionText(int32_t version)
{
    QString text = QString::number(version);
    // Example: 105 becomes "1.05".
    text.insert(1, QLatin1Char('.'));
    return text;
}

std::optional<QString> modelName(int32_t deviceType)
{
    switch (deviceType) {
    case DeviceKX520Q:
        return QStringLiteral("KX520Q");
    case DeviceVN6R:
        return QStringLiteral("VN6R");
    case DeviceKX520S:
        return QStringLiteral("KX520S");
    // Includes DeviceUnknown, so an unidentified instrument has no name.
    default:
        return std::nullopt;
    }
}
