// The output-line window and the chart's exports.
#include "BackgroundJob.h"
#include "ChartPageFixture.h"
#include "Gate.h"
#include "JobProgress.h"
#include "SpreadsheetExport.h"

#include <QtTest>

// Test cases for the output-line window's fields and stored levels, the chart's bitmap, JPEG and
// point exports, and the general export window; each case builds its own Fixture, so no state
// passes from one to the next.
class ChartOutputTest : public QObject {
    Q_OBJECT

private slots:
    // The Polish locale makes the decimal comma the default, which decides which CSV filter comes
    // first and how note times and numbers are written in the expected texts.
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    // The C locale is put back after every case, so a case that sets no locale of its own does not
    // inherit the Polish one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void arrowsChangeLevelAtOnceFrameCloseKeepsStored();
    void okStoresFields();
    void pressIntoFieldTextStoresAllEight();
    void settingsLoadFieldsFromStart();
    void largeStoredValuesGiveExactLevel();
    void fieldThatIsNoNumberReadsZero();
    void bitmapDialogOffersTheNameWritten();
    void namesSayWhatTheFileHolds_data();
    void namesSayWhatTheFileHolds();
    void completedNameAsksBeforeReplacing_data();
    void completedNameAsksBeforeReplacing();
    void bitmapIntoMissingFolderIsReported();
    void spreadsheetOfAllPoints();
    void cancelledExportLeavesTheOldFile_data();
    void cancelledExportLeavesTheOldFile();
    void jpegThenExportWindow_data();
    void jpegThenExportWindow();
    void exportWindowFormats_data();
    void exportWindowFormats();
};

namespace {

/// The files the exporter reports written, each with its content at that moment.
struct SavedFiles {
    // Filled only from the fileSaved signal, in the order the exporter emits it.
    QStringList paths;
    // Each entry is read inside the signal handler, so comparing it later with the file on disk
    // shows whether the file was already complete when it was reported.
    QList<QByteArray> contentsThen;

    explicit SavedFiles(ChartExport *exporter)
    {
        // The exporter is also the connection's context object, so the handler is disconnected
        // when the exporter is destroyed.
        QObject::connect(exporter, &ChartExport::fileSaved, exporter, [this](const QString &path) {
            paths << path;
            contentsThen << contents(path);
        });
    }
};

/// Closes the general export window if it is up; whether it was.
bool closeExportWindow()
{
    // The result comes from the visible dialog checked last; every visible dialog is rejected
    // whatever its title, so none is left open for the next step.
    bool open = false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible()) {
            // Both the title and modality must match: a visible dialog with another title, or a
            // modeless one, counts as not open.
            open = dialog->windowTitle() == QStringLiteral("Eksport wykresu") && dialog->isModal();
            dialog->reject();
        }
    }
    return open;
}

} // namespace

// The arrows change the plotted level straight away, but closing the frame does not store them:
// the stored arrays stay as they were, and showing the window again reloads the fields from them.
void ChartOutputTest::arrowsChangeLevelAtOnceFrameCloseKeepsStored()
{
    Fixture f;
    // Fields 1, 3, 5 and 7 edit pkLineH and fields 2, 4, 6 and 8 edit pkLineF, so field 1 is H[0]
    // and field 4 is F[1].
    f.lines.pkLineH = {50, 50, 50, 50};
    f.lines.pkLineF = {0, 75, 150, 225};
    f.lines.show();
    f.page.SpeedButton15Click();
    f.sample(true, true);

    // H[0] goes from 50 to 51 and F[1] from 75 to 74, for the plot only.
    f.lineField(1)->stepUp();
    f.lineField(4)->stepDown();
    f.sample(true, false);
    f.lines.close();
    QVERIFY(!f.lines.isVisible());
    f.sample(true, false);
    QCOMPARE(f.lines.pkLineH[0], 50);
    QCOMPARE(f.lines.pkLineF[1], 75);

    f.lines.show();
    QCOMPARE(f.lineField(1)->value(), 50);
    QCOMPARE(f.lineField(4)->value(), 75);
    f.sample(true, false);

    const PointSeries &pk1 = f.session.chart().series(3);
    const PointSeries &pk2 = f.session.chart().series(4);
    // With the first line on, its level is F[0]+H[0]: 0+50, then 0+51 twice while the arrows'
    // value holds, then 50 again once the reshown window has reloaded the stored height.
    QCOMPARE(QList<double>({pk1.y(0), pk1.y(1), pk1.y(2), pk1.y(3)}), QList<double>({50, 51, 51, 50}));
    // The first sample has the second line on, giving 75+50 = 125; the later samples have it off
    // and plot F[1] alone, first 74 from the arrow and then the stored 75.
    QCOMPARE(QList<double>({pk2.y(0), pk2.y(1), pk2.y(2), pk2.y(3)}), QList<double>({125, 74, 74, 75}));
}

void ChartOutputTest::okStoresFields()
{
    Fixture f;
    f.lines.show();
    // The values n*10−3 (7, 17, 27, …, 77) make every field distinct, so the checks below show
    // which array slot each field feeds.
    for (int n = 1; n <= 8; ++n)
        f.lineField(n)->setValue(n * 10 - 3);
    // The OK button both stores the fields and closes the window.
    f.lines.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    QVERIFY(!f.lines.isVisible());
    QCOMPARE(f.lines.pkLineH, (std::array<int32_t, 4>{7, 27, 47, 67}));
    QCOMPARE(f.lines.pkLineF, (std::array<int32_t, 4>{17, 37, 57, 77}));

    // The stored values then reach the settings, where each slot is an optional that is now set.
    Settings settings;
    f.lines.storeSettings(settings);
    QCOMPARE(settings.pkLineH[2], std::optional<int32_t>(47));
    QCOMPARE(settings.pkLineF[3], std::optional<int32_t>(77));
}

void ChartOutputTest::pressIntoFieldTextStoresAllEight()
{
    Fixture f;
    f.lines.show();
    for (int n = 1; n <= 8; ++n)
        f.lineField(n)->setValue(-n);
    // setValue alone stores nothing: the arrays keep their zero values.
    QCOMPARE(f.lines.pkLineH, (std::array<int32_t, 4>{}));

    QLineEdit *text = f.lineField(6)->findChild<QLineEdit *>();
    // A press into the text of one field (here field 6) stores all eight at once and leaves the
    // window open.
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    QCOMPARE(f.lines.pkLineH, (std::array<int32_t, 4>{-1, -3, -5, -7}));
    QCOMPARE(f.lines.pkLineF, (std::array<int32_t, 4>{-2, -4, -6, -8}));
    QVERIFY(f.lines.isVisible());
}

// Settings applied before the window is ever shown fill the fields and already drive the plotted
// levels.
void ChartOutputTest::settingsLoadFieldsFromStart()
{
    Fixture f;
    Settings settings;
    for (std::size_t i = 0; i < 4; ++i) {
        settings.pkLineH[i] = int32_t(100 + i);
        settings.pkLineF[i] = int32_t(200 + i);
    }
    f.lines.applySettings(settings);
    QCOMPARE(f.lineField(1)->value(), 100);
    QCOMPARE(f.lineField(4)->value(), 201);
    QCOMPARE(f.lineField(8)->value(), 203);

    // The plot uses them before the window was ever shown.
    f.page.SpeedButton15Click();
    f.sample(true, false);
    // 300 is F[0]+H[0] = 200+100 with the first line on; 201 is F[1] alone with the second line
    // off.
    QCOMPARE(f.session.chart().series(3).y(0), 300.0);
    QCOMPARE(f.session.chart().series(4).y(0), 201.0);
}

// The level is the sum of two int32 values taken without 32-bit wrap-around: 2×2147483647 gives
// 4294967294, and 2×(−2147483648) gives −4294967296.
void ChartOutputTest::largeStoredValuesGiveExactLevel()
{
    constexpr int32_t big = std::numeric_limits<int32_t>::max();
    Fixture f;
    Settings settings;
    settings.pkLineH[0] = big;
    settings.pkLineF[0] = big;
    settings.pkLineH[1] = std::numeric_limits<int32_t>::min();
    settings.pkLineF[1] = std::numeric_limits<int32_t>::min();
    f.lines.applySettings(settings);
    f.page.SpeedButton15Click();
    f.sample(true, true);
    QCOMPARE(f.session.chart().series(3).y(0), 4294967294.0);
    QCOMPARE(f.session.chart().series(4).y(0), -4294967296.0);
}

void ChartOutputTest::fieldThatIsNoNumberReadsZero()
{
    Fixture f;
    f.lines.show();
    QSpinBox *height = f.lineField(1);
    QLineEdit *text = height->findChild<QLineEdit *>();
    text->selectAll();
    // Replacing the whole text with a minus sign leaves a field that holds no number.
    QTest::keyClick(text, Qt::Key_Minus);
    QCOMPARE(height->text(), QStringLiteral("-"));
    // Reading the height turns the non-number into 0 and writes "0" back into the field.
    QCOMPARE(f.lines.height(0), 0);
    QCOMPARE(height->text(), QStringLiteral("0"));
}

// The bitmap dialog filters for .bmp, adds that suffix by default and asks before overwriting; the
// next request offers the name written last, with its suffix added.
void ChartOutputTest::bitmapDialogOffersTheNameWritten()
{
    QTemporaryDir dir;
    Fixture f;
    f.dialogs.files = {ChosenFile{dir.filePath(QStringLiteral("wykres"))}};
    f.child<QPushButton>("BitBtn10")->click();
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    QCOMPARE(f.dialogs.fileRequests[0].filter, QStringLiteral("plik bmp | *.bmp"));
    QCOMPARE(f.dialogs.fileRequests[0].defaultSuffix, QStringLiteral("bmp"));
    QVERIFY(f.dialogs.fileRequests[0].overwritePrompt);

    f.child<QPushButton>("BitBtn10")->click();
    QCOMPARE(f.dialogs.fileRequests[1].fileName, dir.filePath(QStringLiteral("wykres.bmp")));
}

// The rows pair a typed name and the chosen filter index with the single file that must appear and
// the leading bytes its format begins with.
void ChartOutputTest::namesSayWhatTheFileHolds_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");

    // Under the Polish locale of these tests the first CSV is the semicolon one, the second the comma one.
    const QByteArray bmp("BM"), xls = QByteArray::fromHex("09080800"), csv("Index;"), otherCsv("Index,"),
                     xlsx("PK\x03\x04"), jpg("\xff\xd8");
    QTest::newRow("bmp, no extension") << "BitBtn10"
                                       << "wykres1" << 0 << "wykres1.bmp" << bmp;
    QTest::newRow("bmp, upper-case extension") << "BitBtn10"
                                               << "wykres1.BMP" << 0 << "wykres1.BMP" << bmp;
    // An extension that is not one of the dialog's own formats is kept, and the format's extension
    // is added after it.
    QTest::newRow("bmp named as a JPEG") << "BitBtn10"
                                         << "wykres1.jpg" << 0 << "wykres1.jpg.bmp" << bmp;
    // A trailing dot is dropped rather than doubled.
    QTest::newRow("bmp, trailing dot") << "BitBtn10"
                                       << "wykres1." << 0 << "wykres1.bmp" << bmp;
    QTest::newRow("points, no extension, Excel") << "BitBtn11"
                                                 << "wykres1" << 0 << "wykres1.xls" << xls;
    QTest::newRow("points, no extension, CSV") << "BitBtn11"
                                               << "wykres1" << 1 << "wykres1.csv" << csv;
    // A typed CSV or Excel extension wins over the chosen filter, so the content follows the name.
    QTest::newRow("CSV name, Excel filter") << "BitBtn11"
                                            << "wykres1.csv" << 0 << "wykres1.csv" << csv;
    QTest::newRow("Excel name, CSV filter") << "BitBtn11"
                                            << "wykres1.XLS" << 1 << "wykres1.XLS" << xls;
    QTest::newRow("points, other extension") << "BitBtn11"
                                             << "wykres1.txt" << 1 << "wykres1.txt.csv" << csv;
    QTest::newRow("CSV name, the other CSV filter") << "BitBtn11"
                                                    << "wykres1.csv" << 2 << "wykres1.csv" << otherCsv;
    QTest::newRow("points, no extension, the other CSV") << "BitBtn11"
                                                         << "wykres1" << 2 << "wykres1.csv" << otherCsv;
    QTest::newRow("workbook name, CSV filter") << "BitBtn11"
                                               << "wykres1.xlsx" << 1 << "wykres1.xlsx" << xlsx;
    QTest::newRow("points, no extension, workbook") << "BitBtn11"
                                                    << "wykres1" << 3 << "wykres1.xlsx" << xlsx;
    QTest::newRow("jpg, no extension") << "BitBtn12"
                                       << "wykres1" << 0 << "wykres1.jpg" << jpg;
    QTest::newRow("jpg named as a bitmap") << "BitBtn12"
                                           << "wykres1.bmp" << 0 << "wykres1.bmp.jpg" << jpg;
}

// A name says what the file holds: the typed extension when it is one of the dialog's formats,
// otherwise the chosen format's added; one file is written, and told once it is whole.
void ChartOutputTest::namesSayWhatTheFileHolds()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);

    QTemporaryDir dir;
    Fixture f;
    f.page.resize(800, 500);
    f.page.SpeedButton15Click();
    f.samples(3);
    // The exporter is looked up among the page's children, so it exists as soon as the page does.
    SavedFiles saved(f.page.findChild<ChartExport *>());
    // The RecordingDialogs answers the next file request with this name and filter index.
    f.dialogs.files = {ChosenFile{dir.filePath(typed), filter}};
    f.child<QPushButton>(button.toLatin1())->click();
    QVERIFY(f.exported());
    // The JPEG rows open the general export window after writing; it is closed here so that its
    // dialog does not outlive the case.
    closeExportWindow();
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join('\n')));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    const QString path = dir.filePath(written);
    QCOMPARE(contents(path).left(magic.size()), magic);
    QCOMPARE(saved.paths, QStringList{path});
    // Equal contents at the signal and now prove the file was whole when it was reported.
    QCOMPARE(saved.contentsThen, QList<QByteArray>{contents(path)});
}

// Both answers to the overwrite question are tried, so the check below covers keeping and
// replacing.
void ChartOutputTest::completedNameAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

// The dialog asked about "wykres1", not about the "wykres1.csv" that is written.
void ChartOutputTest::completedNameAsksBeforeReplacing()
{
    QFETCH(bool, replace);
    QTemporaryDir dir;
    Fixture f;
    f.page.SpeedButton15Click();
    f.samples(3);
    const QString path = dir.filePath(QStringLiteral("wykres1.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // Filter index 1 is the semicolon CSV under the Polish locale, so "wykres1" is completed to
    // the existing "wykres1.csv".
    f.dialogs.files = {ChosenFile{dir.filePath(QStringLiteral("wykres1")), 1}};
    f.dialogs.answers = {replace};
    f.child<QPushButton>("BitBtn11")->click();
    QVERIFY(f.exported());
    // Exactly one message: the question about replacing the file, and no second report after it.
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY2(f.dialogs.shown[0].startsWith(QStringLiteral("?Plik „%1” już istnieje.").arg(path)),
             qPrintable(f.dialogs.shown[0]));
    // The old three-byte content stays unless the answer was yes, in which case the semicolon CSV
    // header is written.
    QCOMPARE(contents(path).startsWith("Index;"), replace);
}

// A bitmap aimed at a folder that does not exist yields one message naming the path, no fileSaved
// signal and no file.
void ChartOutputTest::bitmapIntoMissingFolderIsReported()
{
    QTemporaryDir dir;
    Fixture f;
    const QString path = dir.filePath(QStringLiteral("brak/wykres.bmp"));
    f.dialogs.files = {ChosenFile{path}};
    SavedFiles saved(f.page.findChild<ChartExport *>());
    f.child<QPushButton>("BitBtn10")->click();
    QVERIFY(saved.paths.isEmpty());
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY2(f.dialogs.shown[0].contains(path), qPrintable(f.dialogs.shown[0]));
    QVERIFY(!QFile::exists(path));
}

// The points export writes every point of the chart into one workbook, not just those on the
// current page.
void ChartOutputTest::spreadsheetOfAllPoints()
{
    QTemporaryDir dir;
    Fixture f;
    f.child<QCheckBox>("CheckBox17")->setChecked(true);
    f.page.SpeedButton15Click();
    f.measTime = 3; // times that are not the point positions bring the X columns
    f.samples(25);
    f.page.SpeedButton13Click();
    const QString path = dir.filePath(QStringLiteral("wykres.xls"));
    f.dialogs.files = {ChosenFile{path}};
    f.child<QPushButton>("BitBtn11")->click();
    QVERIFY(f.exported());
    // Four formats in this order: Excel, CSV with semicolons, CSV with commas and Excel 2007
    // workbook; the index returned by the dialog picks among them.
    QCOMPARE(f.dialogs.fileRequests[0].filter, QStringLiteral("Excel | *.xls | CSV (średnik, przecinek dziesiętny) | *.csv | CSV (przecinek, kropka "
                                "dziesiętna) | *.csv | Excel 2007 i nowsze | *.xlsx"));
    QVERIFY(f.dialogs.fileRequests[0].defaultSuffix.isEmpty()); // the chosen filter's, added here
    QVERIFY(f.dialogs.shown.isEmpty());
    const QByteArray sheet = contents(path);
    QCOMPARE(sheet.left(4), QByteArray::fromHex("09080800"));
    // Dimensions: all 25 points (and the title row) whatever the page, 11 columns.
    QCOMPARE(sheet.mid(12, 14), QByteArray::fromHex("00020a00"
                                                    "0000"
                                                    "1a00"
                                                    "0000"
                                                    "0b00"
                                                    "0000"));
    QCOMPARE(sheet.right(4), QByteArray::fromHex("0a000000"));
}

// Cancelling by the progress window's button and by Esc must end the same way.
void ChartOutputTest::cancelledExportLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Przerwij") << false;
    QTest::newRow("Esc on the progress window") << true;
}

// Stopped while the sheet is written: the file stays as it was, and only the cancel is told.
void ChartOutputTest::cancelledExportLeavesTheOldFile()
{
    QFETCH(bool, escape);
    QTemporaryDir dir;
    Fixture f;
    f.page.SpeedButton15Click();
    f.samples(50);
    const QString path = dir.filePath(QStringLiteral("wykres.xls"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    ChartExport *exporter = f.page.findChild<ChartExport *>();
    JobProgress *progress = exporter->findChild<JobProgress *>();
    QList<Outcome> results;
    connect(exporter->findChild<BackgroundJob *>(), &BackgroundJob::finished, this,
            [&](const Outcome &result) { results << result; });
    SavedFiles saved(exporter);
    // The gate holds the writer thread at pass() until release(), so the cancel surely arrives
    // while the sheet is being written.
    Gate writing;
    // exportPoints runs the given writer in the background job; it wraps the real saveSpreadsheet
    // with a wait in front of it.
    exporter->exportPoints(path, [&](const ChartData &chart, const QString &target, const auto &report) {
        writing.pass(); // until the user has answered the progress window
        return saveSpreadsheet(chart, target, report);
    });
    QTRY_VERIFY(progress->window().isVisible());
    if (escape)
        QTest::keyClick(&progress->window(), Qt::Key_Escape);
    else
        progress->cancelButton()->click();
    // The writer is let go only after the cancel, so saveSpreadsheet sees a cancelled job through
    // its report callback.
    writing.release();
    // exported() waits for the background job to finish before the outcome is checked.
    QVERIFY(f.exported());
    QCOMPARE(results.size(), 1);
    QVERIFY(results[0].cancelled);
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join('\n')));
    // The existing file keeps its three bytes "old".
    QCOMPARE(contents(path), QByteArray("old"));
    // No partial or temporary file is left next to it either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("wykres.xls")});
    QVERIFY(saved.paths.isEmpty());
}

void ChartOutputTest::jpegThenExportWindow_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("cancelled") << false;
    QTest::newRow("name chosen") << true;
}

// The general export window follows a JPEG written; a cancelled dialog does nothing at all.
void ChartOutputTest::jpegThenExportWindow()
{
    QFETCH(bool, chosen);
    QTemporaryDir dir;
    Fixture f;
    // With no file queued, the RecordingDialogs answers the request as cancelled.
    if (chosen)
        f.dialogs.files = {ChosenFile{dir.filePath(QStringLiteral("wykres.jpg"))}};
    f.child<QPushButton>("BitBtn12")->click();
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    QCOMPARE(f.dialogs.fileRequests[0].filter, QStringLiteral("JPEG files (*.jpg)|*.jpg"));
    QCOMPARE(f.dialogs.fileRequests[0].defaultSuffix, QStringLiteral("jpg"));
    // Opened without a loop of its own: the click has returned with the window up.
    QCOMPARE(closeExportWindow(), chosen);
    // A cancelled dialog writes nothing; a chosen name leaves exactly the JPEG.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             chosen ? QStringList{QStringLiteral("wykres.jpg")} : QStringList{});
}

// Each format of the general window, by its listed name, with the file it writes from the base
// name "wykres" and the bytes it starts with.
void ChartOutputTest::exportWindowFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");

    QTest::newRow("PNG") << "PNG"
                         << "wykres.png" << QByteArray("\x89PNG");
    QTest::newRow("JPEG") << "JPEG"
                          << "wykres.jpg" << QByteArray("\xff\xd8");
    QTest::newRow("BMP") << "BMP"
                         << "wykres.bmp" << QByteArray("BM");
    QTest::newRow("PDF") << "PDF"
                         << "wykres.pdf" << QByteArray("%PDF");
    // CSV has no leading bytes to check, so the test counts its lines instead.
    QTest::newRow("CSV") << "CSV (wszystkie punkty)"
                         << "wykres.csv" << QByteArray();
}

void ChartOutputTest::exportWindowFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);

    QTemporaryDir dir;
    Fixture f;
    f.page.resize(800, 500);
    f.page.SpeedButton15Click();
    f.samples(3);
    ChartExport *exporter = f.page.findChild<ChartExport *>();
    QVERIFY(exporter);
    // The window is built over the page's own exporter, so SavedFiles sees its writes as well.
    ChartExportWindow window(*exporter, f.session.chart(), f.dialogs, &f.page);
    SavedFiles saved(exporter);
    f.dialogs.files = {ChosenFile{dir.filePath(QStringLiteral("wykres"))}};
    // The format is chosen by its position in the window's list; a name that is not listed would
    // give index −1.
    window.exportAs(int(ChartExportWindow::formats().indexOf(format)));
    QVERIFY(f.exported());
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join('\n')));
    const QString path = dir.filePath(written);
    const QByteArray bytes = contents(path);
    QVERIFY(!bytes.isEmpty());
    // For the CSV, four lines: one title line and one per sample, since samples(3) added three
    // points.
    if (magic.isEmpty())
        QCOMPARE(bytes.count('\n'), 4); // a title line and the three points
    else
        QCOMPARE(bytes.left(magic.size()), magic);
    QCOMPARE(saved.paths, QStringList{path});
}

QTEST_MAIN(ChartOutputTest)
#include "tst_chartoutput.moc"
