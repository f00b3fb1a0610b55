/*
 * Tests how a register is saved to disk. registerSaveTarget turns a chosen name and a file dialog
 * filter into a path and a file kind. saveRegister writes files matching the golden ones, or
 * refuses to write them. A refused save must leave no new file and no changed old one, and must
 * give a reason that starts with a fixed sentence naming the path. Each test runs under a Polish
 * default locale, as the golden files need.
 */
#include "RegisterFixtures.h"
#include "RegisterSave.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    // An unreadable or absent file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check here returns from this helper, not from the calling test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Registers the optional kind with the meta-type system so it can serve as a test data column.
Q_DECLARE_METATYPE(std::optional<RegisterFileKind>)

class RegisterSaveTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void target_data();
    void target();
    void writtenFiles_data();
    void writtenFiles();
    void notWritten_data();
    void notWritten();
    void readOnlyFileIsKept();
    void cancelKeepsTheOldFile();
};

void RegisterSaveTest::target_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<RegisterFileKind>>("kind");
    QTest::addColumn<QString>("reasonPart");

    using K = std::optional<RegisterFileKind>;
    // An empty K means the target is refused, so no kind is expected.
    const K txt = RegisterFileKind::Txt, xls = RegisterFileKind::Xls, xlsx = RegisterFileKind::Xlsx;
    QTest::newRow("txt") << "/d/a.txt"
                         << "Text (*.txt)"
                         << "/d/a.txt" << txt << "";
    // The extension is matched whatever its case, and a known one is kept even when the filter
    // names another.
    QTest::newRow("extension wins over filter") << "/d/a.Txt"
                                                << "Excel (*.xls)"
                                                << "/d/a.Txt" << txt << "";
    QTest::newRow("upper-case xls") << "/d/a.XLS"
                                    << "Text (*.txt)"
                                    << "/d/a.XLS" << xls << "";
    // With no extension, the filter's extension is appended in the case the filter writes it.
    QTest::newRow("no extension takes the filter's") << "/d/a"
                                                     << "Excel (*.xls)"
                                                     << "/d/a.xls" << xls << "";
    QTest::newRow("workbook") << "/d/a.XLSX"
                              << "Excel (*.xls)"
                              << "/d/a.XLSX" << xlsx << "";
    QTest::newRow("no extension takes the workbook filter's") << "/d/a"
                                                              << "Excel 2007 i nowsze (*.xlsx)"
                                                              << "/d/a.xlsx" << xlsx << "";
    // The dot in the folder name is not an extension, and a filter written as "Text|*.txt" is read
    // as well.
    QTest::newRow("dot in a folder name only") << "/d.v1/a"
                                               << "Text|*.txt"
                                               << "/d.v1/a.txt" << txt << "";
    QTest::newRow("other extension") << "/d/a.csv"
                                     << "Text (*.txt)"
                                     << "/d/a.csv" << K() << "„.csv”";
    QTest::newRow("no extension, no filter") << "/d/a"
                                             << ""
                                             << "/d/a" << K() << "nie ma rozszerzenia";
    // An empty reasonPart marks a case that succeeds.
    QTest::newRow("no name chosen yet") << ""
                                        << "Text (*.txt)"
                                        << "" << K() << "Zapisz Jako";
}

void RegisterSaveTest::target()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, path);
    QFETCH(std::optional<RegisterFileKind>, kind);
    QFETCH(QString, reasonPart);

    const RegisterSaveTarget target = registerSaveTarget(name, filter);
    QCOMPARE(target.path, path);
    // The kind is compared only when the target is accepted.
    QCOMPARE(target.ok ? std::optional(target.kind) : std::nullopt, kind);
    QCOMPARE(target.ok, reasonPart.isEmpty());
    // Contains with an empty part is always true, so the reason is checked only for refused
    // targets.
    QVERIFY2(target.reason.contains(reasonPart), qPrintable(target.reason));
}

void RegisterSaveTest::writtenFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("goldenName");
    QTest::newRow("capital T") << "pomiar.Txt"
                               << "Excel (*.xls)"
                               << "pomiar.Txt"
                               << "three_rows.txt";
    // The filter supplies .xls, so the xls golden file is expected under the extended name.
    QTest::newRow("no extension") << "pomiar"
                                  << "Excel (*.xls)"
                                  << "pomiar.xls"
                                  << "three_rows.xls";
    // Before the save, old.txt holds 5000 bytes, and any of them left afterwards would show in the
    // comparison.
    QTest::newRow("replaces an old file") << "old.txt"
                                          << "Text (*.txt)"
                                          << "old.txt"
                                          << "three_rows.txt";
}

void RegisterSaveTest::writtenFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QString, goldenName);

    QTemporaryDir dir;
    // The old file is made for every case, though only the last case saves over it.
    writeFile(dir.filePath("old.txt"), QByteArray(5000, 'x'));
    const Outcome result = saveRegister(dir.filePath(name), filter, threeRows(), threeRowsInfo());
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(result.reason, QString());
    QCOMPARE(contents(dir.filePath(written)), golden(goldenName));
}

void RegisterSaveTest::notWritten_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("reasonPart");
    QTest::newRow("folder missing") << "missing/r.txt"
                                    << "nie istnieje";
    // A plain file where the folder should be is reported as a missing folder.
    QTest::newRow("folder is a file") << "plain/r.xls"
                                      << "nie istnieje";
    QTest::newRow("folder not writable") << "locked/r.txt"
                                         << "brak prawa zapisu";
    QTest::newRow("unknown extension") << "r.csv"
                                       << "„.csv”";
}

void RegisterSaveTest::notWritten()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, reasonPart);

    QTemporaryDir dir;
    writeFile(dir.filePath("plain"), "x");
    QVERIFY(QDir(dir.path()).mkdir("locked"));
    // The locked folder can be read and entered by its owner but not written.
    QVERIFY(QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
    // The superuser writes regardless of permissions, so that case could not fail there.
    if (relativePath.startsWith("locked") && geteuid() == 0)
        QSKIP("the superuser writes into any folder");

    const QString path = dir.filePath(relativePath);
    const Outcome result = saveRegister(path, "Text (*.txt)", threeRows(), threeRowsInfo());
    // Write permission comes back before any check, because a failed check returns at once and the
    // temporary folder must still be removable.
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!result.ok);
    // A refused save leaves nothing at the path.
    QVERIFY(!QFile::exists(path));
    QVERIFY2(result.reason.startsWith(QStringLiteral("Plik „%1” nie został zapisany: ").arg(path)),
             qPrintable(result.reason));
    QVERIFY2(result.reason.contains(reasonPart), qPrintable(result.reason));
}

void RegisterSaveTest::readOnlyFileIsKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.txt");
    writeFile(path, "old");
    // With the file read-only, the save fails and the old bytes stay.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));

    const Outcome result = saveRegister(path, "Text (*.txt)", threeRows(), threeRowsInfo());
    QVERIFY(!result.ok);
    QVERIFY2(result.reason.contains("tylko do odczytu"), qPrintable(result.reason));
    QCOMPARE(contents(path), QByteArray("old"));
}

void RegisterSaveTest::cancelKeepsTheOldFile()
{
    QTemporaryDir dir;
    // The filter is empty, so the .xls extension alone picks the kind.
    const QString path = dir.filePath("r.xls");
    writeFile(path, "old");
    // Cancelled after the last row: everything was written, yet the old file must stay.
    const Outcome result =
        saveRegister(path, "", threeRows(), threeRowsInfo(), [](qint64 done, qint64 total) { return done < total; });
    // The callback agrees until done reaches total, so the cancellation comes at the final report.
    QVERIFY(!result.ok);
    QVERIFY2(result.reason.contains("przerwano"), qPrintable(result.reason));
    QCOMPARE(contents(path), QByteArray("old"));
    // No other file remains in the folder after the cancelled save.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"r.xls"});
}

QTEST_GUILESS_MAIN(RegisterSaveTest)
#include "tst_registersave.moc"
