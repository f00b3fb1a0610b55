// The register page's files: "Zapisz" and "Zapisz Jako...", what they write, their failures and cancels.
#include "RegisterPageFixture.h"

class RegisterSavingTest : public QObject {
    Q_OBJECT

private slots:
    // The same Polish locale as the page tests, reset after each test.
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void saveBeforeSaveAs();
    void saveAsThenSave();
    void saveTakesTheChosenFilter();
    void durationOfASaveAfterStop();
    void failedSaveIsReported();
    void cancelledSaveLeavesTheOldFile();
    void progressShowsAndCancels();
};

void RegisterSavingTest::saveBeforeSaveAs()
{
    Fixture f;
    // One registered row, but no file has been chosen yet.
    f.page.BitBtn5Click();
    f.button("BitBtn4")->click();
    QVERIFY(f.saved());
    // "Zapisz" without a file opens no file dialog. It shows a single message pointing to "Zapisz
    // Jako".
    QVERIFY(f.dialogs.fileRequests.isEmpty());
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY2(f.dialogs.shown.at(0).contains(QStringLiteral("Zapisz Jako")), qPrintable(f.dialogs.shown.at(0)));
}

void RegisterSavingTest::saveAsThenSave()
{
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pomiar.txt"));
    f.page.BitBtn5Click();
    f.dialogs.files = {ChosenFile{path, 0}};
    f.button("BitBtn1")->click();
    QVERIFY(f.saved());

    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    // Filters come as pipe-separated name and pattern pairs, where index 0 is Text, 1 is Excel and
    // 2 is Excel 2007 or newer. The request also asks for an overwrite prompt.
    QCOMPARE(f.dialogs.fileRequests.at(0).filter, QStringLiteral("Text|*.txt|Excel|*.xls|Excel 2007 i nowsze|*.xlsx"));
    QVERIFY(f.dialogs.fileRequests.at(0).overwritePrompt);
    QVERIFY(f.dialogs.shown.isEmpty());
    // The literal is split so that the hex escape ends before the next letter, which is itself a
    // hex digit.
    QVERIFY(contents(path).contains("Ilosc pr\xf3"
                                    "bek= \t\t1\r\n"));

    // "Zapisz" rewrites the same file with the table as it is now, without asking.
    f.page.BitBtn5Click();
    f.button("BitBtn4")->click();
    QVERIFY(f.saved());
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    const QByteArray saved = contents(path);
    QVERIFY(saved.contains("Ilosc pr\xf3"
                           "bek= \t\t2\r\n"));
    // The saved table line for index 1 includes its time, "1,500".
    QVERIFY(saved.contains("|       1  ||       1,500 |"));

    // The next "Zapisz Jako..." offers the name chosen last.
    f.button("BitBtn1")->click();
    // The second file request offers the path chosen before.
    QCOMPARE(f.dialogs.fileRequests.at(1).fileName, path);
}

void RegisterSavingTest::saveTakesTheChosenFilter()
{
    Fixture f;
    QTemporaryDir dir;
    f.page.BitBtn5Click();
    // The name has no extension, and filter 1 gives it ".xls".
    f.dialogs.files = {ChosenFile{dir.filePath(QStringLiteral("pomiar")), 1}};
    QStringList saved;
    QList<QByteArray> savedContents;
    // Reading the file inside the fileSaved handler shows what the file held when the signal came.
    connect(&f.page, &RegisterPage::fileSaved, this, [&](const QString &path) {
        saved << path;
        savedContents << contents(path);
    });
    f.button("BitBtn1")->click();
    QVERIFY(f.saved());
    QVERIFY(f.dialogs.shown.isEmpty());
    const QString path = dir.filePath(QStringLiteral("pomiar.xls"));
    QVERIFY(contents(path).startsWith("typ urz\xb9"
                                      "dzenia=\tKX520S\r\n"));
    // Told once the file is whole.
    QCOMPARE(saved, QStringList{path});
    // Exactly one fileSaved is emitted, and the content read then equals the final file.
    QCOMPARE(savedContents, QList<QByteArray>{contents(path)});
}

// Rows registered with every sample, then STOP (the time shows 0 again): the header states the
// time the rows span.
void RegisterSavingTest::durationOfASaveAfterStop()
{
    Fixture f;
    // The three samples span 4.25 - 2.0 = 2.25 s. This duration must be saved after the time has
    // dropped back to 0.
    for (double time : {2.0, 2.5, 4.25}) {
        f.measTime = time;
        f.session.takeSample(f.sample());
    }
    f.measTime = 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pomiar.txt"));
    f.dialogs.files = {ChosenFile{path, 0}};
    f.button("BitBtn1")->click();
    QVERIFY(f.saved());
    const QByteArray saved = contents(path);
    // Unlike the table cells, the duration uses a dot decimal under the Polish locale.
    QVERIFY2(saved.contains("czas trwania pomiaru= \t2.25 [s]\r\nIlosc pr\xf3"
                            "bek= \t\t3\r\n"),
             saved.left(300).constData());
}

void RegisterSavingTest::failedSaveIsReported()
{
    Fixture f;
    QTemporaryDir dir;
    // The directory "brak" does not exist, so the write fails.
    const QString path = dir.filePath(QStringLiteral("brak/pomiar.txt"));
    f.dialogs.files = {ChosenFile{path, 0}};
    QSignalSpy saved(&f.page, &RegisterPage::fileSaved);
    f.button("BitBtn1")->click();
    QVERIFY(f.saved());
    // No fileSaved is emitted for the failure, a single message reports it, and no file is
    // created.
    QVERIFY(saved.isEmpty());
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY2(f.dialogs.shown.at(0).contains(QStringLiteral("nie został zapisany")), qPrintable(f.dialogs.shown.at(0)));
    QVERIFY(!QFile::exists(path));
}

// "Przerwij" as the save starts: the old file stays, and nothing claims it was or was not saved.
void RegisterSavingTest::cancelledSaveLeavesTheOldFile()
{
    Fixture f;
    // Rows enough for a save that takes a while.
    RegisterStore rows;
    RegisterRow row;
    row.flags = RegisterRow::SampleNumber | RegisterRow::MeasTime | RegisterRow::Channel0 | RegisterRow::Reading0;
    // Half a million rows, with the values cycling from 0 to 359.
    for (int i = 0; i < 500000; ++i) {
        row.measTime = i * 0.005;
        row.value[0] = float(i % 360);
        rows.append(row);
    }
    f.session.adopt(ChartData(), std::move(rows), 2500);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pomiar.txt"));
    QFile old(path);
    // A pre-existing file with the content "old" must survive the cancel.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    QList<Outcome> results;
    connect(f.page.findChild<BackgroundJob *>(), &BackgroundJob::finished, this,
            [&](const Outcome &result) { results << result; });
    f.dialogs.files = {ChosenFile{path, 0}};
    f.button("BitBtn1")->click();
    // Cancel is pressed right after the save starts.
    f.page.findChild<JobProgress *>()->cancelButton()->click();
    QVERIFY(f.saved());
    QCOMPARE(results.size(), 1);
    QVERIFY(results[0].cancelled);
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join('\n')));
    QCOMPARE(contents(path), QByteArray("old"));
    // Only the original file is left, with no other file beside it in the directory.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("pomiar.txt")});
    QVERIFY(f.button("BitBtn4")->isEnabled());
    // Both "Zapisz" and the unsaved state remain, since nothing was written.
    QVERIFY(f.session.unsavedWork());
}

void RegisterSavingTest::progressShowsAndCancels()
{
    QWidget parent;
    BackgroundJob job;
    // The progress window waits for its delay before showing, so work that ends quickly never
    // shows it.
    JobProgress progress(job, QStringLiteral("Zapisywanie..."), &parent, 100);
    std::atomic<qint64> reached{0};
    QList<Outcome> results;
    connect(&job, &BackgroundJob::finished, this, [&](const Outcome &r) { results << r; });
    // Work that goes on until it is told to stop.
    QVERIFY(job.start([&](const Progress &report) {
        for (qint64 done = 0;; ++done) {
            reached = done;
            // Progress is reported as done, capped at 500 of 1000. Once report returns false, the
            // work returns a failure.
            if (!report(std::min<qint64>(done, 500), 1000))
                return Outcome::failed(QStringLiteral("przerwano"));
            QThread::msleep(1);
        }
    }));
    QVERIFY(!progress.window().isVisible()); // not before the delay
    QTRY_VERIFY(progress.window().isVisible());
    QVERIFY(progress.window().isModal());
    // The bar reaches the capped 500 while the job is still running.
    QTRY_COMPARE(progress.value(), 500);
    QVERIFY(job.running());
    progress.cancelButton()->click();
    QTRY_COMPARE(results.size(), 1);
    // The result is flagged as cancelled even though the work itself returned a failure.
    // Cancelling also hides the window and ends the job.
    QVERIFY(results[0].cancelled);
    QVERIFY(!progress.window().isVisible());
    QVERIFY(!job.running());

    // Nothing shows for work that ends at once.
    QVERIFY(job.start([](const Progress &report) {
        report(10, 10);
        return Outcome::done();
    }));
    QTRY_COMPARE(results.size(), 2);
    QVERIFY(results[1].ok);
    // Waiting 150 ms, longer than the 100 ms delay, proves the window stays hidden for work that
    // ended at once.
    QTest::qWait(150);
    QVERIFY(!progress.window().isVisible());
}

QTEST_MAIN(RegisterSavingTest)
#include "tst_registersaving.moc"
