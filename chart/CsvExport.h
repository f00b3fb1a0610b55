#pragma once

#include "CsvFormat.h"
#include "Progress.h"
#include "SavedFile.h"

#include <QString>

#include <functional>

class ChartData;
class QIODevice;

/// Writes all points of all series as text in Windows-1250 with CR LF line ends, numbers with
/// the shortest exact digits. When every series with points has them at the same times (as
/// when all channels were active throughout), one time column serves them all:
/// "Index,czas [s],czas UTC,czas lokalny,Czujnik 0,…,PK2". Otherwise each series has its own:
/// "Index,Czujnik 0 X,Czujnik 0 czas UTC,Czujnik 0 czas lokalny,Czujnik 0 Y,…", with empty
/// fields where a series has no point. UTC is "…Z", the local time ISO 8601 with its offset.
/// A chart with notes has a last column "notatka": each note on the first line at or after its time.
/// The run's details, when entered, come first, a line each ("operator,Jan Nowak").
/// `progress` hears of the lines written now and then; false from it abandons the file.
bool writeCsv(const ChartData &chart, QIODevice &out, QString &reason, const Progress &progress = {},
              const CsvFormat &format = {});

/// writeCsv into `path` in the format of the user's locale; nothing is left under `path` when
/// it fails or is abandoned.
Outcome saveCsv(const ChartData &chart, const QString &path, const Progress &progress = {});
/// saveCsv in the other format: comma and point where the locale takes semicolons, and the reverse.
Outcome saveOtherCsv(const ChartData &chart, const QString &path, const Progress &progress = {});
/// saveCsv in comma and point, whatever the locale: the command line's, for scripts.
Outcome savePlainCsv(const ChartData &chart, const QString &path, const Progress &progress = {});
