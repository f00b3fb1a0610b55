#pragma once

#include <cmath>
#include <cstddef>

/// Count, extremes (with the positions of their first occurrence), mean and the sum of squared
/// deviations of a run of values, kept so that two adjacent runs merge into the summary of both
/// without their values (Chan's pairwise update: no cancellation at a day's count). NaN values
/// are not counted.
struct ValueSpread {
    std::size_t count = 0;
    double min = 0;
    double max = 0;
    std::size_t minAt = 0;
    std::size_t maxAt = 0;
    double mean = 0;
    double squaredDeviations = 0;

    void add(std::size_t at, double value)
    {
        if (std::isnan(value))
            return;
        if (count == 0 || value < min) {
            min = value;
            minAt = at;
        }
        if (count == 0 || value > max) {
            max = value;
            maxAt = at;
        }
        ++count;
        const double delta = value - mean;
        mean += delta / double(count);
        squaredDeviations += delta * (value - mean);
    }

    /// Takes in the summary of values that follow these; its positions moved by `offset`.
    void merge(const ValueSpread &later, std::size_t offset = 0)
    {
        if (later.count == 0)
            return;
        if (count == 0 || later.min < min) {
            min = later.min;
            minAt = later.minAt + offset;
        }
        if (count == 0 || later.max > max) {
            max = later.max;
            maxAt = later.maxAt + offset;
        }
        const double n = double(count) + double(later.count);
        const double delta = later.mean - mean;
        mean += delta * double(later.count) / n;
        squaredDeviations += later.squaredDeviations + delta * delta * double(count) * double(later.count) / n;
        count += later.count;
    }

    /// The sample standard deviation (n − 1), as spreadsheets' STDEV gives it; 0 below two values.
    double standardDeviation() const { return count > 1 ? std::sqrt(squaredDeviations / double(count - 1)) : 0.0; }
};
