/*
 * Checks the .txt and .xls register writers byte for byte against golden files, under a Polish
 * default locale set before each test and reset to C after it. Each writer is reached through the
 * Writer pointer type. It takes a device, the rows, the file header and a progress callback, and
 * returns an Outcome whose ok, cancelled and reason fields the tests read. Besides whole files,
 * the tests cover the padded table cell and the duration and sampling mode the header derives from
 * the rows. They also cover progress counting with cancellation, and a device that fails every
 * write.
 */
#include "PadCell.h"
#include "RegisterFiles.h"
#include "RegisterFixtures.h"
#include "Registration.h"

#include <QBuffer>
#include <QLocale>
#include <QtTest>

class RegisterFilesTest : public QObject {
    Q_OBJECT

private slots:
    // The golden files hold decimal commas, as in "1,500", which come from this locale; cleanup
    // restores C so the setting does not leak past the test.
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void padCell_data();
    void padCell();
    void files_data();
    void files();
    void detailsAfterTheSamplingLines_data();
    void detailsAfterTheSamplingLines();
    void headerFactsOfTheRows_data();
    void headerFactsOfTheRows();
    void durationOfManyRows();
    void progressCountsRowsAndCancels();
    void deviceFailureIsReported();
};

void RegisterFilesTest::padCell_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("cell");
    // The text is followed by one space and right-aligned between two bars in width minus 2
    // columns: width 15 and "1,500" give a bar, 7 spaces, the text, a space and a bar. A longer
    // text widens the cell rather than being cut.
    QTest::newRow("right-aligned") << 15 << QByteArray("1,500") << QByteArray("|       1,500 |");
    QTest::newRow("empty") << 8 << QByteArray() << QByteArray("|      |");
    QTest::newRow("exactly fits") << 8 << QByteArray("12345") << QByteArray("|12345 |");
    QTest::newRow("too long, widened not cut") << 8 << QByteArray("1234567") << QByteArray("|1234567 |");
}

void RegisterFilesTest::padCell()
{
    QFETCH(int, width);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, cell);
    QCOMPARE(PadCell(width, text), cell);
}

using Writer = Outcome (*)(QIODevice &, const RegisterStore &, const RegisterFileInfo &, const Progress &);

// How the rows were sampled, as a registration records it.
enum Taken { NotTold, Timed, Continuous };

std::optional<bool> continuousOf(int taken)
{
    // Not told gives no value, leaving the choice to the header's box; otherwise the value is true
    // only for Continuous.
    return taken == NotTold ? std::nullopt : std::optional<bool>(taken == Continuous);
}

void RegisterFilesTest::files_data()
{
    QTest::addColumn<bool>("channel1Active");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<bool>("channel1Shown");
    QTest::addColumn<QString>("goldenName");

    // Every case runs once per extension, its row name and golden file name both ending with it.
    for (const char *ext : {".txt", ".xls"}) {
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QString(name) + ext)); };
        row("three rows") << true << false << int(NotTold) << false << true << QString("three_rows") + ext;
        // The rows do not tell how they were taken, so the box at saving (continuous true) picks
        // the continuous golden file.
        row("continuous sampling") << true << false << int(NotTold) << true << true << QString("continuous") + ext;
        // The header tells how the rows were taken, whatever the box says at saving.
        row("taken continuously, saved when timed")
            << true << false << int(Continuous) << false << true << QString("continuous") + ext;
        row("taken timed, saved when continuous")
            << true << false << int(Timed) << true << true << QString("three_rows") + ext;
        // Channel 1 is switched off in every row and not shown at saving, so its column is left
        // out.
        row("channel 1 inactive and absent")
            << false << false << int(NotTold) << false << false << QString("channel1_left_out") + ext;
        // Absent at saving but registered with readings: nothing is dropped.
        row("channel 1 absent, readings kept")
            << true << false << int(NotTold) << false << false << QString("three_rows") + ext;
        // The empty case starts from a default header with a 250 ms period, keeping only the
        // fixture's saving time.
        row("empty table") << true << true << int(NotTold) << false << true << QString("empty") + ext;
    }
}

void RegisterFilesTest::files()
{
    QFETCH(bool, channel1Active);
    QFETCH(bool, empty);
    QFETCH(int, taken);
    QFETCH(bool, continuous);
    QFETCH(bool, channel1Shown);
    QFETCH(QString, goldenName);

    // An empty store ignores channel1Active and taken.
    const RegisterStore store = empty ? RegisterStore() : threeRows(channel1Active, continuousOf(taken));
    RegisterFileInfo info = threeRowsInfo();
    if (empty) {
        info = RegisterFileInfo();
        info.periodMs = 250;
        info.now = threeRowsInfo().now;
    }
    info.continuous = continuous;
    // channelShown[1] is channel 1's shown flag at saving; the rows' own active flags come from
    // threeRows.
    info.channelShown[1] = channel1Shown;

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const Writer write = goldenName.endsWith(".txt") ? writeRegisterTxt : writeRegisterXls;
    // The empty braces pass no progress callback.
    QVERIFY(write(out, store, info, {}).ok);
    QCOMPARE(out.data(), golden(goldenName));
}

void RegisterFilesTest::detailsAfterTheSamplingLines_data()
{
    QTest::addColumn<QString>("goldenName");
    QTest::addColumn<QByteArray>("lines"); // Windows-1250
    // The .txt lines put a space before the tab after each name; the .xls lines do not.
    QTest::newRow(".txt") << QString("three_rows.txt")
                          << QByteArray("operator= \tAnna Wi\x9Cniewska\r\nkomentarz= \tpo zalaniu\r\n");
    QTest::newRow(".xls") << QString("three_rows.xls")
                          << QByteArray("operator=\tAnna Wi\x9Cniewska\r\nkomentarz=\tpo zalaniu\r\n");
}

// The filled details follow the sampling lines, a line each, the rest of the file as without them.
void RegisterFilesTest::detailsAfterTheSamplingLines()
{
    QFETCH(QString, goldenName);
    QFETCH(QByteArray, lines);
    RegisterFileInfo info = threeRowsInfo();
    // The middle detail is empty and gets no line, so only two lines are expected.
    info.details = {QStringLiteral("Anna Wiśniewska"), {}, QStringLiteral("po zalaniu")};
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const Writer write = goldenName.endsWith(".txt") ? writeRegisterTxt : writeRegisterXls;
    QVERIFY(write(out, threeRows(), info, {}).ok);
    QByteArray expected = golden(goldenName);
    // The first empty line in the golden file ends the sampling lines; adding 2 inserts the detail
    // lines just after the line ending before it, ahead of the blank line.
    expected.insert(expected.indexOf("\r\n\r\n") + 2, lines);
    QCOMPARE(out.data(), expected);
}

void RegisterFilesTest::headerFactsOfTheRows_data()
{
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<QList<int>>("taken");
    QTest::addColumn<bool>("continuousNow");
    QTest::addColumn<double>("duration");
    QTest::addColumn<bool>("continuous");

    // With no rows, the duration is 0 and the sampling mode is the box at saving.
    QTest::newRow("no rows") << QList<double>{} << QList<int>{} << true << 0.0 << true;
    // One timed row has no span, and the row's own mode overrides the box.
    QTest::newRow("one row") << QList<double>{7.25} << QList<int>{Timed} << true << 0.0 << false;
    // One run lasts from its first time to its last: 3.0 minus 1.5 is 1.5.
    QTest::newRow("rows of one run") << QList<double>{1.5, 1.75, 3.0} << QList<int>{Continuous, Continuous, Continuous}
                                     << false << 1.5 << true;
    // STOP and START again between the rows: the time began at 0 once more.
    QTest::newRow("two runs") << QList<double>{0.1, 4.1, 10.1, 0.2, 5.2}
                              << QList<int>{Timed, Timed, Timed, Timed, Timed} << true << 15.0 << false;
    QTest::newRow("rows not telling") << QList<double>{2.0, 2.0} << QList<int>{NotTold, NotTold} << true << 0.0 << true;
    // A period would describe only some of them.
    QTest::newRow("timed, then continuous")
        << QList<double>{1.0, 2.0, 0.5, 0.75} << QList<int>{Timed, Timed, Continuous, Continuous} << false << 1.25
        << true;
}

// In the mixed case the runs give (2.0 − 1.0) + (0.75 − 0.5) = 1.25, and the mix of timed and
// continuous rows reads as continuous although the box is off.
void RegisterFilesTest::headerFactsOfTheRows()
{
    QFETCH(QList<double>, times);
    QFETCH(QList<int>, taken);
    QFETCH(bool, continuousNow);
    QFETCH(double, duration);
    QFETCH(bool, continuous);

    RegisterStore store;
    RegisterSample sample;
    for (qsizetype i = 0; i < times.size(); ++i) {
        sample.measTime = times[i];
        sample.continuous = continuousOf(taken[i]);
        // Every row uses the default choice; only the time and the sampling mode differ.
        store.append(registerRow(sample, {}));
    }
    RegisterFileInfo info;
    info.continuous = continuousNow;
    QCOMPARE(registerDuration(store), duration);
    QCOMPARE(sampledContinuously(info, store), continuous);

    // Once the rows are gone, both facts fall back: the duration to 0 and the mode to the box at
    // saving.
    store.clear();
    QCOMPARE(registerDuration(store), 0.0);
    QCOMPARE(sampledContinuously(info, store), continuousNow);
}

// A day's register at 5 ms: the span is told to the millisecond, not with the sum's binary tail.
void RegisterFilesTest::durationOfManyRows()
{
    RegisterStore store;
    RegisterSample sample;
    constexpr int Rows = 109212;
    for (int n = 0; n < Rows; ++n) {
        // Each time is computed from n, not summed step by step: the last is 0.3 + 109211 × 0.005
        // = 546.355, so the span is 546.055, written with the locale's comma.
        sample.measTime = 0.3 + n * 0.005;
        store.append(registerRow(sample, {}));
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(writeRegisterXls(out, store, threeRowsInfo(), {}).ok);
    // On failure, the first 200 bytes of the output are shown.
    QVERIFY2(out.data().contains("czas trwania pomiaru=\t546,055\t [s]\r\n"), out.data().left(200).constData());
}

void RegisterFilesTest::progressCountsRowsAndCancels()
{
    RegisterStore store;
    const RegisterStore three = threeRows();
    // The 70000 rows repeat the three fixture rows in turn.
    for (int i = 0; i < 70000; ++i)
        store.append(three.at(i % 3));

    QList<qint64> seen;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(writeRegisterXls(out, store, threeRowsInfo(), [&](qint64 done, qint64 total) {
                // Returning false on a wrong total would cancel the save and fail the ok check, so
                // the total is tested too.
                if (total != store.size())
                    return false;
                seen << done;
                return true;
            }).ok);
    // Progress is reported at the start, after 65536 rows and at the end.
    QCOMPARE(seen, (QList<qint64>{0, 65536, 70000}));
    // There are ten lines besides the rows, and one line per row.
    QCOMPARE(out.data().count("\r\n"), 10 + 70000);

    QBuffer cancelled;
    cancelled.open(QIODevice::WriteOnly);
    // The callback agrees only at done 0, so the writer stops at its next report and sets
    // cancelled.
    QVERIFY(
        writeRegisterTxt(cancelled, store, threeRowsInfo(), [](qint64 done, qint64) { return done == 0; }).cancelled);
}

namespace {

// A device whose writes fail, as a full disk does, saying so.
class FullDevice : public QIODevice {
protected:
    qint64 readData(char *, qint64) override { return -1; }
    // A failing write sets the error string first, so the writers can pass it on as their reason.
    qint64 writeData(const char *, qint64) override
    {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

} // namespace

void RegisterFilesTest::deviceFailureIsReported()
{
    FullDevice out;
    out.open(QIODevice::WriteOnly);
    // Both writers get the same device and leave out the progress argument.
    for (const Outcome &written :
         {writeRegisterTxt(out, threeRows(), threeRowsInfo()), writeRegisterXls(out, threeRows(), threeRowsInfo())}) {
        // A device failure is not reported as a cancellation.
        QVERIFY(!written.ok && !written.cancelled);
        QCOMPARE(written.reason, QStringLiteral("No space left on device"));
    }
}

QTEST_GUILESS_MAIN(RegisterFilesTest)
#include "tst_registerfiles.moc"
