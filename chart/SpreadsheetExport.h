#pragma once

#include "Progress.h"
#include "SavedFile.h"

#include <QString>

#include <cstddef>
#include <functional>

class ChartData;
class QIODevice;

/// Most points a series may have for the spreadsheet: its row numbers are 16-bit and row 0 holds the titles.
constexpr std::size_t SpreadsheetMaxPoints = 65534;

/// Writes all points of all series as a binary worksheet: a header row of column
/// titles, then one row per point position with the index, and per series an
/// optional colour column, an optional X column and the Y column. Refuses, with
/// the reason and without writing a byte, a chart with more than SpreadsheetMaxPoints
/// points in a series. `progress` hears of the rows written, before each row and once all
/// are written; false from it abandons the sheet.
bool writeSpreadsheet(const ChartData &chart, QIODevice &out, QString &reason, const Progress &progress = {});

/// writeSpreadsheet into `path`; when it fails or is abandoned, whatever was under `path`
/// stays as it was.
Outcome saveSpreadsheet(const ChartData &chart, const QString &path, const Progress &progress = {});
