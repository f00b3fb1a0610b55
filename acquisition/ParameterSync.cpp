/*
 * Decides what the parameter synchronisation sends on each tick by comparing the wanted parameters
 * (Set) with the reported ones (Stan). Checks run in a fixed priority: pending cycle-counter
 * resets, a pending panel refresh, the first differing member in write order, any value never
 * reported, a resolution difference, then a sensor poll while idle. Float members are compared
 * through sameParameter, which rounds to thousandths. The file also builds the monitor's
 * Set-against-Stan listing and the status text.
 */
#include "ParameterSync.h"

#include "NumberFormat.h"

#include <cmath>

namespace {

using namespace kx;

FrameData byteData(int32_t value)
{
    // Only the low 8 bits reach the first data byte, e.g. 300 is sent as 44; the other bytes stay
    // zero.
    return {uint8_t(value), 0, 0, 0};
}

// Reads are asked for UZP first, then Res, lowest index first, one per call, until all six Recv
// flags are set.
std::optional<SyncRequest> missingValue(const ParamFlags &recv)
{
    for (int i = 0; i < 3; ++i)
        if (!recv.UZP[i])
            return SyncRequest{false, uint8_t(CMD_UZP0 + i)};
    for (int i = 0; i < 3; ++i)
        if (!recv.Res[i])
            return SyncRequest{false, uint8_t(CMD_RES0 + i)};
    return std::nullopt;
}

// Checked by tick only after every other member matches and all values have been reported.
std::optional<SyncRequest> resolutionDifference(const DeviceParams &set, const DeviceParams &stan)
{
    for (int i = 0; i < 3; ++i)
        if (!sameParameter(set.Res[i], stan.Res[i]))
            return SyncRequest{true, uint8_t(CMD_RES0 + i), packedData(set.Res[i])};
    return std::nullopt;
}

QString listingLine(const QString &member, const QString &wanted, const QString &reported)
{
    return QStringLiteral("Set.%1=%2 , Stan.%1=%3").arg(member, wanted, reported);
}

QString floatText(float value)
{
    return FormatGeneral(double(value));
}

} // namespace

bool sameParameter(float wanted, float reported)
{
    // NaN on either side counts as a difference, so a member holding NaN always yields a request.
    if (std::isnan(wanted) || std::isnan(reported))
        return false;
    // Example: 1.2344 and 1.2341 both round to 1.234 and match; 1.2346 rounds to 1.235 and does
    // not.
    return RoundDecimal(wanted, -3) == RoundDecimal(reported, -3);
}

std::optional<SyncRequest> firstDifference(const DeviceParams &set, const DeviceParams &stan)
{
    // The write order is LED, OnTime, PK1, PK2, decp, Beep, sensors, mode, then COEF, UZP and
    // Offset for each channel. Only the first difference is returned, so later members wait until
    // earlier ones match.
    if (stan.LED != set.LED)
        return SyncRequest{true, CMD_LED, byteData(set.LED)};
    if (stan.OnTime != set.OnTime)
        return SyncRequest{true, CMD_ONTIME, packedData(set.OnTime)};
    if (!sameParameter(set.PK1, stan.PK1))
        return SyncRequest{true, CMD_PK1, packedData(set.PK1)};
    if (!sameParameter(set.PK2, stan.PK2))
        return SyncRequest{true, CMD_PK2, packedData(set.PK2)};
    if (stan.decp != set.decp)
        return SyncRequest{true, CMD_DECP, byteData(set.decp)};
    if (stan.Beep != set.Beep)
        return SyncRequest{true, CMD_BEEP, byteData(set.Beep)};
    // Unlike byteData, the sensor count goes in the last data byte.
    if (stan.Q_NR != set.Q_NR)
        return SyncRequest{true, CMD_SENSORS, {0, 0, 0, uint8_t(set.Q_NR)}};
    if (stan.mode != set.mode)
        return SyncRequest{true, CMD_MODE, byteData(set.mode)};
    for (int i = 0; i < 3; ++i)
        if (!sameParameter(set.COEF[i], stan.COEF[i]))
            return SyncRequest{true, uint8_t(CMD_COEF0 + i), packedData(set.COEF[i])};
    for (int i = 0; i < 3; ++i)
        if (!sameParameter(set.UZP[i], stan.UZP[i]))
            return SyncRequest{true, uint8_t(CMD_UZP0 + i), packedData(set.UZP[i])};
    for (int i = 0; i < 3; ++i)
        if (!sameParameter(set.Offset[i], stan.Offset[i]))
            return SyncRequest{true, uint8_t(CMD_OFFSET0 + i), packedData(set.Offset[i])};
    return std::nullopt;
}

SyncTick ParameterSync::tick(DeviceState &device, bool deviceFound, bool GO, const ChannelState &channels)
{
    SyncTick result;
    // With no device found nothing is sent, not even pending resets, and the poll countdown does
    // not move.
    if (!deviceFound)
        return result;
    // Resets ride along with whatever else this tick sends.
    for (int i = 0; i < 3; ++i) {
        if (!cycleResetPending[i])
            continue;
        // A reset counts as done once the channel's cycle count reads zero; until then the clear
        // command is repeated on every tick.
        if (channels.cycleCount[i] == 0.0f)
            cycleResetPending[i] = false;
        else
            result.requests.push_back({true, uint8_t(CMD_CLRCYC0 + i)});
    }
    // While the refresh is pending, only reset commands go out; synchronisation resumes once the
    // flag is cleared.
    if (device.panelRefreshPending) {
        // Cleared by whoever refreshes, once the panel shows the reported values.
        result.refreshPanel = true;
        return result;
    }
    // At most one parameter request goes out per tick: writes first, then reads, then resolution
    // writes.
    if (auto request = firstDifference(device.Set, device.Stan)) {
        result.requests.push_back(*request);
        return result;
    }
    if (auto request = missingValue(device.Recv)) {
        result.requests.push_back(*request);
        return result;
    }
    if (auto request = resolutionDifference(device.Set, device.Stan)) {
        result.requests.push_back(*request);
        return result;
    }
    // The countdown moves only on idle ticks with nothing else to send. It starts at 0, so the
    // first such tick polls: 0 becomes -1, a poll is sent and the countdown is reset to 8. It then
    // runs 7 down to 0 without polling and reaches -1 again on the ninth idle tick.
    if (!GO && --pollCountdown < 0) {
        pollCountdown = kPollEveryTicks - 1;
        // The poll is a read of the sensor command, carrying the wanted sensor count in the last
        // byte, like the write.
        result.requests.push_back({false, CMD_SENSORS, {0, 0, 0, uint8_t(device.Set.Q_NR)}});
    }
    return result;
}

// Builds one line per member as "Set.X=wanted , Stan.X=reported", followed by the three
// acquisition flags; OnTime and Q_NR are cast to integers for printing.
QStringList syncListing(const DeviceState &device, const AcquisitionState &acquisition)
{
    const DeviceParams &set = device.Set;
    const DeviceParams &stan = device.Stan;
    QStringList lines = {
        listingLine("LED", QString::number(set.LED), QString::number(stan.LED)),
        listingLine("OnTime", QString::number(uint32_t(set.OnTime)), QString::number(uint32_t(stan.OnTime))),
        listingLine("PK1", floatText(set.PK1), floatText(stan.PK1)),
        listingLine("PK2", floatText(set.PK2), floatText(stan.PK2)),
        listingLine("decp", QString::number(set.decp), QString::number(stan.decp)),
        listingLine("mode", QString::number(set.mode), QString::number(stan.mode)),
        listingLine("Beep", QString::number(set.Beep), QString::number(stan.Beep)),
        listingLine("Q_NR", QString::number(int32_t(set.Q_NR)), QString::number(int32_t(stan.Q_NR))),
    };
    for (int i = 0; i < 3; ++i)
        lines << listingLine(QStringLiteral("COEF[%1]").arg(i), floatText(set.COEF[i]), floatText(stan.COEF[i]));
    for (int i = 0; i < 3; ++i)
        lines << listingLine(QStringLiteral("UZP[%1]").arg(i), floatText(set.UZP[i]), floatText(stan.UZP[i]));
    for (int i = 0; i < 3; ++i)
        lines << listingLine(QStringLiteral("Res[%1]").arg(i), floatText(set.Res[i]), floatText(stan.Res[i]));
    lines << QStringLiteral("Device.GO=%1").arg(int(acquisition.GO))
          << QStringLiteral("Device.zapytanie=%1").arg(int(acquisition.zapytanie))
          << QStringLiteral("Device.bledna_transmisja=%1").arg(acquisition.bledna_transmisja);
    return lines;
}

// A lost connection outranks every other state. No text is returned only when no device is found
// while GO is set, and the caller then keeps the status it shows.
std::optional<QString> statusText(bool deviceFound, bool GO, bool awaitingReturn)
{
    if (awaitingReturn)
        return QStringLiteral("brak połączenia");
    if (deviceFound)
        return GO ? QStringLiteral("praca") : QStringLiteral("gotowy do pracy");
    if (!GO)
        return QStringLiteral("nie wykryto");
    return std::nullopt;
}
