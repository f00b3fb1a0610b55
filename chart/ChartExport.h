#pragma once

#include "ChartExportFile.h"
#include "Progress.h"
#include "SavedFile.h"

#include <QObject>
#include <QPixmap>

#include <functional>

class BackgroundJob;
class ChartData;
class QCustomPlot;
class QWidget;

/// The chart saved as a bitmap, a JPEG picture (both as they stand on screen: the current
/// page and zoom) or a spreadsheet or CSV file of all points, and the general export window.
/// A name typed without an extension gets the chosen format's; the spreadsheet dialog writes
/// what the name's extension says.
class ChartExport : public QObject {
    Q_OBJECT

public:
    ChartExport(QCustomPlot *plot, const ChartData &data, UserDialogs &dialogs, QObject *parent = nullptr);

    void BitBtn10Click(); ///< bitmap
    void BitBtn11Click(); ///< spreadsheet or CSV
    void BitBtn12Click(); ///< JPEG, then the general export window; nothing when cancelled

    /// Writes the chart as it is on screen in `format` ("BMP", "JPG", "PNG"), whatever
    /// the name's extension; a message says why when it cannot be written.
    bool savePicture(const QString &path, const char *format);
    /// The chart as it is on screen on a landscape PDF page.
    bool savePdf(const QString &path);
    /// The chart as it stands on screen, under a title line (pictureTitle) and without the
    /// legend's check boxes.
    QPixmap picture() const;
    /// The instrument the title line names.
    void setInstrument(const QString &name) { instrument_ = name; }

    /// How the points go into a file; `progress` returns false once the user cancelled.
    using PointsWriter = std::function<Outcome(const ChartData &chart, const QString &path, const Progress &progress)>;
    /// Writes all points as they are now into `path` in the background, with a progress window
    /// after 400 ms; recording goes on meanwhile. A failure is reported when it ends; a cancel
    /// leaves the file as it was and says nothing.
    void exportPoints(const QString &path, PointsWriter write);
    bool exporting() const;

signals:
    /// An export of the points copied them as they are now, and later wrote them all.
    void pointsCopied();
    void pointsWritten();
    /// A picture or the points were written whole into `path`.
    void fileSaved(const QString &path);

private:
    bool write(const QString &path, const std::function<bool(QIODevice &out, QString &reason)> &content);
    void report(const QString &path, const QString &reason);

    QCustomPlot *plot;
    const ChartData &data;
    QString instrument_;
    UserDialogs &dialogs;
    BackgroundJob *job;
    ExportFileDialog SaveDialog1;
    ExportFileDialog SaveDialog2;
};
