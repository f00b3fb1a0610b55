#pragma once

#include <QString>

/// "--export RUN OUT.csv", for scripts: the chart points of a kept run (a path, or a file name in
/// `keptFolder`) written as the chart's CSV export writes them, in comma and point whatever the
/// locale, with no window. Returns the exit code: 0 when written, 1 otherwise; `report` says what
/// went wrong or what was passed over.
int exportKeptRun(const QString &run, const QString &out, const QString &keptFolder, QString *report);
