/*
 * Derives header values for saved register files from the current settings and the stored rows.
 */
#include "RegisterFileInfo.h"

#include "NumberFormat.h"
#include "RegisterStore.h"

std::array<bool, 3> writtenChannels(const RegisterFileInfo &info, const RegisterStore &store)
{
    std::array<bool, 3> written{};
    for (int k = 0; k < 3; ++k)
        written[size_t(k)] = info.channelShown[size_t(k)] || store.channelHasReading(k);
    return written;
}

bool sampledContinuously(const RegisterFileInfo &info, const RegisterStore &store)
{
    // Row flags win over settings: any continuous row gives true, else any timed row gives false;
    // only then does info.continuous decide.
    if (store.sampling() & RegisterRow::Continuous)
        return true;
    if (store.sampling() & RegisterRow::Timed)
        return false;
    return info.continuous;
}

double registerDuration(const RegisterStore &store)
{
    return RoundDecimal(store.duration(), -3);
}
