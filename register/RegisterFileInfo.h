#pragma once

#include "RunDetails.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>

class RegisterStore;

/// What the register files' header lines describe, read when the file is saved. The duration
/// is the rows' own, not the acquisition time at saving.
struct RegisterFileInfo {
    QString deviceTypeName = QStringLiteral("<nierozpoznane>");
    bool continuous = false; ///< "Próbkowanie ciągłe:" now, for rows that do not tell how they were sampled
    int periodMs = 100;      ///< the sampling period
    QDateTime now;
    /// Per channel: the sensor is present and its "Aktywny" box is checked.
    std::array<bool, 3> channelShown = {true, true, true};
    /// Written after the sampling lines, a line per filled field; nothing when none is.
    RunDetails details;
};

/// The channels whose columns the files hold: those shown now, and any other that has a reading
/// in the table, so that saving never drops registered measurements.
std::array<bool, 3> writtenChannels(const RegisterFileInfo &info, const RegisterStore &store);

/// Whether the header states continuous sampling: when any row was taken so, since a period
/// would not describe it; as the sampling is set now when no row tells.
bool sampledContinuously(const RegisterFileInfo &info, const RegisterStore &store);

/// The duration the header states: the rows' span, to the milliseconds their times show.
double registerDuration(const RegisterStore &store);
