#pragma once

#include "CsvExport.h"
#include "SavedFile.h"

#include <QString>

#include <cstddef>

class ChartData;

/// Writes all points of all series as an Office Open XML workbook, row by row in constant
/// memory: a frozen title row "Index", then per series its X, its time in UTC and in local time
/// (spreadsheet dates, to the millisecond) and its Y, all numbers as numbers; a NaN reading is
/// the text "NaN". A Y that is a float32 (every reading) is written as the shortest decimal of
/// that float, so the cell shows what the instrument sent and reads back as its float exactly.
/// Points past `rowsPerSheet` go on to further sheets "Wykres 2", "Wykres 3", …
/// with the titles again, then a sheet "Notatki" of the notes and "Informacje" of the run's
/// details when there are any. `progress` as for the CSV; nothing is left under `path` unless all
/// was written.
Outcome saveXlsx(const ChartData &chart, const QString &path, const Progress &progress = {});
/// saveXlsx with sheets of `rowsPerSheet` rows below their titles.
Outcome saveXlsxSheets(const ChartData &chart, const QString &path, std::size_t rowsPerSheet,
                       const Progress &progress = {});
