/*
 * Exercises saveXlsx and saveXlsxSheets by reading the files back through readWithOpenpyxl, which
 * returns cells by sheet, row and column, and through convertedByLibreOffice, which returns CSV
 * lines. The twoRuns chart is shared by all three tests. Tests that compare local times set TZ.
 * Each test works in its own temporary folder, which must hold only the target file afterwards.
 * The layout checked is an index column and then four columns per series: X, UTC time, local time
 * and Y.
 */
#include "ChartData.h"
#include "SpreadsheetReaders.h"
#include "XlsxExport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// The points as a workbook that spreadsheets open directly, read back by openpyxl and LibreOffice: every
// number, date and text where it belongs, sheets beyond the row limit, and nothing left
// behind by a cancel or a failure.
class XlsxTest : public QObject {
    Q_OBJECT

private slots:
    void readsBackWithOpenpyxl();
    void cancelOrFailureLeavesTheOldFile();
    void notesAndDetailsInSheetsOfTheirOwn();
};

namespace {

/// Two runs among each other, the line lost in the first, dated across the summer-time change
/// of 2026 in Warsaw; a NaN reading; PK lines shorter than the sensors'.
void twoRuns(ChartData &chart)
{
    // Two seconds before the change to summer time at 01:00 UTC, so early rows carry an offset of
    // one hour and later ones two.
    const qint64 start = QDateTime(QDate(2026, 3, 29), QTime(0, 59, 58), Qt::UTC).toMSecsSinceEpoch();
    chart.anchorClock({0, 0, start});
    // 900 000 ms is 15 minutes later for run 0 at x 300; run 1 starts 3 600 000 ms, an hour, after
    // the first start.
    chart.anchorClock({0, 300, start + 900'000});
    chart.addGap({0, 299.5});
    chart.anchorClock({1, 0, start + 3'600'000});
    for (int i = 0; i < 1100; ++i) {
        // Every third point belongs to run 1, so both runs interleave within each series.
        const ChartRun run = i % 3 == 2 ? 1 : 0;
        const double x = i * 0.005 + 0.1;
        // Point 17 of series 0 is NaN; the other readings pass through float, as the instrument's
        // values would.
        chart.addPoint(0, run, x, i == 17 ? std::nan("") : double(float(std::sin(i) * 180)));
        chart.addPoint(1, run, x, double(float(i * 0.3)));
        chart.addPoint(2, run, x, i % 2 ? 1e300 : 0.1); // not a float: as it is
        // Series 3 stops at 700 points, its y switching between 0 and 50 every ten points.
        if (i < 700)
            chart.addPoint(3, run, x, (i / 10) % 2 * 50);
    }
}

} // namespace

void XlsxTest::readsBackWithOpenpyxl()
{
    qputenv("TZ", "Europe/Warsaw");
    ChartData chart;
    twoRuns(chart);
    QTemporaryDir dir;
    const QString path = dir.filePath("wykres.xlsx");
    // 400 rows per sheet split the 1100 points into sheets of 400, 400 and 300.
    constexpr std::size_t RowsPerSheet = 400;
    const Outcome saved = saveXlsxSheets(chart, path, RowsPerSheet);
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"wykres.xlsx"});

    const ReadWorkbook book = readWithOpenpyxl(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    const QStringList sheets{"Wykres", "Wykres 2", "Wykres 3"};
    QCOMPARE(book.sheets.size(), std::size_t(3));
    for (std::size_t s = 0; s < book.sheets.size(); ++s) {
        QCOMPARE(book.sheets[s].name, sheets[qsizetype(s)]);
        QCOMPARE(book.sheets[s].frozen, QStringLiteral("A2")); // the title row
        QCOMPARE(book.at(sheets[qsizetype(s)], 0, 4)->value.toString(), QStringLiteral("Czujnik 0 Y"));
    }
    std::size_t checked = 0;
    for (std::size_t at = 0; at < chart.longestSeries(); ++at) {
        // Point at goes to sheet at / 400, row at % 400 + 1, with row 0 for titles; point 850, for
        // example, is row 51 of Wykres 3.
        const QString sheet = sheets[qsizetype(at / RowsPerSheet)];
        const int row = int(at % RowsPerSheet) + 1;
        QCOMPARE(book.at(sheet, row, 0)->number(), double(at));
        for (int i = 0; i < ChartData::SeriesCount; ++i) {
            const PointSeries &series = chart.series(i);
            // Series i takes columns 1 + 4i to 4 + 4i.
            const int column = 1 + 4 * i;
            if (at >= series.size()) {
                for (int c = column; c < column + 4; ++c)
                    QVERIFY(!book.at(sheet, row, c));
                continue;
            }
            // The library writes 16 significant digits: a time that needs 17 comes back within an ulp.
            QVERIFY(std::abs(book.at(sheet, row, column)->number() - series.x(at)) <= std::abs(series.x(at)) * 2.3e-16);
            // utcAt gives a run's x as UTC milliseconds, and the date cell must hold that number.
            const qint64 utc = *chart.utcAt(series.run(at), series.x(at));
            QCOMPARE(book.at(sheet, row, column + 1)->kind, QStringLiteral("date"));
            QCOMPARE(qint64(book.at(sheet, row, column + 1)->number()), utc);
            // The local column is UTC plus the zone's offset at that instant, in milliseconds.
            const qint64 offset = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
            QCOMPARE(qint64(book.at(sheet, row, column + 2)->number()), utc + offset);
            const WorkbookCell &y = *book.at(sheet, row, column + 3);
            const double expected = series.y(at);
            if (std::isnan(expected)) {
                QCOMPARE(y.kind, QStringLiteral("text"));
                QCOMPARE(y.value.toString(), QStringLiteral("NaN"));
            } else {
                QCOMPARE(y.kind, QStringLiteral("number"));
                // A float reading must come back as that float; a value no float holds, such as
                // 1e300 or 0.1 in series 2, must come back exactly.
                if (double(float(expected)) == expected)
                    QVERIFY(float(y.number()) == float(expected)); // the instrument's float exactly
                else
                    QVERIFY(y.number() == expected);
            }
            ++checked;
        }
    }
    // 1100 points in each of series 0 to 2 and 700 in series 3; any other series is empty.
    QCOMPARE(checked, std::size_t(1100 * 3 + 700));
    QCOMPARE(book.at("Wykres", 2, 8)->value.toString(), QStringLiteral("0.3")); // 0.3f, not 0.30000001192092896
    QCOMPARE(book.at("Wykres", 0, 3)->value.toString(), QStringLiteral("Czujnik 0 czas lokalny"));
    // Both sides of the change to summer time are in the file: offsets of one and two hours.
    QCOMPARE(book.at("Wykres", 1, 3)->number() - book.at("Wykres", 1, 2)->number(), 3'600'000.0);
    QCOMPARE(book.at("Wykres 3", 1, 3)->number() - book.at("Wykres 3", 1, 2)->number(), 7'200'000.0);

    // LibreOffice opens it too: the first sheet's readings as its cells show them.
    QString error;
    const QStringList lines = convertedByLibreOffice(path, dir.path(), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // LibreOffice's CSV holds only the first sheet: the title row and 400 rows.
    QCOMPARE(lines.size(), qsizetype(RowsPerSheet + 1));
    QVERIFY(lines[0].startsWith(QStringLiteral("Index,Czujnik 0 X,Czujnik 0 czas UTC,Czujnik 0 czas lokalny,Czujnik 0 Y")));
    for (std::size_t at : {std::size_t(1), std::size_t(17), std::size_t(399)}) {
        const QStringList cells = lines[qsizetype(at) + 1].split(QLatin1Char(','));
        QCOMPARE(cells[0], QString::number(at));
        const double y = chart.series(1).y(at);
        // The cell must show the float printed to 7 significant digits.
        QCOMPARE(cells[8], QString::number(double(float(y)), 'g', 7));
    }
    // lines[18] is point 17, whose NaN shows as text in column 4, series 0's Y.
    QCOMPARE(lines[18].split(QLatin1Char(','))[4], QStringLiteral("NaN"));
}

// The notes with their times and the run's details follow the points, each in a sheet of its own.
void XlsxTest::notesAndDetailsInSheetsOfTheirOwn()
{
    qputenv("TZ", "Europe/Warsaw");
    ChartData chart;
    twoRuns(chart);
    chart.addNote({1, 2.5, QStringLiteral("zawór A otwarty")});
    chart.addNote({0, 0.25, QStringLiteral("start — 12 m³")});
    chart.setDetails({QStringLiteral("Anna Wiśniewska"), {}, QStringLiteral("po zalaniu")});
    QTemporaryDir dir;
    const QString path = dir.filePath("wykres.xlsx");
    const Outcome saved = saveXlsx(chart, path);
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    const ReadWorkbook book = readWithOpenpyxl(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    // The 1100 points fit on one sheet, which the notes and the details follow.
    QCOMPARE(book.sheets.size(), std::size_t(3));
    QCOMPARE(book.sheets[1].name, QStringLiteral("Notatki"));
    QCOMPARE(book.sheets[2].name, QStringLiteral("Informacje"));
    for (int row = 1; row <= 2; ++row) {
        // Rows follow the order of chart.notes().
        const ChartNote &note = chart.notes()[std::size_t(row - 1)];
        // Column 0 holds the note's x, column 1 its UTC time and column 3 its text; column 2 is
        // not checked.
        QVERIFY(book.at("Notatki", row, 0)->number() == note.x);
        QCOMPARE(qint64(book.at("Notatki", row, 1)->number()), *chart.utcAt(note.run, note.x));
        QCOMPARE(book.at("Notatki", row, 3)->value.toString(), note.text);
    }
    QCOMPARE(book.at("Informacje", 1, 0)->value.toString(), QStringLiteral("operator"));
    QCOMPARE(book.at("Informacje", 1, 1)->value.toString(), QStringLiteral("Anna Wiśniewska"));
    QCOMPARE(book.at("Informacje", 2, 0)->value.toString(), QStringLiteral("komentarz"));
    // The empty second detail gets no row, so the comment takes row 2 and row 3 is empty.
    QVERIFY(!book.at("Informacje", 3, 0));
}

void XlsxTest::cancelOrFailureLeavesTheOldFile()
{
    ChartData chart;
    twoRuns(chart);
    QTemporaryDir dir;
    const QString path = dir.filePath("wykres.xlsx");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // A refusal once done reaches 500 stops the save well before the 1100 rows are done.
    const Outcome cancelled = saveXlsxSheets(chart, path, 100, [](qint64 done, qint64) { return done < 500; });
    QVERIFY(!cancelled.ok);
    QCOMPARE(cancelled.reason, QStringLiteral("eksport przerwano"));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
    // Hidden is listed so that a leftover dot-named temporary would fail the check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"wykres.xlsx"});

    // A missing folder must fail with a reason instead of creating the file.
    const Outcome nowhere = saveXlsx(chart, dir.filePath("no/such/folder/wykres.xlsx"));
    QVERIFY(!nowhere.ok);
    QVERIFY(!nowhere.reason.isEmpty());
}

QTEST_GUILESS_MAIN(XlsxTest)
#include "tst_xlsx.moc"
