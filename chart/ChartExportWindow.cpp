/*
 * Shows a scaled preview of the chart picture and a list of export formats; Save runs a save
 * dialog for the selected format and hands the file to ChartExport. The table kFormats drives both
 * the list and the dispatch, so its order must agree with kPdf and kCsv. The window stays open
 * after a save, since only the rejected signal closes it.
 */
#include "ChartExportWindow.h"

#include "ChartExport.h"
#include "ChartExportFile.h"
#include "CsvExport.h"
#include "XlsxExport.h"
#include "UserDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct Format {
    const char *name;
    const char *filter;
    const char *picture; ///< the image writer's format; none for PDF and the points
};

// Entries with an image-writer format go to savePicture; PDF and the two point formats have none
// and are told apart by index.
const Format kFormats[] = {
    {"PNG", "PNG | *.png", "PNG"},
    {"JPEG", "JPEG | *.jpg", "JPG"},
    {"BMP", "plik bmp | *.bmp", "BMP"},
    {"PDF", "PDF | *.pdf", nullptr},
    {"CSV (wszystkie punkty)", "CSV | *.csv", nullptr},
    {"XLSX (wszystkie punkty)", "Excel 2007 i nowsze | *.xlsx", nullptr},
};
constexpr int kPdf = 3;
constexpr int kCsv = 4;

} // namespace

ChartExportWindow::ChartExportWindow(ChartExport &exporter, const ChartData &data, UserDialogs &dialogs,
                                     QWidget *parent)
    : QDialog(parent), exporter(exporter), data(data), dialogs(dialogs), format(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Eksport wykresu"));
    auto *layout = new QVBoxLayout(this);
    auto *preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("preview"));
    // The preview fits within 480x270 with its aspect ratio kept, and is taken only once, when the
    // window is built.
    preview->setPixmap(exporter.picture().scaled(480, 270, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(preview);
    format->addItems(formats());
    layout->addWidget(format);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *save = buttons->addButton(QStringLiteral("Zapisz..."), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    // The selected row is the index into kFormats, since formats() lists the entries in the same
    // order.
    connect(save, &QPushButton::clicked, this, [this] { exportAs(format->currentIndex()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QStringList ChartExportWindow::formats()
{
    QStringList names;
    for (const Format &f : kFormats)
        names << QString::fromLatin1(f.name);
    return names;
}

void ChartExportWindow::exportAs(int index)
{
    const Format &chosenFormat = kFormats[index];
    FileDialogRequest request;
    request.filter = QString::fromLatin1(chosenFormat.filter);
    request.overwritePrompt = true;
    // A new dialog for each save, filtered to the one format, so a name typed without an extension
    // is completed with that format's extension.
    const auto chosen = ExportFileDialog(request).execute(dialogs);
    if (!chosen)
        return;
    if (chosenFormat.picture)
        exporter.savePicture(chosen->path, chosenFormat.picture);
    else if (index == kPdf)
        exporter.savePdf(chosen->path);
    else
        exporter.exportPoints(chosen->path, index == kCsv ? ChartExport::PointsWriter(&saveCsv) : &saveXlsx);
}
