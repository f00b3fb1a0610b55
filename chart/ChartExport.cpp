/*
 * Turns the on-screen chart into files. Pictures (BMP, JPEG, PNG, PDF) are rendered at once from
 * picture() and written through write(), which reports failures and emits fileSaved. The points go
 * through exportPoints, which copies ChartData and hands the copy, with a writer supplied by the
 * caller, to a BackgroundJob. The two toolbar dialogs are members, so each remembers the name last
 * written; the JPEG button builds a fresh dialog and then opens ChartExportWindow. Only one points
 * export runs at a time, and a second one is refused with a message.
 */
#include "ChartExport.h"

#include "BackgroundJob.h"
#include "ChartData.h"
#include "ChartExportWindow.h"
#include "CheckableLegendItem.h"
#include "CsvExport.h"
#include "JobProgress.h"
#include "PictureTitle.h"
#include "SavedFile.h"
#include "SpreadsheetExport.h"
#include "XlsxExport.h"

#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <qcustomplot.h>

namespace {

// Every save dialog here asks before replacing a file; ExportFileDialog adds its own question for
// names it completes.
FileDialogRequest saveRequest(const QString &filter)
{
    FileDialogRequest request;
    request.filter = filter;
    request.overwritePrompt = true;
    return request;
}

// The CSV of the user's locale first, then the other.
std::pair<QString, QString> csvFilterTitles()
{
    const QString semicolons = QStringLiteral("CSV (średnik, przecinek dziesiętny)");
    const QString commas = QStringLiteral("CSV (przecinek, kropka dziesiętna)");
    // The first title is always the one that matches the locale's CsvFormat, so filter index 1
    // (PointsFormat Csv) is the locale's CSV.
    if (CsvFormat::of(QLocale()) == CsvFormat::semicolonAndComma())
        return {semicolons, commas};
    return {commas, semicolons};
}

// The formats of the points' dialog, in the order of its filter.
enum PointsFormat { Excel, Csv, OtherCsv, Xlsx };

} // namespace

// SaveDialog2's four description|pattern pairs must stay in PointsFormat's order, since
// BitBtn11Click switches on the chosen filter index.
ChartExport::ChartExport(QCustomPlot *plot, const ChartData &data, UserDialogs &dialogs, QObject *parent)
    : QObject(parent), plot(plot), data(data), dialogs(dialogs), job(new BackgroundJob(this)),
      SaveDialog1(saveRequest(QStringLiteral("plik bmp | *.bmp"))),
      SaveDialog2(saveRequest(QStringLiteral("Excel | *.xls | %1 | *.csv | %2 | *.csv | Excel 2007 i nowsze | *.xlsx")
                                  .arg(csvFilterTitles().first, csvFilterTitles().second)))
{
    new JobProgress(*job, QStringLiteral("Eksportowanie wykresu..."), plot->window());
}

bool ChartExport::exporting() const
{
    return job->running();
}

void ChartExport::exportPoints(const QString &path, PointsWriter write)
{
    // Refused rather than queued while a previous job runs: the new file is left unwritten and a
    // message names it.
    if (exporting()) {
        dialogs.message(QStringLiteral("Plik „%1” nie został zapisany: trwa poprzedni eksport wykresu.").arg(path));
        return;
    }
    // A copy shares the points: the export writes them as they are now, however the chart goes on.
    const ChartData snapshot = data;
    // Emitted after the copy is taken, so listeners know that the points now in the chart are part
    // of this export.
    emit pointsCopied();
    // Drops the previous export's handler, so a finished job reports only the latest export's
    // path, and only once.
    QObject::disconnect(job, &BackgroundJob::finished, this, nullptr);
    connect(job, &BackgroundJob::finished, this, [this, path](const Outcome &result) {
        if (result.ok) {
            emit pointsWritten();
            emit fileSaved(path);
        } else if (!result.cancelled) // the user stopped it: the old file stays, nothing to tell
            report(path, result.reason);
    });
    // The writer works on the captured copy, never on `data`, so recording can add points
    // meanwhile.
    job->start([snapshot, path, write](const Progress &progress) {
        const Outcome saved = write(snapshot, path, progress);
        return saved;
    });
}

void ChartExport::report(const QString &path, const QString &reason)
{
    dialogs.message(QStringLiteral("Plik „%1” nie został zapisany: %2").arg(path, reason));
}

namespace {

void showLegendBoxes(QCustomPlot *plot, bool shown)
{
    for (int i = 0; i < plot->legend->itemCount(); ++i)
        if (auto *item = qobject_cast<CheckableLegendItem *>(plot->legend->item(i)))
            item->setBoxShown(shown);
}

} // namespace

QPixmap ChartExport::picture() const
{
    // Legend check boxes are hidden only for the grab and then shown again, so the screen keeps
    // them.
    showLegendBoxes(plot, false);
    const QPixmap chart = plot->toPixmap();
    showLegendBoxes(plot, true);
    const QString title = pictureTitle(instrument_, data, plot->xAxis->range().lower, plot->xAxis->range().upper);
    QFont font = plot->font();
    font.setBold(true);
    // The title band is the bold font's height plus 8 px: a 16 px font gives a 24 px band, and the
    // chart is drawn 24 px down on a pixmap 24 px taller.
    const int height = QFontMetrics(font).height() + 8;
    QPixmap whole(chart.width(), chart.height() + height);
    whole.fill(Qt::black); // the plot's own top colour
    QPainter painter(&whole);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, chart.width() - 16, height), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawPixmap(0, height, chart);
    return whole;
}

bool ChartExport::write(const QString &path, const std::function<bool(QIODevice &, QString &)> &content)
{
    // saveFile receives the content writer; on failure its reason goes to the user and no
    // fileSaved is emitted.
    const Outcome result = saveFile(path, content);
    if (!result.ok) {
        report(path, result.reason);
        return false;
    }
    emit fileSaved(path);
    return true;
}

bool ChartExport::savePicture(const QString &path, const char *format)
{
    const QImage image = picture().toImage();
    return write(path, [&](QIODevice &out, QString &reason) {
        // The format is passed explicitly, so the image is written as `format` whatever the path's
        // extension; the writer's error string becomes the reason.
        QImageWriter writer(&out, format);
        if (writer.write(image))
            return true;
        reason = writer.errorString();
        return false;
    });
}

bool ChartExport::savePdf(const QString &path)
{
    const QPixmap shown = picture();
    return write(path, [&](QIODevice &out, QString &) {
        QPdfWriter pdf(&out);
        pdf.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&pdf);
        const QRect page = painter.viewport();
        // Scaled to fit the page with its aspect ratio kept, at the page's top-left: a 1000x500
        // picture on an 8000x5600 viewport becomes 8000x4000.
        const QSize size = shown.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(page.topLeft(), size), shown);
        // No reason is set here; success is whether the painter ended without error.
        return painter.end();
    });
}

void ChartExport::BitBtn10Click()
{
    if (const auto chosen = SaveDialog1.execute(dialogs))
        savePicture(chosen->path, "BMP");
}

void ChartExport::BitBtn11Click()
{
    // The filter index picks the writer; Excel (index 0) and any index outside the enum fall to
    // saveSpreadsheet.
    const auto chosen = SaveDialog2.execute(dialogs);
    if (!chosen)
        return;
    switch (chosen->format) {
    case Csv:
        exportPoints(chosen->path, &saveCsv);
        break;
    case OtherCsv:
        exportPoints(chosen->path, &saveOtherCsv);
        break;
    case Xlsx:
        exportPoints(chosen->path, &saveXlsx);
        break;
    default:
        exportPoints(chosen->path, &saveSpreadsheet);
    }
}

void ChartExport::BitBtn12Click()
{
    // A fresh dialog every time, so unlike the other two buttons it does not offer the name
    // written last.
    FileDialogRequest request = saveRequest(QStringLiteral("JPEG files (*.jpg)|*.jpg"));
    request.defaultSuffix = QStringLiteral("jpg");
    const auto chosen = ExportFileDialog(request).execute(dialogs);
    if (!chosen)
        return;
    savePicture(chosen->path, "JPG");
    // The general export window follows, whether the JPEG could be written or not.
    auto *window = new ChartExportWindow(*this, data, dialogs, plot->window());
    // The window deletes itself on close; open() shows it window-modal without blocking this
    // handler.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}
