/*
 * Checks the XLS and CSV exports of a ChartData against golden files under tests/data/chart, the
 * SpreadsheetMaxPoints row limit, cancellation, unwritable paths, a read-back through Python's
 * xlrd, and the CSV's notes column, details header and locale-dependent separators. Each test
 * fills a fresh ChartData through a fixture. The save functions take a path and must leave any
 * earlier file as it was when they fail. The write functions take an open QIODevice and a reason
 * string. A progress callback gets done and total and stops the export by returning false.
 */
#include "ChartData.h"
#include "CsvExport.h"
#include "SamplePoints.h"
#include "SpreadsheetExport.h"
#include "Windows1250.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
// Golden files are looked up by data tag, so each matchesGoldenFile row needs a file named after
// its tag here.
const QString DataDir = QStringLiteral(KX_SOURCE_DIR "/tests/data/chart/");
// xlrdAvailable probes this fixed interpreter, and the read-back test skips rather than fails when
// the module cannot be imported.
const QString SystemPython = QStringLiteral("/usr/bin/python3");

using Fixture = std::function<void(ChartData &)>;

// Three samples of the program at 20 Hz, sensor 1 switched on from the second one.
void usualSamples(ChartData &chart)
{
    const float values[3][3] = {{12.5f, 200.25f, 359.75f}, {13.0f, 201.0f, 0.5f}, {13.5f, 202.0f, 1.0f}};
    const std::uint8_t pk[3][2] = {{0, 1}, {1, 1}, {1, 0}};
    for (int s = 0; s < 3; ++s) {
        ChartSample sample;
        sample.measTime = s * 0.05;
        for (int i = 0; i < 3; ++i) {
            sample.channelValue[i] = values[s][i];
            // Channel 1 is inactive only in the first sample; channels 0 and 2 are active in all
            // three.
            sample.active[i] = i != 1 || s > 0;
        }
        sample.pk1State = pk[s][0];
        sample.pk2State = pk[s][1];
        sample.H1 = 50;
        sample.H2 = 50;
        sample.F2 = 75;
        // The golden samples.xls and samples.csv pin what appendSamplePoints makes of these
        // fields.
        appendSamplePoints(chart, sample);
    }
}

// An unreadable file gives an empty array, so a missing golden file fails the isEmpty check
// instead of producing a confusing byte comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only series 0 is filled, with x stepping 5 ms and y running 0 to 359.9 every 3600 points; the
// other series stay empty, so their cells are blank.
void fillSeries(ChartData &chart, int points)
{
    for (int i = 0; i < points; ++i)
        chart.series(0).add(i * 0.005, (i % 3600) * 0.1);
}

bool xlrdAvailable()
{
    QProcess probe;
    probe.start(SystemPython, {"-c", "import xlrd"});
    // Waits at most 30 s; a timeout, a crash or a nonzero exit all count as unavailable.
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}
} // namespace

class TestXls : public QObject {
    Q_OBJECT

private slots:
    void matchesGoldenFile_data()
    {
        QTest::addColumn<Fixture>("fixture");
        QTest::newRow("empty") << Fixture([](ChartData &) {});
        QTest::newRow("positions") << Fixture([](ChartData &chart) {
            for (const auto &[x, y] : {std::pair{0.0, 10.0}, {1.0, 20.5}, {2.0, 30.0}})
                chart.series(0).add(x, y);
            // Series 3 gets two points while series 0 has three, giving a row where one series has
            // already ended.
            chart.series(3).add(0, 0);
            chart.series(3).add(1, 50);
        });
        QTest::newRow("samples") << Fixture(usualSamples);
        // Only PK2 has points, and they carry white on an orange line.
        QTest::newRow("colours") << Fixture([](ChartData &chart) {
            chart.series(4).add(0, 75);
            chart.series(4).add(0.5, 125);
        });
    }
    void matchesGoldenFile()
    {
        QFETCH(Fixture, fixture);
        ChartData chart;
        fixture(chart);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.xls");
        const Outcome result = saveSpreadsheet(chart, path);
        QVERIFY2(result.ok, qPrintable(result.reason));
        // The data tag picks the golden file, so renaming a row means renaming its file.
        const QByteArray expected = readFile(DataDir + QTest::currentDataTag() + ".xls");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readFile(path), expected);
    }

    void refusesMoreRowsThanTheSheetHolds()
    {
        ChartData chart;
        // Exactly SpreadsheetMaxPoints points is the largest chart the sheet accepts: a title row
        // plus 65 534 point rows.
        fillSeries(chart, int(SpreadsheetMaxPoints));
        QTemporaryDir dir;
        const QString path = dir.filePath("big.xls");
        QVERIFY(saveSpreadsheet(chart, path).ok);
        const QByteArray full = readFile(path);
        QCOMPARE(full.mid(18, 2), QByteArray::fromHex("ffff")); // rows in the dimensions record
        // The last cell, PK2's empty Y, lies in row 65 534, column 10.
        QCOMPARE(full.right(11 + 4), QByteArray::fromHex("01000700feff0a00000000"
                                                         "0a000000"));

        // One more point in series 0 crosses the limit.
        chart.series(0).add(1e6, 1);
        // A recognisable previous file shows that the refused save leaves it alone.
        QFile previous(path);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("kept");
        previous.close();

        const Outcome result = saveSpreadsheet(chart, path);
        QVERIFY(!result.ok);
        // The reason must name the limit and point to CSV as the alternative.
        QVERIFY2(result.reason.contains("65 534") && result.reason.contains("CSV"), qPrintable(result.reason));
        QCOMPARE(readFile(path), QByteArray("kept"));

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString reason;
        QVERIFY(!writeSpreadsheet(chart, buffer, reason));
        // The limit is checked before anything reaches the device, so the buffer stays empty.
        QCOMPARE(buffer.size(), 0);

        // The CSV has no such limit.
        const Outcome csv = saveCsv(chart, dir.filePath("big.csv"));
        QVERIFY2(csv.ok, qPrintable(csv.reason));
        // Two lines more than the points, so every point got its CRLF-terminated line.
        QCOMPARE(readFile(dir.filePath("big.csv")).count("\r\n"), qsizetype(SpreadsheetMaxPoints) + 2);
    }

    void cancelledSpreadsheetLeavesTheOldFile_data()
    {
        QTest::addColumn<qint64>("stopAt"); // the first count of rows done that the answer is No
        QTest::newRow("before the first row") << qint64(0);
        QTest::newRow("half way") << qint64(500);
        // A stopAt equal to the row count lets every row pass, so only the final question after
        // all rows refuses.
        QTest::newRow("once every row is written") << qint64(1000);
    }
    // Asked before each row and once all are written: a No at any of them keeps the old file.
    void cancelledSpreadsheetLeavesTheOldFile()
    {
        QFETCH(qint64, stopAt);
        ChartData chart;
        fillSeries(chart, 1000);
        QTemporaryDir dir;
        const QString path = dir.filePath("points.xls");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        QList<qint64> asked;
        const Outcome result = saveSpreadsheet(chart, path, [&](qint64 done, qint64 total) {
            asked << done;
            // Yes only while done is below stopAt; a total other than the 1000 points refuses at
            // once, and the last check below then fails.
            return total == 1000 && done < stopAt;
        });
        QVERIFY(!result.ok);
        QCOMPARE(result.reason, QStringLiteral("eksport przerwano"));
        // The last question is the refused one, so the writer must stop asking after a No and must
        // have passed done exactly equal to stopAt.
        QCOMPARE(asked.last(), stopAt);
        QCOMPARE(readFile(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"points.xls"});
    }

    void cancelledCsvLeavesTheOldFile()
    {
        ChartData chart;
        for (int i = 0; i < 10000; ++i)
            chart.series(0).add(i, i);
        QTemporaryDir dir;
        const QString path = dir.filePath("points.csv");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        qint64 reports = 0;
        const Outcome result = saveCsv(chart, path, [&](qint64 done, qint64 total) {
            ++reports;
            // Refuses once done reaches half of total.
            return done < total / 2;
        });
        QVERIFY(!result.ok);
        QCOMPARE(result.reason, QStringLiteral("eksport przerwano"));
        // For 10 000 points the CSV writer must report exactly three times, the third being the
        // first at or past 5 000, so changing how often it reports breaks this count.
        QCOMPARE(reports, 3);
        QCOMPARE(readFile(path), QByteArray("old"));
    }

    void anUnwritableFileLeavesNothing()
    {
        ChartData chart;
        usualSamples(chart);
        QTemporaryDir dir;
        // Both file savers run through one loop: each must fail with a reason and create nothing
        // where the folders do not exist.
        const std::function<Outcome(const ChartData &, const QString &)> saves[] = {
            [](const ChartData &c, const QString &path) { return saveSpreadsheet(c, path); },
            [](const ChartData &c, const QString &path) { return saveCsv(c, path); }};
        for (const auto &save : saves) {
            const QString path = dir.filePath("no/such/folder/out");
            const Outcome result = save(chart, path);
            QVERIFY(!result.ok);
            QVERIFY(!result.reason.isEmpty());
            QVERIFY(!QFile::exists(path));
        }
    }

    void readsBackWithAnIndependentReader_data()
    {
        QTest::addColumn<Fixture>("fixture");
        QTest::newRow("samples") << Fixture(usualSamples);
        // The reader stops at 16 384 rows for this layout, below what the writer allows.
        QTest::newRow("most rows the reader takes") << Fixture([](ChartData &chart) {
            // 16 383 points plus the title row make the reader's 16 384 rows.
            fillSeries(chart, 16383);
            // 16 777 217 is 2^24 + 1, which a float cannot hold, so a Y stored at float precision
            // would fail the comparison.
            chart.series(3).add(0.0025, 16777217.0);
        });
    }
    void readsBackWithAnIndependentReader()
    {
        if (!xlrdAvailable())
            QSKIP("Python 3's xlrd module is missing (apt-get install python3-xlrd)");
        QFETCH(Fixture, fixture);
        ChartData chart;
        fixture(chart);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.xls");
        QVERIFY(saveSpreadsheet(chart, path).ok);

        QProcess reader;
        // The script prints the sheet's size as a JSON pair, then one JSON array per cell holding
        // row, column, kind and value.
        reader.start(SystemPython, {QStringLiteral(KX_SOURCE_DIR "/tests/chart/read_sheet.py"), path});
        QVERIFY(reader.waitForFinished(60000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QList<QByteArray> lines = reader.readAllStandardOutput().split('\n');

        // One title row plus the longest series; the 11 columns are the index and an X and a Y for
        // each of five series.
        const std::size_t rows = chart.longestSeries() + 1;
        const QJsonArray size = QJsonDocument::fromJson(lines[0]).array();
        QCOMPARE(size[0].toInteger(), qint64(rows));
        QCOMPARE(size[1].toInteger(), qint64(11));
        // Every cell is listed, blank ones included; the extra two entries are the size line and
        // the empty string after the last newline.
        QCOMPARE(lines.size(), qsizetype(1 + rows * 11 + 1));
        for (qsizetype l = 1; l + 1 < lines.size(); ++l) {
            const QJsonArray cell = QJsonDocument::fromJson(lines[l]).array();
            const auto row = std::size_t(cell[0].toInteger());
            const int column = cell[1].toInt();
            const QString kind = cell[2].toString();
            if (row == 0) {
                QCOMPARE(kind, QStringLiteral("text"));
                continue;
            }
            if (column == 0) {
                // Column 0 holds the zero-based point index, one less than the row.
                QCOMPARE(cell[3].toDouble(), double(row - 1));
                continue;
            }
            // Columns 1 and 2 are series 0's X and Y, 3 and 4 series 1's, and so on: odd columns
            // are X, even ones Y.
            const PointSeries &series = chart.series((column - 1) / 2);
            // Rows past a series' end must be blank cells, not zeros.
            if (row - 1 >= series.size()) {
                QCOMPARE(kind, QStringLiteral("empty"));
                continue;
            }
            QCOMPARE(kind, QStringLiteral("number"));
            const double expected = column % 2 == 1 ? series.x(row - 1) : series.y(row - 1);
            QCOMPARE(cell[3].toDouble(), expected);
        }
    }

    void writesCsvOfAllPoints()
    {
        // TZ fixes the local-time column, so the golden CSV matches on any machine.
        qputenv("TZ", "Europe/Warsaw");
        ChartData chart;
        usualSamples(chart);
        chart.anchorClock({0, 0, 1796943063123}); // 2026-12-10T22:51:03.123Z
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString reason;
        QVERIFY(writeCsv(chart, buffer, reason));
        QCOMPARE(buffer.data(), readFile(DataDir + "samples.csv"));
    }

    // Notes go in a last column, each on the first line at or after its time, several on one line
    // joined; a note with the separator or a quote is quoted. Without notes there is no column.
    void csvNotesColumn_data()
    {
        QTest::addColumn<QList<double>>("noteTimes");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QStringList>("lastFields"); // each line's last field, after the titles
        const QStringList none{"", "", ""};
        // Without notes the title line has no notatka field, and every line keeps the same field
        // count.
        QTest::newRow("no notes") << QList<double>{} << true << QStringList{};
        // A note before the first point goes on the first line.
        QTest::newRow("before the first point") << QList<double>{-1} << true << QStringList{"n0", "", ""};
        QTest::newRow("on a point") << QList<double>{0.05} << true << QStringList{"", "n0", ""};
        // 0.06 lies between 0.05 and 0.1, so the note lands on the line at 0.1, the first at or
        // after it.
        QTest::newRow("between points") << QList<double>{0.06} << true << QStringList{"", "", "n0"};
        // A note after the last point still goes on the last line and is not dropped.
        QTest::newRow("after the last point") << QList<double>{9} << true << QStringList{"", "", "n0"};
        // 0.01 and 0.02 both fall after 0 and before 0.05, so both join on the 0.05 line with " |
        // ".
        QTest::newRow("two on one line") << QList<double>{0.01, 0.02} << true << QStringList{"", "n0 | n1", ""};
        QTest::newRow("series apart") << QList<double>{0.05} << false << QStringList{"", "n0", ""};
    }
    void csvNotesColumn()
    {
        QFETCH(QList<double>, noteTimes);
        QFETCH(bool, shared);
        QFETCH(QStringList, lastFields);
        ChartData chart;
        for (double x : {0.0, 0.05, 0.1}) {
            // Series 0 and 3 get the same three times, so their points share lines.
            chart.addPoint(0, 0, x, 1);
            chart.addPoint(3, 0, x, 0);
        }
        // Series 0's extra point at 0.2 breaks the shared times, and the note must still land on
        // the 0.05 line.
        if (!shared)
            chart.addPoint(0, 0, 0.2, 1); // sensor 0 longer than PK1: each series has its times
        for (qsizetype i = 0; i < noteTimes.size(); ++i)
            chart.addNote({0, noteTimes[i], QStringLiteral("n%1").arg(i)});
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString reason;
        QVERIFY(writeCsv(chart, buffer, reason));
        // Trimming the buffer drops the final newline, and trimming each line drops its CR.
        const QList<QByteArray> lines = buffer.data().trimmed().split('\n');
        QCOMPARE(lines[0].trimmed().endsWith(",notatka"), !noteTimes.isEmpty());
        for (qsizetype i = 0; i < lastFields.size(); ++i)
            QCOMPARE(QString::fromLatin1(lines[i + 1].trimmed().split(',').last()), lastFields[i]);
        if (noteTimes.isEmpty()) // the file as it always was
            QCOMPARE(lines[0].trimmed().split(',').size(), lines[1].trimmed().split(',').size());
    }

    // A note or a detail with the separator or a quote is quoted; the details head the file.
    void csvNoteWithTheSeparatorQuoted()
    {
        ChartData chart;
        usualSamples(chart);
        chart.addNote({0, 0, QStringLiteral("zawór \"A\"; 2,5 obrotu")});
        chart.setDetails({QStringLiteral("Jan Nowak"), {}, QStringLiteral("a; b")});
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString reason;
        QVERIFY(writeCsv(chart, buffer, reason, {}, CsvFormat::semicolonAndComma()));
        const QList<QByteArray> lines = buffer.data().split('\n');
        QCOMPARE(lines[0].trimmed(), QByteArray("operator;Jan Nowak"));
        // The empty second detail has no line, so the comment follows the operator directly.
        QCOMPARE(lines[1].trimmed(), QByteArray("komentarz;\"a; b\""));
        QVERIFY(lines[2].startsWith("Index;"));
        // The note's quotes are doubled inside the quoted field, and the bytes compared are the
        // Windows-1250 ones the file holds.
        QVERIFY(lines[3].trimmed().endsWith(toWindows1250(QStringLiteral(";\"zawór \"\"A\"\"; 2,5 obrotu\""))));
    }

    // A spreadsheet of the user's locale opens the file directly; points at the same times share
    // one time column, dated in UTC and in local time with its offset.
    void csvInTheLocalesFormat_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("titles");
        QTest::addColumn<QByteArray>("secondLine");
        // The titles are the same in every locale; only the field separator changes.
        const QByteArray commas = "Index,czas [s],czas UTC,czas lokalny,Czujnik 0,Czujnik 1,Czujnik 2,PK1,PK2";
        QByteArray semicolons = commas;
        semicolons.replace(',', ';');
        // Locales with a decimal comma get ';' between fields.
        QTest::newRow("Polish") << QLocale(QLocale::Polish, QLocale::Poland) << semicolons
                                << QByteArray("1;0,25;2026-07-01T10:00:00.250Z;2026-07-01T12:00:00.250+02:00;-1,5;;;;");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << semicolons
                                << QByteArray("1;0,25;2026-07-01T10:00:00.250Z;2026-07-01T12:00:00.250+02:00;-1,5;;;;");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << commas
                                 << QByteArray("1,0.25,2026-07-01T10:00:00.250Z,2026-07-01T12:00:00.250+02:00,-1.5,,,,");
    }
    void csvInTheLocalesFormat()
    {
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, titles);
        QFETCH(QByteArray, secondLine);
        qputenv("TZ", "Europe/Warsaw");
        QLocale::setDefault(locale);
        ChartData chart;
        chart.anchorClock({0, 0, QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch()});
        chart.addPoint(0, 0, 0, 2);
        chart.addPoint(0, 0, 0.25, -1.5);
        QTemporaryDir dir;
        const Outcome saved = saveCsv(chart, dir.filePath("a.csv"));
        // saveCsv takes its format from the default locale, which is reset before any check can
        // fail and leave it set for later tests.
        QLocale::setDefault(QLocale::c());
        QVERIFY2(saved.ok, qPrintable(saved.reason));
        const QList<QByteArray> lines = readFile(dir.filePath("a.csv")).split('\n');
        QCOMPARE(lines[0].trimmed(), titles);
        // lines[2] is the second point; lines[1] holds the first, at time 0.
        QCOMPARE(lines[2].trimmed(), secondLine);
    }
};

QTEST_GUILESS_MAIN(TestXls)
#include "tst_xls.moc"
