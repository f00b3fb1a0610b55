/*
 * Builds an instrument's identity from the device state read when it connected, and describes for
 * the user how two identities differ. identityDifference compares type, hardware version, software
 * version and sensors in that order, and joins each differing item with commas, so an empty result
 * means the same instrument.
 */
#include "InstrumentIdentity.h"

#include "ConnectionSequence.h"

#include <QStringList>

namespace {

QString typeText(int32_t type)
{
    // A type that modelName does not know still prints, as a fixed placeholder.
    return modelName(type).value_or(QStringLiteral("<nierozpoznane>"));
}

QString sensorsText(const std::array<bool, 3> &sensors)
{
    QStringList present;
    for (int i = 0; i < 3; ++i)
        if (sensors[i])
            present << QString::number(i);
    // Present sensors print as their indices, e.g. {true, false, true} gives "0, 2"; with none
    // present a fixed word is used instead.
    return present.isEmpty() ? QStringLiteral("żadnych") : present.join(QStringLiteral(", "));
}

} // namespace

InstrumentIdentity InstrumentIdentity::of(const DeviceState &device)
{
    return {device.deviceType,
            device.hwVersion,
            device.swVersion,
            {device.sensorPresent[0], device.sensorPresent[1], device.sensorPresent[2]}};
}

QString identityDifference(const InstrumentIdentity &was, const InstrumentIdentity &now)
{
    QStringList differences;
    // Versions and sensors are compared by their printed text; each item reads as the new value
    // followed by the old one.
    const auto differ = [&](const QString &what, const QString &before, const QString &after) {
        if (before != after)
            differences << QStringLiteral("%1 %2 zamiast %3").arg(what, after, before);
    };
    if (was.type != now.type)
        differences << QStringLiteral("%1 zamiast %2").arg(typeText(now.type), typeText(was.type));
    differ(QStringLiteral("wersja sprzętu"), versionText(was.hwVersion), versionText(now.hwVersion));
    differ(QStringLiteral("wersja oprogramowania"), versionText(was.swVersion), versionText(now.swVersion));
    differ(QStringLiteral("czujniki"), sensorsText(was.sensors), sensorsText(now.sensors));
    return differences.join(QStringLiteral(", "));
}
