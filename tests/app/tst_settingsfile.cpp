/*
 * Checks the line-based settings file: readSettings takes each value by its position and never
 * looks at the key, and writeSettings rebuilds the exact bytes. fixtureLines holds a complete
 * 29-line file of key and value pairs, fixtureSettings the Settings it stands for, and join turns
 * lines into file bytes. The tests cover round trips, one-line edits, failed reads, where the port
 * name is kept, and saving to disk through the Outcome that saveSettings returns.
 */
#include "SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>

// Lets Settings be a column type in the data-driven tests.
Q_DECLARE_METATYPE(Settings)

namespace {

// The key keeps its '=' and trailing blank, so join only has to append the value and the line end.
struct Line {
    QByteArray key;
    QByteArray value;
};

// A complete file with a value on every line that tells it apart from its neighbours.
QList<Line> fixtureLines()
{
    return {
        {"Cz_0= ", "1"},
        {"Cz_1= ", "0"},
        {"Cz_2= ", "1"},
        {"Real_Time_Sample= ", "1"},
        {"Sample_rate= ", "250"},
        {"Paging= ", "1"},
        {"Paging_tracking= ", "0"},
        {"Sample_per_page= ", "40"},
        {"Autorejestracja= ", "0"},
        {"Rejestracja_Cz0= ", "1"},
        {"Rejestracja_Cz1= ", "0"},
        {"Rejestracja_Cz2= ", "1"},
        {"Rejestracja_PK1= ", "1"},
        {"Rejestracja_PK2= ", "0"},
        {"Rejestracja_data= ", "1"},
        {"Rejestracja_godz= ", "0"},
        {"Rejestracja_czas= ", "1"},
        {"Rejestracja_data= ", "1"},
        {"Rejestracja_index= ", "0"},
        {"Rejestracja_kolor= ", "1"},
        {"domyslny_port_com= ", "COM3"},
        {"Wykres_PK1_H= ", "11"},
        {"Wykres_PK1_F= ", "-12"},
        {"Wykres_PK2_H= ", "13"},
        {"Wykres_PK2_F= ", "-14"},
        {"Wykres_PK3_H= ", "15"},
        {"Wykres_PK3_F= ", "-16"},
        {"Wykres_PK4_H= ", "17"},
        {"Wykres_PK4_F= ", "-18"},
    };
}

Settings fixtureSettings()
{
    Settings s;
    s.channelActive = {true, false, true};
    s.sampling = {true, 250};
    s.paging = {true, false, int16_t(40)};
    s.registration.autoRegister = false;
    s.registration.channel = {true, false, true};
    s.registration.pk1 = true;
    s.registration.pk2 = false;
    s.registration.date = true;
    s.registration.timeOfDay = false;
    s.registration.measurementTime = true;
    s.registration.index = false;
    s.registration.colour = true;
    s.portName = "COM3";
    s.pkLineH = {11, 13, 15, 17};
    s.pkLineF = {-12, -14, -16, -18};
    return s;
}

// Lines end in CRLF unless another end is given; one test passes "\n" to check LF files.
QByteArray join(const QList<Line> &lines, const QByteArray &end = "\r\n")
{
    QByteArray out;
    for (const Line &line : lines)
        out += line.key + line.value + end;
    return out;
}

// lineNumber counts from 1 and only the value is replaced, so the key and the line end stay as
// they were.
QByteArray fixtureWith(int lineNumber, const QByteArray &value)
{
    QList<Line> lines = fixtureLines();
    lines[lineNumber - 1].value = value;
    return join(lines);
}

QByteArray fixtureCutAfter(int lineCount)
{
    // Every kept line has its full line end; nothing of the next line is included.
    return join(fixtureLines().first(lineCount));
}

// The settings of the fixture once reading has failed after `lastRead`: every later
// number repeats that line's number, and the port is lost when it came later.
Settings fixtureFailingAfter(int lastRead)
{
    QList<Line> lines = fixtureLines();
    for (int n = lastRead + 1; n <= lines.size(); ++n)
        if (n != 21)
            lines[n - 1].value = lines[lastRead - 1].value;
    Settings expected = readSettings(join(lines));
    if (lastRead < 21)
        expected.portName.clear();
    return expected;
}

// One-line form of a Settings for failure messages, with CRLF turned into " | " and the port added
// in quotes.
QByteArray describe(const Settings &s)
{
    return writeSettings(s).replace("\r\n", " | ") + " port \"" + s.portName.toUtf8() + '"';
}

void compareSettings(const Settings &actual, const Settings &expected)
{
    // Settings are compared with their operator==, and on a mismatch both sides are printed in
    // full.
    QVERIFY2(actual == expected,
             ("\n   actual: " + describe(actual) + "\n expected: " + describe(expected)).constData());
}

} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT

private slots:
    void readsEveryLineByPosition();
    void writesTheExactLayout();
    void writesTheShippedFileUnchanged();
    void roundTrip_data();
    void roundTrip();
    void appliesLineValue_data();
    void appliesLineValue();
    void keysAreNeverCompared_data();
    void keysAreNeverCompared();
    void failedReadRepeatsTheLastNumber_data();
    void failedReadRepeatsTheLastNumber();
    void nothingReadLeavesEverythingUnset_data();
    void nothingReadLeavesEverythingUnset();
    void portThatWouldNotReadBackIsWrittenAsCom1_data();
    void portThatWouldNotReadBackIsWrittenAsCom1();
    void longPortIsKeptPerUser_data();
    void longPortIsKeptPerUser();
    void saveReplacesTheFile();
    void failedSaveSaysWhyAndLeavesNoFile();
};

void SettingsFileTest::readsEveryLineByPosition()
{
    compareSettings(readSettings(join(fixtureLines())), fixtureSettings());
}

void SettingsFileTest::writesTheExactLayout()
{
    QCOMPARE(writeSettings(fixtureSettings()), join(fixtureLines()));
}

void SettingsFileTest::writesTheShippedFileUnchanged()
{
    QFile shipped(KX_SOURCE_DIR "/data/config.ini");
    QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(shipped.errorString()));
    const QByteArray bytes = shipped.readAll();
    // Reading and rewriting the shipped config must give back its exact bytes.
    QCOMPARE(writeSettings(readSettings(bytes)), bytes);
}

void SettingsFileTest::roundTrip_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::newRow("fixture") << fixtureSettings();

    // The aggregate for registration sets its nine fields in declaration order, each flipped from
    // the fixture, alongside the int32 and int16 limits and a non-ASCII port.
    Settings extremes;
    extremes.channelActive = {false, true, false};
    extremes.sampling = {false, Settings::kMaxPeriodMs};
    extremes.paging = {false, true, std::numeric_limits<int16_t>::min()};
    extremes.registration = {true, {{false, true, false}}, false, true, false, true, false, true, false};
    extremes.portName = QString::fromUtf8("pts/ż");
    extremes.pkLineH = {std::numeric_limits<int32_t>::min(), 0, 1, std::numeric_limits<int32_t>::max()};
    extremes.pkLineF = {std::numeric_limits<int32_t>::max(), -1, 0, std::numeric_limits<int32_t>::min()};
    QTest::newRow("every value flipped, extremes, Polish port") << extremes;

    Settings lowest = fixtureSettings();
    lowest.sampling.periodMs = Settings::kMinPeriodMs;
    lowest.paging.pointsPerPage = std::numeric_limits<int16_t>::max();
    lowest.portName = "ttyUSB0";
    QTest::newRow("shortest period, largest page") << lowest;
}

void SettingsFileTest::roundTrip()
{
    QFETCH(Settings, settings);
    compareSettings(readSettings(writeSettings(settings)), settings);
}

void SettingsFileTest::appliesLineValue_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<Settings>("expected");

    const auto expect = [](const std::function<void(Settings &)> &change) {
        Settings s = fixtureSettings();
        change(s);
        return s;
    };
    // The expectations show the file's 18th line deciding measurementTime: clearing it clears the
    // field, while clearing the 17th alone leaves the field set.
    QTest::newRow("line 18 clears the box line 17 set")
        << 18 << QByteArray("0") << expect([](Settings &s) { s.registration.measurementTime = false; });
    QTest::newRow("line 18 sets the box line 17 cleared")
        << 17 << QByteArray("0") << expect([](Settings &s) { s.registration.measurementTime = true; });
    // Any non-zero number, including -7, checks a box.
    QTest::newRow("any number but 0 checks")
        << 2 << QByteArray("-7") << expect([](Settings &s) { s.channelActive[1] = true; });
    // Periods are held to a range: 5 and -300 both read as 10, and 20000000 reads as 10000000.
    QTest::newRow("period below the range")
        << 5 << QByteArray("5") << expect([](Settings &s) { s.sampling.periodMs = 10; });
    QTest::newRow("negative period") << 5 << QByteArray("-300")
                                     << expect([](Settings &s) { s.sampling.periodMs = 10; });
    QTest::newRow("period above the range")
        << 5 << QByteArray("20000000") << expect([](Settings &s) { s.sampling.periodMs = 10000000; });
    // Points per page wrap to signed 16 bits: 65546 - 65536 = 10 and 40000 - 65536 = -25536.
    QTest::newRow("per page past 16 bits")
        << 8 << QByteArray("65546") << expect([](Settings &s) { s.paging.pointsPerPage = int16_t(10); });
    QTest::newRow("per page as signed 16 bits")
        << 8 << QByteArray("40000") << expect([](Settings &s) { s.paging.pointsPerPage = int16_t(-25536); });
    QTest::newRow("another port") << 21 << QByteArray("COM7") << expect([](Settings &s) { s.portName = "COM7"; });
    // A byte outside ASCII in the port name is decoded as Windows-1250, as the expected name
    // shows.
    QTest::newRow("port in Windows-1250")
        << 21 << QByteArray("KAMERA\xca") << expect([](Settings &s) { s.portName = QString::fromUtf8("KAMERAĘ"); });
}

void SettingsFileTest::appliesLineValue()
{
    QFETCH(int, line);
    QFETCH(QByteArray, value);
    QFETCH(Settings, expected);
    compareSettings(readSettings(fixtureWith(line, value)), expected);
}

void SettingsFileTest::keysAreNeverCompared_data()
{
    QTest::addColumn<QByteArray>("file");

    // Keys with letters swapped and underscores removed, keys made of arbitrary bytes, and keys
    // spaced with tabs and extra blanks all read as the fixture, so only the position and the
    // whitespace before each value matter.
    QList<Line> misspelt = fixtureLines();
    for (Line &line : misspelt)
        line.key.replace('a', 'o').replace('_', "");
    QTest::newRow("misspelt keys") << join(misspelt);

    QList<Line> anyWord = fixtureLines();
    for (Line &line : anyWord)
        line.key = "\xb9\xe6 ";
    QTest::newRow("any word as key") << join(anyWord);

    QList<Line> spacing = fixtureLines();
    for (Line &line : spacing)
        line.key.replace(' ', "\t  ");
    QTest::newRow("tabs and blanks, LF line ends") << join(spacing, "\n");
}

void SettingsFileTest::keysAreNeverCompared()
{
    QFETCH(QByteArray, file);
    compareSettings(readSettings(file), fixtureSettings());
}

void SettingsFileTest::failedReadRepeatsTheLastNumber_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("lastRead");

    // Each row gives the last line whose value still counts. A key with nothing after it, a
    // non-number such as "tak" or a key missing its blank ends reading before that line, while
    // "250ms" still counts as 250 for its own line. Numbers too large for their field end reading
    // before their line.
    QTest::newRow("cut after line 10") << fixtureCutAfter(10) << 10;
    QTest::newRow("cut after the key of line 11") << fixtureCutAfter(10) + "Rejestracja_Cz1= " << 10;
    QTest::newRow("not a number on line 12") << fixtureWith(12, "tak") << 11;
    QTest::newRow("number running into a word on line 5") << fixtureWith(5, "250ms") << 5;
    QTest::newRow("key without its blank on line 6") << fixtureWith(6, "").replace("Paging= ", "Paging=1") << 5;
    QTest::newRow("port line without its port") << fixtureCutAfter(20) + "domyslny_port_com= \r\n" << 20;
    QTest::newRow("number too large on line 24") << fixtureWith(24, "99999999999") << 23;
    QTest::newRow("thirty digits on line 24") << fixtureWith(24, QByteArray(30, '9')) << 23;
}

void SettingsFileTest::failedReadRepeatsTheLastNumber()
{
    QFETCH(QByteArray, file);
    QFETCH(int, lastRead);
    compareSettings(readSettings(file), fixtureFailingAfter(lastRead));
}

void SettingsFileTest::nothingReadLeavesEverythingUnset_data()
{
    QTest::addColumn<QByteArray>("file");
    // An empty file, or a failure on the first line, leaves every field at its default.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("key without its blank on line 1") << fixtureWith(1, "").replace("Cz_0= ", "Cz_0=1");
    QTest::newRow("first value not a number") << fixtureWith(1, "x");
}

void SettingsFileTest::nothingReadLeavesEverythingUnset()
{
    QFETCH(QByteArray, file);
    compareSettings(readSettings(file), Settings{});
}

void SettingsFileTest::portThatWouldNotReadBackIsWrittenAsCom1_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("written");
    // Names that would not read back as one word, being empty, holding a blank or only a tab, are
    // written as COM1; a device name such as ttyACM0 is written as it is.
    QTest::newRow("empty") << QString() << QString("COM1");
    QTest::newRow("blank inside") << QString("COM 7") << QString("COM1");
    QTest::newRow("only a tab") << QString("\t") << QString("COM1");
    QTest::newRow("device name") << QString("ttyACM0") << QString("ttyACM0");
}

void SettingsFileTest::portThatWouldNotReadBackIsWrittenAsCom1()
{
    QFETCH(QString, port);
    QFETCH(QString, written);
    Settings settings = fixtureSettings();
    settings.portName = port;
    const QByteArray bytes = writeSettings(settings);
    QVERIFY2(bytes.contains("\r\ndomyslny_port_com= " + written.toLatin1() + "\r\n"), bytes.constData());

    // Reading the written bytes must give the same settings with the written port, which shows no
    // later line moved.
    settings.portName = written;
    compareSettings(readSettings(bytes), settings); // nothing after the port shifted
    QCOMPARE(portNameOrDefault(port), written);
}

void SettingsFileTest::longPortIsKeptPerUser_data()
{
    QTest::addColumn<QString>("inUse");
    QTest::addColumn<QString>("heldByFile");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("perUser");
    // Each row names the port in use, the port the file already held, the expected file line and
    // the per-user value. A name of 15 characters such as "/dev/ttyUSB0123" still goes to the
    // file; the longer or blank-containing names keep the file's port and are stored per user, and
    // an empty file value becomes COM1.
    QTest::newRow("short name to the file") << "ttyUSB0"
                                            << "COM3"
                                            << "ttyUSB0"
                                            << "";
    QTest::newRow("as long as the line holds") << "/dev/ttyUSB0123"
                                               << "COM3"
                                               << "/dev/ttyUSB0123"
                                               << "";
    QTest::newRow("longer: kept per user") << "/dev/serial/by-id/usb-FTDI_A1-if00-port0"
                                           << "COM3"
                                           << "COM3"
                                           << "/dev/serial/by-id/usb-FTDI_A1-if00-port0";
    QTest::newRow("blank inside: kept per user") << "/dev/serial/by-id/usb-A B"
                                                 << "ttyACM0"
                                                 << "ttyACM0"
                                                 << "/dev/serial/by-id/usb-A B";
    QTest::newRow("file held nothing") << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"
                                       << ""
                                       << "COM1"
                                       << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";
}

void SettingsFileTest::longPortIsKeptPerUser()
{
    QFETCH(QString, inUse);
    QFETCH(QString, heldByFile);
    QFETCH(QString, line);
    QFETCH(QString, perUser);
    const PortKeeping kept = keepPort(inUse, heldByFile);
    QCOMPARE(kept.line, line);
    QCOMPARE(kept.perUser, perUser);
    // Read back at the next start: the port in use again.
    QCOMPARE(startPort(kept.line, kept.perUser), inUse);
}

void SettingsFileTest::saveReplacesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("config.ini");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old file is larger than the new content, so leftover trailing bytes from an overwrite in
    // place would fail the comparison.
    old.write(QByteArray(4000, 'x'));
    old.close();

    const Outcome result = saveSettings(path, fixtureSettings());
    QVERIFY2(result.ok, qPrintable(result.reason));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), join(fixtureLines()));
}

void SettingsFileTest::failedSaveSaysWhyAndLeavesNoFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The parent directory does not exist, so the save must fail, give a non-empty reason and
    // create no file.
    const QString path = dir.filePath("missing/config.ini");

    const Outcome result = saveSettings(path, fixtureSettings());
    QVERIFY(!result.ok);
    QVERIFY(!result.reason.isEmpty());
    QVERIFY(!QFile::exists(path));
}

// No application object is created, since these tests use no widgets.
QTEST_APPLESS_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
