#pragma once

#include "Outcome.h"

#include <QString>

/// "--export RUN OUT.csv", for scripts: the chart points of a kept run (a path, or a file name in
/// `keptFolder`) written as the chart's CSV export writes them, in comma and point whatever the
/// locale, with no window. Done with what was passed over (damaged blocks; empty when nothing), or
/// failed with why, after what was passed over.
OutcomeOf<QString> exportKeptRun(const QString &run, const QString &out, const QString &keptFolder);
