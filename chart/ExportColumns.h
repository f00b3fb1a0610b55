/*
 * Builds the CSV and spreadsheet column titles from a series' title with a fixed suffix. For a
 * series titled "Czujnik 0", xTitle gives "Czujnik 0 X" and timeTitle gives "Czujnik 0 czas UTC".
 */
#pragma once

#include "ChartData.h"

#include <QString>

/// Column titles shared by the spreadsheet and the CSV export.
namespace ExportColumns {
inline QString indexTitle()
{
    return QStringLiteral("Index");
}
inline QString colourTitle(const SeriesStyle &style)
{
    return style.title + QStringLiteral(" Kolor");
}
inline QString xTitle(const SeriesStyle &style)
{
    return style.title + QStringLiteral(" X");
}
inline QString timeTitle(const SeriesStyle &style)
{
    return style.title + QStringLiteral(" czas UTC");
}
inline QString localTimeTitle(const SeriesStyle &style)
{
    return style.title + QStringLiteral(" czas lokalny");
}
inline QString yTitle(const SeriesStyle &style)
{
    return style.title + QStringLiteral(" Y");
}
} // namespace ExportColumns
