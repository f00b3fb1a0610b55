#pragma once

#include "ChartData.h"

#include <QString>

/// The line above an exported picture, so that it tells what it shows on its own: the
/// instrument, when the chart's first run began (when its points are dated) and the time span in
/// view, then the run's details that are filled, e.g.
/// "KX520S — przebieg od 13.12.2026 08:00:00 — czas 0–99 s — operator: Jan Nowak".
QString pictureTitle(const QString &instrument, const ChartData &chart, double viewFrom, double viewTo);
