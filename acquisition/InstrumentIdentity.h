#pragma once

#include "DeviceState.h"

#include <QString>
#include <array>
#include <cstdint>

/// What tells one instrument from another of its type, as read when it connected: a lost
/// instrument is taken up again only if the one answering reads the same.
struct InstrumentIdentity {
    int32_t type = DeviceUnknown;
    int32_t hwVersion = 0;
    int32_t swVersion = 0;
    std::array<bool, 3> sensors{};

    static InstrumentIdentity of(const DeviceState &device);
};

/// How `now` differs from `was`, for the user: "KX520Q zamiast KX520S, czujniki 0, 1 zamiast
/// 0, 1, 2"; empty for the same instrument.
QString identityDifference(const InstrumentIdentity &was, const InstrumentIdentity &now);
