#pragma once

#include "NumberFormat.h"

#include <optional>

class QWidget;
class UserDialogs;

/// What the fields the operator types numbers into accept. The instrument's own ranges where it
/// has them; the rest keeps values to what the instrument and the operator can make sense of.
namespace limits {

/// Degrees within one turn, as the readings are.
inline const NumberLimits thresholdP1{.field = QStringLiteral("Wartość Progowa P1"),
                                      .lowest = 0,
                                      .highest = 360,
                                      .unit = QStringLiteral("°"),
                                      .whole = false,
                                      .roundTo = -3,
                                      .zeroRefused = false};
inline const NumberLimits thresholdP2{.field = QStringLiteral("Wartość Progowa P2"),
                                      .lowest = 0,
                                      .highest = 360,
                                      .unit = QStringLiteral("°"),
                                      .whole = false,
                                      .roundTo = {},
                                      .zeroRefused = false};
/// The range of the box's arrows.
inline const NumberLimits onTime{.field = QStringLiteral("Czas włączenia"),
                                 .lowest = 1,
                                 .highest = 32732,
                                 .unit = QStringLiteral(" ms"),
                                 .whole = true,
                                 .roundTo = {},
                                 .zeroRefused = false};
inline const NumberLimits led{.field = QStringLiteral("Jasność LED"),
                              .lowest = 0,
                              .highest = 9,
                              .unit = {},
                              .whole = true,
                              .roundTo = {},
                              .zeroRefused = false};
inline const NumberLimits decimals{.field = QStringLiteral("Ilość cyfr po przecinku"),
                                   .lowest = 0,
                                   .highest = 6,
                                   .unit = {},
                                   .whole = true,
                                   .roundTo = {},
                                   .zeroRefused = false};
/// At least one step a turn, at most the 15 bits of the largest listed resolution.
inline const NumberLimits resolution{.field = QStringLiteral("Rozdzielczość czujnika"),
                                     .lowest = 1,
                                     .highest = 32768,
                                     .unit = {},
                                     .whole = true,
                                     .roundTo = {},
                                     .zeroRefused = false};
/// One turn either way.
inline const NumberLimits zeroPosition{.field = QStringLiteral("Poz. zero"),
                                       .lowest = -360,
                                       .highest = 360,
                                       .unit = QStringLiteral("°"),
                                       .whole = false,
                                       .roundTo = -3,
                                       .zeroRefused = false};
inline const NumberLimits offset{.field = QStringLiteral("Offset"),
                                 .lowest = -360,
                                 .highest = 360,
                                 .unit = QStringLiteral("°"),
                                 .whole = false,
                                 .roundTo = -3,
                                 .zeroRefused = false};
/// A factor: not 0, which would wipe the reading out, and small enough for a float to keep its thousandths.
inline const NumberLimits multiplier{.field = QStringLiteral("Mnożnik"),
                                     .lowest = -10000,
                                     .highest = 10000,
                                     .unit = {},
                                     .whole = false,
                                     .roundTo = -3,
                                     .zeroRefused = true};
/// Beyond a minute the readout looks dead rather than slow.
inline const NumberLimits samplingPeriod{.field = QStringLiteral("Próbkowanie co"),
                                         .lowest = 10,
                                         .highest = 60000,
                                         .unit = QStringLiteral(" ms"),
                                         .whole = true,
                                         .roundTo = {},
                                         .zeroRefused = false};

} // namespace limits

/// The number typed for a field, or none once the user has been told why it is refused.
std::optional<double> takeNumber(const QString &text, const NumberLimits &limits, UserDialogs &dialogs);

/// The accepted values as the field's tooltip, there before anything is typed.
void showLimits(QWidget *field, const NumberLimits &limits);
