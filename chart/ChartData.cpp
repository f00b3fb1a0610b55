#include "ChartData.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Lime = 0xFF00FF00;
constexpr QRgb Aqua = 0xFF00FFFF;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Orange = 0xFFFF8000;
} // namespace

ChartData::ChartData()
    : styles_{{
          {QStringLiteral("Czujnik 0"), Red, Red, false},
          {QStringLiteral("Czujnik 1"), Lime, Lime, false},
          {QStringLiteral("Czujnik 2"), Aqua, Aqua, false},
          {QStringLiteral("PK1"), White, White, true},
          // PK2 is drawn orange, yet its points are handed over white.
          {QStringLiteral("PK2"), Orange, White, true},
      }}
{
}

void ChartData::clear()
{
    for (auto &series : series_)
        series.clear();
    gaps_.clear();
    anchors_.clear();
}

std::vector<ClockAnchor>::const_iterator ChartData::firstAnchorAfter(double x) const
{
    return std::upper_bound(anchors_.begin(), anchors_.end(), x,
                            [](double at, const ClockAnchor &anchor) { return at < anchor.x; });
}

void ChartData::anchorClock(double x, qint64 utcMs)
{
    anchors_.insert(firstAnchorAfter(x), {x, utcMs});
}

std::optional<qint64> ChartData::utcAt(double x) const
{
    const auto after = firstAnchorAfter(x);
    if (after == anchors_.begin())
        return std::nullopt;
    const ClockAnchor &anchor = *(after - 1);
    return anchor.utcMs + qint64(std::llround((x - anchor.x) * 1000));
}

void ChartData::addGap(double at)
{
    gaps_.insert(std::upper_bound(gaps_.begin(), gaps_.end(), at), at);
}

bool ChartData::gapBetween(double from, double to) const
{
    const auto next = std::lower_bound(gaps_.begin(), gaps_.end(), from);
    return next != gaps_.end() && *next < to;
}

std::size_t ChartData::longestSeries() const
{
    std::size_t longest = 0;
    for (const auto &series : series_)
        longest = std::max(longest, series.size());
    return longest;
}
