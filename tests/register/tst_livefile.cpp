#include "LiveRegisterFile.h"
#include "Registration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// The file that grows with the register: rows as they come, the title once, a file per day,
// and rows that wait (never lost, never doubled) while the file cannot be written.
class LiveFileTest : public QObject {
    Q_OBJECT

private slots:
    void rowsGrowTheFile_data();
    void rowsGrowTheFile();
    void aFileEachDay();
    void rowsWaitWhileTheFileCannotBeWritten();
    void aFullDiskIsReported();
    void aRowCutShortIsWrittenAgainWhole();
};

namespace {

/// A row of every cell, at `local` on the wall clock; channel 2 showing dashes. Without `dated`
/// the date and time columns are off.
RegisterRow row(double measTime, float value, const QDateTime &local, bool pk1 = true, bool dated = true)
{
    RegisterChoice choice;
    choice.date = choice.time = dated;
    choice.pk1 = choice.pk2 = true;
    RegisterSample sample{measTime, {value, -value, std::nullopt}, {true, true, true}, pk1, false, local};
    return registerRow(sample, choice);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QDateTime Noon(QDate(2026, 12, 13), QTime(12, 0, 0, 250), Qt::UTC);

} // namespace

void LiveFileTest::rowsGrowTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("semicolons");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("CSV, Polish") << "na-biezaco.csv" << true
                                 << QByteArray("Index;Data i godzina;Czas [s];Czujnik_0;Czujnik_1;Czujnik_2;PK1;PK2\r\n"
                                               "0;2026-12-13T12:00:00.250;1,5;12,3456;-12,3456;-------------;1;0\r\n"
                                               "1;2026-12-13T12:00:00.250;1,75;0,1;-0,1;-------------;0;0\r\n"
                                               "2;2026-12-13T12:00:00.250;2;7;-7;-------------;1;0\r\n");
    QTest::newRow("CSV, English") << "na-biezaco.CSV" << false
                                  << QByteArray("Index,Data i godzina,Czas [s],Czujnik_0,Czujnik_1,Czujnik_2,PK1,PK2\r\n"
                                                "0,2026-12-13T12:00:00.250,1.5,12.3456,-12.3456,-------------,1,0\r\n"
                                                "1,2026-12-13T12:00:00.250,1.75,0.1,-0.1,-------------,0,0\r\n"
                                                "2,2026-12-13T12:00:00.250,2,7,-7,-------------,1,0\r\n");
    QTest::newRow("text table") << "na-biezaco.txt" << true
                                << QByteArray("| Index    ||    Czas [s] ||  Czujnik_0  ||  Czujnik_1  ||  Czujnik_2  ||  "
                                              "PK1 ||  PK2 |\r\n" +
                                              QByteArray(88, '-') + "\r\n");
}

void LiveFileTest::rowsGrowTheFile()
{
    QFETCH(QString, name);
    QFETCH(bool, semicolons);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    LiveRegisterFile live(path, false, semicolons ? CsvFormat::semicolonAndComma() : CsvFormat::commaAndPoint());
    live.add(0, row(1.5, 12.3456f, Noon));
    live.add(1, row(1.75, 0.1f, Noon, false));
    QVERIFY(!QFile::exists(path)); // written once a second, not row by row
    QCOMPARE(live.flush(), QString());
    live.add(2, row(2, 7, Noon));
    QCOMPARE(live.flush(), QString());
    QCOMPARE(live.flush(), QString());
    const QByteArray written = contents(path);
    QVERIFY2(written.startsWith(expected), written.constData());
    QCOMPARE(written.count("Index"), 1);
    QCOMPARE(written.count("\r\n"), name.endsWith("txt") ? 5 : 4);
    if (name.endsWith("txt")) // the cells of the register's own text table
        QVERIFY(written.contains("||       1,500 ||     12,3456 ||    -12,3456 ||------------- ||    1 ||    0 |\r\n"));
    QCOMPARE(live.currentPath(), path);
}

void LiveFileTest::aFileEachDay()
{
    QTemporaryDir dir;
    LiveRegisterFile live(dir.filePath("pomiar.csv"), true, CsvFormat::commaAndPoint());
    live.add(0, row(1, 1, Noon));
    live.add(1, row(2, 2, Noon.addSecs(12 * 3600 - 1))); // 23:59:59.250
    live.add(2, row(3, 3, Noon.addSecs(12 * 3600)));     // the next day
    QCOMPARE(live.currentPath(), dir.filePath("pomiar-2026-12-14.csv"));
    QCOMPARE(live.flush(), QString());
    const QByteArray first = contents(dir.filePath("pomiar-2026-12-13.csv"));
    const QByteArray second = contents(dir.filePath("pomiar-2026-12-14.csv"));
    QCOMPARE(first.count("\r\n"), 3);
    QVERIFY(first.contains("\r\n1,2026-12-13T23:59:59.250,2,"));
    QCOMPARE(second.count("\r\n"), 2);
    QVERIFY(second.startsWith("Index,") && second.contains("\r\n2,2026-12-14T00:00:00.250,3,"));

    // A row that keeps no date (the date and time columns off) goes to today's file.
    live.add(3, row(4, 4, Noon, true, false));
    QCOMPARE(live.currentPath(), dir.filePath(QDate::currentDate().toString("'pomiar-'yyyy-MM-dd'.csv'")));
    QCOMPARE(live.flush(), QString());
    QVERIFY(contents(live.currentPath()).contains("\r\n3,,4,"));
}

// The folder goes (a USB stick pulled out): the reason is told, the rows wait, and once it is
// back they are all written, each once.
void LiveFileTest::rowsWaitWhileTheFileCannotBeWritten()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("usb");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/pomiar.csv";
    LiveRegisterFile live(path, false, CsvFormat::commaAndPoint());
    live.add(0, row(0, 0, Noon));
    QCOMPARE(live.flush(), QString());
    QVERIFY(QDir(folder).removeRecursively());
    live.add(1, row(1, 1, Noon));
    live.add(2, row(2, 2, Noon));
    const QString reason = live.flush();
    QVERIFY2(reason.contains(path), qPrintable(reason));
    QVERIFY(live.flush().contains(path));
    QVERIFY(QDir().mkpath(folder));
    live.add(3, row(3, 3, Noon));
    QCOMPARE(live.flush(), QString());
    const QByteArray written = contents(path);
    QCOMPARE(written.count("\r\n"), 4); // the title and rows 1 to 3; row 0 went with the folder
    for (const char *start : {"\r\n1,", "\r\n2,", "\r\n3,"})
        QCOMPARE(written.count(start), 1);
    QCOMPARE(live.droppedRows(), 0);
}

void LiveFileTest::aFullDiskIsReported()
{
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full here");
    LiveRegisterFile live(QStringLiteral("/dev/full"), false, CsvFormat::commaAndPoint());
    live.add(0, row(0, 0, Noon));
    QVERIFY(!live.flush().isEmpty());
    // Rows keep coming while the disk stays full: the oldest give way past the limit, counted.
    const qint64 rows = LiveRegisterFile::MaxWaitingBytes / 40;
    for (qint64 i = 1; i <= rows; ++i)
        live.add(i, row(double(i), 1, Noon));
    QVERIFY(live.droppedRows() > 0 && live.droppedRows() < rows);
}

// The disk takes part of a row and no more (a file size limit stands in for a full disk): the
// file keeps whole lines only, and once there is room every row is there exactly once.
void LiveFileTest::aRowCutShortIsWrittenAgainWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pomiar.csv");
    LiveRegisterFile live(path, false, CsvFormat::commaAndPoint());
    for (int i = 0; i < 3; ++i)
        live.add(i, row(i, 1, Noon));
    struct rlimit before {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = before;
    limit.rlim_cur = 150; // the title line (74 bytes) and most of the first row
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
    const QString reason = live.flush();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!reason.isEmpty());
    const QByteArray cut = contents(path);
    QVERIFY2(cut.isEmpty() || cut.endsWith("\r\n"), cut.constData());
    QCOMPARE(live.waitingRows(), 3 - (cut.count("\r\n") - (cut.isEmpty() ? 0 : 1)));
    QCOMPARE(live.flush(), QString());
    const QByteArray written = contents(path);
    QCOMPARE(written.count("Index"), 1);
    for (const char *start : {"\r\n0,", "\r\n1,", "\r\n2,"})
        QCOMPARE(written.count(start), 1);
    QCOMPARE(written.count("\r\n"), 4);
    QCOMPARE(live.waitingRows(), 0);
}

QTEST_GUILESS_MAIN(LiveFileTest)
#include "tst_livefile.moc"
