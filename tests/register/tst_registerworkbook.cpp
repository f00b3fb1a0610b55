/*
 * Saves the fixture rows as an .xlsx workbook, with the format chosen only by the dialog filter,
 * then reads the file back two ways. openpyxl gives typed cells per sheet, and a LibreOffice
 * conversion gives comma-separated lines. The cell list checks the kind and value of every cell,
 * and a count over all cells of the rows sheet makes sure nothing extra was written.
 */
#include "RegisterFixtures.h"
#include "RegisterSave.h"
#include "SpreadsheetReaders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The register as a workbook, read back by openpyxl and by LibreOffice: every cell of the rows
// typed as a spreadsheet takes it, the head lines on a sheet of their own.
class RegisterWorkbookTest : public QObject {
    Q_OBJECT

private slots:
    void readsBackWithOpenpyxlAndLibreOffice();
};

void RegisterWorkbookTest::readsBackWithOpenpyxlAndLibreOffice()
{
    QTemporaryDir dir;
    RegisterFileInfo info = threeRowsInfo();
    // The third detail is empty, so the info sheet has no row after the second detail.
    info.details = {QStringLiteral("Anna Wiśniewska"), QStringLiteral("filar 3"), {}};
    const Outcome saved =
        saveRegister(dir.filePath("pomiar"), QStringLiteral("Excel 2007 i nowsze (*.xlsx)"), threeRows(), info);
    QVERIFY2(saved.ok, qPrintable(saved.reason));
    const QString path = dir.filePath("pomiar.xlsx");
    // Hidden files are listed too, so a leftover temporary file would fail the check; the name
    // gained the filter's extension.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pomiar.xlsx"});

    const ReadWorkbook book = readWithOpenpyxl(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), std::size_t(2));
    QCOMPARE(book.sheets[0].name, QStringLiteral("Rejestracja"));
    // The sheet is frozen at A2, which keeps the title row in view.
    QCOMPARE(book.sheets[0].frozen, QStringLiteral("A2"));
    QCOMPARE(book.sheets[1].name, QStringLiteral("Informacje"));
    // Every cell of the rows, as (row, column, kind, value); an absent cell is left out.
    const QString S = QStringLiteral("Rejestracja");
    // Row 1 has no date or PK cells, because its choice has none; row 3 has no PK cells and holds
    // channel 2's dashes as text.
    const QList<std::tuple<int, int, QString, QString>> expected{
        {0, 0, "text", "Index"},    {0, 1, "text", "Data i godzina"}, {0, 2, "text", "Czas [s]"},
        {0, 3, "text", "Czujnik_0"}, {0, 4, "text", "Czujnik_1"},     {0, 5, "text", "Czujnik_2"},
        {0, 6, "text", "PK1"},      {0, 7, "text", "PK2"},
        {1, 0, "number", "0.0"},    {1, 2, "number", "1.5"},          {1, 3, "number", "12.3456"},
        {1, 4, "number", "200.5"},  {1, 5, "number", "359.99997"},
        {2, 0, "number", "1.0"},    {2, 2, "number", "1.75"},         {2, 3, "number", "-0.25"},
        {2, 4, "number", "0.03125"}, {2, 5, "number", "100.0"},       {2, 6, "number", "1.0"},
        {2, 7, "number", "0.0"},
        {3, 0, "number", "2.0"},    {3, 2, "number", "1234.5678"},    {3, 3, "number", "7.0"},
        {3, 4, "number", "8.5"},    {3, 5, "text", "-------------"}};
    // The date cell of row 3 is checked separately, so the count starts at 1.
    std::size_t rowCells = 1; // the date, checked below
    for (const auto &[row, column, kind, value] : expected) {
        const WorkbookCell *cell = book.at(S, row, column);
        QVERIFY2(cell, qPrintable(QStringLiteral("no cell %1,%2").arg(row).arg(column)));
        QCOMPARE(cell->kind, kind);
        QCOMPARE(cell->value.toString(), value);
        ++rowCells;
    }
    QCOMPARE(book.at(S, 3, 1)->kind, QStringLiteral("date"));
    // Read as a number and cut to an integer, the date cell equals the row's localMs.
    QCOMPARE(qint64(book.at(S, 3, 1)->number()), threeRows().at(2).localMs); // 5.03.2024 14:07:10
    // Counting every cell on the rows sheet against the expected list plus the date catches any
    // extra cell.
    QCOMPARE(std::size_t(std::count_if(book.cells.begin(), book.cells.end(),
                                       [&](const auto &cell) { return std::get<0>(cell.first) == S; })),
             rowCells);
    QCOMPARE(book.at("Informacje", 1, 1)->value.toString(), QStringLiteral("KX520S"));
    QCOMPARE(book.at("Informacje", 4, 1)->value.toString(), QStringLiteral("3.0"));
    QCOMPARE(book.at("Informacje", 6, 0)->value.toString(), QStringLiteral("operator"));
    QCOMPARE(book.at("Informacje", 6, 1)->value.toString(), QStringLiteral("Anna Wiśniewska"));
    QCOMPARE(book.at("Informacje", 7, 0)->value.toString(), QStringLiteral("obiekt"));
    QCOMPARE(book.at("Informacje", 7, 1)->value.toString(), QStringLiteral("filar 3"));
    // No row follows the two filled details.
    QVERIFY(!book.at("Informacje", 8, 0));

    QString error;
    const QStringList lines = convertedByLibreOffice(path, dir.path(), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The conversion leaves absent cells as empty fields, prints 100.0 as 100, and shows the date
    // with milliseconds.
    QCOMPARE(lines, QStringList({"Index,Data i godzina,Czas [s],Czujnik_0,Czujnik_1,Czujnik_2,PK1,PK2",
                                 "0,,1.5,12.3456,200.5,359.99997,,", "1,,1.75,-0.25,0.03125,100,1,0",
                                 "2,2024-03-05 14:07:10.000,1234.5678,7,8.5,-------------,,"}));
}

QTEST_GUILESS_MAIN(RegisterWorkbookTest)
#include "tst_registerworkbook.moc"
