/*
 * Collects the title's parts in order and joins them with dashes: the instrument when named, the
 * local start of the first non-empty series' first point, the view's span in seconds, then each
 * filled detail.
 */
#include "PictureTitle.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

QString pictureTitle(const QString &instrument, const ChartData &chart, double viewFrom, double viewTo)
{
    QStringList parts;
    if (!instrument.isEmpty())
        parts << instrument;
    std::optional<qint64> start;
    // The loop stops at the first series, in index order, that holds a point.
    for (int i = 0; i < ChartData::SeriesCount && !start; ++i) {
        const PointSeries &series = chart.series(i);
        if (!series.empty())
            start = chart.utcAt(series.run(0), series.x(0));
    }
    if (start)
        parts << QStringLiteral("przebieg od ") +
                     QDateTime::fromMSecsSinceEpoch(*start).toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    const QLocale locale;
    const auto seconds = [&](double s) { return locale.toString(s, 'g', 8); };
    parts << QStringLiteral("czas %1–%2 s").arg(seconds(viewFrom), seconds(viewTo));
    for (const auto &[label, text] : chart.details().filled())
        parts << label + QStringLiteral(": ") + text;
    return parts.join(QStringLiteral(" — "));
}
