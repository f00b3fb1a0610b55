/*
 * Turns one sample into chart points: series 0 to 2 get one only for an active channel, and series
 * 3 and 4 always get an output line level.
 */
#include "SamplePoints.h"

#include "ChartData.h"

std::int64_t outputLineLevel(std::int32_t H, std::uint8_t state, std::int32_t F)
{
    // The cast comes before the multiply; H = 5, state 2, F = 1 gives 11.
    return std::int64_t(H) * state + F;
}

void appendSamplePoints(ChartData &chart, const ChartSample &sample)
{
    for (int i = 0; i < 3; ++i) {
        if (sample.active[i])
            chart.addPoint(i, sample.run, sample.measTime, sample.channelValue[i]);
    }
    chart.addPoint(3, sample.run, sample.measTime, double(outputLineLevel(sample.H1, sample.pk1State, sample.F1)));
    chart.addPoint(4, sample.run, sample.measTime, double(outputLineLevel(sample.H2, sample.pk2State, sample.F2)));
}
